/*
 * Connects a render actor to its logic actor: `SetHandlers` fills the logic actor's handlers with
 * bodies that call back into this class. What arrives before the target exists is treated by kind:
 * messages are cached and replayed from `Tick`, a state is caught up by `CheckSyncLogic`, and
 * transform changes are passed over. The logic actor has to be set before handlers can be bound or
 * cleared, since both find it through `_logicActor`.
 */
#include "world/actors/base/r_actor.h"

#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace {

/// A handler body that calls one method of the render actor it observes. The method is part of
/// the type, so a body is two words: an actor's twelve fit one small block.
template <auto Method, class R, class... A>
class BoundHandler final : public velk::DelegateCallable<R, A...> {
 public:
  explicit BoundHandler(RActor* target) : _target(target) {}
  R Invoke(A... args) const override {
    return (_target.operator->()->*Method)(std::forward<A>(args)...);
  }
  // The body only observes the actor, so an installed handler does not keep it alive; this tells
  // whether it still exists.
  bool Alive() const override { return bool(_target); }
  bool Equals(const velk::DelegateCallable<R, A...>& other) const override {
    // The cast succeeds only for the same method and signature, as both are part of the type; what
    // is left to compare is the actor.
    const auto* same = dynamic_cast<const BoundHandler*>(&other);
    return same && same->_target == _target;
  }
  size_t Hash() const override {
    const velk::ObjectHandle handle = _target.Handle();
    // Slot in the upper half, generation in the lower: slot 1, generation 2 gives 0x100000002. The
    // slot is widened before the shift, which would otherwise push it out of 32 bits. The method
    // is not mixed in, so bodies of one actor share a hash and `Equals` tells them apart.
    return std::hash<uint64_t>()((uint64_t(handle.slot) << 32) | handle.generation);
  }

 private:
  velk::Weak<RActor> _target;
};

}  // namespace

struct RActor::HandlerBodies {
  explicit HandlerBodies(RActor* actor)
      : message(actor),
        state(actor),
        logicPosition(actor),
        worldPosition(actor),
        localRotation(actor),
        worldRotation(actor),
        scale(actor),
        dir(actor),
        lod(actor),
        id(actor),
        enable(actor),
        disable(actor) {}

  BoundHandler<&RActor::OnMessage, bool, int, const ActorMsgParams&> message;
  BoundHandler<&RActor::OnStateChange, bool, int> state;
  BoundHandler<&RActor::OnLogicTransformPositionChange, void, velk::Vector3> logicPosition;
  BoundHandler<&RActor::OnWorldTransformPositionChange, void, velk::Vector3> worldPosition;
  BoundHandler<&RActor::OnLocalTransformRotationChange, void, velk::Quaternion> localRotation;
  BoundHandler<&RActor::OnWorldTransformRotationChange, void, velk::Quaternion> worldRotation;
  BoundHandler<&RActor::OnWorldTransformScaleChange, void, float> scale;
  BoundHandler<&RActor::OnTransformDirChange, void, velk::Vector3> dir;
  // The last four call this actor's own, possibly overridden, versions.
  BoundHandler<&RActor::TransformLodChange, void> lod;
  BoundHandler<&Actor::OnIdChanged, void> id;
  BoundHandler<&RActor::Enable, void> enable;
  BoundHandler<&RActor::Disable, void> disable;
};

RActor::RActor() = default;

// The logic actor is set before `Start`, whose state check compares against it. `Start` resolves
// to this class's version here, even for a derived kind.
RActor::RActor(int id, LActor* logicActor) : DynamicActor(id) {
  SetLogicActor(logicActor);
  isVisible = false;
  Start();
}

velk::Transform* RActor::GetParent() const { return _parent.Get(); }

// Only remembers the parent; the target is not moved under it here.
void RActor::SetParent(velk::Transform* value) { _parent = value; }

velk::Transform* RActor::GetTarget() const { return target.Get(); }

velk::Transform* RActor::Root() const { return target.Get(); }

bool RActor::RootIsValid() const { return bool(target); }

bool RActor::IsResReady() const { return bool(target); }

// The link is stored first because `SetHandlers` reads it back. Null only drops the link and
// leaves the id as it was.
void RActor::SetLogicActor(LActor* value) {
  _logicActor = value;
  if (!value) return;
  SetID(value->GetID());
  SetHandlers();
}

