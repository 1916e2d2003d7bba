// The button of every screen, with the game's click discipline on top of the toolkit's button:
// the global tap ban, a guard against double clicks, a click sound, a "not open yet" hint for
// buttons without handlers, a press-scale animation, a grey state and sprite swapping by name.
// `UButtonLong` adds a long press (once or repeating) and `UButtonUpDown` press, release, enter
// and leave events. Components of the panel that holds them; main thread only.
#pragma once

#include <memory>
#include <string>

#include "core/defines/game_define.h"
#include "engine/base/delegate.h"
#include "engine/base/object.h"
#include "engine/reflect/macros.h"
#include "engine/tween/ease.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_event.h"

namespace velk {
class Transform;
class Tween;
}  // namespace velk

namespace Velk::UI {

class UImage;

class VELK_REFLECT UButton : public velk::Button {
 public:
  /// Accepted clicks are at least this far apart, in seconds of real time.
  static constexpr float kClickInterval = 0.15f;
  static constexpr const char* kClickSound = "audio/btn_click";
  static constexpr const char* kGraySound = "audio/gray_btn";
  static constexpr const char* kHintFunction = "showHintTip";
  static constexpr const char* kDefaultHint = "unOpenFunc";

  void AddListener(velk::Delegate<void()> action);
  /// Counts down (never below 0) also when the action was never added.
  void RemoveListener(const velk::Delegate<void()>& action);
  void RemoveAllListener();
  void SetTweenScale(float scale) { tweenScale = scale; }
  /// Grey look on a `UImage` target; `isCanClick` applies only while grey.
  void SetGray(bool isShow, bool isCanClick);

  VELK_NATIVE void OnPointerClick(velk::PointerEventData& eventData) override;
  VELK_NATIVE void OnPointerDown(velk::PointerEventData& eventData) override;
  VELK_NATIVE void OnPointerUp(velk::PointerEventData& eventData) override;

  /// The sound a click plays now, empty when muted.
  VELK_NATIVE std::string ClickSound() const;
  VELK_NATIVE int ListenEventCount() const { return listenEventCount; }
  VELK_NATIVE bool IsGray() const { return isGray; }

  VELK_FIELD std::string PressSpriteName;
  VELK_FIELD std::string DissSpriteName;
  VELK_FIELD bool tipUnActiveFunc = false;
  VELK_FIELD std::string unOpenFunStr = kDefaultHint;
  VELK_FIELD ConstDefine::TweenScaleTarget tweenScaleTarget = ConstDefine::TweenScaleTarget::All;
  VELK_FIELD float tweenTime = 0.2f;
  VELK_FIELD float tweenScale = 1.0f;
  VELK_FIELD float tweenTapScale = 0.05f;
  VELK_FIELD velk::Ease tweenEase = velk::Ease::InOutElastic;
  VELK_FIELD bool muteBtnSound = false;
  VELK_FIELD std::string clickClipPath;

 protected:
  void OnCreate() override;
  void OnDestroy() override;
  void DoStateTransition(SelectionState state, bool instant) override;
  /// The click path open to every kind of listener: ban, guard, sound, click event.
  void HandleClick(velk::PointerEventData& eventData);
  /// The transform that the press animation scales, or null.
  velk::Transform* ScaleTarget() const;

  std::string normalSpriteName;
  velk::Weak<UImage> unpackImage;
  int listenEventCount = 0;
  int longPressListenEventCount = 0;
  int upDownEventCount = 0;
  bool isGray = false;

 private:
  velk::Tween* StartScaleTween(float scale);

  float _lastClickTime = 0.0f;
  velk::Weak<velk::Tween> _scaleDownTween;
  velk::Weak<velk::Tween> _scaleUpTween;
};

/// A button that raises an event once a press has lasted `longPressTime`, and again every
/// `loopTime` while held when `isLoop` is set; the release raises it with false.
class VELK_REFLECT UButtonLong : public UButton {
 public:
  using UPressEvent = velk::UIEvent<bool>;

  VELK_NATIVE UPressEvent& onLongPress();
  void AddLongPressListener(velk::Delegate<void(bool)> action);
  void RemoveLongPressListener(const velk::Delegate<void(bool)>& action);
  void RemoveAllListener();
  void SetLoopOptions(bool loop, float time);

  VELK_NATIVE void OnPointerClick(velk::PointerEventData& eventData) override;
  VELK_NATIVE void OnPointerDown(velk::PointerEventData& eventData) override;
  VELK_NATIVE void OnPointerUp(velk::PointerEventData& eventData) override;

  VELK_FIELD float longPressTime = 0.5f;
  VELK_FIELD bool BCallClick = false;
  VELK_FIELD bool isLoop = false;
  VELK_FIELD float loopTime = 0.5f;

 protected:
  void Update() override;
  void OnDestroy() override;

 private:
  void Raise(bool pressed);

  float pressStartTime = 0.0f;
  bool isPress = false;
  bool isSendPressMsg = false;
  std::unique_ptr<UPressEvent> m_onLongPress;
  float lastSendTime = 0.0f;
};

/// A button that raises press, release, enter and leave events.
class VELK_REFLECT UButtonUpDown : public UButton {
 public:
  using UPressEvent = UButtonLong::UPressEvent;
  using ActionEvent = velk::UIEvent<>;

  VELK_NATIVE ActionEvent& onPress() { return Lazy(_onPressEvent); }
  VELK_NATIVE ActionEvent& onEnter() { return Lazy(_onEnterEvent); }
  VELK_NATIVE ActionEvent& onLeave() { return Lazy(_onLeaveEvent); }
  VELK_NATIVE UPressEvent& onRelease();

  void AddPressListener(velk::Delegate<void()> action);
  void AddEnterListener(velk::Delegate<void()> action);
  void AddLeaveListener(velk::Delegate<void()> action);
  void AddReleaseListener(velk::Delegate<void(bool)> action);
  void RemovePressListener(const velk::Delegate<void()>& action);
  void RemoveEnterListener(const velk::Delegate<void()>& action);
  void RemoveLeaveListener(const velk::Delegate<void()>& action);
  void RemoveReleaseListener(const velk::Delegate<void(bool)>& action);
  void RemoveAllListener();

  VELK_NATIVE void OnPointerDown(velk::PointerEventData& eventData) override;
  VELK_NATIVE void OnPointerUp(velk::PointerEventData& eventData) override;
  VELK_NATIVE void OnPointerEnter(velk::PointerEventData& eventData) override;
  VELK_NATIVE void OnPointerExit(velk::PointerEventData& eventData) override;

 protected:
  void OnDestroy() override;

 private:
  static ActionEvent& Lazy(std::unique_ptr<ActionEvent>& event);
  void CountDown();

  std::unique_ptr<ActionEvent> _onPressEvent;
  std::unique_ptr<ActionEvent> _onEnterEvent;
  std::unique_ptr<ActionEvent> _onLeaveEvent;
  std::unique_ptr<UPressEvent> _onReleaseEvent;
  bool _pointInButton = false;
  bool _isSendLeaveMsg = false;
};

}  // namespace Velk::UI
