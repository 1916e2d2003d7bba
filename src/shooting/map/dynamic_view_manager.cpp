/*
 * Loads the models of a level's views, places them in the scene and keeps their visibility in step
 * with their switches. A view is requested by CreateView and finished by OnViewLoaded, which may
 * run before the request returns. The views of the map are counted as preloads; views created
 * later join the same list but not that count. The setters only change switches and mark the view
 * dirty, and DoUpdate applies the result once the model exists. OnDestroy releases both the loaded
 * assets and the models.
 */
#include "shooting/map/dynamic_view_manager.h"

#include "assets/facade/res_manager.h"
#include "assets/system/asset_reference.h"
#include "core/logging/logger.h"
#include "engine/anim/template_instance.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "shooting/map/dynamic_group_manager.h"
#include "shooting/map/map_dynamic_object.h"
#include "shooting/map/map_info.h"
#include "shooting/runtime/level/shoot_game_manager.h"
#include "world/troops/bake/bake_role_controller.h"

namespace Velk::ShootingGame {

DynamicViewManager::DynamicViewManager() = default;
DynamicViewManager::~DynamicViewManager() = default;

void DynamicViewManager::DoAwake() {
  ShootGameManager* level = ShootGameManager::TryInstance();
  DoAwake(level ? level->mapInfo.Get() : nullptr);
}

void DynamicViewManager::DoAwake(MapInfo* map) {
  _viewId = kFirstViewId;
  // Without a map an empty one stands in, so that views created later have a list to go into.
  _map = map ? velk::Ref<MapInfo>(map) : velk::MakeRef<MapInfo>(nullptr);
  // Holds the map while loads are started, since a load that answers at once runs callbacks that
  // may end the level.
  const velk::Ref<MapInfo> keep = _map;
  const std::vector<velk::Ref<MapDynamicView>>& views = keep->viewList;
  // The whole count is set before the first load starts; otherwise a load that answers at once
  // would lower a count that is not complete yet. Empty entries are taken out again, as nothing
  // will answer for them.
  _preloadCount = static_cast<int32_t>(views.size());
  for (size_t i = 0; i < views.size(); ++i) {
    const velk::Ref<MapDynamicView> view = views[i];
    if (!view) {
      --_preloadCount;
      continue;
    }
    // Raising the counter to the highest id in the map keeps the ids of new views apart from it:
    // with 12 as the highest, the next view gets 13.
    if (view->id > _viewId) _viewId = view->id;
  }
  for (size_t i = 0; i < views.size() && IsAlive(); ++i) {
    if (const velk::Ref<MapDynamicView> view = views[i]) CreateView(view.Get(), true);
  }
}

const std::vector<velk::Ref<MapDynamicView>>& DynamicViewManager::GetDynamicViews() const {
  static const std::vector<velk::Ref<MapDynamicView>> kNone;
  return _map ? _map->viewList : kNone;
}

void DynamicViewManager::CreateView(MapDynamicView* view, bool preload) {
  // A weak link, so a pending load does not keep a removed view alive.
  const velk::Weak<MapDynamicView> target(view);
  auto arrived =
      ResManager::LoadCallback::Closure(this, [this, target, preload](velk::Object* asset) {
        if (MapDynamicView* loaded = target.Get()) {
          OnViewLoaded(loaded, preload, asset);
        } else if (preload) {
          _preloadCount = std::max(_preloadCount - 1, 0);
        }
      });
  velk::Ref<Velk::Res::AssetReference> reference =
      ResManager::Instance()->AsyncLoad(view->path, arrived);
  // Kept for OnDestroy, which releases the asset through it. When the load answers at once,
  // OnViewLoaded has already run by now.
  if (reference) view->assetReference = reference;
}

void DynamicViewManager::OnViewLoaded(MapDynamicView* view, bool preload, velk::Object* asset) {
  // A view that cannot be shown must not hold up the level: it counts as loaded, and stays hidden.
  if (preload) _preloadCount = std::max(_preloadCount - 1, 0);
  // A missing asset and a failed instantiation end the same way: isCreate stays false, and
  // DoUpdate passes over the view.
  velk::SceneObject* model = asset ? velk::InstantiateTemplate(asset, GetTransform()) : nullptr;
  if (!model) {
    Logger::LogError("View Load Fail! - " + view->path);
    return;
  }
  view->gameObj = model;
  velk::Transform* node = model->GetTransform();
  node->SetPosition(view->position);
  // With this flag set only the position is applied, and the model keeps the rotation and scale of
  // its template.
  if (!view->notUpdateRotationAndRotation) {
    node->SetLocalScale(view->scale);
    node->SetRotation(view->rotation);
  }
  if (node->GetParent() != GetTransform()) node->SetParent(GetTransform(), true);
  // Reads the switches as they are now, so changes made during the load are included and the dirty
  // flag can be cleared.
  model->SetActive(view->IsOn());
  view->isDirty = false;
  if (auto* baked = model->GetComponentInChildren<BakeRoleController>(true)) {
    baked->Init(0, 0);
    baked->PlayAnim(AnimType::Idle, 0, AnimLayer::Layer0, true);
  }
  // Set once the model is placed and before the callback, which therefore finds a finished view.
  view->isCreate = true;
  if (view->loadCallBack) {
    // Called through a copy, because the callback may replace the view's own or remove the view.
    const Callback loaded = view->loadCallBack;
    loaded();
  }
}

void DynamicViewManager::DoUpdate() {
  const std::vector<velk::Ref<MapDynamicView>>& views = GetDynamicViews();
  for (size_t i = 0; i < views.size(); ++i) {
    MapDynamicView* view = views[i].Get();
    // Until the model is there a view stays dirty, and OnViewLoaded applies its switches. Several
    // changes between two updates end in one SetActive.
    if (!view || !view->isDirty || !view->isCreate) continue;
    if (velk::SceneObject* model = view->gameObj.Get()) model->SetActive(view->IsOn());
    view->isDirty = false;
  }
}

MapDynamicView* DynamicViewManager::CreateNewView(bool isEnable, velk::Vector3 position,
                                                  velk::Quaternion rotation, velk::Vector3 scale,
                                                  const std::string& path) {
  return NewView(isEnable, position, rotation, scale, path, false);
}

MapDynamicView* DynamicViewManager::CreateNewView(bool isEnable, velk::Vector3 position,
                                                  const std::string& path) {
  // The identity rotation and unit scale go to the group only; the `true` makes the model keep its
  // template's own.
  return NewView(isEnable, position, velk::Quaternion::Identity(), velk::Vector3::One(), path,
                 true);
}

MapDynamicView* DynamicViewManager::NewView(bool isEnable, velk::Vector3 position,
                                            velk::Quaternion rotation, velk::Vector3 scale,
                                            const std::string& path, bool keepTemplatePose) {
  MapDynamicObjectGroup* group =
      DynamicGroupManager::Instance()->CreateNewObjGroup(true, position, rotation, scale);
  // The pose rule is set before the load starts: a load that fails at once answers at once.
  auto view = velk::MakeRef<MapDynamicView>(group, isEnable, ++_viewId, path, keepTemplatePose);
  // There is no map before DoAwake or after OnDestroy, so the list is made on demand.
  if (!_map) _map = velk::MakeRef<MapInfo>(nullptr);
  // The list's reference keeps the view alive for the returned raw pointer. Adding it before the
  // load lets a callback that runs at once find the view by its id.
  _map->viewList.push_back(view);
  CreateView(view.Get(), false);
  // The caller may get the view before its model exists; loadCallBack is how it can learn of the
  // arrival.
  return view.Get();
}

// Ids may repeat, and all views with this id change. An unchanged value does not mark a view
// dirty.
void DynamicViewManager::SetViewEnable(int32_t id, bool enable) {
  for (const velk::Ref<MapDynamicView>& view : GetDynamicViews()) {
    if (!view || view->id != id || view->isEnable == enable) continue;
    view->isEnable = enable;
    view->isDirty = true;
  }
}

void DynamicViewManager::SetViewActive(int32_t id, bool active) {
  for (const velk::Ref<MapDynamicView>& view : GetDynamicViews()) {
    if (!view || view->id != id || view->isActivie == active) continue;
    view->isActivie = active;
    view->isDirty = true;
  }
}

void DynamicViewManager::PlayViewAnim(int32_t id, ShootPreAniType aniType,
                                      Callback finishCallBack) {
  const std::vector<velk::Ref<MapDynamicView>>& views = GetDynamicViews();
  for (size_t i = 0; i < views.size(); ++i) {
    // The view is held and the list walked by index, because the finish callback may change the
    // list.
    const velk::Ref<MapDynamicView> view = views[i];
    velk::SceneObject* model = view && view->id == id ? view->gameObj.Get() : nullptr;
    if (!model) continue;
    if (auto* actions = model->GetComponent<ShootPreAniActionMgr>()) {
      // The callback is handed on with the skill. A model without this component gets it at once
      // below, so a waiting caller is not left hanging, but a view whose model has not loaded gets
      // no call.
      actions->PlayModelSkill(static_cast<int32_t>(aniType), finishCallBack, {}, false, {});
    } else if (finishCallBack) {
      finishCallBack();
    }
  }
}

void DynamicViewManager::PlayBakeAnim(int32_t id, AnimType aniType, Callback finishCallBack) {
  const std::vector<velk::Ref<MapDynamicView>>& views = GetDynamicViews();
  for (size_t i = 0; i < views.size(); ++i) {
    const velk::Ref<MapDynamicView> view = views[i];
    velk::SceneObject* model = view && view->id == id ? view->gameObj.Get() : nullptr;
    if (!model) continue;
    if (auto* baked = model->GetComponentInChildren<BakeRoleController>(true)) {
      baked->PlayAnim(aniType, 0, AnimLayer::Layer0, true);
    }
    // Called right after the animation starts, not at its end, and also when the model has no
    // BakeRoleController.
    if (finishCallBack) finishCallBack();
  }
}

// The zero vector also stands for an unknown id or a model not loaded yet, so a caller cannot tell
// these from a view at the origin.
velk::Vector3 DynamicViewManager::GetWorldPosById(int32_t id) const {
  for (const velk::Ref<MapDynamicView>& view : GetDynamicViews()) {
    if (!view || view->id != id) continue;
    if (velk::SceneObject* model = view->gameObj.Get()) return model->GetTransform()->GetPosition();
  }
  return velk::Vector3::Zero();
}

void DynamicViewManager::OnDestroy() {
  if (_map) {
    for (const velk::Ref<MapDynamicView>& view : _map->viewList) {
      if (!view) continue;
      // The asset is released explicitly before the link is dropped. The links are cleared because
      // the map and its views may be held elsewhere and outlive this manager.
      if (view->assetReference) view->assetReference->Release();
      view->assetReference.Reset();
      if (velk::SceneObject* model = view->gameObj.Get()) model->Destroy();
      view->gameObj.Reset();
    }
  }
  _map.Reset();
  MonoSingleton<DynamicViewManager>::OnDestroy();
}

}  // namespace Velk::ShootingGame
