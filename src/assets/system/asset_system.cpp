/*
 * Keeps one loader per manifest path and moves it between live, parked and destroyed.
 * `CreateLoader` turns a resource path into the key, then shares the loader found there or builds
 * one. Live loaders sit both in `_loaders`, which polling and releasing walk, and in
 * `loaderKeyTab`, which lookups use, so the two must change together. `Release` destroys expired
 * loaders that are done and parks the others, and `TryGetLoader` brings a parked one back. The
 * release methods do nothing until `Initialize` has run.
 */
#include "assets/system/asset_system.h"

#include <algorithm>

#include "assets/bundles/asset_bundle_manager.h"
#include "assets/patch/patch_helper.h"
#include "assets/system/asset_loader.h"
#include "assets/system/asset_path_helper.h"
#include "assets/system/asset_provider.h"
#include "assets/system/decrypt_services.h"
#include "core/io/u_file.h"
#include "core/text/u_string.h"
#include "core/utility/game_utility.h"
#include "engine/base/clock.h"
#include "engine/content/asset.h"
#include "engine/content/bundle.h"
#include "engine/io/file_io.h"
#include "engine/io/stores.h"

namespace Velk::Res {

namespace {

// Reserved capacity, not limits: the containers grow beyond these sizes.
constexpr size_t kLoaderRoom = 1000;
constexpr size_t kParkedRoom = 128;

struct Registry {
  Registry() {
    _loaders.reserve(kLoaderRoom);
    loaderKeyTab.reserve(kLoaderRoom);
    _waitDelLoaderKeyTab.reserve(kParkedRoom);
  }
  std::vector<velk::Ref<AssetLoaderBase>> _loaders;
  std::unordered_map<std::string, velk::Ref<AssetLoaderBase>> loaderKeyTab;
  std::unordered_map<std::string, velk::Ref<AssetLoaderBase>> _waitDelLoaderKeyTab;
  bool _isInitialize = false;
  bool _setClearAb = false;
  bool _forceDestoryLoader = false;
  std::string _locationRoot;
  EAssetLoadMode _loadMode = EAssetLoadMode::ResourceMode;
  ResDefine::ResQuality _resQuality = ResDefine::ResQuality::Default_HD;
  velk::Ref<IDecryptServices> _decryptServices;
};

// Built on first use, so callers need no set-up before reading a setting.
Registry& State() {
  static Registry registry;
  return registry;
}

std::function<void()>& MemoryCheck() {
  static std::function<void()> check;
  return check;
}

// Callers hold their own `Ref` to the loader, as these erasures can drop the registry's last one.
// The table entry goes first because its key is read through the vector slot. Later entries move
// down by one, which is why callers walk backwards.
void RemoveLive(Registry& state, size_t index) {
  state.loaderKeyTab.erase(state._loaders[index]->ManifestPath());
  state._loaders.erase(state._loaders.begin() + static_cast<std::ptrdiff_t>(index));
}

// Ignores case on both sides: an entry "UI_Base" keeps the bundle "ui_base".
bool KeptThroughUpdate(const std::string& bundleName) {
  return std::any_of(ResDefine::unloadResLists.begin(), ResDefine::unloadResLists.end(),
                     [&](const std::string& kept) {
                       return UString::ToLowerFast(kept) == UString::ToLowerFast(bundleName);
                     });
}

}  // namespace

void AssetSystem::Initialize(const std::string& resRoot, EAssetLoadMode resMode,
                             ResDefine::ResQuality resQuality, IDecryptServices* decryptServices) {
  Registry& state = State();
  // The old loaders go before any setting changes. `Release` handles parked and expired loaders,
  // then `ForceReleaseAll` destroys the live ones whatever their count.
  if (state._isInitialize) {
    Release();
    ForceReleaseAll();
  }
  if (state._setClearAb) {
    // Expired loaders are released before the wipe. On a first initialisation this call returns at
    // once, since `_isInitialize` is still false.
    Release();
    state._setClearAb = false;
    GameUtility::ClearCacheAb();
  }
  state._isInitialize = true;
  state._locationRoot = resRoot;
  state._loadMode = resMode;
  state._resQuality = resQuality;
  state._decryptServices = velk::Ref<IDecryptServices>(decryptServices);
  if (resMode == EAssetLoadMode::BundleMode) AssetBundleManager::Instance()->Init({});
}

// In bundle mode this also waits for the bundle manager, so it can still be false after
// `Initialize` has returned.
bool AssetSystem::Initialized() {
  const Registry& state = State();
  if (!state._isInitialize) return false;
  if (state._loadMode != EAssetLoadMode::BundleMode) return true;
  const AssetBundleManager* bundles = AssetBundleManager::TryInstance();
  return bundles && bundles->bInit;
}

void AssetSystem::SetClearAbAndDirty() { State()._setClearAb = true; }

AssetLoaderBase* AssetSystem::CreateLoader(const std::string& resourcePath, bool useResources) {
  std::string path = resourcePath;
  if (State()._loadMode == EAssetLoadMode::BundleMode && !useResources) {
    path = AssetPathHelper::ConvertResourcePathToManifestPath(path);
  }
  // Lower case makes one key of "UI/Main" and "ui/main", so both spellings share a loader.
  return CreateLoaderInternal(UString::ToLowerFast(path), useResources);
}

AssetLoaderBase* AssetSystem::CreateLoaderInternal(const std::string& manifestPath,
                                                   bool useResources) {
  // A found loader, live or revived, gains a count and keeps its kind; `useResources` chooses the
  // kind only when a new one is made.
  if (AssetLoaderBase* loader = TryGetLoader(manifestPath)) {
    loader->Reference();
    return loader;
  }
  velk::Ref<AssetLoaderBase> loader;
  if (State()._loadMode == EAssetLoadMode::ResourceMode || useResources) {
    loader = velk::MakeRef<ResourcesLoader>();
  } else {
    loader = velk::MakeRef<AssetBundleLoader>();
  }
  loader->Construct(manifestPath);
  Registry& state = State();
  state._loaders.push_back(loader);
  state.loaderKeyTab[manifestPath] = loader;
  return loader.Get();
}

AssetLoaderBase* AssetSystem::TryGetLoader(const std::string& manifestPath) {
  Registry& state = State();
  if (auto live = state.loaderKeyTab.find(manifestPath); live != state.loaderKeyTab.end()) {
    return live->second.Get();
  }
  auto parked = state._waitDelLoaderKeyTab.find(manifestPath);
  if (parked == state._waitDelLoaderKeyTab.end()) return nullptr;
  // Keeps the loader alive while its table entry is erased and until the live containers hold it
  // again.
  velk::Ref<AssetLoaderBase> loader = parked->second;
  state._waitDelLoaderKeyTab.erase(parked);
  // Parking cancelled the loader's providers, so a revived loader is flagged to load again.
  loader->NeedReload = true;
  loader->CreateDepends(manifestPath);
  state._loaders.push_back(loader);
  state.loaderKeyTab[manifestPath] = loader;
  return loader.Get();
}

void AssetSystem::UpdatePoll() {
  Registry& state = State();
  // Completion callbacks may make or release loaders: walk by index and hold each loader.
  for (size_t i = 0; i < state._loaders.size(); ++i) {
    velk::Ref<AssetLoaderBase> loader = state._loaders[i];
    if (!loader || loader->IsDone()) continue;
    loader->Update();
  }
}

void AssetSystem::Release() {
  Registry& state = State();
  if (!state._isInitialize) return;
  // The keys are copied and each is looked up again, so the table may change while loaders are
  // being destroyed. Parked loaders go first: one that is parked further down waits at least until
  // the next `Release`.
  std::vector<std::string> parkedKeys;
  parkedKeys.reserve(state._waitDelLoaderKeyTab.size());
  for (const auto& [key, loader] : state._waitDelLoaderKeyTab)
    parkedKeys.push_back(key);
  for (const std::string& key : parkedKeys) {
    auto found = state._waitDelLoaderKeyTab.find(key);
    if (found == state._waitDelLoaderKeyTab.end() || !found->second->IsDone()) continue;
    velk::Ref<AssetLoaderBase> loader = found->second;
    state._waitDelLoaderKeyTab.erase(found);
    loader->Destroy(true, false);
  }
  const float now = velk::Time::RealtimeSinceStartup();
  for (size_t i = state._loaders.size(); i-- > 0;) {
    // Destroying a loader may remove others as well. With five loaders, if handling index 4 leaves
    // only two, indexes 3 and 2 are skipped and the walk resumes at 1.
    if (i >= state._loaders.size()) continue;
    velk::Ref<AssetLoaderBase> loader = state._loaders[i];
    // Stays while referenced or within its grace time: with `UnloadTime` 13.0 it is kept at 12.5
    // and goes at 13.0.
    if (loader->RefCount >= 1 || loader->UnloadTime > now) continue;
    RemoveLive(state, i);
    if (loader->IsDone()) {
      loader->Destroy(true, false);
    } else {
      // A loader that is still loading is not destroyed yet. Keeping it under its manifest path
      // lets a new request revive it instead of building a second loader for the same unit.
      state._waitDelLoaderKeyTab[loader->ManifestPath()] = loader;
      loader->CancelProviders();
    }
  }
  if (MemoryCheck()) MemoryCheck()();
}

// Ignores the grace time, so the unit of an unloaded scene goes at once. A loader still at work
// only has its providers cancelled and stays live for a later release.
void AssetSystem::ReleaseScene() {
  Registry& state = State();
  if (!state._isInitialize) return;
  for (size_t i = state._loaders.size(); i-- > 0;) {
    if (i >= state._loaders.size()) continue;
    velk::Ref<AssetLoaderBase> loader = state._loaders[i];
    if (!loader->IsSceneLoader || loader->RefCount >= 1) continue;
    if (loader->IsDone()) {
      RemoveLive(state, i);
      loader->Destroy(true, false);
    } else {
      loader->CancelProviders();
    }
  }
}

void AssetSystem::ForceReleaseAll() {
  Registry& state = State();
  if (!state._isInitialize) return;
  // The list is taken over and both containers are emptied before anything is destroyed, so a call
  // back into the registry meanwhile finds no half-destroyed loader. Parked loaders are not
  // touched here.
  std::vector<velk::Ref<AssetLoaderBase>> loaders = std::move(state._loaders);
  state._loaders.clear();
  state.loaderKeyTab.clear();
  for (const auto& loader : loaders)
    loader->Destroy(true, true);
  velk::Bundle::UnloadUnusedAssets();
}

void AssetSystem::ForceReleaseForHotUpdate() {
  Registry& state = State();
  if (!state._isInitialize) return;
  for (size_t i = state._loaders.size(); i-- > 0;) {
    if (i >= state._loaders.size()) continue;
    velk::Ref<AssetLoaderBase> loader = state._loaders[i];
    // Bundles on the keep list stay live with their references; all other live loaders are
    // destroyed whatever their count.
    if (KeptThroughUpdate(loader->diskAssetInfo->Name)) continue;
    RemoveLive(state, i);
    loader->Destroy(true, true);
  }
  velk::Bundle::UnloadUnusedAssets();
  state._forceDestoryLoader = true;
}

// True when there are no loaders; parked ones are not considered.
bool AssetSystem::IsAllLoaderDone() {
  const auto& loaders = State()._loaders;
  return std::all_of(loaders.begin(), loaders.end(),
                     [](const velk::Ref<AssetLoaderBase>& loader) { return loader->IsDone(); });
}

bool AssetSystem::CheckAssetExist(const std::string& assetPath) {
  if (State()._loadMode == EAssetLoadMode::BundleMode) {
    // Manifest paths are lower case, and asset paths ignore case as loads do.
    return AssetBundleManager::Instance()->CheckAssetExist(UString::ToLowerFast(assetPath));
  }
  // The layout of the development tree; packaged builds have no such folder.
  auto path = velk::ResolveInside(velk::Stores::PackagedFolder() + "/Works/Resources", assetPath);
  // A path that does not resolve inside the folder counts as missing.
  return path && UFile::Exist(*path);
}

const std::vector<velk::Ref<AssetLoaderBase>>& AssetSystem::GetAllLoaders() {
  return State()._loaders;
}

int32_t AssetSystem::GetLoaderCount() { return static_cast<int32_t>(State()._loaders.size()); }

int32_t AssetSystem::GetReferenceCount() {
  int32_t references = 0;
  for (const auto& loader : State()._loaders)
    references += std::max(loader->RefCount, 0);
  return references;
}

int32_t AssetSystem::GetLoaderFailedCount() {
  int32_t failed = 0;
  for (const auto& loader : State()._loaders) {
    // Counts loaders, not failures: one with three failed providers adds one.
    if (loader->States == ELoaderStates::Fail || loader->GetFailedProviderCount() > 0) ++failed;
  }
  return failed;
}

int32_t AssetSystem::GetParkedLoaderCount() {
  return static_cast<int32_t>(State()._waitDelLoaderKeyTab.size());
}

bool AssetSystem::bForceDestoryLoader() { return State()._forceDestoryLoader; }
const std::string& AssetSystem::LocationRoot() { return State()._locationRoot; }
EAssetLoadMode AssetSystem::LoadMode() { return State()._loadMode; }
ResDefine::ResQuality AssetSystem::ResQuality() { return State()._resQuality; }
IDecryptServices* AssetSystem::DecryptServices() { return State()._decryptServices.Get(); }
// Loaders that already exist keep their kind; the mode affects later path conversion and creation.
void AssetSystem::SetLoadMode(EAssetLoadMode mode) { State()._loadMode = mode; }

void AssetSystem::SetMemoryCheck(std::function<void()> check) { MemoryCheck() = std::move(check); }

// Drops the registry's references without calling `Destroy` on the loaders. The memory check lives
// outside `Registry`, so it is cleared separately.
void AssetSystem::ResetForTests() {
  State() = Registry();
  MemoryCheck() = nullptr;
}

}  // namespace Velk::Res
