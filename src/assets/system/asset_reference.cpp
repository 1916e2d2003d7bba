/*
 * Turns a resource path and an optional completion callback into loads on a shared loader. The
 * load methods first go through `Bind`, which fetches the loader once, then replace `_handle` with
 * the handle of the new load, so progress and finish queries describe the latest load only.
 * Asynchronous and scene loads subscribe the callback; synchronous ones hand their result back
 * through the returned handle. `Release` drops the loader and the path, so a path must be set
 * again before the next load.
 */
#include "assets/system/asset_reference.h"

#include "assets/system/asset_loader.h"
#include "assets/system/asset_provider.h"
#include "assets/system/asset_system.h"
#include "engine/content/asset.h"

namespace Velk::Res {

namespace {

// Accepts both separators: "ui/icons/a.png" gives "a.png", and a path that ends in a slash gives
// an empty name.
std::string FileName(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Cuts at the last dot only, so "a.b.png" becomes "a.b".
std::string WithoutExtension(const std::string& name) {
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

}  // namespace

AssetReference::AssetReference(Completion handle) : _handleAction(std::move(handle)) {}

AssetReference::AssetReference(std::string resourcePath, Completion handle)
    : _handleAction(std::move(handle)), _resourcePath(std::move(resourcePath)) {}

// Does not call `Release`: the holder must do so first to give back the count on the loader.
AssetReference::~AssetReference() = default;

// A loader that is already bound stays bound; the new path decides the loader only after
// `Release`.
void AssetReference::SetResourcesPath(const std::string& resourcePath) {
  _resourcePath = resourcePath;
}

float AssetReference::Progress() const { return _handle ? _handle->Progress() : 0.0f; }

bool AssetReference::isLoadFinish() const {
  if (!_handle) return false;
  const EAssetStates state = _handle->States();
  return state == EAssetStates::Success || state == EAssetStates::Fail;
}

void AssetReference::Bind(bool useResources) {
  // Repeated loads share the bound loader and take no further count on it. `useResources`
  // therefore matters on the first bind only.
  if (_cacheLoader) return;
  _cacheLoader = velk::Ref<AssetLoaderBase>(AssetSystem::CreateLoader(_resourcePath, useResources));
}

void AssetReference::LoadAsyncInternal(const std::string& assetName, bool onlyAB) {
  Bind(false);
  _handle = velk::Ref<AssetOperationHandle>(_cacheLoader->LoadAssetAsync(assetName, onlyAB));
  if (_handleAction) _handle->AddCompleted(_handleAction);
}

void AssetReference::LoadAssetAsync() { LoadAsyncInternal(FileName(_resourcePath), false); }

void AssetReference::LoadAssetAsync(const std::string& assetName) {
  LoadAsyncInternal(assetName, false);
}

void AssetReference::OnlyLoadAbAsync() { LoadAsyncInternal("", true); }

AssetOperationHandle* AssetReference::LoadAssetSceneAsync(bool bAdditive, bool bActive) {
  Bind(false);
  // Marks the loader for `AssetSystem::ReleaseScene`, which passes over loaders without this flag.
  _cacheLoader->IsSceneLoader = true;
  _handle = velk::Ref<AssetOperationHandle>(_cacheLoader->LoadAssetSceneAsync(
      WithoutExtension(FileName(_resourcePath)), bAdditive, bActive));
  if (_handleAction) _handle->AddCompleted(_handleAction);
  return _handle.Get();
}

AssetOperationHandle* AssetReference::LoadInternalSync(const std::string& assetName,
                                                       bool useResources, bool OnlyLoadAb) {
  Bind(useResources);
  _handle = velk::Ref<AssetOperationHandle>(_cacheLoader->LoadAssetSync(assetName, OnlyLoadAb));
  return _handle.Get();
}

AssetOperationHandle* AssetReference::LoadAssetSync() {
  return LoadInternalSync(WithoutExtension(FileName(_resourcePath)), false, false);
}

AssetOperationHandle* AssetReference::LoadAssetSync(const std::string& assetName, bool useResources,
                                                    bool OnlyLoadAb) {
  return LoadInternalSync(assetName, useResources, OnlyLoadAb);
}

void AssetReference::ReleaseStableAsset() {
  if (_cacheLoader) _cacheLoader->ClearStableProvider();
}

bool AssetReference::IsAcitive() const { return _cacheLoader && !_cacheLoader->IsDestroy; }

void AssetReference::Release() {
  if (_cacheLoader) {
    // Must precede the loader's release, while the handle can still be valid.
    if (_handle && _handleAction && _handle->IsValid()) _handle->RemoveCompleted(_handleAction);
    _cacheLoader->Release();
    _cacheLoader.Reset();
  }
  _resourcePath.clear();
}

void AssetReference::Dispose() { Release(); }

}  // namespace Velk::Res
