#include "world/actors/base/actor.h"

#include "engine/reflect/class_info.h"
#include "world/actors/base/game_action.h"

Actor::Actor() = default;

Actor::Actor(int id) { SetID(id); }

Actor::~Actor() = default;

void Actor::SetID(int value) {
  if (value == -1 || value == _id) return;
  _id = value;
  OnIdChanged();
}

GameAction::ActionBase* Actor::GetCurAction() const { return curAction.Get(); }

std::string Actor::ToString() const {
  const velk::ClassInfo* type = velk::ClassOf(this);
  return std::string(type ? type->name : "Actor") + std::to_string(_id);
}

void Actor::Destroy() {
  if (isEnable) Disable();
  if (curAction) curAction->Destroy();
  curAction.Reset();
  curActionIsNULL = true;
  isDestroyed = true;
  velk::Object::Destroy();
}

void Actor::Start() {
  Enable();
  isDestroyed = false;
  _isPause = false;
}

void Actor::Pause() { _isPause = true; }

void Actor::Resume() { _isPause = false; }

void Actor::Enable() { isEnable = true; }

void Actor::Disable() { isEnable = false; }

void Actor::Tick(float deltaTime) {
  if (curActionIsNULL) return;
  // The action may end this actor's hold on it from inside its own callback.
  velk::Ref<GameAction::ActionBase> action = curAction;
  if (action && !action->IsDone()) action->Tick(deltaTime);
}

void Actor::PlayAction(GameAction::ActionBase* action, float delayStart) {
  if (curAction && curAction.Get() != action) {
    velk::Ref<GameAction::ActionBase> previous = curAction;
    if (!previous->IsDone() && previous->CallBack) previous->CallBack();
    previous->Destroy();
  }
  curAction = velk::Ref<GameAction::ActionBase>(action);
  curActionIsNULL = !curAction;
  if (curAction) curAction->DelayStart(delayStart);
}

void Actor::StopCurAction() {
  if (curAction) curAction->Stop();
}
