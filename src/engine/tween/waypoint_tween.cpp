/*
 * Moves a Vector3 through a list of points, either as offsets around its start value or along an
 * absolute path. The static builders store the points, set the mode and register the tween; the
 * start value is read later, in `Startup`, which also puts the first point in front and measures a
 * path. `Apply` then turns the eased fraction into a segment and a place inside it, and hands the
 * result to the setter. Shakes and punches only compute offset lists ending at zero, and the
 * transform versions only supply the closures and the owner.
 */
#include "engine/tween/waypoint_tween.h"

#include <algorithm>
#include <cmath>

#include "engine/base/error.h"
#include "engine/math/random.h"
#include "engine/scene/transform.h"

namespace velk {
namespace {

// Samples per path segment when measuring a curved path.
constexpr int kCurveSamples = 16;

// Ten a second over 0.5 seconds gives 5 points. The lower bound of 2 leaves one real offset before
// the closing zero and keeps the `count - 1` divisors below from being zero.
int PointCount(float duration, int vibrato) {
  int count = int(std::lround(float(vibrato) * duration));
  return std::clamp(count, 2, 10000);
}

// Per axis, so a zero in the strength keeps a shake off that axis.
Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }

// Gives `p1` at `u` = 0 and `p2` at `u` = 1, so neighbouring segments meet exactly at the points;
// `p0` and `p3` only bend the curve between.
Vector3 CatmullRom(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float u) {
  float u2 = u * u, u3 = u2 * u;
  return (p1 * 2.0f + (p2 - p0) * u + (p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3) * u2 +
          (p1 * 3.0f - p0 - p2 * 3.0f + p3) * u3) *
         0.5f;
}

}  // namespace

WaypointTween::WaypointTween(const Object* owner, Getter getter, Setter setter, float duration)
    : Tween(owner, duration), _getter(std::move(getter)), _setter(std::move(setter)) {}

WaypointTween* WaypointTween::Offsets(const Object* owner, Getter getter, Setter setter,
                                      std::vector<Vector3> offsets, float duration) {
  // Checked before anything is created; with the point added at the start, this ensures at least
  // one segment.
  if (offsets.empty()) throw ArgumentError("a waypoint tween needs at least one point");
  auto* tween = new WaypointTween(owner, std::move(getter), std::move(setter), duration);
  tween->_points = std::move(offsets);
  // Keeps the time slices equal unless the caller picks another ease.
  tween->_ease = Ease::Linear;
  TweenManager::Add(tween);
  return tween;
}

WaypointTween* WaypointTween::Path(const Object* owner, Getter getter, Setter setter,
                                   std::vector<Vector3> points, float duration, PathType type) {
  if (points.empty()) throw ArgumentError("a path needs at least one point");
  auto* tween = new WaypointTween(owner, std::move(getter), std::move(setter), duration);
  tween->_points = std::move(points);
  tween->_isPath = true;
  tween->_type = type;
  TweenManager::Add(tween);
  return tween;
}

// Must run just once, since each run puts another point in front.
void WaypointTween::Startup() {
  // Read here and not at creation, so a value that changes during the delay is picked up.
  if (_getter) _start = _getter();
  if (_isPath) {
    _points.insert(_points.begin(), _start);
  } else {
    // Offsets are relative, so the start is zero: the first slice runs from the start value to the
    // first offset.
    _points.insert(_points.begin(), Vector3{});
  }
  if (!_isPath) return;
  // Running totals, not single lengths: points at 0, 3 and 7 on a line give 3 and 7. `Apply`
  // searches them, so they must never decrease.
  _lengths.clear();
  float total = 0.0f;
  for (size_t s = 0; s + 1 < _points.size(); ++s) {
    if (_type == PathType::Linear) {
      total += Vector3::Distance(_points[s], _points[s + 1]);
    } else {
      Vector3 previous = _points[s];
      // The curve is measured as a chain of short straight chords.
      for (int i = 1; i <= kCurveSamples; ++i) {
        Vector3 next = PathPoint(s, float(i) / float(kCurveSamples));
        total += Vector3::Distance(previous, next);
        previous = next;
      }
    }
    _lengths.push_back(total);
  }
}

