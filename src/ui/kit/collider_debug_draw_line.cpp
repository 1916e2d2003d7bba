/*
 * Queues spheres and four-point outlines, then draws and discards them all in the next LateUpdate,
 * so a shape that should stay visible must be added again every frame.
 */
#include "ui/kit/collider_debug_draw_line.h"

#include <cmath>
#include <numbers>

#include "engine/gfx/debug_lines.h"
#include "engine/math/color.h"

namespace Velk::UI {
namespace {

const velk::Color kRed{1.0f, 0.0f, 0.0f, 1.0f};

void DrawSphere(const ColliderDebugDrawLine::Sphere& sphere) {
  constexpr int kSegments = ColliderDebugDrawLine::kCircleSegments;
  const auto point = [&](int axis, int i) {
    // With 24 segments one step is 15 degrees; at i = 24 the angle is a full turn, which closes
    // the circle.
    const float angle = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / kSegments;
    const float a = std::cos(angle) * sphere.radius;
    const float b = std::sin(angle) * sphere.radius;
    const velk::Vector3 offsets[3] = {{a, b, 0.0f}, {a, 0.0f, b}, {0.0f, a, b}};
    return sphere.center + offsets[axis];
  };
  for (int axis = 0; axis < 3; ++axis) {
    for (int i = 0; i < kSegments; ++i)
      velk::DebugLines::DrawLine(point(axis, i), point(axis, i + 1), kRed);
  }
}

}  // namespace

void ColliderDebugDrawLine::AddSphere(velk::Vector3 center, float radius) {
  spheres.push_back({center, radius});
}

void ColliderDebugDrawLine::AddLines(velk::Vector3 a1, velk::Vector3 a2, velk::Vector3 a3,
                                     velk::Vector3 a4) {
  lines.insert(lines.end(), {a1, a2, a3, a4});
}

void ColliderDebugDrawLine::LateUpdate() {
  for (const Sphere& sphere : spheres)
    DrawSphere(sphere);
  // Four consecutive points form one outline: corner 3 joins back to (3 + 1) % 4 = 0. A tail of
  // fewer than four points is skipped.
  for (size_t i = 0; i + 3 < lines.size(); i += 4) {
    for (size_t corner = 0; corner < 4; ++corner)
      velk::DebugLines::DrawLine(lines[i + corner], lines[i + (corner + 1) % 4], kRed);
  }
  spheres.clear();
  lines.clear();
}

}  // namespace Velk::UI
