// The part of the ground that a camera sees: an axis-aligned rectangle in world x and z, the ground
// point under the camera's view axis and the distance to the far edge of the view. A plain value,
// copied on every assignment; the all-zero value means "no view". In every 2D vector of this type
// the second component is world z.
#pragma once

#include <string>

#include "engine/math/rect.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"

struct VELK_REFLECT ViewPort {
  /// Width along world x, depth along world z. A change smaller than 1e-5 is ignored.
  VELK_PROPERTY velk::Vector2 GetSize() const { return _size; }
  VELK_PROPERTY void SetSize(velk::Vector2 value);
  /// The rectangle's centre. A change smaller than 1e-5 is ignored.
  VELK_PROPERTY velk::Vector2 GetCenter() const { return _center; }
  VELK_PROPERTY void SetCenter(velk::Vector2 value);
  VELK_PROPERTY velk::Vector2 GetMin() const { return _min; }
  VELK_PROPERTY velk::Vector2 GetMax() const { return _max; }
  /// The rectangle as (xMin, zMin, width, depth).
  VELK_PROPERTY velk::Rect GetRectInfo() const { return _rect; }

  /// Inside the rectangle on x and z, edges included; the height is ignored.
  bool Contain(velk::Vector3 pos) const;
  /// Inside the rectangle, edges included.
  bool Contain(velk::Vector2 pos) const;
  /// Strict overlap with an (xMin, zMin, width, depth) rectangle: shared edges do not count.
  bool IsOverlaps(const velk::Rect& rect) const;
  /// Encloses the other view port's rectangle; coinciding edges count.
  bool IsSurround(const ViewPort& viewPort) const;
  /// Equal rectangles (exact floats); the view-axis point and far distance are not compared.
  bool Equals(const ViewPort& other) const;
  /// "(cx, cz) (w, d)" with two decimals.
  std::string ToString() const;

  /// The ground point hit by the camera's view axis.
  velk::Vector2 ViewPortCenter;
  /// Distance from the camera along its view axis to the far edge of the rectangle.
  float FarPlaneDistance = 0.0f;

 private:
  void Recalculate();

  velk::Vector2 _size;
  velk::Vector2 _center;
  velk::Vector2 _min;
  velk::Vector2 _max;
  velk::Rect _rect;
};
