/*
 * Turns a manifest path into the record a loader opens: name, file, version, CRC and dependencies.
 * Fill does the work for both manifest-backed kinds through two virtual steps, one that finds the
 * element and one that turns its address into a file path. The packaged kind looks in the packaged
 * manifest and folder, the disk kind in the local manifests and the sandbox.
 */
#include "assets/bundles/disk_asset_info.h"

#include "assets/bundles/asset_bundle_manager.h"
#include "assets/patch/patch_helper.h"
#include "assets/system/asset_path_helper.h"
#include "core/logging/logger.h"

namespace Velk::Res {

namespace {

// Only the last extension is cut: "ui/shop.main.ab" gives "shop.main". A path without a slash or
// dot is used whole.
std::string BundleName(const std::string& manifestPath) {
  const size_t slash = manifestPath.rfind('/');
  std::string file = slash == std::string::npos ? manifestPath : manifestPath.substr(slash + 1);
  const size_t dot = file.rfind('.');
  return dot == std::string::npos ? file : file.substr(0, dot);
}

}  // namespace

// `Name` is declared before `_manifestPath` and so is initialised first; it must be built from the
// parameter, not from the member.
DiskAssetInfo::DiskAssetInfo(const std::string& manifestPath)
    : Name(BundleName(manifestPath)), _manifestPath(manifestPath) {}

DiskAssetInfo::DiskAssetInfo(const std::string& manifestPath, std::string localPath,
                             int32_t version, uint32_t crc)
    : Name(BundleName(manifestPath)),
      _manifestPath(manifestPath),
      _localPath(std::move(localPath)),
      _version(version),
      _crc(crc) {}

AppAssetBundleInfo::AppAssetBundleInfo(const std::string& manifestPath)
    : DiskAssetInfo(manifestPath) {
  Fill();
}

// When no record exists, the object stays usable but empty: no file path, version 0 and no
// dependency list.
void AppAssetBundleInfo::Fill() {
  const Patch::PatchElement* element = GetAppPatchElement(_manifestPath);
  if (!element) {
    Logger::LogError("not find assetbundle [" + _manifestPath + "]");
    return;
  }
  // The element is copied, so this record stays valid when an update replaces the manifest it came
  // from.
  _patchElement = *element;
  _version = element->ver;
  _crc = element->crc;
  _localPath = ConvertAbAddress(element->addr);
}

std::optional<std::vector<std::string>> AppAssetBundleInfo::GetDirectDependencies(
    const std::string&) {
  // No value means the unit has no record, while an empty list means a known unit without
  // dependencies.
  if (!_patchElement) return std::nullopt;
  return _patchElement->dep;
}

float AppAssetBundleInfo::GetResSize() {
  // A float holds whole numbers exactly only up to 16,777,216, so larger sizes may be rounded.
  return _patchElement ? static_cast<float>(_patchElement->size) : 0.0f;
}

std::string AppAssetBundleInfo::ConvertAbAddress(const std::string& name) {
  return AssetPathHelper::MakeStreamingLoadPath(name);
}

const Patch::PatchElement* AppAssetBundleInfo::GetAppPatchElement(const std::string& path) {
  return AssetBundleManager::Instance()->GetAPPPathElementInfo(path);
}

// A virtual call made inside a base constructor does not reach this class's overrides. The
// Deferred constructor therefore skips Fill, and it runs here, where the sandbox lookups are in
// effect; otherwise the packaged manifest would be searched.
DiskAssetBundlerInfo::DiskAssetBundlerInfo(const std::string& manifestPath)
    : AppAssetBundleInfo(manifestPath, Deferred{}) {
  Fill();
}

std::string DiskAssetBundlerInfo::ConvertAbAddress(const std::string& name) {
  return Patch::PatchHelper::MakeSandboxCacheFilePath(name);
}

const Patch::PatchElement* DiskAssetBundlerInfo::GetAppPatchElement(const std::string& path) {
  return AssetBundleManager::Instance()->GetLocalPathElementInfo(path);
}

}  // namespace Velk::Res
