/*
 * Compares the manifests held by `AssetBundleManager` with each other and with the cached files to
 * decide what must be downloaded. Versions are read and saved through the callbacks of one shared
 * `ContentVersionStore`, each of which may be unset. An update first compares versions, then
 * builds a list, checks the fetched files, and finally saves manifests and versions together.
 * Season keys such as "s2" become vector indices through `SeasonNumber`.
 */
#include "assets/patch/patch_manager.h"

#include <charconv>

#include "assets/bundles/asset_bundle_manager.h"
#include "assets/patch/patch_helper.h"
#include "core/io/u_file.h"
#include "core/logging/logger.h"
#include "core/text/u_string.h"
#include "engine/base/error.h"
#include "engine/base/format.h"

namespace Velk::Res::Patch {

namespace {

constexpr size_t kDlcListRoom = 1000;

// Created on first use, so the callbacks can be installed or read at any point of start-up without
// depending on the order of static initialisation.
ContentVersionStore& Store() {
  static ContentVersionStore store;
  return store;
}

}  // namespace

void PatchManager::SetVersionStore(ContentVersionStore store) { Store() = std::move(store); }

void PatchManager::TagAppVersion() {
  if (Store().tagAppVersion) Store().tagAppVersion(LocalResourceVersion());
}

std::vector<int32_t> PatchManager::LocalSeasonVersions() {
  return Store().seasonVersions ? Store().seasonVersions() : std::vector<int32_t>();
}

int32_t PatchManager::LocalResourceVersion() {
  return Store().resourceVersion ? Store().resourceVersion() : 0;
}

int32_t PatchManager::SeasonNumber(const std::string& seasonKey) {
  std::string_view digits = seasonKey;
  // Strips every leading "s", so "s3" and "ss3" both give 3.
  while (!digits.empty() && digits.front() == 's')
    digits.remove_prefix(1);
  int32_t number = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  // The whole rest must be a number that fits 32 bits: "s" leaves nothing, "s3x" stops before the
  // end, and both throw. A minus sign does parse, so "s-1" gives -1.
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) {
    throw velk::FormatError("not a season key: " + seasonKey);
  }
  return number;
}

bool PatchManager::CompareResVersion(const std::vector<std::string>& versionList,
                                     const std::string& enterSeason) const {
  const std::vector<int32_t> local = LocalSeasonVersions();
  if (local.empty() || versionList.empty()) {
    throw velk::IndexError("no season 0 in the version list or on the device");
  }
  // Season 0 is compared first, whichever season is entered. With local {12, 5} and list {"12",
  // "6"}, "s0" matches, while "s1" goes on to compare "5" with "6" and fails. The comparison is on
  // text, so "012" would not equal 12.
  if (std::to_string(local[0]) != versionList[0]) return false;
  if (enterSeason == "s0") return true;
  const int32_t season = SeasonNumber(enterSeason);
  // Rejects a negative number before it is cast to an unsigned index.
  if (season < 0 || static_cast<size_t>(season) >= versionList.size()) {
    throw velk::KeyError("the version list has no season " + enterSeason);
  }
  if (static_cast<size_t>(season) >= local.size()) {
    throw velk::IndexError("the device has no season " + enterSeason);
  }
  return std::to_string(local[static_cast<size_t>(season)]) == versionList[season];
}

PatchManager::DownloadList PatchManager::GetAutoPatchDownloadList() const {
  return GetPatchDownloadList();
}

PatchManager::DownloadList PatchManager::GetPatchDownloadList() const {
  const AssetBundleManager& bundles = *AssetBundleManager::Instance();
  DownloadList list;
  for (const auto& [key, remote] : bundles.remotePatchManifest) {
    std::vector<PatchElement> fetch;
    const velk::Ref<PatchManifest>* local = bundles.localPatchManifest.Find(key);
    for (const PatchElement& element : remote->ElementList) {
      PatchElement current;
      // Skips an element the device already has at the same or a higher version: local 4 against
      // remote 4 is skipped, against remote 5 it is fetched. An element without a local record is
      // always a candidate.
      if (local && *local && (*local)->TryGetValue(element.path, element.vn, current) &&
          current.ver >= element.ver) {
        continue;
      }
      // Downloadable content is left out here; it is fetched on request through
      // `GetDLCPatchDownLoadList`.
      if (element.isDlc) continue;
      // Built through the constructor rather than copied, so `addr` is computed from path and
      // variant instead of being taken from the remote record.
      fetch.emplace_back(element.path, element.md5, element.size, element.ver, element.dep,
                         element.vn, element.crc, false, element.dlc);
    }
    // A season with nothing to fetch still gets an entry, with an empty vector, so a non-empty
    // `DownloadList` does not mean there is work to do.
    list.Set(key, std::move(fetch));
  }
  return list;
}

