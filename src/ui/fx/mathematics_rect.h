// An axis-aligned 2D rectangle of plain floats for job code, where engine objects are out of reach.
#pragma once

#include <string>

#include "engine/math/vector2.h"
#include "engine/reflect/macros.h"

namespace Velk::UI {

struct VELK_REFLECT MathematicsRect {
  MathematicsRect() = default;
  MathematicsRect(float minX, float minY, float maxX, float maxY)
      : Min(minX, minY), Max(maxX, maxY) {}

  /// `extents` is the full size.
  static MathematicsRect CreateFromCenterAndExtents(velk::Vector2 center, velk::Vector2 extents);
  static MathematicsRect CreateFromCenterAndHalfExtents(velk::Vector2 center,
                                                        velk::Vector2 halfExtents);

  VELK_PROPERTY velk::Vector2 Extents() const { return Max - Min; }
  VELK_PROPERTY velk::Vector2 HalfExtents() const { return (Max - Min) / 2.0f; }
  VELK_PROPERTY velk::Vector2 Center() const { return (Max + Min) / 2.0f; }
  VELK_PROPERTY bool IsValid() const { return Min.x <= Max.x && Min.y <= Max.y; }

  /// Bounds included.
  bool Contains(velk::Vector2 point) const;
  bool Contains(const MathematicsRect& rect) const;
  /// Touching counts.
  bool Overlaps(const MathematicsRect& rect) const;
  void Expand(float signedDistance);
  /// Grows to take in the other; a NaN component of the argument leaves the old value.
  void Encapsulate(const MathematicsRect& rect);
  void Encapsulate(velk::Vector2 point);
  bool Equals(const MathematicsRect& rect) const;
  std::string ToString() const;

  VELK_FIELD velk::Vector2 Min;
  VELK_FIELD velk::Vector2 Max;
};

}  // namespace Velk::UI
