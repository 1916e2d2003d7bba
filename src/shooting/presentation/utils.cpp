/*
 * Decides hits between shapes on the ground, samples curves, builds a grid mesh and answers small
 * timing questions. CircleHitOther picks the test that fits a shape, and the three-component
 * circle and rectangle tests drop height and pass on to the two-component ones. A sector hit
 * combines a distance check, two side checks and two segment checks. BoxRect computes its axes
 * once, in its constructor, and Intersects relies on them.
 */
#include "shooting/presentation/utils.h"

#include <cmath>

#include "engine/base/convert.h"
#include "engine/gfx/line_renderer.h"
#include "engine/gfx/mesh.h"
#include "engine/math/mathf.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "shooting/runtime/character/shape.h"

namespace Velk::ShootingGame {

using velk::Rect;
using velk::Vector2;
using velk::Vector3;

namespace {

constexpr float kDegToRad = 0.017453292f;
constexpr float kUnitLength = 1.0f;

/// Turns a ground vector (x, z) by a yaw: a positive yaw turns +z towards +x.
Vector2 TurnByYaw(Vector2 v, float degree) {
  const float radians = degree * kDegToRad;
  const float s = std::sin(radians);
  const float c = std::cos(radians);
  return {v.x * c + v.y * s, -v.x * s + v.y * c};
}

Vector2 Ground(Vector3 v) { return {v.x, v.z}; }

Vector2 NormalisedOrZero(Vector2 v) {
  const float length = std::sqrt(v.x * v.x + v.y * v.y);
  if (length > 0.00001f) return {v.x / length, v.y / length};
  return {0.0f, 0.0f};
}

float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }

}  // namespace

BoxRect::BoxRect(Vector2 center, float width, float height, float angle)
    : centerPos(center),
      width(width),
      height(height),
      extents(width * 0.5f, height * 0.5f),
      angle(angle) {
  const float s = std::sin(angle * kDegToRad);
  const float c = std::cos(angle * kDegToRad);
  // Changing `angle` or `extents` later does not update the axes. At angle 90 the width axis is
  // (0, -1) and the height axis (1, 0).
  axisX = NormalisedOrZero({extents.x * c, -extents.x * s});
  axisY = NormalisedOrZero({extents.y * s, extents.y * c});
}

float BoxRect::getProjectionRadius(Vector2 axis) const {
  // With extents (2, 1), angle 0 and axis (0.6, 0.8) this is 2 * 0.6 + 1 * 0.8 = 2.
  return extents.x * std::abs(Dot(axis, axisX)) + extents.y * std::abs(Dot(axis, axisY));
}

bool BoxRect::Intersects(const BoxRect& other) const {
  const Vector2 distance{centerPos.x - other.centerPos.x, centerPos.y - other.centerPos.y};
  // Separated rectangles show a gap along an edge direction of one of them, so four axes suffice.
  // A rectangle without width or height has a zero axis, where both sides of the comparison are 0,
  // and so intersects nothing.
  for (Vector2 axis : {axisX, axisY, other.axisX, other.axisY}) {
    const float reach = getProjectionRadius(axis) + other.getProjectionRadius(axis);
    if (reach <= std::abs(Dot(distance, axis))) return false;
  }
  return true;
}

bool Utils::CircleHitOther(Vector3 circlePivot, float circleRadius, Vector3 shapePivot,
                           float shapeDegree, const Shape& shape) {
  switch (shape.shapeType) {
    case EShape::Circular:
      return CircleHitCircle(circlePivot, circleRadius, shapePivot, shape.radius);
    case EShape::Box:
      return CircleHitRect(circlePivot, circleRadius,
                           Rect(shapePivot.x, shapePivot.z, shape.size.x, shape.size.z),
                           shapeDegree);
    case EShape::Sector: {
      // CircleHitSector takes its radius and facing from a far point, so one is placed along the
      // yaw: radius 5 at 90 degrees gives an offset of 5 on x.
      const float radians = shapeDegree * kDegToRad;
      const Vector3 far = shapePivot + Vector3(shape.radius * std::sin(radians), 0.0f,
                                               shape.radius * std::cos(radians));
      return CircleHitSector(circlePivot, circleRadius, shapePivot, far, shape.degree);
    }
  }
  return false;
}

