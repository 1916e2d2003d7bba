/*
 * Turns circles and rectangles into plain line segments and draws such lists. The Append functions
 * add to the caller's vector without clearing it, so several shapes can share one list before
 * DrawOutline sends it to the debug lines.
 */
#include "shooting/authoring/authoring_outline.h"

#include <cmath>
#include <numbers>

#include "engine/gfx/debug_lines.h"

namespace Velk::ShootingGame {

void AppendRing(std::vector<OutlineLine>& lines, velk::Vector3 centre, float radius,
                velk::Color color) {
  constexpr double kTurn = 2.0 * std::numbers::pi;
  const auto pointAt = [&](double angle) {
    return velk::Vector3(centre.x + radius * float(std::cos(angle)), centre.y,
                         centre.z + radius * float(std::sin(angle)));
  };
  // Rounded up, so the ring is never left open: 2 pi / 0.0001 is about 62831.85, which gives 62832
  // lines per ring. The last one is shorter than the rest.
  const auto steps = static_cast<size_t>(std::ceil(kTurn / kOutlineRingStep));
  lines.reserve(lines.size() + steps);
  velk::Vector3 previous = pointAt(0.0);
  for (size_t i = 1; i <= steps; ++i) {
    // The last point closes the ring on the first.
    const velk::Vector3 next = i == steps ? pointAt(0.0) : pointAt(double(i) * kOutlineRingStep);
    lines.push_back({previous, next, color});
    previous = next;
  }
}

void AppendRectangle(std::vector<OutlineLine>& lines, velk::Vector3 centre, float width,
                     float depth, velk::Quaternion rotation, velk::Color color) {
  const float x = width * 0.5f;
  const float z = depth * 0.5f;
  // The corners go round the edge in order, so neighbours share a side; the modulo below joins
  // corner 3 back to corner 0.
  const velk::Vector3 corners[] = {{-x, 0, -z}, {-x, 0, z}, {x, 0, z}, {x, 0, -z}};
  for (size_t i = 0; i < 4; ++i) {
    const velk::Vector3 from = centre + rotation * corners[i];
    const velk::Vector3 to = centre + rotation * corners[(i + 1) % 4];
    lines.push_back({from, to, color});
  }
}

void DrawOutline(const std::vector<OutlineLine>& lines) {
  for (const OutlineLine& line : lines)
    velk::DebugLines::DrawLine(line.from, line.to, line.color);
}

}  // namespace Velk::ShootingGame
