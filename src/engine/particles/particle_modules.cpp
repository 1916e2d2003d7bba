/*
 * Resolves a setting to one float or colour by switching on its mode: `time` is the position along
 * a curve or gradient, `lerp` the blend between two bounds. No random draw happens here; the
 * caller supplies `lerp`, and keeping it fixed keeps the same blend as `time` advances.
 */
#include "engine/particles/particle_modules.h"

#include <algorithm>

#include "engine/math/mathf.h"

namespace velk {

float MinMaxCurve::Evaluate(float time, float lerp) const {
  switch (mode) {
    case ParticleSystemCurveMode::Constant:
      return constantMax;
    case ParticleSystemCurveMode::TwoConstants:
      // Bounds 2 and 6 with `lerp` 0.25 give 3; a `lerp` outside 0 to 1 goes past the bounds.
      return LerpUnclamped(constantMin, constantMax, lerp);
    case ParticleSystemCurveMode::Curve:
      return curveMax.Evaluate(time) * curveMultiplier;
    case ParticleSystemCurveMode::TwoCurves:
      return LerpUnclamped(curveMin.Evaluate(time), curveMax.Evaluate(time), lerp) *
             curveMultiplier;
  }
  return 0.0f;
}

float MinMaxCurve::MaxValue() const {
  auto curveMaxValue = [](const AnimationCurve& curve) {
    // Starting at zero makes a curve with no keys, or only negative ones, count as 0.
    float best = 0.0f;
    for (const Keyframe& key : curve.Keys())
      best = std::max(best, key.value);
    return best;
  };
  switch (mode) {
    case ParticleSystemCurveMode::Constant:
      return constantMax;
    case ParticleSystemCurveMode::TwoConstants:
      return std::max(constantMin, constantMax);
    case ParticleSystemCurveMode::Curve:
      return curveMaxValue(curveMax) * curveMultiplier;
    case ParticleSystemCurveMode::TwoCurves:
      return std::max(curveMaxValue(curveMin), curveMaxValue(curveMax)) * curveMultiplier;
  }
  return 0.0f;
}

Color MinMaxGradient::Evaluate(float time, float lerp) const {
  switch (mode) {
    case ParticleSystemGradientMode::Color:
      return colorMax;
    case ParticleSystemGradientMode::TwoColors:
      return Color::LerpUnclamped(colorMin, colorMax, lerp);
    case ParticleSystemGradientMode::Gradient:
      return gradientMax.Evaluate(time);
    case ParticleSystemGradientMode::TwoGradients:
      return Color::LerpUnclamped(gradientMin.Evaluate(time), gradientMax.Evaluate(time), lerp);
    case ParticleSystemGradientMode::RandomColor:
      // `lerp` picks the gradient point and `time` is ignored, so a fixed `lerp` holds one colour.
      return gradientMax.Evaluate(lerp);
  }
  // Reached only when `mode` holds a value outside the enum.
  return colorMax;
}

}  // namespace velk
