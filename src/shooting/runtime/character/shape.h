// The area of a shape-based search or hit test in the ground plane: a circle, a box or a sector,
// placed by its user with a pivot and a facing yaw. A value.
#pragma once

#include <cstdint>

#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"

namespace Velk::ShootingGame {

enum class VELK_REFLECT EShape : int32_t { Circular = 0, Box = 1, Sector = 2 };

struct VELK_REFLECT Shape {
  EShape shapeType = EShape::Circular;
  /// The circle's radius, or the sector's length.
  float radius = 0.0f;
  /// A box's extent: x across the facing direction, z along it.
  velk::Vector3 size;
  /// A sector's full opening angle in degrees.
  float degree = 0.0f;

  Shape() = default;
  /// A sector.
  Shape(float radius, float degree) : shapeType(EShape::Sector), radius(radius), degree(degree) {}
  /// A circle.
  explicit Shape(float radius) : shapeType(EShape::Circular), radius(radius) {}
  /// A box.
  Shape(float x, float y, float z) : shapeType(EShape::Box), size(x, y, z) {}

  /// The reach of the shape: the radius of a circle or a sector, the depth of a box.
  VELK_PROPERTY float GetLength() const {
    switch (shapeType) {
      case EShape::Circular:
      case EShape::Sector:
        return radius;
      case EShape::Box:
        return size.z;
    }
    return 0.0f;
  }
};

}  // namespace Velk::ShootingGame
