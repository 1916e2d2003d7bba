// The easing equations of the carousel's automatic scrolls, in their plain polynomial, sine and
// exponential forms on t from 0 to 1.
#pragma once

#include <cstdint>

#include "engine/reflect/macros.h"

namespace Velk::UI {

enum class VELK_REFLECT Ease : int32_t {
  Linear,
  InBack,
  InBounce,
  InCirc,
  InCubic,
  InElastic,
  InExpo,
  InQuad,
  InQuart,
  InQuint,
  InSine,
  OutBack,
  OutBounce,
  OutCirc,
  OutCubic,
  OutElastic,
  OutExpo,
  OutQuad,
  OutQuart,
  OutQuint,
  OutSine,
  InOutBack,
  InOutBounce,
  InOutCirc,
  InOutCubic,
  InOutElastic,
  InOutExpo,
  InOutQuad,
  InOutQuart,
  InOutQuint,
  InOutSine,
};

/// The eased fraction of `t`.
using EasingFunction = float (*)(float t);

class VELK_REFLECT Easing {
 public:
  /// The function of an ease; values outside the enumeration give the linear one.
  VELK_NATIVE static EasingFunction Get(Ease ease);
  /// The eased fraction of `t` for `ease`.
  static float Evaluate(Ease ease, float t) { return Get(ease)(t); }
};

/// A context without fields or behaviour, for views that need none.
class VELK_REFLECT NullContext {};

}  // namespace Velk::UI
