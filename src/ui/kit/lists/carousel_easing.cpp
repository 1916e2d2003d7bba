/*
 * Turns an `Ease` value into a plain function that maps progress from 0 to 1 onto eased progress,
 * also starting at 0 and ending at 1. `Easing::Get` picks the function from a table indexed by the
 * enum's value, so the two must keep the same order. The functions hold no state and do not clamp
 * their input. Many in-out curves join a half-size "in" curve to a half-size "out" curve at 0.5.
 */
#include "ui/kit/lists/carousel_easing.h"

#include <array>
#include <cmath>

#include "engine/math/mathf.h"

namespace Velk::UI {
namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kHalfPi = kPi / 2.0f;

float Linear(float t) { return t; }

float InBack(float t) { return t * t * t - t * std::sin(t * kPi); }
float OutBack(float t) { return 1.0f - InBack(1.0f - t); }
float InOutBack(float t) {
  if (t < 0.5f) return 0.5f * InBack(2.0f * t);
  return 0.5f * OutBack(2.0f * t - 1.0f) + 0.5f;
}

// Four parabolas that meet at value 1 where t is 4/11, 8/11 and 9/10. The limits and coefficients
// belong together; changing one alone makes the curve jump.
float OutBounce(float t) {
  if (t < 4.0f / 11.0f) return (121.0f * t * t) / 16.0f;
  if (t < 8.0f / 11.0f) return (363.0f / 40.0f * t * t) - (99.0f / 10.0f * t) + 17.0f / 5.0f;
  if (t < 9.0f / 10.0f) {
    return (4356.0f / 361.0f * t * t) - (35442.0f / 1805.0f * t) + 16061.0f / 1805.0f;
  }
  return (54.0f / 5.0f * t * t) - (513.0f / 25.0f * t) + 268.0f / 25.0f;
}
float InBounce(float t) { return 1.0f - OutBounce(1.0f - t); }
float InOutBounce(float t) {
  if (t < 0.5f) return 0.5f * InBounce(t * 2.0f);
  return 0.5f * OutBounce(t * 2.0f - 1.0f) + 0.5f;
}

// Needs t within -1 to 1, as beyond that the square root is of a negative number and gives NaN.
float InCirc(float t) { return 1.0f - std::sqrt(1.0f - t * t); }
float OutCirc(float t) { return std::sqrt((2.0f - t) * t); }
float InOutCirc(float t) {
  if (t < 0.5f) return 0.5f * (1.0f - std::sqrt(1.0f - 4.0f * t * t));
  return 0.5f * (std::sqrt(-(2.0f * t - 3.0f) * (2.0f * t - 1.0f)) + 1.0f);
}

float InCubic(float t) { return t * t * t; }
float OutCubic(float t) {
  const float f = t - 1.0f;
  return f * f * f + 1.0f;
}
float InOutCubic(float t) {
  if (t < 0.5f) return 4.0f * t * t * t;
  const float f = 2.0f * t - 2.0f;
  return 0.5f * f * f * f + 1.0f;
}

// The sine makes three and a quarter turns while the power of two grows from 1/1024 to 1, so the
// swings widen towards the end.
float InElastic(float t) {
  return std::sin(13.0f * kHalfPi * t) * std::pow(2.0f, 10.0f * (t - 1.0f));
}
float OutElastic(float t) {
  return std::sin(-13.0f * kHalfPi * (t + 1.0f)) * std::pow(2.0f, -10.0f * t) + 1.0f;
}
float InOutElastic(float t) {
  if (t < 0.5f) return 0.5f * InElastic(2.0f * t);
  return 0.5f * OutElastic(2.0f * t - 1.0f) + 0.5f;
}

float InExpo(float t) {
  // At 0 the formula would give 1/1024, not 0, so the end point is returned as it is. `OutExpo`
  // does the same at 1 and `InOutExpo` at both ends.
  return velk::Approximately(t, 0.0f) ? t : std::pow(2.0f, 10.0f * (t - 1.0f));
}
float OutExpo(float t) {
  return velk::Approximately(t, 1.0f) ? t : 1.0f - std::pow(2.0f, -10.0f * t);
}
float InOutExpo(float t) {
  if (velk::Approximately(t, 0.0f) || velk::Approximately(t, 1.0f)) return t;
  if (t < 0.5f) return 0.5f * std::pow(2.0f, 20.0f * t - 10.0f);
  return -0.5f * std::pow(2.0f, -20.0f * t + 10.0f) + 1.0f;
}

float InQuad(float t) { return t * t; }
float OutQuad(float t) { return -(t * (t - 2.0f)); }
float InOutQuad(float t) { return t < 0.5f ? 2.0f * t * t : -2.0f * t * t + 4.0f * t - 1.0f; }

float InQuart(float t) { return t * t * t * t; }
float OutQuart(float t) {
  const float f = t - 1.0f;
  // The fourth power loses the sign of f, so the last factor is 1 - t to make the term negative: t
  // = 0.5 gives 0.9375.
  return f * f * f * (1.0f - t) + 1.0f;
}
float InOutQuart(float t) {
  if (t < 0.5f) return 8.0f * t * t * t * t;
  const float f = t - 1.0f;
  return -8.0f * f * f * f * f + 1.0f;
}

float InQuint(float t) { return t * t * t * t * t; }
float OutQuint(float t) {
  const float f = t - 1.0f;
  return f * f * f * f * f + 1.0f;
}
float InOutQuint(float t) {
  if (t < 0.5f) return 16.0f * t * t * t * t * t;
  const float f = 2.0f * t - 2.0f;
  return 0.5f * f * f * f * f * f + 1.0f;
}

float InSine(float t) { return std::sin((t - 1.0f) * kHalfPi) + 1.0f; }
float OutSine(float t) { return std::sin(t * kHalfPi); }
float InOutSine(float t) { return 0.5f * (1.0f - std::cos(t * kPi)); }

// In the order of `Ease`.
constexpr std::array<EasingFunction, 31> kFunctions = {
    Linear,     InBack,       InBounce,  InCirc,    InCubic,    InElastic,  InExpo,      InQuad,
    InQuart,    InQuint,      InSine,    OutBack,   OutBounce,  OutCirc,    OutCubic,    OutElastic,
    OutExpo,    OutQuad,      OutQuart,  OutQuint,  OutSine,    InOutBack,  InOutBounce, InOutCirc,
    InOutCubic, InOutElastic, InOutExpo, InOutQuad, InOutQuart, InOutQuint, InOutSine,
};

}  // namespace

EasingFunction Easing::Get(Ease ease) {
  const auto index = static_cast<int32_t>(ease);
  // A value outside the table falls back to linear, so the caller still gets a callable function.
  if (index < 0 || index >= int32_t(kFunctions.size())) return Linear;
  return kFunctions[size_t(index)];
}

}  // namespace Velk::UI
