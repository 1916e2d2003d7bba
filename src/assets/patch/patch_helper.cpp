/*
 * Builds the patcher's paths from the sandbox folder and a file name or season number; only the
 * existence test and the wipe touch the disk.
 */
#include "assets/patch/patch_helper.h"

#include "assets/system/asset_path_helper.h"
#include "core/defines/res_define.h"
#include "core/io/u_file.h"
#include "engine/io/file_io.h"

namespace Velk::Res::Patch {

std::string PatchHelper::MakeSandboxCacheFilePath(const std::string& fileName) {
  const std::string folder = AssetPathHelper::SandboxFolder() + "/versiondata";
  // Callers must test for "" before using the path, as `CheckContentIntegrity` does.
  return velk::ResolveInside(folder, fileName).value_or(std::string());
}

std::string PatchHelper::SandboxPatchManifestFilePath(int32_t season) {
  // Season 3 gives a name starting with "s3_", so seasons never share a manifest file.
  return AssetPathHelper::MakePersistentLoadPath("s" + std::to_string(season) + "_" +
                                                 std::string(ResDefine::PatchManifestFileName));
}

bool PatchHelper::CheckSandboxPatchManifestFileExist(int32_t season) {
  return UFile::Exist(SandboxPatchManifestFilePath(season));
}

void PatchHelper::ClearSandbox() { UFile::DeleteDirectory(AssetPathHelper::SandboxFolder()); }

}  // namespace Velk::Res::Patch
