// A half-line with a unit direction: picking, physics queries, plane casts.
#pragma once

#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"

namespace velk {

struct VELK_REFLECT Ray {
  VELK_FIELD Vector3 origin;
  /// Unit length (or zero when constructed from a zero direction).
  VELK_FIELD Vector3 direction;

  Ray() = default;
  /// Normalises `direction`.
  Ray(Vector3 origin, Vector3 direction) : origin(origin), direction(direction.Normalized()) {}

  Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

/// A ray in the plane.
struct VELK_REFLECT Ray2D {
  VELK_FIELD Vector2 origin;
  VELK_FIELD Vector2 direction;

  Ray2D() = default;
  Ray2D(Vector2 origin, Vector2 direction) : origin(origin), direction(direction.Normalized()) {}

  Vector2 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace velk
