/*
 * Loads assets by polling: a loader opens its source, and one provider per asset name then takes
 * the asset from it. `AssetBundleLoader::Update` moves through `None`, `CheckDepends`, `LoadFile`
 * and `CheckFile` to `Success` or `Fail`, and only then are the providers updated. Unfinished
 * providers sit in `_alives` and move to `_stables` when done, while `_allDict` lets repeated
 * requests share a handle. Reference counts pass down to the dependencies, and a count of zero
 * sets a time for unloading.
 */
#include "assets/system/asset_loader.h"

#include "assets/bundles/asset_bundle_manager.h"
#include "assets/system/asset_provider.h"
#include "assets/system/asset_scene.h"
#include "assets/system/asset_system.h"
#include "assets/system/decrypt_services.h"
#include "core/logging/logger.h"
#include "engine/base/clock.h"
#include "engine/base/error.h"
#include "engine/base/log.h"
#include "engine/content/bundle.h"
#include "engine/content/bundle_request.h"
#include "engine/scene/scene_manager.h"

namespace Velk::Res {

namespace {

constexpr size_t kDependencyRoom = 10;

// `std::vector<uint8_t>` and `std::vector<std::byte>` are unrelated types, so the bytes are copied
// one by one.
std::vector<std::byte> AsBytes(const std::vector<uint8_t>& bytes) {
  std::vector<std::byte> out(bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i)
    out[i] = static_cast<std::byte>(bytes[i]);
  return out;
}

}  // namespace

AssetLoaderBase::~AssetLoaderBase() = default;

// Kept apart from the constructor because it calls `GetAssetBundleInfo`, which each kind of loader
// supplies; a base constructor could not reach the derived version. The count starts at 1, so the
// creator already holds a reference.
void AssetLoaderBase::Construct(const std::string& manifestPath) {
  diskAssetInfo = GetAssetBundleInfo(manifestPath);
  RefCount = 1;
  States = ELoaderStates::None;
}

void AssetLoaderBase::Reference() { ++RefCount; }

void AssetLoaderBase::Release() { --RefCount; }

void AssetLoaderBase::Destroy(bool, bool) {
  IsDestroy = true;
  for (auto& provider : _alives)
    provider->Release();
  for (auto& provider : _stables)
    provider->Release();
  _alives.clear();
  _stables.clear();
  aliveCount = 0;
}

// A failed loader is done too. A loader whose bundle is open is not done while any provider is
// still running, which also holds back bundles that wait for it in `CheckDepends`.
bool AssetLoaderBase::IsDone() const {
  if (States != ELoaderStates::Success && States != ELoaderStates::Fail) return false;
  return CheckAllProviderIsDone();
}

bool AssetLoaderBase::CheckAllProviderIsDone() const {
  for (const auto& provider : _alives) {
    if (!provider->IsDone()) return false;
  }
  return true;
}

void AssetLoaderBase::UpdateAllProvider() {
  for (size_t i = 0; i < _alives.size();) {
    // Holds a reference of its own, so the provider survives `Update` even if a callback empties
    // the lists.
    velk::Ref<AssetProviderBase> provider = _alives[i];
    provider->Update();
    // A completion callback may have destroyed this loader, which empties the lists.
    if (i >= _alives.size() || _alives[i] != provider) continue;
    if (!provider->IsDone()) {
      ++i;
      continue;
    }
    // `i` stays put, because the next provider slides into this place: after erasing index 1 of
    // three, the former index 2 is the next one at index 1.
    _alives.erase(_alives.begin() + static_cast<std::ptrdiff_t>(i));
    _stables.push_back(provider);
    --aliveCount;
  }
}

AssetOperationHandle* AssetLoaderBase::AddRunning(const std::string& assetName,
                                                  velk::Ref<AssetProviderBase> provider) {
  _alives.push_back(provider);
  // `aliveCount` follows the size of `_alives`, so each insertion or removal must change both.
  ++aliveCount;
  _allDict[assetName] = provider;
  return provider->OperationHandle.Get();
}

AssetOperationHandle* AssetLoaderBase::LoadAssetAsync(const std::string& assetName, bool onlyAB) {
  // The name alone identifies a request: the first one fixes `onlyAB`, and a later call with
  // another value gets the same handle.
  if (auto found = _allDict.find(assetName); found != _allDict.end()) {
    return found->second->OperationHandle.Get();
  }
  return AddRunning(assetName, MakeProvider(assetName, onlyAB));
}

AssetOperationHandle* AssetLoaderBase::LoadAssetSceneAsync(const std::string& sceneName,
                                                           bool bAdditive, bool bActive) {
  // Scenes share the dictionary with ordinary assets, and `bAdditive` and `bActive` of a repeated
  // request have no effect.
  if (auto found = _allDict.find(sceneName); found != _allDict.end()) {
    return found->second->OperationHandle.Get();
  }
  return AddRunning(sceneName,
                    velk::MakeRef<AssetSceneProvider>(this, sceneName, bAdditive, bActive));
}

AssetOperationHandle* AssetLoaderBase::LoadAssetSync(const std::string& assetName,
                                                     bool OnlyLoadAb) {
  if (auto found = _allDict.find(assetName); found != _allDict.end()) {
    return found->second->OperationHandle.Get();
  }
  // `IsDone` is also false when the bundle is open but a provider is running; the state tests keep
  // an opened bundle from being opened again.
  if (!IsDone() && States != ELoaderStates::Success && States != ELoaderStates::Fail) {
    // A request already in flight is not replaced. The error is logged, yet a provider is still
    // made below and waits for the bundle if its state stays `None`.
    if (States == ELoaderStates::CheckFile) {
      Logger::LogError("ab异步加载中，没法取消！禁止再次同步加载ab " + assetName);
    } else {
      // For a bundle loader this opens the file before returning, despite its name.
      LoadAssetFromDiskAsync();
    }
  }
  velk::Ref<AssetProviderBase> provider = MakeProvider(assetName, OnlyLoadAb);
  provider->LoadAssetSync(OnlyLoadAb);
  _allDict[assetName] = provider;
  if (provider->States == EAssetStates::None) {
    // The bundle is still being opened: the provider runs with the asynchronous ones, so a later
    // request for the same name completes once the bundle is open instead of waiting forever.
    _alives.push_back(provider);
    ++aliveCount;
  } else {
    // Any state other than `None` counts as settled, so this provider is never polled by
    // `UpdateAllProvider`.
    _stables.push_back(provider);
  }
  return provider->OperationHandle.Get();
}

// Cancelled providers stay in `_alives`; the list is not changed here.
void AssetLoaderBase::CancelProviders() {
  for (auto& provider : _alives)
    provider->Cancel();
}

void AssetLoaderBase::ClearStableProvider() {
  // Takes the list out of the member first, so code run by `ReleaseSingleAsset` cannot disturb
  // this loop by touching `_stables`.
  std::vector<velk::Ref<AssetProviderBase>> stables = std::move(_stables);
  _stables.clear();
  for (auto& provider : stables)
    provider->ReleaseSingleAsset();
}

// Looks at `_alives` only; failures already moved to `_stables` are not counted.
int32_t AssetLoaderBase::GetFailedProviderCount() const {
  int32_t failed = 0;
  for (const auto& provider : _alives) {
    if (provider->States == EAssetStates::Fail) ++failed;
  }
  return failed;
}

AssetBundleLoader::AssetBundleLoader() { _depends.reserve(kDependencyRoom); }

AssetBundleLoader::~AssetBundleLoader() = default;

void AssetBundleLoader::Construct(const std::string& manifestPath) {
  AssetLoaderBase::Construct(manifestPath);
  CreateDepends(manifestPath);
}

std::unique_ptr<DiskAssetInfo> AssetBundleLoader::GetAssetBundleInfo(
    const std::string& manifestPath) {
  // A patched copy in the local path wins over the bundle that came with the application.
  if (AssetBundleManager::Instance()->CheckPatchInLocalPath(manifestPath)) {
    return std::make_unique<DiskAssetBundlerInfo>(manifestPath);
  }
  return std::make_unique<AppAssetBundleInfo>(manifestPath);
}

void AssetBundleLoader::CreateDepends(const std::string& manifestPath) {
  // The first call creates a loader for each direct dependency; loaders of bundles create their
  // own in turn through `Construct`. A null list means there are none.
  if (_depends.empty()) {
    auto dependencies = diskAssetInfo->GetDirectDependencies(manifestPath);
    if (!dependencies) return;
    for (const std::string& path : *dependencies) {
      _depends.push_back(velk::Ref<AssetLoaderBase>(AssetSystem::CreateLoader(path, false)));
    }
    return;
  }
  for (auto& dependency : _depends) {
    if (dependency->IsDone() && !dependency->IsDestroy) continue;
    // The path is copied before the assignment below gives up this reference to the old loader.
    const std::string path = dependency->ManifestPath();
    dependency = velk::Ref<AssetLoaderBase>(AssetSystem::CreateLoader(path, false));
    dependency->Release();
  }
}

void AssetBundleLoader::Reference() {
  AssetLoaderBase::Reference();
  for (auto& dependency : _depends)
    dependency->Reference();
  // A new reference cancels a pending unload; 0 means that no time is set.
  if (RefCount > 0) UnloadTime = 0.0f;
}

void AssetBundleLoader::Release() {
  AssetLoaderBase::Release();
  for (auto& dependency : _depends)
    dependency->Release();
  // The time is set only once: further releases while it is non-zero do not push it back. A last
  // release at 100 seconds gives 100 plus `kUnloadDelay`.
  if (RefCount <= 0 && UnloadTime == 0.0f) {
    UnloadTime = velk::Time::RealtimeSinceStartup() + AssetSystem::kUnloadDelay;
  }
}

void AssetBundleLoader::CloseBundle(bool unloadAllLoadedObjects) {
  if (CacheBundle) CacheBundle->Unload(unloadAllLoadedObjects);
  CacheBundle.Reset();
}

// Providers are released before the bundle is closed, since their assets come from it. With
// references left and `ingoreRefCount` false, it throws before closing the bundle. `force` decides
// whether objects already loaded are unloaded with it.
void AssetBundleLoader::Destroy(bool force, bool ingoreRefCount) {
  AssetLoaderBase::Destroy(force, ingoreRefCount);
  if (!ingoreRefCount && RefCount > 0) {
    throw velk::StateError("Bundle file loader ref is not zero : " + ManifestPath());
  }
  CloseBundle(force);
  _cacheRequest.Reset();
  _depends.clear();
}

void AssetBundleLoader::StartLoadFile() {
  IDecryptServices* services = AssetSystem::DecryptServices();
  if (!services) {
    throw velk::StateError("AssetBundleLoader need IDecryptServices : " + ManifestPath());
  }
  // `GetDecryptBinary` supplies the whole bundle from memory, while `GetDecryptOffset` opens the
  // file itself at an offset. Both hand over the CRC from the asset information.
  switch (services->DecryptType()) {
    case ResDefine::EDecryptMethod::GetDecryptBinary:
      _cacheRequest =
          velk::Bundle::OpenMemoryAsync(AsBytes(services->GetDecryptBinary(*diskAssetInfo)),
                                        diskAssetInfo->Crc(), diskAssetInfo->Name);
      break;
    case ResDefine::EDecryptMethod::GetDecryptOffset:
      _cacheRequest = velk::Bundle::OpenFileAsync(diskAssetInfo->LocalPath(),
                                                  services->GetDecryptOffset(*diskAssetInfo),
                                                  diskAssetInfo->Crc());
      break;
    default:
      throw velk::StateError(std::to_string(static_cast<int32_t>(services->DecryptType())));
  }
  // Set last: if a step above throws, the state remains `LoadFile` and the next poll tries again.
  States = ELoaderStates::CheckFile;
}

// The tests fall through on purpose, so one poll can take several steps. With an openable file and
// finished dependencies, poll 1 goes from `None` to `CheckFile`, a later poll finds the request
// done and sets `Success`, and providers are first updated on the poll after that.
void AssetBundleLoader::Update() {
  const bool finished = States == ELoaderStates::Success || States == ELoaderStates::Fail;
  // A reload closes the bundle along with its loaded objects and starts again at the dependencies;
  // providers are not updated in this poll.
  if (finished && NeedReload) {
    CloseBundle(true);
    States = ELoaderStates::CheckDepends;
    NeedReload = false;
    return;
  }
  if (finished) {
    UpdateAllProvider();
    return;
  }
  if (States == ELoaderStates::None) {
    // Without a local path there is nothing to open, so the loader fails before waiting for its
    // dependencies.
    if (diskAssetInfo->LocalPath().empty()) {
      States = ELoaderStates::Fail;
      return;
    }
    States = ELoaderStates::CheckDepends;
  }
  if (States == ELoaderStates::CheckDepends) {
    for (const auto& dependency : _depends) {
      // Failed dependencies count as done, so a broken one does not block this bundle forever.
      if (!dependency->IsDone()) return;
    }
    States = ELoaderStates::LoadFile;
  }
  if (States == ELoaderStates::LoadFile) {
    // The request is looked at from the next poll on, so a new bundle is in `CheckFile` for at
    // least one poll.
    StartLoadFile();
    return;
  }
  if (States == ELoaderStates::CheckFile) {
    if (!_cacheRequest || !_cacheRequest->IsDone()) return;
    CacheBundle = _cacheRequest->GetBundle();
    _cacheRequest.Reset();
    // The reload was asked for while the file was opening, so the bundle just received is dropped
    // and opened anew.
    if (NeedReload) {
      CloseBundle(true);
      States = ELoaderStates::CheckDepends;
      NeedReload = false;
      return;
    }
    if (!CacheBundle) {
      Logger::LogError("Failed to load assetBundle file: " + diskAssetInfo->LocalPath() +
                       " Path:" + ManifestPath());
      States = ELoaderStates::Fail;
    } else {
      States = ELoaderStates::Success;
    }
  }
}

// Opens the bundle before returning, dependencies first and recursively, without the steps of
// `Update`. A bundle that cannot be opened gives a warning and `Fail`, whereas missing decrypt
// services throw.
void AssetBundleLoader::LoadAssetFromDiskAsync() {
  for (auto& dependency : _depends) {
    if (!dependency->IsDone()) dependency->LoadAssetFromDiskAsync();
  }
  // Reached for a dependency that is open but has running providers, since `IsDone` is false for
  // it; its bundle must not be opened twice.
  if (States == ELoaderStates::Success || States == ELoaderStates::Fail) return;
  IDecryptServices* services = AssetSystem::DecryptServices();
  if (!services) {
    throw velk::StateError("AssetBundleLoader need IDecryptServices : " + ManifestPath());
  }
  switch (services->DecryptType()) {
    case ResDefine::EDecryptMethod::GetDecryptBinary:
      CacheBundle = velk::Bundle::OpenMemory(AsBytes(services->GetDecryptBinary(*diskAssetInfo)),
                                             diskAssetInfo->Crc(), diskAssetInfo->Name);
      break;
    case ResDefine::EDecryptMethod::GetDecryptOffset:
      // An empty path is turned into a null bundle, so it ends in the same `Fail` branch as a file
      // that does not open.
      CacheBundle = diskAssetInfo->LocalPath().empty()
                        ? nullptr
                        : velk::Bundle::OpenFile(diskAssetInfo->LocalPath(),
                                                 services->GetDecryptOffset(*diskAssetInfo),
                                                 diskAssetInfo->Crc());
      break;
    default:
      throw velk::StateError(std::to_string(static_cast<int32_t>(services->DecryptType())));
  }
  if (!CacheBundle) {
    velk::Log(velk::LogLevel::Warning,
              "Failed to load assetBundle file : " + diskAssetInfo->LocalPath());
    States = ELoaderStates::Fail;
  } else {
    States = ELoaderStates::Success;
  }
}

velk::Ref<AssetProviderBase> AssetBundleLoader::MakeProvider(const std::string& assetName,
                                                             bool onlyAB) {
  return velk::MakeRef<AssetBundleProvider>(this, assetName, onlyAB);
}

std::unique_ptr<DiskAssetInfo> ResourcesLoader::GetAssetBundleInfo(
    const std::string& manifestPath) {
  return std::make_unique<DiskResourceAssetInfo>(manifestPath);
}

void ResourcesLoader::Update() {
  if (States == ELoaderStates::Success || States == ELoaderStates::Fail) {
    UpdateAllProvider();
    return;
  }
  // There is no bundle to open, so the first poll only marks success and providers are updated
  // from the second poll on.
  States = ELoaderStates::Success;
}

velk::Ref<AssetProviderBase> ResourcesLoader::MakeProvider(const std::string& assetName, bool) {
  // The quality is read when the provider is made. `_allDict` then keeps that provider, so a later
  // change of quality affects only names this loader has not yet been asked for.
  switch (AssetSystem::ResQuality()) {
    case ResDefine::ResQuality::Low2:
      return velk::MakeRef<L2ResourcesAssetProvider>(this, assetName);
    case ResDefine::ResQuality::Low:
      return velk::MakeRef<L1ResourcesAssetProvider>(this, assetName);
    default:
      return velk::MakeRef<ResourcesAssetProvider>(this, assetName);
  }
}

}  // namespace Velk::Res
