// Stateless helpers shared by the whole shooting mini-game: hit tests on the ground plane between a
// circle and circles, rectangles, sectors and a `Shape`; Bezier sampling for thrown and lobbed
// things; the grid mesh of the tower placement preview; time-step checks; and two small
// scene-object helpers. `BoxRect` is an oriented rectangle on the ground with an overlap test.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/base/object.h"
#include "engine/gfx/mesh.h"
#include "engine/math/rect.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"

namespace velk {
class SceneObject;
}  // namespace velk

namespace Velk::ShootingGame {

struct Shape;

/// An oriented rectangle on the ground plane: (x, y) of its vectors are world (x, z).
struct VELK_REFLECT BoxRect {
  BoxRect() = default;
  BoxRect(velk::Vector2 center, float width, float height, float angle);

  /// Half the length of the rectangle's shadow on `axis`.
  float getProjectionRadius(velk::Vector2 axis) const;
  /// Separating-axis test; rectangles that only touch do not intersect.
  bool Intersects(const BoxRect& other) const;

  velk::Vector2 centerPos;
  float width = 0.0f;
  float height = 0.0f;
  velk::Vector2 extents;
  float angle = 0.0f;
  velk::Vector2 axisX;
  velk::Vector2 axisY;
};

/// Every operation is a plain function of its arguments. Three-component points use x and z;
/// two-component points read (x, y) as world (x, z). Angles are in degrees, a positive yaw turning
/// +z towards +x. Rectangles are (x, y, width, height), centred except in `RectCollide`.
class VELK_REFLECT Utils {
 public:
  Utils() = default;

  static bool CircleHitOther(velk::Vector3 circlePivot, float circleRadius,
                             velk::Vector3 shapePivot, float shapeDegree, const Shape& shape);
  static bool CircleHitCircle(velk::Vector3 pivot1, float radius1, velk::Vector3 pivot2,
                              float radius2);
  static bool CircleHitCircle(velk::Vector2 pivot1, float radius1, velk::Vector2 pivot2,
                              float radius2);
  static bool CircleHitRect(velk::Vector3 circlePivot, float radius, velk::Rect rect,
                            float rectDegree);
  static bool CircleHitRect(velk::Vector2 circlePivot, float radius, velk::Rect rect,
                            float rectDegree);
  static bool CircleHitRect(velk::Vector2 circlePivot, float radius, velk::Rect rect);
  static bool CircleHitSector(velk::Vector3 circlePivot, float radius, velk::Vector3 sectorPivot,
                              velk::Vector3 sectorFarPivot, float degree);
  /// Zero on the line through (x1, y1) and (x2, y2), positive on its clockwise side.
  static float EvaluatePointToLine(velk::Vector2 point, velk::Vector2 lineStart,
                                   velk::Vector2 lineEnd);
  static bool IsCircleIntersectLineSeg(velk::Vector2 center, float radius, velk::Vector2 start,
                                       velk::Vector2 end);
  static bool InRange(velk::Vector2 point1, velk::Vector2 point2, float range);
  static bool RectCollide(velk::Rect a, velk::Rect b);

  static velk::Vector3 Bezier2(velk::Vector3 start, velk::Vector3 control, velk::Vector3 end,
                               float t);
  /// The curve at t = i / count for i = 1 ... count: the start point is left out.
  static std::vector<velk::Vector3> Bezier2Path(velk::Vector3 start, velk::Vector3 control,
                                                velk::Vector3 end, int32_t count);
  /// The same into `into`, whose storage serves from call to call.
  VELK_NATIVE static void Bezier2Path(velk::Vector3 start, velk::Vector3 control, velk::Vector3 end,
                                      int32_t count, std::vector<velk::Vector3>& into);
  static velk::Vector3 Bezier3(velk::Vector3 start, velk::Vector3 control1, velk::Vector3 control2,
                               velk::Vector3 end, float t);
  static std::vector<velk::Vector3> Bezier3Path(velk::Vector3 start, velk::Vector3 control1,
                                                velk::Vector3 control2, velk::Vector3 end,
                                                int32_t count);

  /// Clears the points of every trail under the object and its active descendants; null is fine.
  static void ClearTrailRenderPoint(velk::SceneObject* object);
  /// A flat grid of xWidth by yWidth cells in the mesh's x-y plane, its texture spanning 0 to 1.
  static velk::Ref<velk::Mesh> CreateNormalGrid(int32_t xWidth, int32_t yWidth);

  /// The step from oldTime to newTime crossed a whole multiple of `interval`; never for an
  /// interval of 0 or less.
  static bool CheckInterval(float newTime, float oldTime, float interval);
  /// The step from oldTime to newTime passed the moment `time`, counted once.
  static bool CheckTime(float newTime, float oldTime, float time);
  /// Sets the layer of the object and, with `children`, of its whole hierarchy, inactive included.
  static void ChangeLayer(velk::SceneObject* object, int32_t layer, bool children);
};

}  // namespace Velk::ShootingGame
