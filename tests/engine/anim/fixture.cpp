/*
 * Gives the animation tests a record of the calls a clip makes and ready-made straight-line clips.
 * The event receivers and SetGlow append to one list, so a test can compare what fired, with which
 * arguments and in which order; SetTint is only counted.
 */
#include "fixture.h"

#include <fmt/format.h>

namespace velk::test {

void EventProbe::Step() { calls.push_back("Step"); }
void EventProbe::Hit(float power) { calls.push_back(fmt::format("Hit {}", power)); }
void EventProbe::Say(const std::string& text) { calls.push_back("Say " + text); }
void EventProbe::Whole(const AnimationEvent& event) {
  calls.push_back(fmt::format("Whole {} {}", event.time, event.intParameter));
}
void EventProbe::SetGlow(float glow) {
  _glow = glow;
  calls.push_back("SetGlow");
}
void EventProbe::SetTint(Color tint) {
  _tint = tint;
  ++tintWrites;
}

Ref<AnimationClip> MoveX(const std::string& name, std::vector<std::pair<float, float>> points,
                         WrapMode wrap) {
  std::vector<Keyframe> keys;
  for (size_t i = 0; i < points.size(); ++i) {
    Keyframe key(points[i].first, points[i].second);
    if (i + 1 < points.size()) {
      // The slope of the segment makes it straight: (0, 0) to (2, 6) gives 3 on both facing
      // tangents. Neighbouring points need different times, since their gap is the divisor.
      key.outTangent =
          (points[i + 1].second - points[i].second) / (points[i + 1].first - points[i].first);
    }
    if (i > 0) {
      key.inTangent =
          (points[i].second - points[i - 1].second) / (points[i].first - points[i - 1].first);
    }
    keys.push_back(key);
  }
  auto clip = AnimationClip::Create(name);
  clip->SetCurve("", "", "localPosition.x", AnimationCurve(keys));
  clip->SetWrapMode(wrap);
  return clip;
}

}  // namespace velk::test
