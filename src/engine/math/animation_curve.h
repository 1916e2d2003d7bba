// A keyed float curve: Hermite segments between keys with in and out tangents, and wrap modes
// before the first and after the last key. Serialised in content (light curves, fades, effect
// timings) and evaluated every frame.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/reflect/macros.h"

namespace velk {

struct VELK_REFLECT Keyframe {
  VELK_FIELD float time = 0.0f;
  VELK_FIELD float value = 0.0f;
  /// Slopes (value per second) arriving at and leaving the key. An infinite tangent makes the
  /// segment a step.
  VELK_FIELD float inTangent = 0.0f;
  VELK_FIELD float outTangent = 0.0f;

  constexpr Keyframe() = default;
  constexpr Keyframe(float time, float value, float inTangent = 0.0f, float outTangent = 0.0f)
      : time(time), value(value), inTangent(inTangent), outTangent(outTangent) {}
  friend constexpr bool operator==(const Keyframe&, const Keyframe&) = default;
};

/// What a curve does outside its keys. `Once` and `Clamp` hold the end values.
enum class VELK_REFLECT WrapMode : int32_t {
  Default = 0,
  Once = 1,
  Loop = 2,
  PingPong = 4,
  Clamp = 8
};

class VELK_REFLECT AnimationCurve {
 public:
  AnimationCurve() = default;
  /// Keys in any order; they are sorted by time.
  explicit AnimationCurve(std::vector<Keyframe> keys);

  /// A straight line through two points.
  static AnimationCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);
  /// An S-curve with flat ends through two points.
  static AnimationCurve EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd);
  static AnimationCurve Constant(float timeStart, float timeEnd, float value);

  /// The value at `time`; 0 for a curve without keys, the key's value for a single key.
  float Evaluate(float time) const;

  /// Inserts a key in time order; returns its index, or -1 when a key has that time already.
  int AddKey(Keyframe key);
  int AddKey(float time, float value);
  /// Replaces key `index` (which may move); returns its new index, or the old one when another key
  /// has the new time. Throws `IndexError` for a bad index.
  int MoveKey(int index, Keyframe key);
  /// Throws `IndexError` for a bad index.
  void RemoveKey(int index);
  /// Sets the tangents of key `index` to the slope through its neighbours (weight 0), flattened
  /// toward zero as weight goes to 1.
  void SmoothTangents(int index, float weight);
  void ClearKeys() { _keys.clear(); }

  const std::vector<Keyframe>& Keys() const { return _keys; }
  void SetKeys(std::vector<Keyframe> keys);
  int Length() const { return int(_keys.size()); }
  /// Key `index`; throws `IndexError` for a bad index.
  const Keyframe& operator[](int index) const;

  WrapMode PreWrapMode() const { return _preWrapMode; }
  WrapMode PostWrapMode() const { return _postWrapMode; }
  void SetPreWrapMode(WrapMode mode) { _preWrapMode = mode; }
  void SetPostWrapMode(WrapMode mode) { _postWrapMode = mode; }

  friend bool operator==(const AnimationCurve&, const AnimationCurve&) = default;

 private:
  float EvaluateInside(float time) const;

  VELK_FIELD std::vector<Keyframe> _keys;
  VELK_FIELD WrapMode _preWrapMode = WrapMode::Clamp;
  VELK_FIELD WrapMode _postWrapMode = WrapMode::Clamp;
};

}  // namespace velk
