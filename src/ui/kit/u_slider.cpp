/*
 * Routes value changes through `Set`, which either jumps to the clamped value or starts a tween
 * towards it. `_tweener` holds the current tween, and a new set, a timer fill or destruction kills
 * it first. `bSliderByTween` chooses between jump and glide: `SetManualValue` sets it, a drag
 * switches it off while it is handled, and a completed tween turns it on again.
 */
#include "ui/kit/u_slider.h"
#include "common/audio/audio_manager.h"

#include <algorithm>

#include "engine/base/clock.h"
#include "engine/scene/scene_object.h"
#include "engine/tween/tween.h"
#include "engine/ui/rect_transform.h"

namespace Velk::UI {

// With a maximum of 100 and a limit of 0.9, an input of 95 becomes 90 and -5 becomes 0.
float USlider::Clamp(float input) const {
  if (input < 0.0f) return 0.0f;
  return std::min(input, maxLimitValue * GetMaxValue());
}

bool USlider::IsTweening() const { return _tweener && _tweener->IsActive(); }

void USlider::KillTween() {
  if (IsTweening()) _tweener->Kill();
  _tweener = nullptr;
}

void USlider::OnTweenComplete() {
  velk::Delegate<void()> callback = std::move(bSliderTweenCb);
  bSliderTweenCb = nullptr;
  callback();
  bSliderByTween = true;
  _tweener = nullptr;
}

void USlider::Set(float input, bool sendCallback) {
  KillTween();
  const float v = Clamp(input);
  // Before the first set an equal value must still pass, so that `bInitValue` gets marked.
  if (bInitValue && GetValue() == v) return;
  const velk::SceneObject* object = GetSceneObject();
  const bool active = object && object->IsActiveInHierarchy();
  // Jumps when gliding is off, the object is inactive, no value was set yet, or the value falls
  // while `subTween` is off: by default 0.8 to 0.3 jumps and 0.3 to 0.8 glides.
  if (!bSliderByTween || !active || !bInitValue || (!subTween && input < GetValue())) {
    velk::Slider::Set(v, sendCallback);
    bInitValue = true;
    return;
  }
  // The setter writes through the base class, because this class's `Set` would kill the tween that
  // is calling it.
  velk::Tween* tween = velk::TweenManager::To(
      this, [this] { return GetValue(); },
      [this, sendCallback](float value) { velk::Slider::Set(value, sendCallback); }, v, durcation);
  tween->SetEase(easeLine);
  tween->OnComplete(velk::Delegate<void()>(this, &USlider::OnTweenComplete));
  _tweener = tween;
}

void USlider::SetManualValue(float input, bool tweenAnim, velk::Delegate<void()> tweenCb) {
  bSliderTweenCb = std::move(tweenCb);
  // `Set` reads this flag at once, so it has to be stored first.
  bSliderByTween = tweenAnim;
  Set(input, false);
}

// The target is clamped but the duration is not: a time of 5 on a slider capped at 3 takes 5
// seconds to reach 3. A negative time gives a duration of 0.
void USlider::LerpDownTween(float time, velk::Delegate<void(float)> updateCb,
                            velk::Delegate<void()> finishCb) {
  KillTween();
  velk::Slider::Set(0.0f, false);
  velk::Tween* tween = velk::TweenManager::To(
      this, [this] { return GetValue(); },
      [this, updateCb](float value) {
        velk::Slider::Set(value, false);
        updateCb(value);
      },
      Clamp(time), std::max(time, 0.0f));
  tween->SetEase(easeLine);
  tween->OnComplete(velk::Delegate<void()>::Closure(this, [this, finishCb] {
    finishCb();
    OnTweenComplete();
  }));
  _tweener = tween;
}

void USlider::OnDrag(velk::PointerEventData& eventData) {
  if (eventData.GetPointerPress() != GetSceneObject()) return;
  const bool byTween = bSliderByTween;
  const float before = GetValue();
  // A dragged value has to follow the pointer directly; the saved choice returns right after the
  // base class has handled the drag.
  bSliderByTween = false;
  velk::Slider::OnDrag(eventData);
  bSliderByTween = byTween;
  if (GetValue() == before) return;
  const float now = velk::Time::TimeSinceLevelLoad();
  // After a sound at 2.00 s, a change at 2.10 s is silent and one at 2.16 s plays. A negative time
  // means no sound has played yet.
  if (_lastDragTime >= 0.0f && now - _lastDragTime <= kDragSoundInterval) return;
  AudioManager::Instance()->PlayUISound(kDragSound);
  _lastDragTime = now;
}

void USlider::OnEnable() {
  // The toolkit applies the stored value again on enabling; that is not a value set by a caller,
  // so the first real one still jumps.
  const bool initValue = bInitValue;
  velk::Slider::OnEnable();
  bInitValue = initValue;
}

void USlider::OnDestroy() {
  // The tween's functions capture this slider, so it is killed before the base class is torn down.
  KillTween();
  velk::Slider::OnDestroy();
}

}  // namespace Velk::UI
