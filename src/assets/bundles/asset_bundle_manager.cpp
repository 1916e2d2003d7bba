/*
 * Keeps the tables of packaged, per-season local and downloaded remote records, and answers
 * lookups by manifest path from them. Init starts a routine that loads the packaged manifest, then
 * the season manifests, then warms shaders, and raises `bInit` near its end. Path queries go
 * through Lookup, which prefers a variant record over the plain one; comparing the packaged and
 * local results decides which copy is read. UpdateLocalPatchManifest later moves the remote table
 * into the local one.
 */
#include "assets/bundles/asset_bundle_manager.h"

#include <algorithm>

#include "assets/facade/res_manager.h"
#include "assets/patch/patch_helper.h"
#include "assets/patch/patch_manager.h"
#include "assets/system/asset_path_helper.h"
#include "assets/system/asset_system.h"
#include "core/defines/res_define.h"
#include "core/io/u_file.h"
#include "core/logging/logger.h"
#include "core/utility/task_manager.h"
#include "engine/base/error.h"
#include "engine/io/file_io.h"

namespace Velk::Res {

namespace {

/// Shader variants compiled per frame while the manifests are read.
constexpr int32_t kWarmUpEachFrame = 5;

}  // namespace

std::string AssetBundleManager::SeasonKey(int32_t season) { return "s" + std::to_string(season); }

AssetBundleManager::AssetBundleManager() = default;
AssetBundleManager::~AssetBundleManager() = default;

// A repeated call stops the running read first, so two routines never fill the tables together.
// The new keys apply to lookups at once, while the old manifests go on answering until the routine
// replaces them.
void AssetBundleManager::Init(std::set<std::string> keys) {
  bInit = false;
  variantKeys = std::move(keys);
  if (_reading) _reading->Stop();
  _reading = TaskManager::CreateTask(InitializeAsync());
}

// Stops the read only; the manifests already loaded stay in the tables.
void AssetBundleManager::Destroy() {
  if (_reading) _reading->Stop();
}

// The packaged manifest is the one required input: if it can't be read or parsed, the routine ends
// and `bInit` stays false. A season manifest that is absent or damaged is passed over instead.
velk::Routine AssetBundleManager::InitializeAsync() {
  const std::string fileName =
      ResDefine::GetPatchManifestFileName(AssetSystem::ResQuality(), false);
  const std::string address = AssetPathHelper::MakeStreamingLoadPath(fileName);
  // The packaged folder is a plain folder here, so the manifest is read straight from the file;
  // a missing or unreadable file is the same failure as a failed request.
  std::optional<velk::Bytes> packaged;
  try {
    packaged = velk::ReadFileBytes(address);
  } catch (const velk::IoError&) {
  }
  if (!packaged) {
    Logger::LogError("Fatal error : Failed download file : " + address);
    co_return;
  }
  try {
    appPatchManifest = Patch::PatchManifest::Deserialize(*packaged, false);
  } catch (const std::exception& error) {
    Logger::LogError("Fatal error : " + address + " : " + error.what());
    co_return;
  }
  // A normal step of every start, logged as information.
  Logger::Log("[Season] " + address + " Loaded");
  co_yield velk::NextFrame{};

  // The local set is read afresh from the sandbox every time: after the sandbox was wiped, a
  // manifest kept from before would point at files that are gone.
  localPatchManifest.Clear();
  // The game configuration lists one version per season; without it only season 0 is read.
  const int32_t seasons =
      std::max<int32_t>(1, static_cast<int32_t>(Patch::PatchManager::LocalSeasonVersions().size()));
  // Seasons run from 0 up to the count: with three versions listed, seasons 0, 1 and 2 are tried
  // under the keys "s0", "s1" and "s2".
  for (int32_t season = 0; season < seasons; ++season) {
    if (!Patch::PatchHelper::CheckSandboxPatchManifestFileExist(season)) continue;
    const std::string path = Patch::PatchHelper::SandboxPatchManifestFilePath(season);
    try {
      std::optional<UFile::Bytes> bytes = UFile::ReadFile(path);
      if (!bytes) continue;
      const std::string key = SeasonKey(season);
      if (localPatchManifest.Contains(key)) continue;
      localPatchManifest.Set(key, Patch::PatchManifest::Deserialize(*bytes, false));
      Logger::Log("[Season]PatchManifest: " + path + " loaded");
    } catch (const std::exception& error) {
      Logger::LogWarning("[Season]PatchManifest: " + path + " skipped: " + error.what());
      continue;
    }
    // Reached only after a manifest was loaded, so parsing is spread at one season per frame and
    // skipped seasons cost no frame.
    co_yield velk::NextFrame{};
  }
  // With no season 0 manifest in the sandbox, the packaged one stands in and both members share
  // the same object. CheckPatchInLocalPath then finds equal versions for its records, so these
  // still resolve to the packaged copy unless marked as DLC.
  if (!localPatchManifest.Contains(SeasonKey(0))) {
    localPatchManifest.Set(SeasonKey(0), appPatchManifest);
  }
  co_yield ResManager::Instance()->WarmUpResourceShaderProgressive("__res_svc", kWarmUpEachFrame);
  co_yield velk::NextFrame{};
  co_yield ResManager::Instance()->LoadAllShaderProgressive(kWarmUpEachFrame);
  Patch::PatchManager::TagAppVersion();
  co_yield velk::NextFrame{};
  TextSettingsLoader::LoadAsset();
  // The flag goes up only after manifests, shaders and text settings are done, but before the
  // pipeline asset is requested, so code reached by that load already sees the manager as ready.
  bInit = true;
  ResManager::Instance()->LoadPipelineAsset(ResDefine::PipelineAssetPath);
}

// Takes the first variant record of the path whose `vn` is among the active keys, and otherwise
// the manifest's plain entry. With no active keys the variant table isn't consulted. A variant
// result points into `ElementList`, so it must not be kept after that manifest is released or its
// list changes.
const Patch::PatchElement* AssetBundleManager::Lookup(const Patch::PatchManifest& manifest,
                                                      const std::string& manifestPath) const {
  if (!variantKeys.empty()) {
    if (auto variants = manifest.variantElements.find(manifestPath);
        variants != manifest.variantElements.end()) {
      for (size_t index : variants->second) {
        const Patch::PatchElement& element = manifest.ElementList[index];
        if (variantKeys.contains(element.vn)) return &element;
      }
    }
  }
  return manifest.Find(manifestPath);
}

// Searches the season manifests in table order and returns the first hit, without comparing
// versions between seasons.
const Patch::PatchElement* AssetBundleManager::GetLocalPathElementInfo(
    const std::string& manifestPath) const {
  for (const auto& entry : localPatchManifest) {
    if (!entry.value) continue;
    if (const auto* element = Lookup(*entry.value, manifestPath)) return element;
  }
  return nullptr;
}

const Patch::PatchElement* AssetBundleManager::GetAPPPathElementInfo(
    const std::string& manifestPath) const {
  return appPatchManifest ? Lookup(*appPatchManifest, manifestPath) : nullptr;
}

bool AssetBundleManager::CheckPatchInLocalPath(const std::string& manifestPath) const {
  const Patch::PatchElement* local = GetLocalPathElementInfo(manifestPath);
  if (!local) return false;
  const Patch::PatchElement* packaged = GetAPPPathElementInfo(manifestPath);
  // A local record wins when the package has none, when it is newer, or when it is DLC. Packaged 3
  // against local 5 gives true; 3 against 3 gives false unless the local record is DLC.
  return !packaged || packaged->ver < local->ver || local->isDlc;
}

// A packaged DLC record isn't enough on its own; the path must then be found in the local
// manifests.
bool AssetBundleManager::CheckAssetExist(const std::string& manifestPath) const {
  const Patch::PatchElement* packaged = GetAPPPathElementInfo(manifestPath);
  if (packaged && !packaged->isDlc) return true;
  return GetLocalPathElementInfo(manifestPath) != nullptr;
}

// Seasons without a remote manifest keep their local one. Clearing the remote table afterwards
// keeps a second call from applying the same update again.
void AssetBundleManager::UpdateLocalPatchManifest() {
  for (const auto& entry : remotePatchManifest) {
    localPatchManifest.Set(entry.key, entry.value);
  }
  remotePatchManifest.Clear();
  Patch::PatchManager::TagAppVersion();
}

int32_t AssetBundleManager::GetLocalResourceVersion() const {
  return Patch::PatchManager::LocalResourceVersion();
}

// Gives 0 until a packaged manifest has been read.
int32_t AssetBundleManager::GetAppResourceVersion() const {
  return appPatchManifest ? appPatchManifest->ResourceVersion : 0;
}

}  // namespace Velk::Res