// Setting the same target again only refreshes `targetIsNull`. A new one runs `OnResLoaded` first
// and then applies the logic state that could not be processed without a target; cached messages
// wait for the next `Tick`.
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
  // Made once and kept, so later calls reuse the same block.
  if (!_handlerBodies) _handlerBodies = std::make_shared<const HandlerBodies>(this);
  const std::shared_ptr<const HandlerBodies>& bodies = _handlerBodies;
  // Each handler takes a reference to the block: binding allocates nothing after the first time.
  const auto share = [&bodies]<class D>(D& handler, const auto& body) {
    // The pointer aims at one body but shares ownership of the whole block, so the block lives as
    // long as the last handler that refers into it, even after this actor drops its own reference.
    handler = D(std::shared_ptr<const typename D::Callable>(bodies, &body));
  };
  share(logic->MessageHandler, bodies->message);
  share(logic->StateChangeHandler, bodies->state);
  share(logic->TransformPositionLogicChangeHandler, bodies->logicPosition);
  share(logic->TransformPositionWorldChangeHandler, bodies->worldPosition);
  share(logic->TransformRotationLocalChangeHandler, bodies->localRotation);
  share(logic->TransformRotationWorldChangeHandler, bodies->worldRotation);
  share(logic->TransformRScaleLocalChangeHandler, bodies->scale);
  share(logic->TransformDirWorldChangeHandler, bodies->dir);
  share(logic->TransformLodChangeHandler, bodies->lod);
  share(logic->OnIDChangedHandler, bodies->id);
  share(logic->OnEnableHandler, bodies->enable);
  share(logic->OnDisableHandler, bodies->disable);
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

// The argument is ignored and the state is read from the logic actor, so the newest state is the
// one processed. False means it was not processed; `curState` then keeps its old value, and the
// difference lets `CheckSyncLogic` catch up later.
bool RActor::OnStateChange(int) {
  if (!IsResReady()) return false;
  LActor* logic = _logicActor.Get();
  if (!logic) return false;
  curState = logic->GetCurState();
  ProcessStateChange(curState);
  return true;
}

// Unlike a message, a change that arrives without a target is not cached; the logic actor still
// holds the value. The same goes for the five handlers below.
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
  // Passing the old `curState` is harmless, since `OnStateChange` reads the state from the logic
  // actor.
  if (IsNeedSync() && IsResReady()) OnStateChange(curState);
}

void RActor::SetVisible(bool visible) {
  // Remembered even without a target; only the object's activation needs one.
  isVisible = visible;
  if (!IsResReady()) return;
  if (velk::SceneObject* object = target->GetSceneObject()) object->SetActive(visible);
}

void RActor::ReplayCachedMessages() {
  if (!_msgCached || !IsResReady()) return;
  while (!_cacheMsg.empty()) {
    // A message handler may take the target away; the rest then waits for the next one.
    if (!IsResReady()) return;
    MsgData message = _cacheMsg.pop_front();
    // Updated before the handler runs, so the flag is right if the loop stops early. With three
    // messages cached and the second taking the target away, the third stays queued and the flag
    // stays true for a later `Tick`.
    _msgCached = !_cacheMsg.empty();
    OnReceiveMsg(message.MsgType, message.Params);
  }
}

void RActor::Tick(float deltaTime) {
  // Waiting messages are handled before this frame's own tick.
  ReplayCachedMessages();
  DynamicActor::Tick(deltaTime);
}

void RActor::Start() {
  // Binds again on every start, replacing whatever handlers the logic actor held.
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
  // Makes the next logic state count as a difference. If this actor last showed 3 and is reused
  // for a logic actor also in 3, keeping the 3 would make `IsNeedSync` false and the state would
  // never be processed.
  curState = -1;
  _logicActor.Reset();
}

void RActor::Destroy() {
  if (velk::Transform* root = target.Get()) {
    if (velk::SceneObject* object = root->GetSceneObject()) object->Destroy();
  }
  target.Reset();
  targetIsNull = true;
  // Has to come before the link is dropped, because `ClearHandlers` reaches the logic actor
  // through it.
  ClearHandlers();
  _logicActor.Reset();
  _handlerBodies.reset();
  Actor::Destroy();
}
