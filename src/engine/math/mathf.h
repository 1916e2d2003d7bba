// Scalar helpers shared by the value types: interpolation, clamping, angles and smoothing. All work
// in single precision, as the rest of the engine does.
#pragma once

#include <cmath>

#include "engine/base/convert.h"
#include "engine/reflect/macros.h"

namespace velk {

inline constexpr float kPi = 3.14159265358979f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;
inline constexpr float kInfinity = __builtin_huge_valf();
/// The smallest positive normal float.
inline constexpr float kFloatEpsilon = 1.17549435e-38f;
/// Squared distance below which two vectors or colours are equal.
inline constexpr float kEqualSqrDistance = 1e-10f;
/// Length at or below which a vector normalises to zero.
inline constexpr float kNormalizeEpsilon = 1e-5f;

constexpr float Clamp(float value, float min, float max) {
  if (value < min) return min;
  if (value > max) return max;
  return value;
}
constexpr int Clamp(int value, int min, int max) {
  if (value < min) return min;
  if (value > max) return max;
  return value;
}
constexpr float Clamp01(float value) { return Clamp(value, 0.0f, 1.0f); }

/// Interpolates between a and b; t is clamped to [0, 1].
constexpr float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
constexpr float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
/// Where value lies between a and b, clamped to [0, 1]; 0 when a equals b.
constexpr float InverseLerp(float a, float b, float value) {
  if (a == b) return 0.0f;
  return Clamp01((value - a) / (b - a));
}

/// True when the two differ by less than a small multiple of their magnitude.
bool Approximately(float a, float b);

/// Moves current toward target by at most maxDelta.
float MoveTowards(float current, float target, float maxDelta);
/// Like `MoveTowards`, but for angles in degrees, taking the short way round.
float MoveTowardsAngle(float current, float target, float maxDelta);
/// t wrapped into [0, length).
float Repeat(float t, float length);
/// t bounced back and forth over [0, length].
float PingPong(float t, float length);
/// The shortest signed difference from one angle to another, in degrees, in (-180, 180].
float DeltaAngle(float current, float target);
float LerpAngle(float a, float b, float t);
/// Hermite smoothing of t between from and to (t clamped).
float SmoothStep(float from, float to, float t);

/// Critically damped approach of current to target over about `smoothTime` seconds. `velocity` is
/// kept by the caller between calls. Never overshoots; no speed limit.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime);
float SmoothDampAngle(float current, float target, float& velocity, float smoothTime,
                      float deltaTime);

/// True for 0 and every power of two.
constexpr bool IsPowerOfTwo(int value) { return value >= 0 && (value & (value - 1)) == 0; }
int NextPowerOfTwo(int value);
int ClosestPowerOfTwo(int value);

inline float Sign(float value) { return value >= 0.0f ? 1.0f : -1.0f; }

/// The scalar helpers as one class, for scripts (`Native.Mathf.Lerp(a, b, t)`).
class VELK_REFLECT Mathf {
 public:
  static constexpr float PI = kPi;
  static constexpr float Deg2Rad = kDeg2Rad;
  static constexpr float Rad2Deg = kRad2Deg;
  static constexpr float Epsilon = 1.401298e-45f;
  static constexpr float Infinity = kInfinity;
  static constexpr float NegativeInfinity = -kInfinity;

  static float Clamp(float value, float min, float max) { return velk::Clamp(value, min, max); }
  static float Clamp01(float value) { return velk::Clamp01(value); }
  static float Lerp(float a, float b, float t) { return velk::Lerp(a, b, t); }
  static float LerpUnclamped(float a, float b, float t) { return velk::LerpUnclamped(a, b, t); }
  static float InverseLerp(float a, float b, float value) { return velk::InverseLerp(a, b, value); }
  static float LerpAngle(float a, float b, float t) { return velk::LerpAngle(a, b, t); }
  static float MoveTowards(float current, float target, float maxDelta) {
    return velk::MoveTowards(current, target, maxDelta);
  }
  static float MoveTowardsAngle(float current, float target, float maxDelta) {
    return velk::MoveTowardsAngle(current, target, maxDelta);
  }
  static float Repeat(float t, float length) { return velk::Repeat(t, length); }
  static float PingPong(float t, float length) { return velk::PingPong(t, length); }
  static float DeltaAngle(float current, float target) { return velk::DeltaAngle(current, target); }
  static float SmoothStep(float from, float to, float t) { return velk::SmoothStep(from, to, t); }
  static float SmoothDamp(float current, float target, VELK_REF float& velocity, float smoothTime,
                          float deltaTime) {
    return velk::SmoothDamp(current, target, velocity, smoothTime, deltaTime);
  }
  static bool Approximately(float a, float b) { return velk::Approximately(a, b); }
  static float Sign(float value) { return velk::Sign(value); }
  /// Half to even, as every rounding in the engine.
  static float Round(float value) { return RoundHalfEven(value); }
  static float Floor(float value) { return std::floor(value); }
  static float Ceil(float value) { return std::ceil(value); }
  static int RoundToInt(float value) { return velk::RoundToInt(value); }
  static int FloorToInt(float value) { return velk::FloorToInt(value); }
  static int CeilToInt(float value) { return velk::CeilToInt(value); }
  static bool IsPowerOfTwo(int value) { return velk::IsPowerOfTwo(value); }
  static int NextPowerOfTwo(int value) { return velk::NextPowerOfTwo(value); }
  static int ClosestPowerOfTwo(int value) { return velk::ClosestPowerOfTwo(value); }
  static float GammaToLinearSpace(float value);
  static float LinearToGammaSpace(float value);
};

}  // namespace velk
