/*
 * Answers every question about a load through a weak link to the provider that owns the handle, so
 * the two do not keep each other alive. Each query first checks that the provider exists and its
 * loader is not destroyed, and otherwise gives a neutral answer such as `None`, 0, false or null.
 * Completion callbacks are kept in the provider's list, not here.
 */
#include "assets/system/asset_operation_handle.h"

#include "assets/system/asset_provider.h"
#include "core/logging/logger.h"
#include "engine/content/asset.h"
#include "engine/content/prefab_asset.h"

namespace Velk::Res {

AssetOperationHandle::AssetOperationHandle(AssetProviderBase* provider) : _provider(provider) {}

AssetProviderBase* AssetOperationHandle::Provider() const { return _provider.Get(); }

bool AssetOperationHandle::IsValid() const {
  const AssetProviderBase* provider = _provider.Get();
  return provider && provider->IsValid();
}

EAssetStates AssetOperationHandle::States() const {
  return IsValid() ? _provider->States : EAssetStates::None;
}

float AssetOperationHandle::Progress() const { return IsValid() ? _provider->Progress() : 0.0f; }

// An invalid handle is never done, so a loop that waits on this alone would not end once the
// loader is destroyed; check `IsValid` as well.
bool AssetOperationHandle::IsDone() const { return IsValid() && _provider->IsDone(); }

// Done is not enough: a failed provider is done without an object.
bool AssetOperationHandle::IsAssetVaild() const { return IsDone() && _provider->AssetObject; }

velk::Object* AssetOperationHandle::AssetObject() const {
  return IsValid() ? _provider->AssetObject.Get() : nullptr;
}

velk::SceneObject* AssetOperationHandle::InstantiateObject() const {
  auto* prefab = velk::Cast<velk::PrefabAsset>(AssetObject());
  return prefab ? prefab->Instantiate() : nullptr;
}

void AssetOperationHandle::AddCompleted(Completion callback) {
  if (!IsValid()) {
    Logger::LogError("AssetOperationHandle is invalid");
    return;
  }
  // A finished provider does not run its callback list again, so a late subscriber has to be
  // called here.
  if (_provider->IsDone()) {
    callback(this);
    return;
  }
  _provider->Callback.Add(std::move(callback));
}

void AssetOperationHandle::RemoveCompleted(const Completion& callback) {
  if (!IsValid()) {
    Logger::LogError("AssetOperationHandle is invalid");
    return;
  }
  _provider->Callback.Remove(callback);
}

std::pair<std::vector<std::string>, std::vector<velk::Ref<velk::Asset>>>
AssetOperationHandle::AllBundleAssets() const {
  auto* bundleProvider = velk::Cast<AssetBundleProvider>(_provider.Get());
  if (!IsValid() || !bundleProvider) return {};
  return bundleProvider->GetAllBundleAssets();
}

}  // namespace Velk::Res
