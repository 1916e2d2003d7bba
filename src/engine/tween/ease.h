// Easing curves. The numbers are the ones stored in component configurations, so they never change.
#pragma once

#include <cstdint>

#include "engine/reflect/macros.h"

namespace velk {

enum class VELK_REFLECT Ease : int32_t {
  Unset = 0,
  Linear = 1,
  InSine,
  OutSine,
  InOutSine,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InQuart,
  OutQuart,
  InOutQuart,
  InQuint,
  OutQuint,
  InOutQuint,
  InExpo,
  OutExpo,
  InOutExpo,
  InCirc,
  OutCirc,
  InOutCirc,
  InElastic,
  OutElastic,
  InOutElastic,
  InBack,
  OutBack,
  InOutBack,
  InBounce,
  OutBounce,
  InOutBounce = 31,
  Flash = 32,
  InFlash,
  OutFlash,
  InOutFlash = 35,
  /// Reserved values; they evaluate as `Linear`.
  InternalZero = 36,
  InternalCustom = 37,
};

/// How a tween goes on after one cycle.
enum class VELK_REFLECT LoopType : int32_t { Restart = 0, Yoyo = 1, Incremental = 2 };

/// The easing that `Unset` stands for.
inline constexpr Ease kDefaultEase = Ease::OutQuad;
inline constexpr float kDefaultOvershoot = 1.70158f;

/// The eased fraction for `t` in [0, 1]. `overshoot` is the back easings' overshoot, the elastic
/// easings' amplitude (below 1 counts as 1) and the flash easings' number of flashes; `period` is
/// the elastic period (0: the curve's own) and, for flashes, how much of each flash is kept at the
/// end (-1 fades the flashes in, 0 keeps them whole, 1 fades them out). Unknown numbers evaluate
/// as `Unset`.
float Evaluate(Ease ease, float t, float overshoot = kDefaultOvershoot, float period = 0.0f);

}  // namespace velk