bool Utils::CircleHitCircle(Vector3 pivot1, float radius1, Vector3 pivot2, float radius2) {
  return CircleHitCircle(Ground(pivot1), radius1, Ground(pivot2), radius2);
}

bool Utils::CircleHitCircle(Vector2 pivot1, float radius1, Vector2 pivot2, float radius2) {
  const float dx = pivot1.x - pivot2.x;
  const float dy = pivot1.y - pivot2.y;
  const float reach = radius1 + radius2;
  // Strictly less, so circles that only touch miss, unlike the rectangle and range tests, which
  // count contact.
  return dx * dx + dy * dy < reach * reach;
}

bool Utils::CircleHitRect(Vector3 circlePivot, float radius, Rect rect, float rectDegree) {
  return CircleHitRect(Ground(circlePivot), radius, rect, rectDegree);
}

bool Utils::CircleHitRect(Vector2 circlePivot, float radius, Rect rect, float rectDegree) {
  if (rectDegree != 0.0f) {
    const Vector2 offset{circlePivot.x - rect.x, circlePivot.y - rect.y};
    // Turning the circle back about the rectangle's centre lets the unrotated test serve. With a
    // yaw of 90, an offset of (3, 0) becomes (0, 3), which lies along the rectangle's height.
    const Vector2 turned = TurnByYaw(offset, -rectDegree);
    circlePivot = {rect.x + turned.x, rect.y + turned.y};
  }
  return CircleHitRect(circlePivot, radius, rect);
}

bool Utils::CircleHitRect(Vector2 circlePivot, float radius, Rect rect) {
  const float hw = rect.width * 0.5f;
  const float hh = rect.height * 0.5f;
  const float left = rect.x - hw;
  const float right = rect.x + hw;
  const float bottom = rect.y - hh;
  const float top = rect.y + hh;
  const float cx = circlePivot.x;
  const float cy = circlePivot.y;
  const bool withinX = !(cx < left || cx > right);
  const bool withinY = !(cy < bottom || cy > top);
  if (withinX && withinY) return true;
  if (withinX) return std::abs(cy - rect.y) <= hh + radius;
  if (withinY) return std::abs(cx - rect.x) <= hw + radius;
  // Beyond both sides the nearest point is a corner. For a 4 by 2 rectangle at the origin, a
  // circle of radius 1 at (3, 2) is (1, 1) from the corner (2, 1), and 1 + 1 > 1 is a miss.
  const Vector2 corner{cx < left ? left : right, cy < bottom ? bottom : top};
  return InRange(circlePivot, corner, radius);
}

bool Utils::CircleHitSector(Vector3 circlePivot, float radius, Vector3 sectorPivot,
                            Vector3 sectorFarPivot, float degree) {
  const Vector2 center = Ground(circlePivot);
  const Vector2 pivot = Ground(sectorPivot);
  const Vector2 d{sectorFarPivot.x - sectorPivot.x, sectorFarPivot.z - sectorPivot.z};
  const float reach = std::sqrt(d.x * d.x + d.y * d.y) + radius;
  const float px = center.x - pivot.x;
  const float py = center.y - pivot.y;
  // The side checks below know nothing of the arc, so this distance check is what bounds the
  // sector outward.
  if (px * px + py * py > reach * reach) return false;

  const Vector2 edgeLeft = TurnByYaw(d, -degree * 0.5f);
  const Vector2 edgeRight = TurnByYaw(d, degree * 0.5f);
  const Vector2 leftEnd{pivot.x + edgeLeft.x, pivot.y + edgeLeft.y};
  const Vector2 rightEnd{pivot.x + edgeRight.x, pivot.y + edgeRight.y};
  const float sideLeft = EvaluatePointToLine(center, pivot, leftEnd);
  // The right edge runs from its end back to the pivot, so that a centre between the edges gets a
  // positive value from both calls.
  const float sideRight = EvaluatePointToLine(center, rightEnd, pivot);
  if (sideLeft >= 0.0f && sideRight >= 0.0f) return true;
  // A centre outside the wedge still hits when the circle reaches one of the straight edges.
  return IsCircleIntersectLineSeg(center, radius, pivot, leftEnd) ||
         IsCircleIntersectLineSeg(center, radius, pivot, rightEnd);
}

