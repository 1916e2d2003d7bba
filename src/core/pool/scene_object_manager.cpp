/*
 * Keeps empty scene objects in a last-in, first-out stock. The list holds the order and the set
 * holds the same ids, so a repeated return is recognised without walking the list; both must
 * change together. Entries are weak, so an object may die while stocked and is checked on the way
 * out.
 */
#include "core/pool/scene_object_manager.h"

#include "core/defines/game_define.h"
#include "core/logging/logger.h"
#include "engine/math/quaternion.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace {

velk::SceneObject* NewEmpty() { return velk::SceneObject::Create(); }

}  // namespace

void SceneObjectManager::MakeStock(int count) {
  for (int i = 0; i < count; ++i) {
    velk::SceneObject* object = NewEmpty();
    _unUseGoHashSet.insert(object->InstanceId());
    _unUsePool.push_back({velk::Weak<velk::SceneObject>(object), object->InstanceId()});
  }
}

void SceneObjectManager::DestroyStock() {
  // Both containers are emptied before the first object is destroyed, so a call back into this
  // class meets an empty stock, not a list being walked.
  auto stock = std::move(_unUsePool);
  _unUsePool.clear();
  _unUseGoHashSet.clear();
  for (auto& entry : stock)
    if (velk::SceneObject* object = entry.object.Get()) object->Destroy();
}

void SceneObjectManager::Preload(int count) {
  DestroyStock();
  MakeStock(count);
}

velk::SceneObject* SceneObjectManager::Spawn() {
  // With 19 stocked, 80 are added and 98 remain after this call; with 20, none are made.
  if (int(_unUsePool.size()) < Threshold) MakeStock(kRefillCount);
  if (_unUsePool.empty()) return nullptr;
  const Stocked entry = _unUsePool.back();
  _unUsePool.pop_back();
  // Uses the stored id, since the object may be gone; a leftover id would make `Close` ignore the
  // object's return.
  _unUseGoHashSet.erase(entry.id);
  velk::SceneObject* object = entry.object.Get();
  if (!object) {
    Logger::LogError("SceneObjectManager.Spawn: a stocked object was destroyed elsewhere; renewed");
    return NewEmpty();
  }
  velk::Transform* transform = object->GetTransform();
  transform->SetPosition(velk::Vector3());
  transform->SetRotation(velk::Quaternion::Identity());
  transform->SetLocalScale(velk::Vector3::One());
  return object;
}

void SceneObjectManager::Close(velk::SceneObject* go) {
  if (!go || !go->IsAlive()) return;
  if (_unUseGoHashSet.contains(go->InstanceId())) return;
  velk::Transform* transform = go->GetTransform();
  if (transform->ChildCount() > 0 || go->GetAllComponents().size() > 1) {
    go->Destroy();
    return;
  }
  _unUseGoHashSet.insert(go->InstanceId());
  _unUsePool.push_back({velk::Weak<velk::SceneObject>(go), go->InstanceId()});
  // `Spawn` resets the pose but not the layer, so a changed layer must be undone here.
  go->SetLayer(velk::Layers::NameToLayer(GameDefine::DEFAULT));
  transform->SetPosition(GameDefine::InvalidatePosition);
  transform->SetRotation(velk::Quaternion::Identity());
  transform->SetLocalScale(velk::Vector3::One());
}

void SceneObjectManager::Destroy() { DestroyStock(); }