Vector3 WaypointTween::PathPoint(size_t segment, float u) const {
  const Vector3& p1 = _points[segment];
  const Vector3& p2 = _points[segment + 1];
  if (_type == PathType::Linear) return Vector3::LerpUnclamped(p1, p2, u);
  // The ends repeat their neighbours' mirror so that the curve leaves and arrives straight.
  Vector3 p0 = segment > 0 ? _points[segment - 1] : p1 * 2.0f - p2;
  Vector3 p3 = segment + 2 < _points.size() ? _points[segment + 2] : p2 * 2.0f - p1;
  return CatmullRom(p0, p1, p2, p3, u);
}

void WaypointTween::Apply(int, float eased, float) {
  if (!_setter) return;
  size_t segments = _points.size() - 1;
  if (segments == 0) {
    _setter(_isPath ? _points[0] : _start + _points[0]);
    return;
  }
  if (!_isPath) {
    // Four segments at 0.6 give 2.4: segment 2, 0.4 of the way. An ease that overshoots is held at
    // the ends.
    float scaled = std::clamp(eased, 0.0f, 1.0f) * float(segments);
    // At exactly 1 the index would be one past the last segment; the limit gives the last segment
    // at fraction 1.
    size_t s = std::min(size_t(scaled), segments - 1);
    _setter(_start + Vector3::LerpUnclamped(_points[s], _points[s + 1], scaled - float(s)));
    return;
  }
  float total = _lengths.back();
  // All the points coincide, so there is no distance to divide up.
  if (total <= 0.0f) {
    _setter(_points.back());
    return;
  }
  float distance = std::clamp(eased, 0.0f, 1.0f) * total;
  // With totals 3 and 7, half way is 3.5: the first total not below it is 7, so segment 1, at (3.5
  // - 3) / 4 = 0.125. Longer segments thus take more of the time.
  size_t s =
      size_t(std::lower_bound(_lengths.begin(), _lengths.end(), distance) - _lengths.begin());
  s = std::min(s, segments - 1);
  float begin = s == 0 ? 0.0f : _lengths[s - 1];
  float length = _lengths[s] - begin;
  // A segment between two equal points has no length; its end is used instead of dividing by zero.
  _setter(PathPoint(s, length > 0.0f ? (distance - begin) / length : 1.0f));
}

// ---- TweenEffects ----

WaypointTween* TweenEffects::Shake(const Object* owner, WaypointTween::Getter getter,
                                   WaypointTween::Setter setter, float duration, Vector3 strength,
                                   int vibrato, float randomness, bool fadeOut) {
  int count = PointCount(duration, vibrato);
  std::vector<Vector3> offsets;
  offsets.reserve(size_t(count));
  Vector3 direction = Random::OnUnitSphere();
  for (int i = 0; i < count - 1; ++i) {
    if (i > 0) {
      // Turn back, then off by up to `randomness` degrees about a random axis.
      Vector3 axis = Vector3::Cross(direction, Random::OnUnitSphere());
      // The cross product nearly vanishes when the random vector is parallel to the direction. Up
      // is tried next, and if the direction is itself vertical, right is perpendicular to it.
      if (axis.SqrMagnitude() < 1e-6f) axis = Vector3::Cross(direction, Vector3::Up());
      if (axis.SqrMagnitude() < 1e-6f) axis = Vector3::Right();
      float angle = Random::Range(-randomness, randomness);
      direction = Quaternion::AngleAxis(angle, axis.Normalized()) * -direction;
    }
    // Five points fade as 1, 0.75, 0.5, 0.25 and then the closing zero.
    float size = fadeOut ? float(count - 1 - i) / float(count - 1) : 1.0f;
    offsets.push_back(Scale(direction, strength) * size);
  }
  // Brings the value back to its start even without the fade.
  offsets.push_back(Vector3{});
  return WaypointTween::Offsets(owner, std::move(getter), std::move(setter), std::move(offsets),
                                duration);
}

