#include "world/actors/base/only_r_actor.h"

#include <cstring>

#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "world/actors/base/parent_space.h"

namespace {

/// What the transform's world position reads after a write, worked out from its local position
/// and its parent's world matrix, as a world read would combine them, without building its own
/// world matrix: a moved figure is often turned next, and is drawn anyway, and either builds it.
velk::Vector3 WorldPositionOf(const velk::Transform& drawn) {
  const velk::Transform* parent = drawn.GetParent();
  return parent ? parent->TransformPoint(drawn.GetLocalPosition()) : drawn.GetLocalPosition();
}

}  // namespace

bool OnlyRActor::ExtraState::Idle() const {
  return Record::Idle() && transformName.empty() && !OnResLoadedHandler && children.empty();
}

OnlyRActor::OnlyRActor() { transAgent.SetOwner(this); }

OnlyRActor::~OnlyRActor() = default;

std::unique_ptr<Actor::Record> OnlyRActor::NewRecord() const {
  return std::make_unique<ExtraState>();
}

std::string OnlyRActor::GetTargetName() const {
  const ExtraState* extra = ExtrasIfAny();
  return extra ? extra->transformName : std::string();
}

velk::Transform* OnlyRActor::GetTarget() const { return target.Get(); }

void OnlyRActor::SetTarget(velk::Transform* value) { target = velk::Ref<velk::Transform>(value); }

bool OnlyRActor::IsResReady() const { return bool(target); }

void OnlyRActor::Start() {
  Actor::Start();
  isVisible = true;
}

void OnlyRActor::Enable() {
  Actor::Enable();
  SetVisible(true);
}

void OnlyRActor::Disable() {
  Actor::Disable();
  transAgent.SetPosition(inVisiblePos);
  if (ExtraState* extra = ExtrasIfAny()) extra->OnResLoadedHandler = nullptr;
}

void OnlyRActor::Update() {
  if (transAgent.IsChange() && target) transAgent.SyncTRS(target.Get(), false);
}

void OnlyRActor::Destroy() {
  if (velk::Transform* drawn = target.Get(); drawn && !holdTarget) {
    if (velk::SceneObject* object = drawn->GetSceneObject()) object->Destroy();
    target.Reset();
  }
  if (ExtraState* extra = ExtrasIfAny()) extra->children.clear();
  parent.Reset();
  Actor::Destroy();
}

void OnlyRActor::SetTargetRoot(velk::Transform* value) {
  if (velk::Transform* drawn = target.Get()) drawn->SetParent(value);
  parent = value;
}

velk::Transform* OnlyRActor::GetTargetRoot() const {
  if (velk::Transform* drawn = target.Get()) return drawn->GetParent();
  return parent.Get();
}

void OnlyRActor::SetPosition(velk::Vector3 pos, bool isLocal) {
  velk::Transform* drawn = target.Get();
  if (!drawn) {
    if (!isLocal) transAgent.SetPosition(pos);
    return;
  }
  if (isLocal) {
    drawn->SetLocalPosition(pos);
  } else {
    drawn->SetPosition(pos);
  }
  // The drawn transform already holds the position: a crowd's soldiers move every frame, and a
  // second write would recompute each world matrix twice.
  transAgent.SetSyncedPosition(WorldPositionOf(*drawn));
}

void OnlyRActor::SetWorldPositionIn(ParentSpace& space, const velk::Vector3& pos) {
  // Every teardown of a transform cuts its parent link first, so a destroyed target has no parent
  // and the move below leaves it to `SetPosition`, which sees it as gone: its object is not read.
  velk::Transform* drawn = target.Raw();
  velk::simd::Float4 world;
  if (!drawn || !space.Move(*drawn, pos, world)) {
    OnlyRActor::SetPosition(pos, false);
    return;
  }
  // The first three lanes as they lie, which spares the lanes' one by one copies.
  velk::Vector3 at;
  std::memcpy(&at, &world, sizeof at);
  transAgent.SetSyncedPosition(at);
}

void OnlyRActor::SetLocalScale(velk::Vector3 scale) {
  if (velk::Transform* drawn = target.Get()) drawn->SetLocalScale(scale);
  transAgent.SetLocalScale(scale);
}

void OnlyRActor::SetRotation(velk::Quaternion rot) {
  if (velk::Transform* drawn = target.Get()) drawn->SetRotation(rot);
  transAgent.SetRotation(rot);
}

void OnlyRActor::SetLocalRotation(velk::Quaternion rot) {
  if (velk::Transform* drawn = target.Get()) drawn->SetLocalRotation(rot);
  transAgent.SetLocalRotation(rot);
}

void OnlyRActor::SetVisible(bool visible) {
  if (velk::Transform* drawn = target.Get()) drawn->GetSceneObject()->SetActive(visible);
  isVisible = visible;
}

void OnlyRActor::SetLayer(int layer) {
  const ExtraState* extra = ExtrasIfAny();
  if (!extra) return;
  for (const velk::Weak<velk::Transform>& child : extra->children) {
    if (velk::Transform* transform = child.Get()) transform->GetSceneObject()->SetLayer(layer);
  }
}

void OnlyRActor::SetChild(velk::Transform* child) {
  velk::Transform* drawn = target.Get();
  if (drawn && child) child->SetParent(drawn);
}

void OnlyRActor::OnResLoaded() {
  if (const ExtraState* extra = ExtrasIfAny(); extra && extra->OnResLoadedHandler)
    extra->OnResLoadedHandler();
}

void OnlyRActor::SetResLoadedHandler(velk::Delegate<void()> callback) {
  if (!callback && !ExtrasIfAny()) return;
  ExtraState& extra = Extras();
  extra.OnResLoadedHandler = std::move(callback);
  if (target && extra.OnResLoadedHandler) OnResLoaded();
}

void OnlyRActor::SetTransformName(const std::string& name) {
  if (velk::Transform* drawn = target.Get()) drawn->GetSceneObject()->SetName(name);
}

void OnlyRActor::SyncTRS() {
  if (velk::Transform* drawn = target.Get()) transAgent.SyncTRS(drawn, false);
}
