// Tweens of a Vector3 through a list of points: shakes and punches (offsets around the start
// value, one equal slice of time per point) and paths (absolute points, at an even speed along the
// way).
#pragma once

#include <functional>
#include <vector>

#include "engine/reflect/macros.h"
#include "engine/tween/tween.h"

namespace velk {

class Transform;

enum class PathType : int32_t { Linear = 0, CatmullRom = 1 };

class WaypointTween final : public Tween {
 public:
  using Getter = std::function<Vector3()>;
  using Setter = std::function<void(Vector3)>;

  /// Offsets from the start value, each reached after an equal slice of the duration.
  static WaypointTween* Offsets(const Object* owner, Getter getter, Setter setter,
                                std::vector<Vector3> offsets, float duration);
  /// From the start value through `points`, at an even speed along the way.
  static WaypointTween* Path(const Object* owner, Getter getter, Setter setter,
                             std::vector<Vector3> points, float duration,
                             PathType type = PathType::Linear);

  const std::vector<Vector3>& Points() const { return _points; }

 protected:
  void Startup() override;
  void Apply(int cycle, float eased, float t) override;

 private:
  WaypointTween(const Object* owner, Getter getter, Setter setter, float duration);
  Vector3 PathPoint(size_t segment, float u) const;

  Getter _getter;
  Setter _setter;
  std::vector<Vector3> _points;  // the start value first once started
  std::vector<float> _lengths;   // path: distance at the end of each segment
  bool _isPath = false;
  PathType _type = PathType::Linear;
  Vector3 _start;
};

/// Shakes, punches and paths, playing at once, linear unless eased otherwise.
class VELK_REFLECT TweenEffects {
 public:
  /// Random offsets up to `strength` per axis, `vibrato` a second; each turn is within
  /// `randomness` degrees of straight back; `fadeOut` shrinks them to nothing by the end.
  VELK_NATIVE static WaypointTween* Shake(const Object* owner, WaypointTween::Getter getter,
                                          WaypointTween::Setter setter, float duration,
                                          Vector3 strength, int vibrato = 10,
                                          float randomness = 90.0f, bool fadeOut = true);
  /// Out by `punch` and back, swinging `vibrato` times a second past the start by `elasticity`
  /// (0 to 1) of the way.
  VELK_NATIVE static WaypointTween* Punch(const Object* owner, WaypointTween::Getter getter,
                                          WaypointTween::Setter setter, float duration,
                                          Vector3 punch, int vibrato = 10, float elasticity = 1.0f);

  // The same on a transform's local position, rotation (degrees) and scale, owned by the
  // transform.
  static Tween* ShakePosition(Transform* transform, float duration, Vector3 strength,
                              int vibrato = 10, float randomness = 90.0f, bool fadeOut = true);
  static Tween* ShakeRotation(Transform* transform, float duration, Vector3 strength,
                              int vibrato = 10, float randomness = 90.0f, bool fadeOut = true);
  static Tween* ShakeScale(Transform* transform, float duration, Vector3 strength, int vibrato = 10,
                           float randomness = 90.0f, bool fadeOut = true);
  static Tween* PunchPosition(Transform* transform, float duration, Vector3 punch, int vibrato = 10,
                              float elasticity = 1.0f);
  static Tween* PunchRotation(Transform* transform, float duration, Vector3 punch, int vibrato = 10,
                              float elasticity = 1.0f);
  static Tween* PunchScale(Transform* transform, float duration, Vector3 punch, int vibrato = 10,
                           float elasticity = 1.0f);
  /// Moves the local position along `points`.
  static Tween* PathPosition(Transform* transform, std::vector<Vector3> points, float duration,
                             PathType type = PathType::Linear);
};

}  // namespace velk
