#include "world/map/config/map_asset_load.h"

#include "assets/system/asset_operation_handle.h"
#include "assets/system/asset_reference.h"
#include "engine/content/data_asset.h"

namespace world_map {

namespace {

velk::Object* LoadedObject(Velk::Res::AssetOperationHandle* handle) {
  velk::Object* object = handle ? handle->AssetObject() : nullptr;
  if (auto* data = velk::Cast<velk::DataAsset>(object)) return data->GetValue();
  return object;
}

}  // namespace

velk::Ref<Velk::Res::AssetReference> AsyncLoad(const std::string& path, LoadedCallback onLoaded) {
  // TODO(assets): ResManager::AsyncLoad(path, callBack), delivered in its late-frame phase
  auto completion = Velk::Res::AssetReference::Completion::Closure(
      nullptr, [onLoaded = std::move(onLoaded)](Velk::Res::AssetOperationHandle* handle) {
        if (onLoaded) onLoaded(LoadedObject(handle));
      });
  auto reference = velk::MakeRef<Velk::Res::AssetReference>(path, std::move(completion));
  reference->LoadAssetAsync();
  return reference;
}

velk::Ref<Velk::Res::AssetReference> LoadSync(const std::string& path, velk::Object*& loaded) {
  // TODO(assets): ResManager::LoadSync(path, false, false)
  auto reference = velk::MakeRef<Velk::Res::AssetReference>(path, nullptr);
  loaded = LoadedObject(reference->LoadAssetSync());
  return reference;
}

bool IsActive(const Velk::Res::AssetReference* reference) {
  return reference && reference->IsAcitive();
}

}  // namespace world_map
