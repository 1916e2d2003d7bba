// The sandbox paths of the patcher: cached element files, the local manifests per season, and the
// wipe of the whole sandbox.
#pragma once

#include <cstdint>
#include <string>

#include "engine/reflect/macros.h"

namespace Velk::Res::Patch {

class VELK_REFLECT PatchHelper {
 public:
  /// "versiondata/" + `fileName` in the sandbox; "" when `fileName` would leave that folder.
  static std::string MakeSandboxCacheFilePath(const std::string& fileName);
  /// The sandbox file of a season's local manifest.
  static std::string SandboxPatchManifestFilePath(int32_t season);
  static bool CheckSandboxPatchManifestFileExist(int32_t season);
  /// Deletes the sandbox folder with everything in it; nothing when it does not exist.
  static void ClearSandbox();
};

}  // namespace Velk::Res::Patch
