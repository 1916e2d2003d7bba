#include "world/actors/base/r_actor.h"

#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

RActor::RActor() = default;

RActor::RActor(int id, LActor* logicActor) : DynamicActor(id) {
  SetLogicActor(logicActor);
  isVisible = false;
  Start();
}

velk::Transform* RActor::GetParent() const { return _parent.Get(); }

void RActor::SetParent(velk::Transform* value) { _parent = value; }

velk::Transform* RActor::GetTarget() const { return target.Get(); }

velk::Transform* RActor::Root() const { return target.Get(); }

bool RActor::RootIsValid() const { return bool(target); }

bool RActor::IsResReady() const { return bool(target); }

void RActor::SetLogicActor(LActor* value) {
  _logicActor = value;
  if (!value) return;
  SetID(value->GetID());
  SetHandlers();
}

void RActor::SetTarget(velk::Transform* value) {
  if (target.Get() == value) {
    targetIsNull = !target;
    return;
  }
  target = value;
  targetIsNull = !target;
  if (!value) return;
  OnResLoaded();
  CheckSyncLogic();
}

void RActor::SetHandlers() {
  LActor* logic = _logicActor.Get();
  if (!logic) return;
  logic->MessageHandler = {this, &RActor::OnMessage};
  logic->StateChangeHandler = {this, &RActor::OnStateChange};
  logic->TransformPositionLogicChangeHandler = {this, &RActor::OnLogicTransformPositionChange};
  logic->TransformPositionWorldChangeHandler = {this, &RActor::OnWorldTransformPositionChange};
  logic->TransformRotationLocalChangeHandler = {this, &RActor::OnLocalTransformRotationChange};
  logic->TransformRotationWorldChangeHandler = {this, &RActor::OnWorldTransformRotationChange};
  logic->TransformRScaleLocalChangeHandler = {this, &RActor::OnWorldTransformScaleChange};
  logic->TransformDirWorldChangeHandler = {this, &RActor::OnTransformDirChange};
  logic->TransformLodChangeHandler = {this, &RActor::TransformLodChange};
  logic->OnIDChangedHandler = {static_cast<Actor*>(this), &Actor::OnIdChanged};
  logic->OnEnableHandler = {this, &RActor::Enable};
  logic->OnDisableHandler = {this, &RActor::Disable};
}

void RActor::ClearHandlers() {
  LActor* logic = _logicActor.Get();
  if (!logic) return;
  logic->MessageHandler = nullptr;
  logic->StateChangeHandler = nullptr;
  logic->TransformPositionLogicChangeHandler = nullptr;
  logic->TransformPositionWorldChangeHandler = nullptr;
  logic->TransformRotationLocalChangeHandler = nullptr;
  logic->TransformRotationWorldChangeHandler = nullptr;
  logic->TransformRScaleLocalChangeHandler = nullptr;
  logic->TransformDirWorldChangeHandler = nullptr;
  logic->TransformLodChangeHandler = nullptr;
  logic->OnIDChangedHandler = nullptr;
  logic->OnEnableHandler = nullptr;
  logic->OnDisableHandler = nullptr;
}

bool RActor::OnMessage(int message, const ActorMsgParams& ps) {
  if (IsResReady()) {
    OnReceiveMsg(message, ps);
    return true;
  }
  _cacheMsg.push_back({message, ps});
  _msgCached = true;
  return false;
}

bool RActor::OnStateChange(int) {
  if (!IsResReady()) return false;
  LActor* logic = _logicActor.Get();
  if (!logic) return false;
  curState = logic->GetCurState();
  ProcessStateChange(curState);
  return true;
}

void RActor::OnLogicTransformPositionChange(velk::Vector3 value) {
  if (IsResReady()) LogicTransformPositionChange(value);
}

void RActor::OnWorldTransformPositionChange(velk::Vector3 value) {
  if (IsResReady()) WorldTransformPositionChange(value);
}

void RActor::OnLocalTransformRotationChange(velk::Quaternion value) {
  if (IsResReady()) LocalTransformRotationChange(value);
}

void RActor::OnWorldTransformRotationChange(velk::Quaternion value) {
  if (IsResReady()) WorldTransformRotationChange(value);
}

void RActor::OnWorldTransformScaleChange(float value) {
  if (IsResReady()) WorldTransformScaleChange(value);
}

void RActor::OnTransformDirChange(velk::Vector3 value) {
  if (IsResReady()) TransformDirChange(value);
}

bool RActor::IsNeedSync() const {
  LActor* logic = _logicActor.Get();
  return logic && curState != logic->GetCurState();
}

void RActor::CheckSyncLogic() {
  if (IsNeedSync() && IsResReady()) OnStateChange(curState);
}

void RActor::SetVisible(bool visible) {
  isVisible = visible;
  if (!IsResReady()) return;
  if (velk::SceneObject* object = target->GetSceneObject()) object->SetActive(visible);
}

void RActor::ReplayCachedMessages() {
  if (!_msgCached || !IsResReady()) return;
  while (!_cacheMsg.empty()) {
    // A message handler may take the target away; the rest then waits for the next one.
    if (!IsResReady()) return;
    MsgData message = std::move(_cacheMsg.front());
    _cacheMsg.pop_front();
    _msgCached = !_cacheMsg.empty();
    OnReceiveMsg(message.MsgType, message.Params);
  }
}

void RActor::Tick(float deltaTime) {
  ReplayCachedMessages();
  DynamicActor::Tick(deltaTime);
}

void RActor::Start() {
  SetHandlers();
  Actor::Start();
  CheckSyncLogic();
}

void RActor::Enable() {
  if (isEnable) return;
  Actor::Enable();
  SetVisible(true);
}

void RActor::Disable() {
  if (!isEnable) return;
  DynamicActor::Disable();
  SetVisible(false);
  curState = -1;
  _logicActor.Reset();
}

void RActor::Destroy() {
  if (velk::Transform* root = target.Get()) {
    if (velk::SceneObject* object = root->GetSceneObject()) object->Destroy();
  }
  target.Reset();
  targetIsNull = true;
  ClearHandlers();
  _logicActor.Reset();
  Actor::Destroy();
}
