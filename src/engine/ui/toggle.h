// An on/off control: a selectable whose click flips it, showing a check graphic while on. Toggles
// in a group behave as radio buttons, one on at a time (or none, when the group allows it).
#pragma once

#include <vector>

#include "engine/reflect/macros.h"
#include "engine/ui/event_data.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_event.h"

namespace velk {

class ToggleGroup;

class VELK_REFLECT Toggle : public Selectable, public PointerClickHandler, public SubmitHandler {
 public:
  enum class ToggleTransition : uint8_t { None, Fade };

  bool GetIsOn() const { return _isOn; }
  /// Raises the value event when the state changes.
  void SetIsOn(bool on) { Set(on, true); }
  void SetIsOnWithoutNotify(bool on) { Set(on, false); }
  Graphic* GetGraphic() const { return _graphic.Get(); }
  void SetGraphic(Graphic* graphic);
  ToggleTransition GetToggleTransition() const { return _toggleTransition; }
  void SetToggleTransition(ToggleTransition transition) { _toggleTransition = transition; }
  ToggleGroup* GetGroup() const;
  void SetGroup(ToggleGroup* group);

  VELK_NATIVE UIEvent<bool>& GetOnValueChanged() { return _onValueChanged; }
  void AddValueListener(Delegate<void(bool)> listener) {
    _onValueChanged.AddListener(std::move(listener));
  }
  void RemoveValueListener(const Delegate<void(bool)>& listener) {
    _onValueChanged.RemoveListener(listener);
  }

  VELK_NATIVE void OnPointerClick(PointerEventData& eventData) override;
  VELK_NATIVE void OnSubmit(BaseEventData& eventData) override;

 protected:
  virtual void Set(bool value, bool sendCallback);
  /// Shows the check graphic for the state, faded unless `instant`.
  void PlayEffect(bool instant);
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;

  VELK_FIELD bool _isOn = false;
  VELK_FIELD ToggleTransition _toggleTransition = ToggleTransition::Fade;
  VELK_FIELD Weak<Graphic> _graphic;
  VELK_FIELD Weak<ToggleGroup> _group;

 private:
  void InternalToggle();
  void JoinGroup(ToggleGroup* group, bool keep);

  UIEvent<bool> _onValueChanged;
};

class VELK_REFLECT ToggleGroup : public UIBehaviour {
 public:
  bool GetAllowSwitchOff() const { return _allowSwitchOff; }
  void SetAllowSwitchOff(bool allow) { _allowSwitchOff = allow; }

  /// Registered toggles that are on.
  std::vector<Toggle*> ActiveToggles() const;
  bool AnyTogglesOn() const;
  /// Switches every toggle off, even when switching off is not allowed.
  void SetAllTogglesOff(bool sendCallback = true);

  VELK_NATIVE void RegisterToggle(Toggle* toggle);
  VELK_NATIVE void UnregisterToggle(Toggle* toggle);
  /// Switches the other toggles off; `ArgumentError` for a toggle that is not registered.
  VELK_NATIVE void NotifyToggleOn(Toggle* toggle, bool sendCallback = true);

 private:
  VELK_FIELD bool _allowSwitchOff = false;
  std::vector<Weak<Toggle>> _toggles;
};

}  // namespace velk
