/*
 * Carries one asset from request to result, either out of a loader's open bundle or out of the
 * built-in resources. Repeated `Update` calls move the state from `None` through `Loading` and
 * `Checking` to `Success` or `Fail`, then run the completion callbacks once; a finished provider
 * ignores further updates. `LoadAssetSync` sets the result directly, without the intermediate
 * states. The quality provider changes only which path is loaded, by overriding the two load
 * functions its base calls. Loaders are held weakly, so each use checks that the owner still
 * exists.
 */
#include "assets/system/asset_provider.h"

#include "assets/system/asset_loader.h"
#include "assets/system/asset_path_helper.h"
#include "core/logging/logger.h"
#include "engine/base/log.h"
#include "engine/content/asset.h"
#include "engine/content/builtin_resources.h"
#include "engine/content/bundle.h"
#include "engine/content/bundle_request.h"

namespace Velk::Res {

AssetProviderBase::AssetProviderBase(AssetLoaderBase* owner, std::string assetName)
    : AssetName(std::move(assetName)), _owner(owner) {
  OperationHandle = velk::MakeRef<AssetOperationHandle>(this);
}

AssetProviderBase::~AssetProviderBase() = default;

// The local reference keeps the handle alive while the callbacks run, even if one of them drops
// the provider that owns it. The list is not cleared here; the `IsDone` check at the top of
// `Update` is what prevents a second round.
void AssetProviderBase::InvokeCompletion() {
  if (Callback.Count() == 0) return;
  velk::Ref<AssetOperationHandle> handle = OperationHandle;
  Callback(handle.Get());
}

void AssetProviderBase::Cancel() { Callback.Clear(); }

// `States` is left as it was, so a provider that had succeeded still counts as done but no longer
// has an object.
void AssetProviderBase::Release() { AssetObject.Reset(); }

// `Fail` counts as done, so a later `Update` returns early and does not load the asset again.
void AssetProviderBase::ReleaseSingleAsset() {
  AssetObject.Reset();
  States = EAssetStates::Fail;
}

// Two cases make a provider invalid: the loader object is gone, or it is still referenced
// somewhere but already marked `IsDestroy`.
bool AssetProviderBase::IsValid() const {
  const AssetLoaderBase* owner = _owner.Get();
  return owner && !owner->IsDestroy;
}

AssetLoaderBase* AssetProviderBase::Owner() const { return _owner.Get(); }

AssetBundleProvider::AssetBundleProvider(AssetBundleLoader* loader, std::string assetName,
                                         bool onlyAB)
    : AssetProviderBase(loader, std::move(assetName)), _loader(loader), _onlyAB(onlyAB) {}

AssetBundleProvider::~AssetBundleProvider() = default;

float AssetBundleProvider::Progress() const {
  if (IsDone()) return 1.0f;
  // A provider for the bundle itself never makes a request, so its progress goes from 0 straight
  // to 1.
  return _cacheRequest ? _cacheRequest->Progress() : 0.0f;
}

// The bundle must already be open: without one the provider fails at once, and its callbacks still
// run. With `_onlyAB` the bundle itself becomes the result and no request is made.
void AssetBundleProvider::Update() {
  if (IsDone()) return;
  AssetBundleLoader* loader = _loader.Get();
  velk::Bundle* bundle = loader ? loader->CacheBundle.Get() : nullptr;
  if (!bundle) {
    States = EAssetStates::Fail;
  } else if (_onlyAB) {
    States = EAssetStates::Success;
    AssetObject = velk::Ref<velk::Object>(bundle);
  } else {
    if (States == EAssetStates::None) States = EAssetStates::Loading;
    if (States == EAssetStates::Loading) {
      _cacheRequest = bundle->LoadAssetAsync(AssetName);
      // `Checking` stops later calls from starting a second request. Control falls through to the
      // check below, so a request that is finished immediately completes in this same call.
      States = EAssetStates::Checking;
    }
    if (!_cacheRequest->IsDone()) return;
    velk::Ref<velk::Asset> asset = _cacheRequest->GetAsset();
    _cacheRequest.Reset();
    AssetObject = asset;
    if (!asset) {
      velk::Log(velk::LogLevel::Warning, "Failed to load asset object : " + AssetName +
                                             " from bundle : " + loader->ManifestPath());
      States = EAssetStates::Fail;
    } else {
      States = EAssetStates::Success;
    }
  }
  InvokeCompletion();
}

// The argument decides here whether the bundle or the asset is wanted, while `Update` goes by the
// flag given at construction. A finished provider returns its existing result whatever the
// argument.
AssetOperationHandle* AssetBundleProvider::LoadAssetSync(bool OnlyLoadAb) {
  if (IsDone()) return OperationHandle.Get();
  AssetBundleLoader* loader = _loader.Get();
  velk::Bundle* bundle = loader ? loader->CacheBundle.Get() : nullptr;
  if (OnlyLoadAb) {
    States = bundle ? EAssetStates::Success : EAssetStates::Fail;
    AssetObject = velk::Ref<velk::Object>(bundle);
  } else if (bundle) {
    velk::Ref<velk::Asset> asset = bundle->LoadAsset(AssetName);
    AssetObject = asset;
    States = asset ? EAssetStates::Success : EAssetStates::Fail;
  }
  return OperationHandle.Get();
}

void AssetBundleProvider::ReleaseSingleAsset() {
  // When the result is the bundle itself it must not be destroyed here, since the loader still
  // holds it as `CacheBundle` and other providers load from it. Only a single asset is destroyed.
  if (AssetObject && AssetObject.Get() != static_cast<velk::Object*>(
                                              _loader ? _loader->CacheBundle.Get() : nullptr)) {
    AssetObject->Destroy();
  }
  AssetProviderBase::ReleaseSingleAsset();
}

// Reads the bundle directly and leaves this provider's own state and `AssetObject` untouched.
std::pair<std::vector<std::string>, std::vector<velk::Ref<velk::Asset>>>
AssetBundleProvider::GetAllBundleAssets() {
  AssetBundleLoader* loader = _loader.Get();
  velk::Bundle* bundle = loader ? loader->CacheBundle.Get() : nullptr;
  if (!bundle) return {};
  return {bundle->AllAssetNames(), bundle->LoadAllAssets()};
}

ResourcesAssetProvider::ResourcesAssetProvider(AssetLoaderBase* owner, std::string assetName)
    : AssetProviderBase(owner, std::move(assetName)) {}

ResourcesAssetProvider::~ResourcesAssetProvider() = default;

// Shared end of both load ways. The owner may be gone by now, in which case the message has an
// empty path.
void ResourcesAssetProvider::Finish(velk::Ref<velk::Asset> asset) {
  AssetObject = asset;
  if (asset) {
    States = EAssetStates::Success;
    return;
  }
  States = EAssetStates::Fail;
  const AssetLoaderBase* owner = Owner();
  Logger::LogError("Failed to load asset object : " +
                   (owner ? owner->diskAssetInfo->LocalPath() : std::string()) + " : " + AssetName);
}

void ResourcesAssetProvider::Update() {
  if (IsDone()) return;
  AssetLoaderBase* owner = Owner();
  if (!owner) return;
  if (States == EAssetStates::None) States = EAssetStates::Loading;
  if (States == EAssetStates::Loading) {
    // The resource is found by the owner's manifest path; `AssetName` serves only the error
    // message. The call is virtual, so a quality provider can choose its variant here.
    _cacheRequest = LoadResAsync(owner->ManifestPath());
    States = EAssetStates::Checking;
  }
  if (!_cacheRequest->IsDone()) return;
  velk::Ref<velk::Asset> asset = _cacheRequest->GetAsset();
  _cacheRequest.Reset();
  Finish(asset);
  InvokeCompletion();
}

AssetOperationHandle* ResourcesAssetProvider::LoadAssetSync(bool OnlyLoadAb) {
  if (OnlyLoadAb) {
    // A resource has no bundle to open, so this reports success without setting an object.
    States = EAssetStates::Success;
    return OperationHandle.Get();
  }
  AssetLoaderBase* owner = Owner();
  Finish(owner ? LoadResSync(owner->ManifestPath()) : nullptr);
  return OperationHandle.Get();
}

velk::Ref<velk::AssetRequest> ResourcesAssetProvider::LoadResAsync(const std::string& path) {
  // Built-in resources are in memory: the request is finished when it is made.
  return velk::MakeRef<velk::AssetRequest>(velk::BuiltinResources::Load(path));
}

velk::Ref<velk::Asset> ResourcesAssetProvider::LoadResSync(const std::string& path) {
  return velk::BuiltinResources::Load(path);
}

QualityResourcesAssetProvider::QualityResourcesAssetProvider(AssetLoaderBase* owner,
                                                             std::string assetName,
                                                             ResDefine::ResQuality quality)
    : ResourcesAssetProvider(owner, std::move(assetName)), _quality(quality) {}

// The quality suffix goes on the folder, not on the file name. For "ui\icons\x" the regular form
// is "ui/icons/x", the last slash is at index 8, the file is "x", and the suffix is added to
// "ui/icons" before "/x".
std::string QualityResourcesAssetProvider::VariantPath(const std::string& path) const {
  const std::string regular = AssetPathHelper::GetRegularPath(path);
  const size_t slash = regular.rfind('/');
  const std::string file = slash == std::string::npos ? regular : regular.substr(slash + 1);
  return AssetPathHelper::GetDirectory(regular) + ResDefine::GetAssetBundleVariant(_quality) + "/" +
         file;
}

velk::Ref<velk::Asset> QualityResourcesAssetProvider::LoadResSync(const std::string& path) {
  // The calls name the base class explicitly; an unqualified call would come back to this override
  // and recurse without end. When no variant exists, the plain path is loaded.
  if (auto variant = ResourcesAssetProvider::LoadResSync(VariantPath(path))) return variant;
  return ResourcesAssetProvider::LoadResSync(path);
}

velk::Ref<velk::AssetRequest> QualityResourcesAssetProvider::LoadResAsync(const std::string& path) {
  const std::string variant = VariantPath(path);
  // The variant is probed with a direct load, because the request takes a single path and has no
  // fallback of its own.
  const bool hasVariant = ResourcesAssetProvider::LoadResSync(variant) != nullptr;
  return ResourcesAssetProvider::LoadResAsync(hasVariant ? variant : path);
}

}  // namespace Velk::Res
