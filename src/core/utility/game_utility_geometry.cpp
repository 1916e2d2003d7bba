// Angles, distances, overlap tests, segment crossings and the procedural quad.
#include <algorithm>
#include <cmath>
#include <limits>

#include "core/utility/game_utility.h"

#include "engine/base/error.h"
#include "engine/device/device.h"
#include "engine/gfx/mesh.h"
#include "engine/scene/transform.h"
#include "engine/ui/rect_transform.h"

namespace {

// Provides stateless helpers for angles, overlap tests, segment crossings and a ground quad, along
// with access to the screen brightness of the current device. The crossing code is layered:
// GetRectLinePos tries each side of a box through GetIntersection, which solves the infinite lines
// and then uses IsInsideLine to keep the point within both segments. A zero vector stands for "no
// crossing" along that path. The overlap tests differ in whether mere touching counts, so they are
// not interchangeable.
constexpr float kDegreesPerRadian = 57.29578f;

// Takes the product of the two squared lengths so that one square root is enough. A zero or nearly
// zero vector has no direction and yields 0 instead of a division by zero. The clamp keeps a ratio
// that rounds to just above 1 from turning acos into NaN.
float UnsignedAngle(float dot, float sqrLengthProduct) {
  const float r = std::sqrt(sqrLengthProduct);
  if (r < 1e-15f) return 0.0f;
  return std::acos(std::clamp(dot / r, -1.0f, 1.0f)) * kDegreesPerRadian;
}

}  // namespace

float GameUtility::CalcVectorAngle(velk::Vector3 dir1, velk::Vector3 dir2) {
  const float angle =
      UnsignedAngle(velk::Vector3::Dot(dir1, dir2), dir1.SqrMagnitude() * dir2.SqrMagnitude());
  // Only the sign depends on the y axis; the size is the full angle in space, not its projection
  // on the ground. From (0, 0, 1) to (1, 0, 0) the cross product has y = 1, giving +90.
  return velk::Vector3::Cross(dir1, dir2).y < 0.0f ? -angle : angle;
}

float GameUtility::CalcVector2Angle(velk::Vector2 from, velk::Vector2 to) {
  const float angle =
      UnsignedAngle(velk::Vector2::Dot(from, to), from.SqrMagnitude() * to.SqrMagnitude());
  // The sign is the reverse of the cross product, so a clockwise turn is positive: (0, 1) to (1,
  // 0) has cross -1 and gives +90.
  return Cross(from, to) > 0.0f ? -angle : angle;
}

float GameUtility::Cross(velk::Vector2 a, velk::Vector2 b) { return a.x * b.y - a.y * b.x; }

float GameUtility::SqrDistance(velk::Vector3 a, velk::Vector3 b) { return (a - b).SqrMagnitude(); }

velk::Vector3 GameUtility::Vector3Max(velk::Vector3 a, velk::Vector3 b) {
  return velk::Vector3::Max(a, b);
}

velk::Vector3 GameUtility::Vector3Min(velk::Vector3 a, velk::Vector3 b) {
  return velk::Vector3::Min(a, b);
}

bool GameUtility::IsBoundsIntersect(const velk::Bounds& bound1, const velk::Bounds& bound2) {
  // The boxes must overlap by more than 0.01 on x and on z; y plays no part.
  const auto overlaps = [](float c1, float c2, float e1, float e2) {
    // With centers 2 apart and extents of 1 each the result is 0, so touching boxes do not
    // intersect; at 1.98 apart it is -0.02 and they do.
    return std::abs(c1 - c2) - (e1 + e2) < -0.01f;
  };
  return overlaps(bound1.center.x, bound2.center.x, bound1.extents.x, bound2.extents.x) &&
         overlaps(bound1.center.z, bound2.center.z, bound1.extents.z, bound2.extents.z);
}

bool GameUtility::IsBoundsIntersectXZ(velk::Vector3 bound1Minxz, velk::Vector3 bound1Maxxz,
                                      velk::Vector3 bound2Minxz, velk::Vector3 bound2Maxxz) {
  // Inclusive comparisons make boxes that merely touch count as intersecting, unlike
  // IsBoundsIntersect.
  return bound1Maxxz.x >= bound2Minxz.x && bound1Minxz.x <= bound2Maxxz.x &&
         bound1Minxz.z <= bound2Maxxz.z && bound1Maxxz.z >= bound2Minxz.z;
}

bool GameUtility::IsPosInRect(const velk::Rect& rect, velk::Vector2 pos) {
  return rect.x <= pos.x && pos.x <= rect.x + rect.width && rect.y <= pos.y &&
         pos.y <= rect.y + rect.height;
}

bool GameUtility::IsRectIntersect(const velk::Rect& rect1, const velk::Rect& rect2) {
  // Strict comparisons: rectangles sharing just an edge do not intersect, although IsPosInRect
  // accepts a point on that edge for both.
  return rect1.x < rect2.x + rect2.width && rect2.x < rect1.x + rect1.width &&
         rect1.y < rect2.y + rect2.height && rect2.y < rect1.y + rect1.height;
}

// Checks the box spanned by the endpoints, not the line itself, so it is meaningful only for a
// point already known to lie on the line. Endpoints count as inside and z is ignored.
bool GameUtility::IsInsideLine(velk::Vector3 start, velk::Vector3 end, float x, float y) {
  const auto between = [](float v, float a, float b) {
    return v >= std::min(a, b) && v <= std::max(a, b);
  };
  return between(x, start.x, end.x) && between(y, start.y, end.y);
}

