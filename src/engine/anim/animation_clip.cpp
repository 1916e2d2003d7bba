/*
 * Edits a clip's curves and events, measures its length and poses an object from it directly.
 * Every edit of curves or events ends in `Changed`, which drops the cached length and raises the
 * version number. `AddEvent` and `SetEvents` both leave the events sorted by time.
 */
#include "engine/anim/animation_clip.h"

#include <algorithm>

#include "engine/anim/pose.h"
#include "engine/scene/scene_object.h"

namespace velk {

// A negative `_length` means not measured since the last change. A last key at 1.5 and a last
// event at 2.0 give 2.0; with neither, 0 is cached as a valid length.
float AnimationClip::GetLength() const {
  if (_length >= 0.0f) return _length;
  float length = 0.0f;
  for (const CurveBinding& binding : _curves) {
    const auto& keys = binding.curve.Keys();
    if (!keys.empty()) length = std::max(length, keys.back().time);
  }
  for (const AnimationEvent& event : _events)
    length = std::max(length, event.time);
  _length = length;
  return length;
}

void AnimationClip::Changed() {
  _length = -1.0f;
  ++_version;
}

void AnimationClip::SetCurve(const std::string& path, const std::string& type,
                             const std::string& property, const AnimationCurve& curve) {
  auto same = [&](const CurveBinding& binding) {
    return binding.path == path && binding.type == type && binding.property == property;
  };
  auto found = std::find_if(_curves.begin(), _curves.end(), same);
  if (curve.Length() == 0) {
    if (found != _curves.end()) _curves.erase(found);
  } else if (found != _curves.end()) {
    found->curve = curve;
  } else {
    _curves.push_back({path, type, property, curve});
  }
  Changed();
}

void AnimationClip::ClearCurves() {
  _curves.clear();
  Changed();
}

void AnimationClip::AddEvent(const AnimationEvent& event) {
  auto after =
      std::upper_bound(_events.begin(), _events.end(), event.time,
                       [](float time, const AnimationEvent& other) { return time < other.time; });
  _events.insert(after, event);
  Changed();
}

void AnimationClip::SetEvents(std::vector<AnimationEvent> events) {
  std::stable_sort(
      events.begin(), events.end(),
      [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
  _events = std::move(events);
  Changed();
}

void AnimationClip::SampleAnimation(SceneObject* root, float time) {
  if (!root || !root->IsAlive()) return;
  // Uses a mixer of its own, dropped on return, so no player's states or times are touched.
  detail::PoseMixer mixer;
  mixer.SetRoot(root);
  mixer.Bind(*this);
  mixer.Begin();
  mixer.BeginLayer();
  mixer.Add(*this, time, 1.0f);
  mixer.EndLayer(1.0f);
  mixer.Commit();
}

}  // namespace velk
