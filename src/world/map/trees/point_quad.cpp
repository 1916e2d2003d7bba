/*
 * Cuts rectangles into quarters, tests them against points, circles and other rectangles, and
 * draws their outlines. Quarter and QuadrantOf must agree on the quadrant order, because a split
 * places children by the first and sends bodies down by the second.
 */
#include "world/map/trees/point_quad.h"

#include <cmath>

#include "engine/gfx/debug_lines.h"
#include "engine/math/vector3.h"

namespace PointQuad {

velk::Rect Quarter(const velk::Rect& bounds, int quadrant) {
  const float halfWidth = bounds.width / 2.0f;
  const float halfHeight = bounds.height / 2.0f;
  // For bounds (0, 0, 10, 10), quadrant C is high on both axes and gives (5, 5, 5, 5).
  const bool highX = quadrant == kB || quadrant == kC;
  const bool highY = quadrant == kC || quadrant == kD;
  return {highX ? bounds.x + halfWidth : bounds.x, highY ? bounds.y + halfHeight : bounds.y,
          halfWidth, halfHeight};
}

int QuadrantOf(const velk::Rect& bounds, velk::Vector2 point) {
  const velk::Vector2 center = bounds.Center();
  if (point.x > center.x) return point.y > center.y ? kC : kB;
  return point.y > center.y ? kD : kA;
}

bool ContainsCircle(const velk::Rect& bounds, velk::Vector2 center, float radius) {
  const float halfWidth = bounds.width / 2.0f;
  const float halfHeight = bounds.height / 2.0f;
  const velk::Vector2 middle = bounds.Center();
  const float dx = std::fabs(center.x - middle.x);
  const float dy = std::fabs(center.y - middle.y);
  if (dx > halfWidth + radius || dy > halfHeight + radius) return false;
  // When the centre is within the rectangle's span on one axis, the check above has already
  // settled the other.
  if (dx <= halfWidth || dy <= halfHeight) return true;
  const double cornerX = double(dx) - double(halfWidth);
  const double cornerY = double(dy) - double(halfHeight);
  // With half sizes 5 and radius 5, an offset of (8, 9) leaves (3, 4) to the corner: 9 + 16 equals
  // 25, so it is reached.
  return cornerX * cornerX + cornerY * cornerY <= double(radius) * double(radius);
}

bool ContainsRect(const velk::Rect& bounds, const velk::Rect& rect) {
  return bounds.x < rect.x + rect.width && rect.x < bounds.x + bounds.width &&
         bounds.y < rect.y + rect.height && rect.y < bounds.y + bounds.height;
}

void DrawRect(const velk::Rect& bounds, velk::Color color) {
  constexpr float kHeight = 0.1f;
  const velk::Vector3 corners[] = {
      {bounds.x, kHeight, bounds.y},
      {bounds.x + bounds.width, kHeight, bounds.y},
      {bounds.x + bounds.width, kHeight, bounds.y + bounds.height},
      {bounds.x, kHeight, bounds.y + bounds.height},
  };
  // The modulo joins the last corner back to the first.
  for (int i = 0; i < 4; ++i)
    velk::DebugLines::DrawLine(corners[i], corners[(i + 1) % 4], color);
}

}  // namespace PointQuad
