/*
 * Stores the values a logic actor is given and then reports them through handlers, where one is
 * set. The store comes first, so a handler that reads the actor back finds the new value. State
 * changes pass through a queue instead, which `ChangeState` empties before it returns.
 */
#include "world/actors/base/l_actor.h"

LActor::LActor() = default;

// A virtual call in a constructor stays in this class: an override of `Start` in a derived kind
// does not run here.
LActor::LActor(int id) : Actor(id) { Start(); }

void LActor::SendMessage(int message, const ActorMsgParams& ps) {
  if (MessageHandler) MessageHandler(message, ps);
}

void LActor::ChangeState(int state) {
  if (state != curState) {
    curState = state;
    stateChangeQueue.push_back(state);
    OnStateChange();
  }
  // Each state leaves the queue before its handler runs, so a handler may call `ChangeState`
  // again. If the handler for 2 asks for 3, the inner call queues and notifies 3 itself, and this
  // loop then finds the queue empty.
  while (!stateChangeQueue.empty()) {
    NotifyStateChange(stateChangeQueue.pop_front());
  }
}

void LActor::NotifyStateChange(int state) {
  if (StateChangeHandler) StateChangeHandler(state);
}

void LActor::SetCurPosition(velk::Vector3 pos, bool isLogic) {
  current = pos;
  const auto& handler =
      isLogic ? TransformPositionLogicChangeHandler : TransformPositionWorldChangeHandler;
  if (handler) handler(current);
}

void LActor::SetCurDir(velk::Vector3 value, bool isLogic) {
  dir = value;
  if (isLogic && TransformDirWorldChangeHandler) TransformDirWorldChangeHandler(dir);
}

void LActor::SetCurScale(float value) {
  scale = value;
  if (TransformRScaleLocalChangeHandler) TransformRScaleLocalChangeHandler(scale);
}

void LActor::SetCurRotation(velk::Quaternion ro, bool isLocal) {
  rotation = ro;
  const auto& handler =
      isLocal ? TransformRotationLocalChangeHandler : TransformRotationWorldChangeHandler;
  if (handler) handler(rotation);
}

void LActor::TransformLodChangeCallBack() {
  if (TransformLodChangeHandler) TransformLodChangeHandler();
}

void LActor::Tick(float deltaTime) {
  Actor::Tick(deltaTime);
  if (NextFrameDelegate) {
    NextFrameDelegate();
    NextFrameDelegate = nullptr;
  }
}

void LActor::OnIdChanged() {
  Actor::OnIdChanged();
  if (OnIDChangedHandler) OnIDChangedHandler();
}

void LActor::Enable() {
  Actor::Enable();
  if (OnEnableHandler) OnEnableHandler();
  dir = velk::Vector3::Forward();
}

void LActor::Disable() {
  // Set first, so the disable handler already finds the state at -1.
  curState = -1;
  Actor::Disable();
  if (OnDisableHandler) OnDisableHandler();
}

void LActor::Start() { Actor::Start(); }

void LActor::Destroy() {
  Actor::Destroy();
  MessageHandler = nullptr;
  TransformPositionLogicChangeHandler = nullptr;
  TransformPositionWorldChangeHandler = nullptr;
  TransformRotationLocalChangeHandler = nullptr;
  TransformRotationWorldChangeHandler = nullptr;
  TransformRScaleLocalChangeHandler = nullptr;
  stateChangeQueue.clear();
  NextFrameDelegate = nullptr;
}
