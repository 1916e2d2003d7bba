/*
 * Evaluates a colour ramp by sampling its colour keys and alpha keys separately and joining the
 * results. Both channels go through Sample, which scans forward and relies on keys sorted by time.
 * The constructor's default keys are in that order, and SetKeys clamps and sorts what it is given
 * before storing it.
 */
#include "engine/math/gradient.h"

#include <algorithm>

namespace velk {
namespace {

// Interpolates a keyed channel: `value(key)` reads a key's value.
template <class Key, class T, class Read>
T Sample(const std::vector<Key>& keys, float time, GradientMode mode, T empty, Read value) {
  if (keys.empty()) return empty;
  if (time <= keys.front().time) return value(keys.front());
  for (size_t i = 1; i < keys.size(); ++i) {
    // Stops at the first key at or after `time`, so keys[i - 1] lies before it. Two keys sharing a
    // time make a hard step: the earlier one answers at that time, the later one just past it.
    if (time > keys[i].time) continue;
    if (mode == GradientMode::Fixed) return value(keys[i]);
    const Key& a = keys[i - 1];
    const Key& b = keys[i];
    const float t = InverseLerp(a.time, b.time, time);
    return value(a) + (value(b) - value(a)) * t;
  }
  return value(keys.back());
}

}  // namespace

Gradient::Gradient()
    : _colorKeys{{Color::White(), 0.0f}, {Color::White(), 1.0f}},
      _alphaKeys{{1.0f, 0.0f}, {1.0f, 1.0f}} {}

Color Gradient::Evaluate(float time) const {
  time = Clamp01(time);
  const Color rgb = Sample(_colorKeys, time, _mode, Color::White(),
                           [](const GradientColorKey& k) { return k.color; });
  const float alpha =
      Sample(_alphaKeys, time, _mode, 1.0f, [](const GradientAlphaKey& k) { return k.alpha; });
  // Alpha comes from the alpha keys alone; the alpha inside a colour key is ignored.
  return {rgb.r, rgb.g, rgb.b, alpha};
}

void Gradient::SetKeys(std::vector<GradientColorKey> colorKeys,
                       std::vector<GradientAlphaKey> alphaKeys) {
  for (auto& key : colorKeys)
    key.time = Clamp01(key.time);
  for (auto& key : alphaKeys)
    key.time = Clamp01(key.time);
  // Stable, so keys with equal times keep the caller's order, which decides the direction of a
  // hard step. Times clamped to the same end, such as -2 and -1, tie as well.
  std::stable_sort(colorKeys.begin(), colorKeys.end(),
                   [](const auto& a, const auto& b) { return a.time < b.time; });
  std::stable_sort(alphaKeys.begin(), alphaKeys.end(),
                   [](const auto& a, const auto& b) { return a.time < b.time; });
  _colorKeys = std::move(colorKeys);
  _alphaKeys = std::move(alphaKeys);
}

}  // namespace velk
