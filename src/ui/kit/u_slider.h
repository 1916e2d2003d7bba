// The kit's slider: value changes glide with a tween, values are capped below the maximum, drags
// play a sound, and the slider can fill up as a timer. A component of the panel that holds it;
// its tweens end with it.
#pragma once

#include "engine/base/delegate.h"
#include "engine/base/object.h"
#include "engine/reflect/macros.h"
#include "engine/tween/ease.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"

namespace velk {
class Tween;
}

namespace Velk::UI {

class VELK_REFLECT USlider : public velk::Slider {
 public:
  static constexpr const char* kDragSound = "audio/sliding_bar";
  /// Drag sounds are at least this far apart, in seconds since the scene was loaded.
  static constexpr float kDragSoundInterval = 0.15f;

  /// Sets a value without the value event; `tweenCb` is called once a glide to it completes.
  void SetManualValue(float input, bool tweenAnim, velk::Delegate<void()> tweenCb);
  /// Fills the slider from 0 to `time` over `time` seconds, reporting each value to `updateCb`.
  void LerpDownTween(float time, velk::Delegate<void(float)> updateCb,
                     velk::Delegate<void()> finishCb);
  void AddListener(velk::Delegate<void(float)> action) { AddValueListener(std::move(action)); }
  void RemoveListener(const velk::Delegate<void(float)>& action) { RemoveValueListener(action); }

  /// The scripts may pass drags on to the slider too.
  void OnDrag(velk::PointerEventData& eventData) override;

  VELK_NATIVE bool IsTweening() const;
  /// Seconds since the scene was loaded at the last drag sound; negative before the first.
  VELK_NATIVE float LastDragSoundTime() const { return _lastDragTime; }

  VELK_FIELD float durcation = 0.3f;
  VELK_FIELD bool subTween = false;
  VELK_FIELD velk::Ease easeLine = velk::Ease::OutCubic;
  VELK_FIELD float maxLimitValue = 1.0f;

 protected:
  void Set(float input, bool sendCallback) override;
  void OnEnable() override;
  void OnDestroy() override;

 private:
  float Clamp(float input) const;
  void KillTween();
  void OnTweenComplete();

  bool bSliderByTween = true;
  velk::Delegate<void()> bSliderTweenCb;
  velk::Weak<velk::Tween> _tweener;
  bool bInitValue = false;
  float _lastDragTime = -1.0f;
};

}  // namespace Velk::UI
