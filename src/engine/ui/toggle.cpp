/*
 * Holds an on/off state, shows it through the alpha of a graphic and keeps grouped toggles
 * exclusive. State changes run through Toggle::Set, which has the group switch the others off;
 * that calls Set on each of them in turn. A toggle registers with its group while active and
 * leaves it in OnDisable. NotifyToggleOn throws for an unregistered toggle, so registration must
 * come first.
 */
#include "engine/ui/toggle.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/base/error.h"
#include "engine/ui/graphic.h"

namespace velk {

ToggleGroup* Toggle::GetGroup() const { return _group.Get(); }

void Toggle::SetGraphic(Graphic* graphic) {
  _graphic = graphic;
  PlayEffect(true);
}

void Toggle::SetGroup(ToggleGroup* group) {
  JoinGroup(group, true);
  PlayEffect(true);
}

// With `keep` the given group is stored, and an active toggle that is on switches the others off.
// OnEnable passes false to rejoin the stored group without touching them.
void Toggle::JoinGroup(ToggleGroup* group, bool keep) {
  if (ToggleGroup* current = _group.Get()) current->UnregisterToggle(this);
  if (keep) _group = group;
  ToggleGroup* joined = _group.Get();
  if (joined && IsActive()) joined->RegisterToggle(this);
  // A toggle that joins while on takes the group's selection.
  if (keep && joined && _isOn && IsActive()) joined->NotifyToggleOn(this);
}

void Toggle::Set(bool value, bool sendCallback) {
  if (value == _isOn) return;
  // Stored before the group is consulted. If A is on and B is switched on, A's nested Set(false)
  // finds B already on and may go off; A's listeners hear of it before B's.
  _isOn = value;
  ToggleGroup* group = _group.Get();
  if (group && IsActive()) {
    // The last toggle on in a group that forbids switching off stays on.
    if (_isOn || (!group->AnyTogglesOn() && !group->GetAllowSwitchOff())) {
      _isOn = true;
      group->NotifyToggleOn(this, sendCallback);
    }
  }
  PlayEffect(_toggleTransition == ToggleTransition::None);
  // A refused switch-off has restored _isOn, so it differs from `value` and no event is raised.
  if (sendCallback && _isOn == value) _onValueChanged.Invoke(_isOn);
}

void Toggle::PlayEffect(bool instant) {
  Graphic* graphic = _graphic.Get();
  if (!graphic) return;
  graphic->CrossFadeAlpha(_isOn ? 1.0f : 0.0f, instant ? 0.0f : 0.1f, true);
}

void Toggle::InternalToggle() {
  if (!IsActive() || !IsInteractable()) return;
  SetIsOn(!_isOn);
}

void Toggle::OnPointerClick(PointerEventData& eventData) {
  if (eventData.button != PointerButton::Left) return;
  InternalToggle();
}

void Toggle::OnSubmit(BaseEventData&) { InternalToggle(); }

void Toggle::OnEnable() {
  Selectable::OnEnable();
  JoinGroup(_group.Get(), false);
  PlayEffect(true);
}

void Toggle::OnDisable() {
  if (ToggleGroup* group = _group.Get()) group->UnregisterToggle(this);
  Selectable::OnDisable();
}

void Toggle::Start() { PlayEffect(true); }

// Returns a copy, because switching toggles runs listeners that may change _toggles during the
// callers' loops.
std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
  std::vector<Toggle*> on;
  for (const Weak<Toggle>& weak : _toggles) {
    Toggle* toggle = weak.Get();
    if (toggle && toggle->GetIsOn()) on.push_back(toggle);
  }
  return on;
}

bool ToggleGroup::AnyTogglesOn() const { return !ActiveToggles().empty(); }

void ToggleGroup::SetAllTogglesOff(bool sendCallback) {
  const bool allowed = _allowSwitchOff;
  // Without this, Set would turn the last toggle back on.
  _allowSwitchOff = true;
  for (Toggle* toggle : ActiveToggles()) {
    if (sendCallback) {
      toggle->SetIsOn(false);
    } else {
      toggle->SetIsOnWithoutNotify(false);
    }
  }
  _allowSwitchOff = allowed;
}

void ToggleGroup::RegisterToggle(Toggle* toggle) {
  if (!toggle) return;
  const bool known = std::any_of(_toggles.begin(), _toggles.end(),
                                 [toggle](const Weak<Toggle>& w) { return w.Get() == toggle; });
  if (!known) _toggles.emplace_back(toggle);
}

void ToggleGroup::UnregisterToggle(Toggle* toggle) {
  // Entries of destroyed toggles are swept out along the way.
  std::erase_if(_toggles,
                [toggle](const Weak<Toggle>& w) { return !w.Get() || w.Get() == toggle; });
}

void ToggleGroup::NotifyToggleOn(Toggle* toggle, bool sendCallback) {
  const bool known = toggle && std::any_of(_toggles.begin(), _toggles.end(),
                                           [toggle](auto& w) { return w.Get() == toggle; });
  if (!known) {
    throw ArgumentError(fmt::format("a toggle that is not part of the group {}",
                                    GetSceneObject() ? GetName() : std::string("(destroyed)")));
  }
  for (Toggle* other : ActiveToggles()) {
    if (other == toggle) continue;
    if (sendCallback) {
      other->SetIsOn(false);
    } else {
      other->SetIsOnWithoutNotify(false);
    }
  }
}

}  // namespace velk
