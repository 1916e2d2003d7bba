// Where the asset system finds its files: the packaged (streaming) folder, and the writable sandbox
// folder "Sandbox" under the persistent folder that holds downloads, manifests and the game
// configuration. Also the manifest form of resource paths (ASCII lower case).
#pragma once

#include <string>

#include "engine/reflect/macros.h"

namespace Velk::Res {

class VELK_REFLECT AssetPathHelper {
 public:
  /// `path` inside the packaged folder; "" when `path` would leave it.
  static std::string MakeStreamingLoadPath(const std::string& path);
  /// `path` inside the sandbox folder; "" when `path` would leave it.
  static std::string MakePersistentLoadPath(const std::string& path);
  /// The sandbox folder itself.
  static std::string SandboxFolder();
  static std::string ConvertToStreamingWWWPath(const std::string& path) { return path; }
  static std::string ConvertToPersistentWWWPath(const std::string& path) {
    return "file://" + path;
  }
  static std::string ConvertResourcePathToManifestPath(const std::string& location);
  static std::string ConvertLocationToManifestPath(const std::string& location);
  /// Backslashes become forward slashes.
  static std::string GetRegularPath(const std::string& path);
  /// The folder part of `filePath` (regular form); "" when it has none.
  static std::string GetDirectory(const std::string& filePath);
};

}  // namespace Velk::Res
