// The on/off control of the screens (tabs, check boxes, filters) and the group that ties toggles
// together: single or multiple selection, whether the last selection may be switched off, a
// shared marker that slides to the chosen toggle, and one change event with the ids of the
// selected toggles. A toggle drives a set of visuals from its state. Components of the panel that
// holds them; main thread only.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/defines/game_define.h"
#include "engine/base/delegate.h"
#include "engine/base/object.h"
#include "engine/math/color.h"
#include "engine/reflect/macros.h"
#include "engine/tween/ease.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_event.h"
#include "ui/kit/u_image.h"

namespace velk {
class SceneObject;
class Tween;
}  // namespace velk

namespace Velk::UI {

class UToggleGroup;

class VELK_REFLECT UToggle : public velk::Selectable,
                             public velk::PointerClickHandler,
                             public velk::SubmitHandler,
                             public velk::CanvasElement {
 public:
  enum class ToggleTransition : uint8_t { None = 0, Fade = 1 };
  using ToggleEvent = velk::UIEvent<bool>;

  static constexpr float kClickInterval = 0.15f;
  static constexpr const char* kClickSound = "audio/toggle_click";
  /// Bits of `tweenPlayLoopState`.
  static constexpr uint8_t kTweenLimited = 4;
  static constexpr uint8_t kTweenForwardLeft = 2;
  static constexpr uint8_t kTweenBackwardLeft = 1;

  VELK_PROPERTY VELK_NAME("isOn") bool GetIsOn() const { return m_IsOn; }
  VELK_PROPERTY VELK_NAME("isOn") void SetIsOn(bool value) { Set(value, true, false, true); }
  /// Sets the state without callbacks or group notice; tweens jump to their end.
  void silentSet(bool value, bool rePlay) { Set(value, false, rePlay, false); }
  /// Sets the state and plays everything again even when it does not change.
  void ForceSet(bool value) { Set(value, true, true, true); }
  void Set(bool value) { Set(value, true, false, true); }
  void Set(bool value, bool sendCallback, bool rePlay, bool bPlayTween);

  VELK_PROPERTY VELK_NAME("group") UToggleGroup* GetGroup() const;
  VELK_PROPERTY VELK_NAME("group") void SetGroup(UToggleGroup* group);
  void SetToggleGroup(UToggleGroup* newGroup, bool setMemberValue);

  VELK_NATIVE ToggleEvent& onValueChanged();
  void AddListener(velk::Delegate<void(bool)> action) { onValueChanged().AddListener(action); }
  void RemoveListener(const velk::Delegate<void(bool)>& action);
  void RemoveAllListeners();

  /// Fades the check graphic in or out; `instant` skips the fade.
  void PlayEffect(bool instant);
  bool IsUnLimitTweenCount() const { return (tweenPlayLoopState & kTweenLimited) == 0; }
  bool IsCanPlayForwardTween() const;
  bool IsCanPlayBackWardTween() const;
  /// Spends the play of one direction when the budget is limited.
  void SetTweenwardTweenCount(bool isOn);

  /// The sound a click that leaves the toggle in state `on` plays, empty when muted.
  VELK_NATIVE std::string ClickSound(bool on) const;
  std::string maskToString() const;

  VELK_NATIVE void OnPointerClick(velk::PointerEventData& eventData) override;
  VELK_NATIVE void OnSubmit(velk::BaseEventData& eventData) override;
  VELK_NATIVE void OnPointerDown(velk::PointerEventData& eventData) override;
  VELK_NATIVE void OnPointerUp(velk::PointerEventData& eventData) override;

  VELK_NATIVE void Rebuild(velk::CanvasUpdate) override {}
  VELK_NATIVE velk::Component* ElementComponent() override { return this; }

  VELK_FIELD ToggleTransition toggleTransition = ToggleTransition::Fade;
  VELK_FIELD velk::Weak<velk::Graphic> graphic;
  VELK_FIELD velk::Weak<velk::CanvasGroup> canvasGroup;
  VELK_FIELD float selectedAlpha = 1.0f;
  VELK_FIELD float disabledAlpha = 1.0f;
  VELK_FIELD velk::Weak<velk::Graphic> m_Graphic;
  VELK_FIELD velk::Color OnColor{0.0f, 0.0f, 0.0f, 1.0f};
  VELK_FIELD velk::Color OffColor{1.0f, 1.0f, 1.0f, 1.0f};
  VELK_FIELD velk::Weak<UImage> viceImage;
  VELK_FIELD std::string viceImageOn;
  VELK_FIELD std::string viceImageOff;
  VELK_FIELD std::vector<velk::Weak<velk::SceneObject>> controlObjs;
  VELK_FIELD std::vector<velk::Weak<velk::SceneObject>> reverseControlObjs;
  VELK_FIELD std::vector<velk::Weak<velk::SceneObject>> tweenAnimation;
  VELK_FIELD int32_t activeTweenGroup = 0;
  VELK_FIELD int32_t hideTweenGroup = 0;
  VELK_FIELD ConstDefine::TweenScaleTarget tweenScaleTarget = ConstDefine::TweenScaleTarget::All;
  VELK_FIELD float tweenTime = 0.2f;
  VELK_FIELD bool muteToggleSound = false;
  VELK_FIELD std::string clickClipPath;
  VELK_FIELD std::string clickOffClipPath;
  VELK_FIELD uint8_t tweenPlayLoopState = 0;

 protected:
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void OnDestroy() override;

  VELK_FIELD bool m_IsOn = false;
  VELK_FIELD velk::Weak<UToggleGroup> m_Group;

 private:
  void ShowState();
  void ScaleTo(float scale);
  void PlayTweens(bool bPlayTween);

  // The tween components of `tweenAnimation` and the panel manifest above, found at wake; kept
  // as their base so that this header needs neither the effects' nor the manifest's.
  std::vector<velk::Weak<velk::Component>> tweenControls;
  velk::Weak<velk::Component> rootManifest;

  std::unique_ptr<ToggleEvent> m_onValueChange;
  float _lastClickTime = 0.0f;
};

class VELK_REFLECT UToggleGroup : public velk::UIBehaviour {
 public:
  VELK_PROPERTY VELK_NAME("allowSwitchOff") bool GetAllowSwitchOff() const {
    return m_AllowSwitchOff;
  }
  VELK_PROPERTY VELK_NAME("allowSwitchOff") void SetAllowSwitchOff(bool allow) {
    m_AllowSwitchOff = allow;
  }