std::vector<PatchElement> PatchManager::GetDLCPatchDownloadList(const std::string& dlcLabel) const {
  // Only this overload lower-cases the label; the list overload looks labels up exactly as given.
  return GetDLCPatchDownLoadList({UString::ToLowerFast(dlcLabel)});
}

std::vector<PatchElement> PatchManager::GetDLCPatchDownLoadList(
    const std::vector<std::string>& DLCLabels) const {
  const AssetBundleManager& bundles = *AssetBundleManager::Instance();
  std::vector<PatchElement> list;
  list.reserve(kDlcListRoom);
  for (const std::string& label : DLCLabels) {
    const PatchElement* element = bundles.GetLocalPathElementInfo(label);
    // A label that is unknown or not downloadable content is passed over without an error,
    // together with its members.
    if (!element || !element->isDlc) continue;
    list.push_back(*element);
    // Goes one level deep: members of the label are added, but the `dlc` lists of those members
    // are not followed.
    for (const std::string& member : element->dlc) {
      const PatchElement* found = bundles.GetLocalPathElementInfo(member);
      if (found && found->isDlc) list.push_back(*found);
    }
  }
  // Walks from the back, so erasing an entry moves only entries that were already checked.
  for (size_t i = list.size(); i-- > 0;) {
    if (CheckContentIntegrity(list[i])) list.erase(list.begin() + static_cast<ptrdiff_t>(i));
  }
  return list;
}

bool PatchManager::CheckContentIntegrity(const PatchElement& element) const {
  return CheckContentIntegrity(element.addr, element.md5, element.size);
}

// An empty list passes.
bool PatchManager::CheckContentIntegrity(const std::vector<PatchElement>& elements) const {
  for (const PatchElement& element : elements) {
    if (CheckContentIntegrity(element)) continue;
    Logger::LogError("Check download content integrity failed : " + element.path);
    return false;
  }
  return true;
}

bool PatchManager::CheckContentIntegrity(const std::string& fileName, const std::string& md5,
                                         int64_t size) const {
  // An address that would leave the cache folder has no file there.
  const std::string file = PatchHelper::MakeSandboxCacheFilePath(fileName);
  // A missing file fails at either check level, before any digest or size is read.
  if (file.empty() || !UFile::Exist(file)) {
    Logger::LogError("File:" + fileName + " 不存在");
    return false;
  }
  // Only the property of the current level is compared: at `CheckSize`, a file of the right length
  // passes whatever its bytes are. The digest is compared as text, so letter case counts.
  switch (_checkLevel) {
    case ResDefine::ECheckLevel::CheckMD5: {
      const std::string digest = UFile::FileMD5(file);
      if (digest == md5) return true;
      Logger::LogError("[Season] File:" + fileName + " Md5 不一致 fileHash:" + digest +
                       " md5:" + md5);
      return false;
    }
    case ResDefine::ECheckLevel::CheckSize: {
      const int64_t length = UFile::GetFileSize(file);
      if (length == size) return true;
      Logger::LogError(velk::Format("[Season] File:{0} Size 不一致 fileSize:{1} size:{2}", fileName,
                                    length, size));
      return false;
    }
  }
  // Only a value cast from outside the enumeration reaches here.
  throw velk::ArgumentError("no such check level: " +
                            std::to_string(static_cast<int32_t>(_checkLevel)));
}

// Despite the name, it writes `localPatchManifest`, so the local table must already hold the
// updated manifests when this is called.
void PatchManager::SaveRemotePatchManifest(int32_t resVersion) {
  std::vector<int32_t> versions = LocalSeasonVersions();
  for (const auto& [key, manifest] : AssetBundleManager::Instance()->localPatchManifest) {
    const int32_t season = SeasonNumber(key);
    // Grows the vector to reach the season and fills gaps with 0: {7} and key "s2" become {7, 0,
    // version}. Seasons without a loaded manifest keep their stored version.
    if (versions.size() < static_cast<size_t>(season) + 1) versions.resize(season + 1, 0);
    versions[static_cast<size_t>(season)] = manifest->ResourceVersion;
    PatchManifest::Serialize(PatchHelper::SandboxPatchManifestFilePath(season), manifest.Get(),
                             false);
  }
  // Comes after all manifests are written; if a write throws, the stored versions stay as they
  // were.
  if (Store().save) Store().save(resVersion, std::move(versions));
}

std::string PatchManager::GetWebDownloadURL(const std::string& cdnUrl, const std::string& season,
                                            const std::string& seasonVersion,
                                            const std::string& addressPath) {
  return cdnUrl + "/" + season + "/" + seasonVersion + "/" + addressPath;
}

std::string PatchManager::GetWebDownloadURL(const std::string& cdnUrl,
                                            const std::string& addressPath) {
  return cdnUrl + "/" + addressPath;
}

}  // namespace Velk::Res::Patch