WaypointTween* TweenEffects::Punch(const Object* owner, WaypointTween::Getter getter,
                                   WaypointTween::Setter setter, float duration, Vector3 punch,
                                   int vibrato, float elasticity) {
  int count = PointCount(duration, vibrato);
  elasticity = std::clamp(elasticity, 0.0f, 1.0f);
  std::vector<Vector3> offsets;
  offsets.reserve(size_t(count));
  for (int i = 0; i < count - 1; ++i) {
    float size = float(count - 1 - i) / float(count - 1);
    // Even points go out, odd ones swing past the start. With 5 points and elasticity 0.5 the
    // factors are 1, -0.375, 0.5, -0.125, 0; elasticity 0 only returns to the start between
    // swings.
    offsets.push_back(punch * (i % 2 == 0 ? size : -size * elasticity));
  }
  offsets.push_back(Vector3{});
  return WaypointTween::Offsets(owner, std::move(getter), std::move(setter), std::move(offsets),
                                duration);
}

namespace {
// Reports a null transform at the call, before closures that would dereference it later are made.
void Require(Transform* transform) {
  if (IsNull(transform)) throw ArgumentError("no transform to tween");
}
WaypointTween::Getter PositionOf(Transform* t) {
  return [t] { return t->GetLocalPosition(); };
}
WaypointTween::Setter SetPosition(Transform* t) {
  return [t](Vector3 v) { t->SetLocalPosition(v); };
}
// Offsets are added to the Euler angles axis by axis, not combined as rotations.
WaypointTween::Getter AnglesOf(Transform* t) {
  return [t] { return t->GetLocalEulerAngles(); };
}
WaypointTween::Setter SetAngles(Transform* t) {
  return [t](Vector3 v) { t->SetLocalEulerAngles(v); };
}
WaypointTween::Getter ScaleOf(Transform* t) {
  return [t] { return t->GetLocalScale(); };
}
WaypointTween::Setter SetScale(Transform* t) {
  return [t](Vector3 v) { t->SetLocalScale(v); };
}
}  // namespace

// The closures hold the raw transform; the tween is owned by it and never runs once it is gone.
Tween* TweenEffects::ShakePosition(Transform* transform, float duration, Vector3 strength,
                                   int vibrato, float randomness, bool fadeOut) {
  Require(transform);
  return Shake(transform, PositionOf(transform), SetPosition(transform), duration, strength,
               vibrato, randomness, fadeOut);
}

Tween* TweenEffects::ShakeRotation(Transform* transform, float duration, Vector3 strength,
                                   int vibrato, float randomness, bool fadeOut) {
  Require(transform);
  return Shake(transform, AnglesOf(transform), SetAngles(transform), duration, strength, vibrato,
               randomness, fadeOut);
}

Tween* TweenEffects::ShakeScale(Transform* transform, float duration, Vector3 strength, int vibrato,
                                float randomness, bool fadeOut) {
  Require(transform);
  return Shake(transform, ScaleOf(transform), SetScale(transform), duration, strength, vibrato,
               randomness, fadeOut);
}

Tween* TweenEffects::PunchPosition(Transform* transform, float duration, Vector3 punch, int vibrato,
                                   float elasticity) {
  Require(transform);
  return Punch(transform, PositionOf(transform), SetPosition(transform), duration, punch, vibrato,
               elasticity);
}

Tween* TweenEffects::PunchRotation(Transform* transform, float duration, Vector3 punch, int vibrato,
                                   float elasticity) {
  Require(transform);
  return Punch(transform, AnglesOf(transform), SetAngles(transform), duration, punch, vibrato,
               elasticity);
}

Tween* TweenEffects::PunchScale(Transform* transform, float duration, Vector3 punch, int vibrato,
                                float elasticity) {
  Require(transform);
  return Punch(transform, ScaleOf(transform), SetScale(transform), duration, punch, vibrato,
               elasticity);
}

// The points are in the parent's space and need not include the current position. Repeating it as
// the first point adds a segment of no length, which takes no time.
Tween* TweenEffects::PathPosition(Transform* transform, std::vector<Vector3> points, float duration,
                                  PathType type) {
  Require(transform);
  return WaypointTween::Path(transform, PositionOf(transform), SetPosition(transform),
                             std::move(points), duration, type);
}

}  // namespace velk
