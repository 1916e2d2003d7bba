/*
 * Drives an actor's lifecycle and its one current timed action. PlayAction installs an action and
 * starts it, Tick advances it until it is done, and Destroy tears it down. The action sits in a
 * record that MakeRecord creates on demand and DropIdleRecord frees, while curActionIsNULL mirrors
 * its absence so that Tick can return early.
 */
#include "world/actors/base/actor.h"

#include "engine/reflect/class_info.h"
#include "world/actors/base/game_action.h"

Actor::Actor() = default;

// The virtual call behind SetID reaches Actor's own OnIdChanged here, because a subclass's
// override is not active until its constructor runs.
Actor::Actor(int id) { SetID(id); }

Actor::~Actor() = default;

void Actor::SetID(int value) {
  if (value == -1 || value == _id) return;
  _id = value;
  OnIdChanged();
}

GameAction::ActionBase* Actor::GetCurAction() const {
  return _record ? _record->curAction.Get() : nullptr;
}

Actor::Record::Record() = default;

Actor::Record::~Record() = default;

bool Actor::Record::Idle() const { return !curAction; }

std::unique_ptr<Actor::Record> Actor::NewRecord() const { return std::make_unique<Record>(); }

Actor::Record& Actor::MakeRecord() {
  if (!_record) _record = NewRecord();
  return *_record;
}

void Actor::DropIdleRecord() {
  if (_record && _record->Idle()) _record.reset();
}

std::string Actor::ToString() const {
  const velk::ClassInfo* type = velk::ClassOf(this);
  return std::string(type ? type->name : "Actor") + std::to_string(_id);
}

void Actor::Destroy() {
  if (isEnable) Disable();
  if (_record) {
    // ActionBase::Destroy clears the callback, so discarding the actor does not report the action
    // as finished.
    if (_record->curAction) _record->curAction->Destroy();
    _record->curAction.Reset();
    DropIdleRecord();
  }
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
  velk::Ref<GameAction::ActionBase> action(GetCurAction());
  if (action && !action->IsDone()) action->Tick(deltaTime);
}

void Actor::PlayAction(GameAction::ActionBase* action, float delayStart) {
  if (GameAction::ActionBase* current = GetCurAction(); current && current != action) {
    velk::Ref<GameAction::ActionBase> previous(current);
    if (!previous->IsDone() && previous->CallBack) previous->CallBack();
    previous->Destroy();
  }
  // The callback above may have made or let go of the record.
  if (action) {
    MakeRecord().curAction = velk::Ref<GameAction::ActionBase>(action);
  } else if (_record) {
    _record->curAction.Reset();
    DropIdleRecord();
  }
  // Must be set before DelayStart: a TranslationAction with Delay 0 finishes inside that call, and
  // its callback may already play another action, whose flag a later write would overwrite.
  curActionIsNULL = !action;
  if (action) action->DelayStart(delayStart);
}

void Actor::StopCurAction() {
  if (GameAction::ActionBase* current = GetCurAction()) current->Stop();
}
