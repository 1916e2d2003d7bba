// The outlines that the level authoring components show while one is selected: rings for start
// positions and round areas, rectangles for box areas, lines for start yaws. Plain geometry, so
// that a viewer draws it and a test reads it.
#pragma once

#include <vector>

#include "engine/math/color.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"

namespace Velk::ShootingGame {

struct VELK_REFLECT OutlineLine {
  velk::Vector3 from;
  velk::Vector3 to;
  velk::Color color;
};

/// The angle between the points of a drawn ring, in radians.
inline constexpr float kOutlineRingStep = 0.0001f;

/// A ring of `radius` around `centre` at height `centre.y`, as a closed line through points
/// `kOutlineRingStep` apart.
void AppendRing(std::vector<OutlineLine>& lines, velk::Vector3 centre, float radius,
                velk::Color color);
/// The closed outline of a `width` x `depth` rectangle centred on `centre`, turned by `rotation`.
void AppendRectangle(std::vector<OutlineLine>& lines, velk::Vector3 centre, float width,
                     float depth, velk::Quaternion rotation, velk::Color color);
/// Draws the lines for this frame.
void DrawOutline(const std::vector<OutlineLine>& lines);

}  // namespace Velk::ShootingGame