float Utils::EvaluatePointToLine(Vector2 point, Vector2 lineStart, Vector2 lineEnd) {
  const float x1 = lineStart.x;
  const float y1 = lineStart.y;
  const float x2 = lineEnd.x;
  const float y2 = lineEnd.y;
  // The size is the point's distance times the line's length. For a line from (0, 0) to (0, 1),
  // the point (1, 0) gives 1 and (-1, 0) gives -1.
  return y1 * x2 - x1 * y2 + (x1 - x2) * point.y + (y2 - y1) * point.x;
}

bool Utils::IsCircleIntersectLineSeg(Vector2 center, float radius, Vector2 start, Vector2 end) {
  const Vector2 d{end.x - start.x, end.y - start.y};
  const float length = std::sqrt(d.x * d.x + d.y * d.y);
  // A segment of no length has no direction: every comparison below fails on NaN.
  const Vector2 u{d.x / length, d.y / length};
  // Distance along the segment to the point level with the centre. From (0, 0) to (4, 0), a centre
  // at (6, 1) gives t = 6, past the end, so (4, 0) is nearest.
  const float t = (center.x - start.x) * u.x + (center.y - start.y) * u.y;
  Vector2 nearest;
  if (t <= 0.0f) {
    nearest = start;
  } else if (t >= length) {
    nearest = end;
  } else {
    nearest = {start.x + u.x * t, start.y + u.y * t};
  }
  const float dx = center.x - nearest.x;
  const float dy = center.y - nearest.y;
  return dx * dx + dy * dy <= radius * radius;
}

bool Utils::InRange(Vector2 point1, Vector2 point2, float range) {
  const float dx = point1.x - point2.x;
  const float dy = point1.y - point2.y;
  return dx * dx + dy * dy <= range * range;
}

bool Utils::RectCollide(Rect a, Rect b) {
  // Here x and y are the lower corner. Spans overlap when either start lies within the other, ends
  // included, so 0 to 2 and 2 to 5 collide.
  const bool overlapX =
      (a.x >= b.x && a.x <= b.x + b.width) || (b.x >= a.x && b.x <= a.x + a.width);
  const bool overlapY =
      (a.y >= b.y && a.y <= b.y + b.height) || (b.y >= a.y && b.y <= a.y + a.height);
  return overlapX && overlapY;
}

Vector3 Utils::Bezier2(Vector3 start, Vector3 control, Vector3 end, float t) {
  const float u = 1.0f - t;
  return start * (u * u) + control * (2.0f * t * u) + end * (t * t);
}

std::vector<Vector3> Utils::Bezier2Path(Vector3 start, Vector3 control, Vector3 end,
                                        int32_t count) {
  std::vector<Vector3> points;
  Bezier2Path(start, control, end, count, points);
  return points;
}

void Utils::Bezier2Path(Vector3 start, Vector3 control, Vector3 end, int32_t count,
                        std::vector<Vector3>& into) {
  into.clear();
  if (count <= 0) return;
  into.reserve(size_t(count));
  // The last sample has t exactly 1, so the path finishes on `end`; a count of 4 samples 0.25,
  // 0.5, 0.75 and 1.
  for (int32_t i = 1; i <= count; ++i)
    into.push_back(Bezier2(start, control, end, float(i) / float(count)));
}

