/*
 * Evaluates a curve by folding the time into the keyed range, then blending the two keys around
 * it. Lookup and insertion are binary searches over one key vector, so whatever changes key times
 * must leave it sorted. Setting all keys sorts them and keeps duplicate times, while adding or
 * moving one key refuses a time already taken.
 */
#include "engine/math/animation_curve.h"

#include <algorithm>
#include <cmath>

#include "engine/base/error.h"
#include "engine/math/mathf.h"

namespace velk {
namespace {

bool ByTime(const Keyframe& a, const Keyframe& b) { return a.time < b.time; }

// Brings `time` into [start, end] by the wrap mode.
float Wrap(float time, float start, float end, WrapMode mode) {
  // Loop and ping-pong work on the offset from the first key, so a curve need not begin at 0: for
  // keys from 2 to 5, time 9 passes offset 7 and length 3, then 2 is added back.
  const float length = end - start;
  switch (mode) {
    case WrapMode::Loop:
      return start + Repeat(time - start, length);
    case WrapMode::PingPong:
      return start + PingPong(time - start, length);
    default:
      return Clamp(time, start, end);
  }
}

}  // namespace

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) { SetKeys(std::move(keys)); }

AnimationCurve AnimationCurve::Linear(float timeStart, float valueStart, float timeEnd,
                                      float valueEnd) {
  if (timeStart == timeEnd) return AnimationCurve({Keyframe(timeStart, valueStart)});
  // With both inner tangents equal to the chord's slope the cubic reduces to a line: (2, 10) to
  // (4, 20) gives 5. Equal times returned above, as they would divide by zero.
  const float slope = (valueEnd - valueStart) / (timeEnd - timeStart);
  return AnimationCurve(
      {Keyframe(timeStart, valueStart, 0.0f, slope), Keyframe(timeEnd, valueEnd, slope, 0.0f)});
}

AnimationCurve AnimationCurve::EaseInOut(float timeStart, float valueStart, float timeEnd,
                                         float valueEnd) {
  if (timeStart == timeEnd) return AnimationCurve({Keyframe(timeStart, valueStart)});
  return AnimationCurve({Keyframe(timeStart, valueStart), Keyframe(timeEnd, valueEnd)});
}

AnimationCurve AnimationCurve::Constant(float timeStart, float timeEnd, float value) {
  return Linear(timeStart, value, timeEnd, value);
}

void AnimationCurve::SetKeys(std::vector<Keyframe> keys) {
  // Stable, so keys with equal times keep the caller's order; at exactly that time the last of
  // them gives the value.
  std::stable_sort(keys.begin(), keys.end(), ByTime);
  _keys = std::move(keys);
}

const Keyframe& AnimationCurve::operator[](int index) const {
  CheckIndex(index, _keys.size(), "curve key");
  return _keys[size_t(index)];
}

float AnimationCurve::Evaluate(float time) const {
  if (_keys.empty()) return 0.0f;
  if (_keys.size() == 1 || std::isnan(time)) return _keys.front().value;
  const float start = _keys.front().time;
  const float end = _keys.back().time;
  if (time < start) time = Wrap(time, start, end, _preWrapMode);
  if (time > end) time = Wrap(time, start, end, _postWrapMode);
  return EvaluateInside(time);
}

float AnimationCurve::EvaluateInside(float time) const {
  // Finds the first key strictly later than `time`, so a time equal to a key's starts that key's
  // segment at s = 0.
  const auto next = std::upper_bound(_keys.begin(), _keys.end(), Keyframe(time, 0.0f), ByTime);
  if (next == _keys.begin()) return _keys.front().value;
  if (next == _keys.end()) return _keys.back().value;
  const Keyframe& a = *(next - 1);
  const Keyframe& b = *next;
  const float dt = b.time - a.time;
  if (!(dt > 0.0f)) return b.value;
  // A step holds the left value until the next key's time. The sum below would give NaN at s = 0,
  // where zero multiplies the infinite tangent.
  if (std::isinf(a.outTangent) || std::isinf(b.inTangent)) return a.value;
  // Tangents are per second, so they are scaled by dt below. With flat tangents, values 0 and 10
  // and s = 0.25, h01 is 0.15625 and the result 1.5625.
  const float s = (time - a.time) / dt;
  const float s2 = s * s;
  const float s3 = s2 * s;
  const float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
  const float h10 = s3 - 2.0f * s2 + s;
  const float h01 = -2.0f * s3 + 3.0f * s2;
  const float h11 = s3 - s2;
  return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

int AnimationCurve::AddKey(Keyframe key) {
  const auto at = std::lower_bound(_keys.begin(), _keys.end(), key, ByTime);
  if (at != _keys.end() && at->time == key.time) return -1;
  return int(_keys.insert(at, key) - _keys.begin());
}

int AnimationCurve::AddKey(float time, float value) {
  // A key added by value takes the slope through its neighbours, so that it joins smoothly.
  const int index = AddKey(Keyframe(time, value));
  if (index >= 0) SmoothTangents(index, 0.0f);
  return index;
}

int AnimationCurve::MoveKey(int index, Keyframe key) {
  CheckIndex(index, _keys.size(), "curve key");
  // Checked before the erase, so a refused move leaves the curve unchanged.
  for (size_t i = 0; i < _keys.size(); ++i) {
    if (int(i) != index && _keys[i].time == key.time) return index;
  }
  _keys.erase(_keys.begin() + index);
  return AddKey(key);
}

void AnimationCurve::RemoveKey(int index) {
  CheckIndex(index, _keys.size(), "curve key");
  _keys.erase(_keys.begin() + index);
}

void AnimationCurve::SmoothTangents(int index, float weight) {
  CheckIndex(index, _keys.size(), "curve key");
  const size_t i = size_t(index);
  float slope = 0.0f;
  if (_keys.size() > 1) {
    // An end key stands in for its missing neighbour, which gives a one-sided slope. Neighbours
    // (0, 0) and (4, 8) give 2, and weight 0.25 makes it 1.5.
    const Keyframe& before = _keys[i > 0 ? i - 1 : i];
    const Keyframe& after = _keys[i + 1 < _keys.size() ? i + 1 : i];
    const float dt = after.time - before.time;
    if (dt > 0.0f) slope = (after.value - before.value) / dt;
  }
  slope *= 1.0f - Clamp01(weight);
  _keys[i].inTangent = slope;
  _keys[i].outTangent = slope;
}

}  // namespace velk
