/*
 * Wraps the resource facade's loads so that map code receives usable content instead of data asset
 * wrappers. Both asynchronous loads and the immediate one pass their result through `ValueOf`, and
 * the caller holds the returned reference.
 */
#include "world/map/config/map_asset_load.h"

#include "assets/facade/res_manager.h"
#include "assets/system/asset_reference.h"
#include "engine/content/data_asset.h"

namespace world_map {

namespace {

// A data asset whose value is null yields null, so the receiver can't tell it from a failed load.
velk::Object* ValueOf(velk::Object* object) {
  if (auto* data = velk::Cast<velk::DataAsset>(object)) return data->GetValue();
  return object;
}

}  // namespace

velk::Ref<Velk::Res::AssetReference> AsyncLoad(const std::string& path, LoadedCallback onLoaded) {
  return ResManager::Instance()->AsyncLoad(
      path, ResManager::LoadCallback::Closure(
                nullptr, [onLoaded = std::move(onLoaded)](velk::Object* loaded) {
                  // An empty callback is allowed, for callers that only want the asset loaded;
                  // calling it unchecked would throw.
                  if (onLoaded) onLoaded(ValueOf(loaded));
                }));
}

velk::Ref<Velk::Res::AssetReference> AsyncLoadAsset(const std::string& path,
                                                    LoadedCallback onLoaded) {
  return ResManager::Instance()->AsyncLoadAsset(
      path, ResManager::LoadCallback::Closure(
                nullptr, [onLoaded = std::move(onLoaded)](velk::Object* loaded) {
                  if (onLoaded) onLoaded(ValueOf(loaded));
                }));
}

velk::Ref<Velk::Res::AssetReference> LoadSync(const std::string& path, velk::Object*& loaded) {
  Velk::Res::AssetOperationHandle* handle = nullptr;
  auto reference = ResManager::Instance()->LoadSync(path, handle, false, false);
  // `loaded` is overwritten even without a handle, so no earlier value of the caller's survives.
  loaded = handle ? ValueOf(handle->AssetObject()) : nullptr;
  return reference;
}

bool IsActive(const Velk::Res::AssetReference* reference) {
  return reference && reference->IsAcitive();
}

}  // namespace world_map
