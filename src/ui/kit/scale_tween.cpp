/*
 * Builds a tween from the target's current local scale to the same value on all three axes and
 * returns it with its easing set.
 */
#include "ui/kit/scale_tween.h"

#include "engine/base/object.h"
#include "engine/scene/transform.h"
#include "engine/tween/tween.h"

namespace Velk::UI {

velk::Tween* ScaleTween(velk::Transform* target, float scale, float duration, velk::Ease ease) {
  // Once the target is gone, the setter does nothing.
  velk::Weak<velk::Transform> weak = target;
  velk::Tween* tween = velk::TweenManager::To(
      target, [weak] { return weak ? weak->GetLocalScale() : velk::Vector3{}; },
      [weak](velk::Vector3 value) {
        if (weak) weak->SetLocalScale(value);
      },
      velk::Vector3{scale, scale, scale}, duration);
  tween->SetEase(ease);
  return tween;
}

}  // namespace Velk::UI
