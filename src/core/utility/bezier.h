// Quadratic and cubic Bezier curves by repeated linear interpolation, and the rounding of a
// polyline's corners with quadratic arcs (march lines, reward flights).
#pragma once

#include <vector>

#include "engine/math/vector2.h"
#include "engine/math/vector3.h"

class Bezier {
 public:
  /// t is clamped to [0, 1].
  static velk::Vector3 EvaluateQuadratic(velk::Vector3 a, velk::Vector3 b, velk::Vector3 c,
                                         float t);
  static velk::Vector2 EvaluateQuadratic(velk::Vector2 a, velk::Vector2 b, velk::Vector2 c,
                                         float t);
  static velk::Vector3 EvaluateCubic(velk::Vector3 a, velk::Vector3 b, velk::Vector3 c,
                                     velk::Vector3 d, float t);
  /// Replaces each inner corner by `lineSteps` + 1 samples of a quadratic arc that starts and ends
  /// `offsetCornerDistance` from the corner (or half way along a short segment). Fewer than three
  /// points come back unchanged.
  static std::vector<velk::Vector2> EvaluateQuadPath(const std::vector<velk::Vector2>& pos,
                                                     float offsetCornerDistance, float lineSteps);
};
