/*
 * Runs clicks through one path and uses listener counts to tell a working button from one that
 * only shows a hint. The counters of all button kinds sit in `UButton`, so `HandleClick` also
 * accepts a button that has only long-press or up/down listeners. Listeners must therefore be
 * added through the counting methods; one put straight into an event leaves the count unchanged.
 * The subclasses call the base pointer handlers for the press animation and raise their own events
 * around them.
 */
#include "ui/kit/u_button.h"
#include "common/audio/audio_manager.h"

#include "engine/base/clock.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/tween/tween.h"
#include "script/lua_manager.h"
#include "ui/kit/scale_tween.h"
#include "ui/kit/u_image.h"
#include "ui/kit/u_input.h"

namespace Velk::UI {
namespace {

// Without a `UInput` instance taps are allowed.
bool TapsBanned() {
  const UInput* input = UInput::TryInstance();
  return input && input->banTapScreen;
}

// The reference is cleared even when the tween has already ended, so the owner holds no stale
// handle.
void KillTween(velk::Weak<velk::Tween>& tween) {
  if (velk::Tween* running = tween.Get(); running && running->IsActive()) running->Kill();
  tween = nullptr;
}

}  // namespace

void UButton::AddListener(velk::Delegate<void()> action) {
  ++listenEventCount;
  AddClickListener(std::move(action));
}

void UButton::RemoveListener(const velk::Delegate<void()>& action) {
  if (listenEventCount > 0) --listenEventCount;
  RemoveClickListener(action);
}

void UButton::RemoveAllListener() {
  listenEventCount = 0;
  GetOnClick().RemoveAllListeners();
}

void UButton::SetGray(bool isShow, bool isCanClick) {
  isGray = isShow;
  if (auto* image = dynamic_cast<UImage*>(GetTargetGraphic())) {
    // The sprite-swap branch of `DoStateTransition` runs before its grey check, so the transition
    // is turned off to keep a swap from replacing the grey image's sprite.
    SetTransition(Transition::None);
    image->SetGray(isShow);
  }
  SetInteractable(isShow ? isCanClick : true);
}

// Mute wins over grey, and grey over a custom clip, so a grey button ignores `clickClipPath`.
std::string UButton::ClickSound() const {
  if (muteBtnSound) return {};
  if (isGray) return kGraySound;
  return clickClipPath.empty() ? kClickSound : clickClipPath;
}

void UButton::HandleClick(velk::PointerEventData& eventData) {
  if (TapsBanned()) return;
  if (listenEventCount + longPressListenEventCount + upDownEventCount != 0) {
    const float now = velk::Time::RealtimeSinceStartup();
    // Measured from the last accepted click: after one at 10.00 s, a click at 10.10 s is dropped
    // and one at 10.20 s passes. Real time keeps the guard independent of the game's time scale.
    if (now - _lastClickTime < kClickInterval) return;
    _lastClickTime = now;
    // Chosen before the listeners run, so a listener that greys or mutes the button does not
    // change the sound of this click.
    if (const std::string sound = ClickSound(); !sound.empty()) {
      AudioManager::Instance()->PlayUISound(sound);
    }
    velk::Button::OnPointerClick(eventData);
    return;
  }
  // Reached only when no listener of any kind is counted. The hint plays no sound and does not
  // touch the click interval.
  if (!tipUnActiveFunc) return;
  LuaManager* lua = LuaManager::TryInstance();
  if (!lua) return;
  lua->CallLuaFunc(kHintFunction,
                   {unOpenFunStr.empty() ? std::string(kDefaultHint) : unOpenFunStr});
}

void UButton::OnPointerClick(velk::PointerEventData& eventData) { HandleClick(eventData); }

velk::Transform* UButton::ScaleTarget() const {
  switch (tweenScaleTarget) {
    case ConstDefine::TweenScaleTarget::All:
      return GetTransform();
    case ConstDefine::TweenScaleTarget::Target:
      return GetTargetGraphic() ? GetTargetGraphic()->GetTransform() : nullptr;
    case ConstDefine::TweenScaleTarget::None:
      break;
  }
  return nullptr;
}

// Returns null when there is nothing to scale; the callers then keep their previous tween handle.
velk::Tween* UButton::StartScaleTween(float scale) {
  velk::Transform* target = ScaleTarget();
  return target ? ScaleTween(target, scale, tweenTime, tweenEase) : nullptr;
}

void UButton::OnPointerDown(velk::PointerEventData& eventData) {
  velk::Button::OnPointerDown(eventData);
  if (!GetInteractable()) return;
  // With the defaults the button shrinks to 1.0 - 0.05 = 0.95.
  if (velk::Tween* tween = StartScaleTween(tweenScale - tweenTapScale)) _scaleDownTween = tween;
}

void UButton::OnPointerUp(velk::PointerEventData& eventData) {
  if (!GetInteractable()) return;
  velk::Button::OnPointerUp(eventData);
  // Returns to the configured `tweenScale`, not to a size remembered from the press, so repeated
  // taps cannot make the scale drift.
  if (velk::Tween* tween = StartScaleTween(tweenScale)) _scaleUpTween = tween;
}

void UButton::DoStateTransition(SelectionState state, bool instant) {
  velk::SceneObject* object = GetSceneObject();
  if (!object || !object->IsActiveInHierarchy()) return;
  // Swaps by sprite name and returns, which keeps the toolkit's own transition from running as
  // well. A state without a configured name leaves the current sprite in place.
  if (GetTransition() == Transition::SpriteSwap && unpackImage) {
    UImage* image = unpackImage.Get();
    switch (state) {
      case SelectionState::Disabled:
        if (!DissSpriteName.empty()) image->SetSpriteName(DissSpriteName);
        break;
      case SelectionState::Pressed:
        if (!PressSpriteName.empty()) image->SetSpriteName(PressSpriteName);
        break;
      default:
        if (!image->GetSpriteName().empty()) image->SetSpriteName(normalSpriteName);
        break;
    }
    return;
  }
  if (isGray) return;
  velk::Button::DoStateTransition(state, instant);
}

void UButton::OnCreate() {
  velk::Button::OnCreate();
  // The name is taken once at creation, and this is the sprite that the normal state restores
  // after a press or a disabled phase.
  unpackImage = dynamic_cast<UImage*>(GetTargetGraphic());
  if (unpackImage && !unpackImage->GetSpriteName().empty())
    normalSpriteName = unpackImage->GetSpriteName();
}

void UButton::OnDestroy() {
  RemoveAllListener();
  KillTween(_scaleDownTween);
  KillTween(_scaleUpTween);
  velk::Button::OnDestroy();
}

// Created on first use, so buttons without long-press listeners carry no event object; the other
// methods check for null instead of creating one.
UButtonLong::UPressEvent& UButtonLong::onLongPress() {
  if (!m_onLongPress) m_onLongPress = std::make_unique<UPressEvent>();
  return *m_onLongPress;
}

void UButtonLong::AddLongPressListener(velk::Delegate<void(bool)> action) {
  ++longPressListenEventCount;
  onLongPress().AddListener(std::move(action));
}

void UButtonLong::RemoveLongPressListener(const velk::Delegate<void(bool)>& action) {
  if (longPressListenEventCount > 0) --longPressListenEventCount;
  if (m_onLongPress) m_onLongPress->RemoveListener(action);
}

void UButtonLong::RemoveAllListener() {
  longPressListenEventCount = 0;
  if (m_onLongPress) m_onLongPress->RemoveAllListeners();
  UButton::RemoveAllListener();
}

void UButtonLong::SetLoopOptions(bool loop, float time) {
  isLoop = loop;
  loopTime = time;
}

void UButtonLong::Raise(bool pressed) {
  if (m_onLongPress) m_onLongPress->Invoke(pressed);
}

// A press is timed only on an interactable button with a counted long-press listener.
// `isSendPressMsg` is reset here and not on release, because `OnPointerClick` still reads it to
// recognise a long press.
void UButtonLong::OnPointerDown(velk::PointerEventData& eventData) {
  UButton::OnPointerDown(eventData);
  if (!GetInteractable() || longPressListenEventCount == 0) return;
  pressStartTime = velk::Time::RealtimeSinceStartup();
  isPress = true;
  isSendPressMsg = false;
}

void UButtonLong::Update() {
  if (!isPress) return;
  const float now = velk::Time::RealtimeSinceStartup();
  // With both times at 0.5 s, the first event comes in the first frame past 0.5 s and repeats
  // follow at least 0.5 s apart. Setting `lastSendTime` here keeps the loop check below from
  // raising a second event in the same frame.
  if (!isSendPressMsg && now - pressStartTime > longPressTime) {
    isSendPressMsg = true;
    lastSendTime = now;
    Raise(true);
  }
  if (isLoop && isSendPressMsg && now - lastSendTime > loopTime) {
    lastSendTime = now;
    Raise(true);
  }
}

void UButtonLong::OnPointerUp(velk::PointerEventData& eventData) {
  if (!GetInteractable()) return;
  // Listeners get false only after they got true, so a short tap raises nothing.
  if (isSendPressMsg) Raise(false);
  isPress = false;
  UButton::OnPointerUp(eventData);
}

void UButtonLong::OnPointerClick(velk::PointerEventData& eventData) {
  // A press that already raised the long-press event is not also a click, unless `BCallClick` asks
  // for both.
  if (isSendPressMsg && !BCallClick) return;
  HandleClick(eventData);
}

// `RemoveAllListener` is not virtual, so the base `OnDestroy` clears only the base listeners; the
// call here clears the long-press ones.
void UButtonLong::OnDestroy() {
  UButton::OnDestroy();
  RemoveAllListener();
}

UButtonUpDown::ActionEvent& UButtonUpDown::Lazy(std::unique_ptr<ActionEvent>& event) {
  if (!event) event = std::make_unique<ActionEvent>();
  return *event;
}

UButtonUpDown::UPressEvent& UButtonUpDown::onRelease() {
  if (!_onReleaseEvent) _onReleaseEvent = std::make_unique<UPressEvent>();
  return *_onReleaseEvent;
}

// The count makes `HandleClick` treat the button as live, so a tap plays the click sound and shows
// no hint even with no click listener.
void UButtonUpDown::AddPressListener(velk::Delegate<void()> action) {
  ++upDownEventCount;
  onPress().AddListener(std::move(action));
}

void UButtonUpDown::AddEnterListener(velk::Delegate<void()> action) {
  ++upDownEventCount;
  onEnter().AddListener(std::move(action));
}

void UButtonUpDown::AddLeaveListener(velk::Delegate<void()> action) {
  ++upDownEventCount;
  onLeave().AddListener(std::move(action));
}

void UButtonUpDown::AddReleaseListener(velk::Delegate<void(bool)> action) {
  ++upDownEventCount;
  onRelease().AddListener(std::move(action));
}

// Press, enter, leave and release share one total, which stops at 0.
void UButtonUpDown::CountDown() {
  if (upDownEventCount > 0) --upDownEventCount;
}

void UButtonUpDown::RemovePressListener(const velk::Delegate<void()>& action) {
  CountDown();
  if (_onPressEvent) _onPressEvent->RemoveListener(action);
}

void UButtonUpDown::RemoveEnterListener(const velk::Delegate<void()>& action) {
  CountDown();
  if (_onEnterEvent) _onEnterEvent->RemoveListener(action);
}

void UButtonUpDown::RemoveLeaveListener(const velk::Delegate<void()>& action) {
  CountDown();
  if (_onLeaveEvent) _onLeaveEvent->RemoveListener(action);
}

void UButtonUpDown::RemoveReleaseListener(const velk::Delegate<void(bool)>& action) {
  CountDown();
  if (_onReleaseEvent) _onReleaseEvent->RemoveListener(action);
}

void UButtonUpDown::RemoveAllListener() {
  upDownEventCount = 0;
  for (auto* event : {_onPressEvent.get(), _onEnterEvent.get(), _onLeaveEvent.get()})
    if (event) event->RemoveAllListeners();
  if (_onReleaseEvent) _onReleaseEvent->RemoveAllListeners();
  UButton::RemoveAllListener();
}

// Clearing the flag lets a pointer that slides off during this press raise the leave event.
void UButtonUpDown::OnPointerDown(velk::PointerEventData& eventData) {
  _isSendLeaveMsg = false;
  UButton::OnPointerDown(eventData);
  if (GetInteractable() && _onPressEvent) _onPressEvent->Invoke();
}

void UButtonUpDown::OnPointerUp(velk::PointerEventData& eventData) {
  if (!GetInteractable()) return;
  UButton::OnPointerUp(eventData);
  // Set before the release event, so an exit that follows the release, or that a listener causes,
  // raises no leave event until the next press or enter.
  _isSendLeaveMsg = true;
  // The argument tells whether the pointer was still over the button: pressing, sliding off and
  // letting go raises leave, then release with false.
  if (_onReleaseEvent) _onReleaseEvent->Invoke(_pointInButton);
}

void UButtonUpDown::OnPointerEnter(velk::PointerEventData& eventData) {
  UButton::OnPointerEnter(eventData);
  _pointInButton = true;
  _isSendLeaveMsg = false;
  if (_onEnterEvent) _onEnterEvent->Invoke();
}

void UButtonUpDown::OnPointerExit(velk::PointerEventData& eventData) {
  UButton::OnPointerExit(eventData);
  _pointInButton = false;
  if (!_isSendLeaveMsg && _onLeaveEvent) _onLeaveEvent->Invoke();
}

void UButtonUpDown::OnDestroy() {
  UButton::OnDestroy();
  RemoveAllListener();
}

}  // namespace Velk::UI
