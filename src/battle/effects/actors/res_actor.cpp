/*
 * Turns an asset path into a scene instance, then shows or hides that instance by moving and
 * activating it. LoadRes passes OnLoaded to the loader as its callback; OnLoaded instantiates and
 * calls OnInstance. That sets transform and isValid, which the layer, Enable and Disable code
 * check before they touch the scene.
 */
#include "battle/effects/actors/res_actor.h"

#include "assets/system/asset_reference.h"
#include "core/defines/game_define.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "world/actors/base/actor_asset_loads.h"

namespace {

void SetLayerTree(velk::Transform* node, int32_t layer) {
  if (velk::SceneObject* object = node->GetSceneObject()) object->SetLayer(layer);
  for (int i = 0; i < node->ChildCount(); ++i)
    SetLayerTree(node->GetChild(i), layer);
}

}  // namespace

ResActor::ResActor() : _primePosition(GameDefine::InvalidatePosition) {}

ResActor::~ResActor() = default;

velk::Transform* ResActor::Root() const { return transform.Get(); }

std::string ResActor::GetResPath() const { return assetRef ? _resPath : std::string(); }

void ResActor::LoadRes(const std::string& resPath) {
  if (isValid) return;
  _resPath = resPath;
  assetRef = actor_assets::AsyncLoad(
      resPath, actor_assets::LoadCallback(static_cast<ResActor*>(this), &ResActor::OnLoaded));
}

void ResActor::OnLoaded(velk::Object* asset) {
  if (isDestroyed) return;
  if (velk::SceneObject* instance = actor_assets::Instantiate(asset, nullptr, _resPath)) {
    OnInstance(instance);
  }
}

void ResActor::OnInstance(velk::SceneObject* instance) {
  transform = velk::Weak<velk::Transform>(instance->GetTransform());
  isValid = true;
  // A layer chosen before the instance existed was only remembered and is applied now; a negative
  // value means none was chosen.
  if (_layer >= 0) SetAllLayer(_layer);
}

void ResActor::SetCurrLayer(int32_t layer) {
  if (layer == _layer) return;
  _layer = layer;
  SetAllLayer(layer);
}

void ResActor::SetAllLayer(int32_t layer) {
  if (velk::Transform* root = transform.Get(); isValid && root) SetLayerTree(root, layer);
}

void ResActor::Enable() {
  Actor::Enable();
  velk::Transform* root = transform.Get();
  if (!isValid || !root) return;
  // Until the first Disable the stored position is still the parking position, and the root stays
  // where it is. The squared limit 1e-10 is a distance of 0.00001.
  if ((_primePosition - GameDefine::InvalidatePosition).SqrMagnitude() >= 1e-10f) {
    root->SetPosition(_primePosition);
  }
  if (velk::SceneObject* object = root->GetSceneObject()) object->SetActive(true);
}

void ResActor::Disable() {
  DynamicActor::Disable();
  velk::Transform* root = transform.Get();
  if (!isValid || !root) return;
  // Saved before the root is parked, since Enable restores this position.
  _primePosition = root->GetPosition();
  root->SetPosition(GameDefine::InvalidatePosition);
  if (velk::SceneObject* object = root->GetSceneObject()) object->SetActive(false);
}

void ResActor::Destroy() {
  Actor::Destroy();
  if (velk::Transform* root = transform.Get()) {
    // The object is reached through transform, so it is destroyed before that handle is reset.
    if (velk::SceneObject* object = root->GetSceneObject()) object->Destroy();
  }
  transform.Reset();
  allChild.clear();
  isValid = false;
  actor_assets::Release(assetRef);
}
