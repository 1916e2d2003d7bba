// The decisions of a content update: whether the device's content matches the server's version
// list, which elements a season update or a downloadable-content request must fetch, whether a
// cached file is intact, where each piece lies on the content server, and how the manifests and
// versions are saved afterwards. Keeps no download state; a lazily made singleton, main thread
// only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "assets/patch/patch_manifest.h"
#include "core/defines/res_define.h"
#include "core/framework/manager_base.h"
#include "engine/base/ordered_map.h"
#include "engine/reflect/macros.h"

namespace Velk::Res::Patch {

/// The content versions kept in the game configuration, installed by the layer that owns it.
struct ContentVersionStore {
  /// The big content version of the device.
  std::function<int32_t()> resourceVersion;
  /// The content version of each season's local manifest, index = season number.
  std::function<std::vector<int32_t>()> seasonVersions;
  /// Stores both and saves the configuration.
  std::function<void(int32_t resourceVersion, std::vector<int32_t> seasonVersions)> save;
  /// Hands the device's content version to the crash reporter as the application's version tag.
  std::function<void(int32_t resourceVersion)> tagAppVersion;
};

class VELK_REFLECT PatchManager : public ManagerBase<PatchManager> {
 public:
  /// Season key to the elements to fetch, in the order of the remote manifests.
  using DownloadList = velk::OrderedMap<std::string, std::vector<PatchElement>>;

  /// True when the device's versions of season 0 and of `enterSeason` ("s" and a number) equal
  /// the list's entries. Throws when the season is missing from the list or from the device.
  bool CompareResVersion(const std::vector<std::string>& versionList,
                         const std::string& enterSeason) const;
  /// The season update's list; the same as `GetPatchDownloadList`.
  VELK_NATIVE DownloadList GetAutoPatchDownloadList() const;
  /// For every season whose remote manifest is loaded, the elements newer than the device's.
  VELK_NATIVE DownloadList GetPatchDownloadList() const;
  std::vector<PatchElement> GetDLCPatchDownloadList(const std::string& dlcLabel) const;
  /// The downloadable-content elements of the labels that are not yet cached intact.
  std::vector<PatchElement> GetDLCPatchDownLoadList(
      const std::vector<std::string>& DLCLabels) const;

  bool CheckContentIntegrity(const PatchElement& element) const;
  /// Every element passes; stops at the first that does not.
  bool CheckContentIntegrity(const std::vector<PatchElement>& elements) const;
  /// The check of one cached file (`fileName` is its address) at the manager's level.
  bool CheckContentIntegrity(const std::string& fileName, const std::string& md5,
                             int64_t size) const;

  /// Writes every local season manifest and stores each season's version and `resVersion` in the
  /// game configuration. File errors reach the caller; manifests already written stay written.
  void SaveRemotePatchManifest(int32_t resVersion);

  /// `cdnUrl` + "/" + `season` + "/" + `seasonVersion` + "/" + `addressPath`.
  static std::string GetWebDownloadURL(const std::string& cdnUrl, const std::string& season,
                                       const std::string& seasonVersion,
                                       const std::string& addressPath);
  /// `cdnUrl` + "/" + `addressPath`.
  static std::string GetWebDownloadURL(const std::string& cdnUrl, const std::string& addressPath);

  /// The season number of a key "s{n}" (leading "s" characters removed); throws when it is not a
  /// number.
  static int32_t SeasonNumber(const std::string& seasonKey);

  VELK_NATIVE static void SetVersionStore(ContentVersionStore store);
  /// Tags crash reports with the device's content version (nothing without a store).
  VELK_NATIVE static void TagAppVersion();
  /// The device's season versions (empty without a store).
  VELK_NATIVE static std::vector<int32_t> LocalSeasonVersions();
  /// The device's big content version (0 without a store).
  VELK_NATIVE static int32_t LocalResourceVersion();

  VELK_NATIVE ResDefine::ECheckLevel CheckLevel() const { return _checkLevel; }
  VELK_NATIVE void SetCheckLevel(ResDefine::ECheckLevel level) { _checkLevel = level; }

 private:
  friend class ManagerBase<PatchManager>;
  PatchManager() = default;

  ResDefine::ECheckLevel _checkLevel = ResDefine::ECheckLevel::CheckMD5;
};

}  // namespace Velk::Res::Patch