velk::Vector3 GameUtility::GetIntersection(velk::Vector3 lineAStart, velk::Vector3 lineAEnd,
                                           velk::Vector3 lineBStart, velk::Vector3 lineBEnd) {
  const bool aVertical = lineAStart.x == lineAEnd.x;
  const bool bVertical = lineBStart.x == lineBEnd.x;
  const bool aHorizontal = lineAStart.y == lineAEnd.y;
  const bool bHorizontal = lineBStart.y == lineBEnd.y;
  if ((aVertical && bVertical) || (aHorizontal && bHorizontal)) return {};
  // For a vertical B this slope is not finite, but it is then never used: A cannot be vertical as
  // well after the return above, and the bVertical branch takes x from B directly.
  const float m = (lineBEnd.y - lineBStart.y) / (lineBEnd.x - lineBStart.x);
  const float c = lineBStart.y - lineBStart.x * m;
  float x = 0.0f;
  float y = 0.0f;
  if (aVertical) {
    x = lineAStart.x;
    y = x * m + c;
  } else {
    const float n = (lineAEnd.y - lineAStart.y) / (lineAEnd.x - lineAStart.x);
    const float f = lineAStart.y - lineAStart.x * n;
    if (bVertical) {
      x = lineBStart.x;
      y = x * n + f;
    } else {
      // Equates the two line equations. A from (0, 0) to (4, 4) and B from (0, 4) to (4, 0) give n
      // = 1, f = 0, m = -1, c = 4, hence x = -4 / -2 = 2 and y = 2.
      x = (f - c) / (m - n);
      y = m * x + c;
    }
  }
  // Slanted parallel lines get past the early return and divide by m - n = 0; the infinity or NaN
  // that results is caught here.
  if (!std::isfinite(x) || !std::isfinite(y)) return {};
  if (IsInsideLine(lineAStart, lineAEnd, x, y) && IsInsideLine(lineBStart, lineBEnd, x, y))
    return {x, y, 0.0f};
  return {};
}

velk::Vector3 GameUtility::GetRectLinePos(const velk::Bounds& rect, velk::Vector3 lineAStart,
                                          velk::Vector3 lineAEnd) {
  const float left = rect.center.x - rect.extents.x;
  const float right = rect.center.x + rect.extents.x;
  const float bottom = rect.center.y - rect.extents.y;
  const float top = rect.center.y + rect.extents.y;
  const float z = rect.center.z;
  const velk::Vector3 edges[4][2] = {
      {{left, top, z}, {right, top, z}},
      {{left, top, z}, {left, bottom, z}},
      {{right, top, z}, {right, bottom, z}},
      {{left, bottom, z}, {right, bottom, z}},
  };
  // The start point doubles as the answer when no side is crossed, and keeps its own z, whereas a
  // crossing comes back with z 0.
  velk::Vector3 result = lineAStart;
  for (const auto& edge : edges) {
    // The side goes in as the second segment so that its fixed coordinate is reproduced exactly; a
    // value rounded off the side would fail the inclusive range test.
    const velk::Vector3 p = GetIntersection(lineAStart, lineAEnd, edge[0], edge[1]);
    // A crossing exactly at the origin reads as none.
    if (p.SqrMagnitude() < 1e-10f) continue;
    // Keeps the farthest crossing: a line from (-3, 0) to (3, 0) through a box reaching from -1 to
    // 1 yields (1, 0), the exit point.
    if (SqrDistance(p, lineAStart) > SqrDistance(result, lineAStart)) result = p;
  }
  return result;
}

velk::Ref<velk::Mesh> GameUtility::CreateQuadeMesh(float scale, bool isNeedNT) {
  const float h = scale / 2.0f;
  const velk::Vector3 vertices[] = {{-h, 0, -h}, {-h, 0, h}, {h, 0, h}, {h, 0, -h}};
  const velk::Vector2 uvs[] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  const int triangles[] = {0, 1, 2, 0, 2, 3};
  auto mesh = velk::MakeRef<velk::Mesh>();
  mesh->SetVertices(vertices);
  mesh->SetUVs(0, uvs);
  // The flag adds upward normals and nothing else, matching a quad that lies flat in the x-z
  // plane.
  if (isNeedNT) {
    const velk::Vector3 normals[4] = {velk::Vector3::Up(), velk::Vector3::Up(), velk::Vector3::Up(),
                                      velk::Vector3::Up()};
    mesh->SetNormals(normals);
  }
  mesh->SetTriangles(triangles);
  return mesh;
}

void GameUtility::SetScreenBrightness(float brightness) {
  velk::CurrentDevice().SetBrightness(brightness);
}

float GameUtility::GetScreenBrightness() { return velk::CurrentDevice().Brightness(); }

velk::Rect GameUtility::CalculateRelativeRect(const velk::Transform* root,
                                              const velk::Transform* child) {
  const auto* area = dynamic_cast<const velk::RectTransform*>(child);
  // A null child, or one that is not a RectTransform, gives an empty rectangle. This comes before
  // the root check, so a null root throws only when the child has an area.
  if (!area) return {};
  if (!root) throw velk::NullReferenceError("CalculateRelativeRect: no root");
  float minX = std::numeric_limits<float>::infinity();
  float minY = minX;
  float maxX = -minX;
  float maxY = -minX;
  for (const velk::Vector3& corner : area->WorldCorners()) {
    // All corners are measured because rotation relative to the root can make any of them the
    // extreme. The result is the upright box around them: a unit square turned by 45 degrees comes
    // out about 1.414 wide.
    const velk::Vector3 local = root->InverseTransformPoint(corner);
    minX = std::min(minX, local.x);
    minY = std::min(minY, local.y);
    maxX = std::max(maxX, local.x);
    maxY = std::max(maxY, local.y);
  }
  return {minX, minY, maxX - minX, maxY - minY};
}
