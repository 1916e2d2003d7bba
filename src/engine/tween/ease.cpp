/*
 * Turns a tween's progress into an eased fraction. Evaluate clamps the progress, picks a formula
 * by easing number and hands the bounce, elastic and flash families to helpers. Bounce and elastic
 * each rest on one base curve, mirrored in time and value for the other directions, while the
 * flash helper calls back into Evaluate to shape its half-flashes. Nothing is kept between calls,
 * and back and elastic results may leave the 0 to 1 range.
 */
#include "engine/tween/ease.h"

#include <cmath>

#include "engine/math/mathf.h"

namespace velk {
namespace {

constexpr float kHalfPi = kPi * 0.5f;

// Four parabolas of equal steepness that meet at 1. The steepness is 2.75 squared, so the first
// arc reaches 1 exactly at t = 1/2.75; the later ones dip to 0.75, 0.9375 and 0.984375 and climb
// back to 1.
float OutBounce(float t) {
  if (t < 1.0f / 2.75f) return 7.5625f * t * t;
  if (t < 2.0f / 2.75f) {
    t -= 1.5f / 2.75f;
    return 7.5625f * t * t + 0.75f;
  }
  if (t < 2.5f / 2.75f) {
    t -= 2.25f / 2.75f;
    return 7.5625f * t * t + 0.9375f;
  }
  t -= 2.625f / 2.75f;
  return 7.5625f * t * t + 0.984375f;
}

// A sine wave under an envelope that doubles with every tenth of `t`. The wave is divided by
// `period`, so the callers replace 0 and negative periods first.
float Elastic(float t, float amplitude, float period) {
  // The in-curve; the others are derived from it.
  if (t <= 0.0f) return 0.0f;
  if (t >= 1.0f) return 1.0f;
  // An amplitude below 1 would push the argument of asin above 1 and give NaN.
  float a = amplitude < 1.0f ? 1.0f : amplitude;
  // The phase shift that makes the curve arrive at 1: at the end the sine is -1/a, and the factor
  // -a turns that into 1.
  float s = period / (2.0f * kPi) * std::asin(1.0f / a);
  t -= 1.0f;
  return -(a * std::pow(2.0f, 10.0f * t) * std::sin((t - s) * (2.0f * kPi) / period));
}

// Flashes: the value runs to 1 and back `count` times (ending at 1 for an odd count, at 0 for an
// even one); `shape` eases each half-flash; `decay` fades the flashes in (-1) or out (1).
float FlashCurve(float t, float count, float decay, Ease shape) {
  // The default overshoot of 1.70158 rounds to 2, one run up and back.
  int flashes = count < 1.0f ? 1 : int(std::lround(count));
  float scaled = Clamp01(t) * float(flashes);
  int index = int(scaled);
  // At t = 1 `scaled` equals `flashes`; staying in the last half-flash gives its end, with `local`
  // at 1.
  if (index >= flashes) index = flashes - 1;
  float local = scaled - float(index);
  float value = Evaluate(shape, local);
  // Odd half-flashes run back. With 3 flashes and t = 0.6, `scaled` is 1.8, `index` 1 and `local`
  // 0.8, so a linear shape gives 0.2.
  if (index % 2 == 1) value = 1.0f - value;
  float progress = (float(index) + local) / float(flashes);
  // A decay of 1 takes the kept share from 1 down to 0 over the whole run; -1 takes it from 0 up
  // to 1.
  float keep = decay >= 0.0f ? 1.0f - decay * progress : 1.0f + decay * (1.0f - progress);
  if (flashes % 2 == 0 || decay == 0.0f) return value * (keep < 0.0f ? 0.0f : keep);
  // An odd count still lands on 1: fade only the distance from the end value.
  float end = progress >= 1.0f ? 1.0f : float((index + 1) % 2);
  return end + (value - end) * (keep < 0.0f ? 0.0f : keep);
}

}  // namespace

float Evaluate(Ease ease, float t, float overshoot, float period) {
  t = Clamp01(t);
  switch (ease) {
    case Ease::Unset:
      return Evaluate(kDefaultEase, t, overshoot, period);
    case Ease::Linear:
    case Ease::InternalZero:
    case Ease::InternalCustom:
      return t;
    case Ease::InSine:
      return 1.0f - std::cos(t * kHalfPi);
    case Ease::OutSine:
      return std::sin(t * kHalfPi);
    case Ease::InOutSine:
      return -0.5f * (std::cos(kPi * t) - 1.0f);
    case Ease::InQuad:
      return t * t;
    case Ease::OutQuad:
      return t * (2.0f - t);
    case Ease::InOutQuad:
      return t < 0.5f ? 2.0f * t * t : -1.0f + (4.0f - 2.0f * t) * t;
    case Ease::InCubic:
      return t * t * t;
    case Ease::OutCubic: {
      float u = t - 1.0f;
      return u * u * u + 1.0f;
    }
    case Ease::InOutCubic: {
      if (t < 0.5f) return 4.0f * t * t * t;
      float u = 2.0f * t - 2.0f;
      return 0.5f * u * u * u + 1.0f;
    }
    case Ease::InQuart:
      return t * t * t * t;
    case Ease::OutQuart: {
      float u = t - 1.0f;
      return 1.0f - u * u * u * u;
    }
    case Ease::InOutQuart: {
      if (t < 0.5f) return 8.0f * t * t * t * t;
      float u = t - 1.0f;
      return 1.0f - 8.0f * u * u * u * u;
    }
    case Ease::InQuint:
      return t * t * t * t * t;
    case Ease::OutQuint: {
      float u = t - 1.0f;
      return u * u * u * u * u + 1.0f;
    }
    case Ease::InOutQuint: {
      if (t < 0.5f) return 16.0f * t * t * t * t * t;
      float u = 2.0f * t - 2.0f;
      return 0.5f * u * u * u * u * u + 1.0f;
    }
    case Ease::InExpo:
      // The power is still about 0.001 at t = 0, so the start is returned exactly.
      return t == 0.0f ? 0.0f : std::pow(2.0f, 10.0f * (t - 1.0f));
    case Ease::OutExpo:
      return t == 1.0f ? 1.0f : 1.0f - std::pow(2.0f, -10.0f * t);
    case Ease::InOutExpo:
      if (t == 0.0f || t == 1.0f) return t;
      if (t < 0.5f) return 0.5f * std::pow(2.0f, 20.0f * t - 10.0f);
      return 1.0f - 0.5f * std::pow(2.0f, -20.0f * t + 10.0f);
    case Ease::InCirc:
      return 1.0f - std::sqrt(1.0f - t * t);
    case Ease::OutCirc: {
      float u = t - 1.0f;
      return std::sqrt(1.0f - u * u);
    }
    case Ease::InOutCirc: {
      if (t < 0.5f) return 0.5f * (1.0f - std::sqrt(1.0f - 4.0f * t * t));
      float u = 2.0f * t - 2.0f;
      return 0.5f * (std::sqrt(1.0f - u * u) + 1.0f);
    }
    case Ease::InElastic:
      return Elastic(t, overshoot, period > 0.0f ? period : 0.3f);
    case Ease::OutElastic:
      // The in-curve turned around in time and value, so it swings after arriving instead of
      // before leaving.
      return 1.0f - Elastic(1.0f - t, overshoot, period > 0.0f ? period : 0.3f);
    case Ease::InOutElastic: {
      float p = period > 0.0f ? period : 0.45f;
      if (t < 0.5f) return 0.5f * Elastic(2.0f * t, overshoot, p);
      return 0.5f + 0.5f * (1.0f - Elastic(2.0f - 2.0f * t, overshoot, p));
    }
    case Ease::InBack:
      // Goes below 0 first: with the default overshoot it dips to about -0.1 near t = 0.42.
      return t * t * ((overshoot + 1.0f) * t - overshoot);
    case Ease::OutBack: {
      float u = t - 1.0f;
      return u * u * ((overshoot + 1.0f) * u + overshoot) + 1.0f;
    }
    case Ease::InOutBack: {
      // Each half has half the height, which would halve the dip as well; the larger overshoot
      // (about 2.59 for the default) brings it back to about 0.1.
      float s = overshoot * 1.525f;
      if (t < 0.5f) {
        float u = 2.0f * t;
        return 0.5f * (u * u * ((s + 1.0f) * u - s));
      }
      float u = 2.0f * t - 2.0f;
      return 0.5f * (u * u * ((s + 1.0f) * u + s) + 2.0f);
    }
    case Ease::InBounce:
      return 1.0f - OutBounce(1.0f - t);
    case Ease::OutBounce:
      return OutBounce(t);
    case Ease::InOutBounce:
      if (t < 0.5f) return 0.5f * (1.0f - OutBounce(1.0f - 2.0f * t));
      return 0.5f * OutBounce(2.0f * t - 1.0f) + 0.5f;
    case Ease::Flash:
      return FlashCurve(t, overshoot, period, Ease::Linear);
    case Ease::InFlash:
      return FlashCurve(t, overshoot, period, Ease::InQuad);
    case Ease::OutFlash:
      return FlashCurve(t, overshoot, period, Ease::OutQuad);
    case Ease::InOutFlash:
      return FlashCurve(t, overshoot, period, Ease::InOutQuad);
  }
  // Reached by numbers outside the enum, which a cast from stored data can produce.
  return Evaluate(kDefaultEase, t, overshoot, period);
}

}  // namespace velk