Vector3 Utils::Bezier3(Vector3 start, Vector3 control1, Vector3 control2, Vector3 end, float t) {
  const float u = 1.0f - t;
  return start * (u * u * u) + control1 * (3.0f * t * u * u) + control2 * (3.0f * t * t * u) +
         end * (t * t * t);
}

std::vector<Vector3> Utils::Bezier3Path(Vector3 start, Vector3 control1, Vector3 control2,
                                        Vector3 end, int32_t count) {
  std::vector<Vector3> points;
  if (count <= 0) return points;
  points.reserve(size_t(count));
  for (int32_t i = 1; i <= count; ++i)
    points.push_back(Bezier3(start, control1, control2, end, float(i) / float(count)));
  return points;
}

void Utils::ClearTrailRenderPoint(velk::SceneObject* object) {
  if (!object) return;
  for (velk::TrailRenderer* trail : object->GetComponentsInChildren<velk::TrailRenderer>(false))
    trail->Clear();
}

velk::Ref<velk::Mesh> Utils::CreateNormalGrid(int32_t xWidth, int32_t yWidth) {
  auto mesh = velk::MakeRef<velk::Mesh>();
  // A side without cells yields an empty mesh and would otherwise divide by 0 in the texture
  // coordinates.
  if (xWidth <= 0 || yWidth <= 0) return mesh;
  const int32_t columns = xWidth + 1;
  std::vector<Vector3> vertices;
  std::vector<Vector2> uvs;
  vertices.reserve(size_t(columns) * size_t(yWidth + 1));
  uvs.reserve(vertices.capacity());
  for (int32_t i = 0; i <= yWidth; ++i) {
    for (int32_t j = 0; j <= xWidth; ++j) {
      vertices.emplace_back(kUnitLength * float(j), kUnitLength * float(i), 0.0f);
      uvs.emplace_back(float(j) / float(xWidth), float(i) / float(yWidth));
    }
  }
  std::vector<int> triangles;
  triangles.reserve(size_t(xWidth) * size_t(yWidth) * 6);
  for (int32_t i = 0; i < yWidth; ++i) {
    for (int32_t j = 0; j < xWidth; ++j) {
      // Vertices lie row by row, `columns` apart. With xWidth 2, the cell at i = 1, j = 1 has a =
      // 4 and b = 7, giving the triangles (4, 7, 5) and (5, 7, 8), both wound the same way.
      const int a = i * columns + j;
      const int b = a + columns;
      for (int index : {a, b, a + 1, a + 1, b, b + 1})
        triangles.push_back(index);
    }
  }
  mesh->SetVertices(vertices);
  mesh->SetUVs(0, uvs);
  mesh->SetTriangles(triangles);
  return mesh;
}

bool Utils::CheckInterval(float newTime, float oldTime, float interval) {
  if (!(interval > 0.0f)) return false;
  // With an interval of 0.5, a step from 0.9 to 1.1 goes from 1 to 2 and counts. A step over
  // several multiples still yields a single true.
  return velk::TruncToInt(newTime / interval) - velk::TruncToInt(oldTime / interval) > 0;
}

bool Utils::CheckTime(float newTime, float oldTime, float time) {
  // When each step starts where the last ended, only one matches: for time 1, the step from 0.9 to
  // 1 does not, the step from 1 to 1.1 does.
  return oldTime <= time && newTime > time;
}

void Utils::ChangeLayer(velk::SceneObject* object, int32_t layer, bool children) {
  if (!object) return;
  object->SetLayer(layer);
  if (!children) return;
  velk::Transform* root = object->GetTransform();
  // An explicit stack replaces recursion, so a deep hierarchy does not deepen the call stack.
  std::vector<velk::Transform*> pending{root};
  while (!pending.empty()) {
    velk::Transform* node = pending.back();
    pending.pop_back();
    node->GetSceneObject()->SetLayer(layer);
    for (int i = 0; i < node->ChildCount(); ++i)
      pending.push_back(node->GetChild(i));
  }
}

}  // namespace Velk::ShootingGame
