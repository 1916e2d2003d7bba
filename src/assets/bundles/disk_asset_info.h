// The record a loader works from: one content unit's manifest path, the file to open, its version,
// CRC and direct dependencies. Built from the packaged manifest, from the local (season) manifests,
// or, in resource mode, from the path alone. Owned by its loader.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "assets/patch/patch_manifest.h"

namespace Velk::Res {

class DiskAssetInfo {
 public:
  DiskAssetInfo() = default;
  explicit DiskAssetInfo(const std::string& manifestPath);
  DiskAssetInfo(const std::string& manifestPath, std::string localPath, int32_t version,
                uint32_t crc);
  virtual ~DiskAssetInfo() = default;

  virtual bool CheckContentIntegrity(const std::string&) { return true; }
  /// Manifest paths of the direct dependencies; no value when the unit has no record.
  virtual std::optional<std::vector<std::string>> GetDirectDependencies(const std::string&) {
    return std::nullopt;
  }
  virtual float GetResSize() { return 0.0f; }

  /// The bundle name: the manifest path's file name without extension.
  std::string Name;
  const std::string& ManifestPath() const { return _manifestPath; }
  /// The file to open; empty when no manifest lists the path.
  const std::string& LocalPath() const { return _localPath; }
  int32_t Version() const { return _version; }
  uint32_t Crc() const { return _crc; }

 protected:
  std::string _manifestPath;
  std::string _localPath;
  int32_t _version = 0;
  uint32_t _crc = 0;
};

/// A unit in the packaged manifest, read from the packaged folder under its address.
class AppAssetBundleInfo : public DiskAssetInfo {
 public:
  explicit AppAssetBundleInfo(const std::string& manifestPath);

  std::optional<std::vector<std::string>> GetDirectDependencies(const std::string&) override;
  float GetResSize() override;
  /// The file path of an address; "" when the address would leave its folder.
  virtual std::string ConvertAbAddress(const std::string& name);
  virtual const Patch::PatchElement* GetAppPatchElement(const std::string& manifestPath);

 protected:
  struct Deferred {};
  AppAssetBundleInfo(const std::string& manifestPath, Deferred) : DiskAssetInfo(manifestPath) {}
  /// Finds the record through this kind's lookups and takes version, CRC and file from it.
  void Fill();

  std::optional<Patch::PatchElement> _patchElement;
};

/// A unit in the local manifests, read from the sandbox's "versiondata" folder.
class DiskAssetBundlerInfo : public AppAssetBundleInfo {
 public:
  explicit DiskAssetBundlerInfo(const std::string& manifestPath);

  std::string ConvertAbAddress(const std::string& name) override;
  const Patch::PatchElement* GetAppPatchElement(const std::string& manifestPath) override;
};

/// A built-in resource: its own manifest path is the path to load.
class DiskResourceAssetInfo : public DiskAssetInfo {
 public:
  explicit DiskResourceAssetInfo(const std::string& manifestPath)
      : DiskAssetInfo(manifestPath, manifestPath, 0, 0) {}
};

}  // namespace Velk::Res