  void SelectIndex(int32_t index, bool silentSet, bool tweenMove, bool rePlay);
  void SelectIndexList(const std::vector<int32_t>& indexList, bool silentSet, bool tweenMove,
                       bool rePlay);
  void SetAllTogglesOff();
  void ActiveAll();
  void disActiveAll();
  /// The first toggle on, the others off, silently; the marker jumps to the first.
  void ResetGroup();
  /// Lets go of the toggles that are no longer shown, then fills the group again.
  void rebindGroup();
  void RemoveToggleByIndex(int32_t index);
  void SetChildToggle(UToggle* child, int32_t index);
  void SetToggleCanClick(bool canClick);

  VELK_NATIVE void RegisterToggle(UToggle* toggle);
  VELK_NATIVE void UnregisterToggle(UToggle* toggle);
  /// Throw `ArgumentError` for a toggle that is not registered here.
  VELK_NATIVE void NotifyToggleOn(UToggle* toggle);
  VELK_NATIVE void NotifyToggleOff(UToggle* toggle);
  bool AnyTogglesOn() const;
  std::vector<UToggle*> ActiveToggles() const;
  UToggle* FirstActiveToggle() const;
  /// The id reported for a toggle, or 0 when it has none.
  VELK_NATIVE int32_t IdOf(const UToggle* toggle) const;
  VELK_NATIVE int32_t ToggleCount() const { return int32_t(m_Toggles.size()); }

  VELK_FIELD bool allowMultipleSelection = false;
  VELK_FIELD velk::Weak<velk::RectTransform> moveGraphic;
  VELK_FIELD bool verticalMove = true;
  VELK_FIELD float tweenTime = 0.2f;
  VELK_FIELD velk::Ease easeType = velk::Ease::OutBack;
  velk::Delegate<void(std::vector<int32_t>)> OnToggleChange;

 protected:
  void OnCreate() override;
  void OnDestroy() override;

  VELK_FIELD bool m_AllowSwitchOff = false;

 private:
  void FillGroup();
  void SelectWhere(const std::function<bool(int32_t)>& selected, bool silentSet, bool tweenMove,
                   bool rePlay);
  std::vector<UToggle*> ChildToggles() const;
  void ValidateToggleIsInGroup(UToggle* toggle) const;
  void MoveGraphicToTraget(velk::Transform* target, bool tweenMove);
  void ReportChange();

  velk::Weak<velk::Tween> playMoveTween;
  std::vector<velk::Weak<UToggle>> m_Toggles;
  std::map<int64_t, int32_t> indexIdMap;
};

}  // namespace Velk::UI
