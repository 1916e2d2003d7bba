/*
 * Forwards loads to ResManager, turns a loaded template into a scene object, and gives the
 * reference back through Release.
 */
#include "world/actors/base/actor_asset_loads.h"

#include "assets/facade/res_manager.h"
#include "assets/system/asset_operation_handle.h"
#include "assets/system/asset_reference.h"
#include "engine/anim/template_instance.h"
#include "engine/base/log.h"
#include "engine/scene/scene_object.h"

namespace actor_assets {

velk::Ref<Velk::Res::AssetReference> AsyncLoad(const std::string& path, LoadCallback loadCb) {
  return ResManager::Instance()->AsyncLoad(path, std::move(loadCb));
}

velk::Ref<Velk::Res::AssetReference> LoadSync(const std::string& path, velk::Object*& asset) {
  asset = nullptr;
  Velk::Res::AssetOperationHandle* handle = nullptr;
  velk::Ref<Velk::Res::AssetReference> reference = ResManager::Instance()->LoadSync(path, handle);
  // The object is taken only from a valid, finished handle. Otherwise `asset` stays null although
  // a reference may still be returned, so the caller must release that reference either way.
  if (handle && handle->IsValid() && handle->IsDone()) asset = handle->AssetObject();
  return reference;
}

velk::SceneObject* Instantiate(velk::Object* asset, velk::Transform* parent,
                               const std::string& path) {
  if (!velk::IsTemplateAsset(asset)) {
    velk::LogError("加载失败 {}", path);
    return nullptr;
  }
  velk::SceneObject* instance = velk::InstantiateTemplate(asset, parent);
  if (!instance) velk::LogError("加载失败 {}: the template could not be instantiated", path);
  return instance;
}

void Release(velk::Ref<Velk::Res::AssetReference>& reference) {
  // Release gives up the asset, then Reset empties the caller's reference, so a second call does
  // nothing.
  if (reference) reference->Release();
  reference.Reset();
}

}  // namespace actor_assets
