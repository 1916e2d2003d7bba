// An axis-aligned rectangle given by its minimum corner and its size: screen and UI areas,
// viewports, texture regions. Containment is half-open (the max edges are outside); overlap is
// strict (touching edges do not overlap).
#pragma once

#include "engine/math/vector2.h"
#include "engine/reflect/macros.h"

namespace velk {

struct VELK_REFLECT Rect {
  VELK_FIELD float x = 0.0f;
  VELK_FIELD float y = 0.0f;
  VELK_FIELD float width = 0.0f;
  VELK_FIELD float height = 0.0f;

  constexpr Rect() = default;
  constexpr Rect(float x, float y, float width, float height)
      : x(x), y(y), width(width), height(height) {}
  constexpr Rect(Vector2 position, Vector2 size)
      : x(position.x), y(position.y), width(size.x), height(size.y) {}

  static constexpr Rect Zero() { return {}; }
  static constexpr Rect MinMaxRect(float xMin, float yMin, float xMax, float yMax) {
    return {xMin, yMin, xMax - xMin, yMax - yMin};
  }

  constexpr Vector2 Position() const { return {x, y}; }
  constexpr Vector2 Size() const { return {width, height}; }
  constexpr Vector2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  /// The smaller and larger corners, also for a negative size.
  constexpr Vector2 Min() const { return {XMin(), YMin()}; }
  constexpr Vector2 Max() const { return {XMax(), YMax()}; }
  constexpr float XMin() const { return width < 0.0f ? x + width : x; }
  constexpr float YMin() const { return height < 0.0f ? y + height : y; }
  constexpr float XMax() const { return width < 0.0f ? x : x + width; }
  constexpr float YMax() const { return height < 0.0f ? y : y + height; }

  void SetPosition(Vector2 position) {
    x = position.x;
    y = position.y;
  }
  void SetSize(Vector2 size) {
    width = size.x;
    height = size.y;
  }
  /// Moves the rectangle so that its centre is `center`.
  void SetCenter(Vector2 center) {
    x = center.x - width * 0.5f;
    y = center.y - height * 0.5f;
  }
  /// Moves one edge, keeping the opposite one.
  void SetXMin(float value);
  void SetYMin(float value);
  void SetXMax(float value) { width = value - x; }
  void SetYMax(float value) { height = value - y; }

  /// min <= point < max on both axes.
  constexpr bool Contains(Vector2 point) const {
    return point.x >= XMin() && point.x < XMax() && point.y >= YMin() && point.y < YMax();
  }
  /// True when the interiors share some area.
  constexpr bool Overlaps(const Rect& other) const {
    return other.XMax() > XMin() && other.XMin() < XMax() && other.YMax() > YMin() &&
           other.YMin() < YMax();
  }
  /// The point at normalised coordinates (0,0 the min corner, 1,1 the max).
  static constexpr Vector2 NormalizedToPoint(const Rect& r, Vector2 normalized) {
    return {r.x + r.width * normalized.x, r.y + r.height * normalized.y};
  }
  static Vector2 PointToNormalized(const Rect& r, Vector2 point);

  friend constexpr bool operator==(const Rect& a, const Rect& b) = default;
};

/// An integer rectangle: pixel regions, tile ranges.
struct VELK_REFLECT RectInt {
  VELK_FIELD int x = 0;
  VELK_FIELD int y = 0;
  VELK_FIELD int width = 0;
  VELK_FIELD int height = 0;

  constexpr RectInt() = default;
  constexpr RectInt(int x, int y, int width, int height)
      : x(x), y(y), width(width), height(height) {}

  constexpr int XMax() const { return x + width; }
  constexpr int YMax() const { return y + height; }
  /// min <= point < max on both axes.
  constexpr bool Contains(int px, int py) const {
    return px >= x && px < XMax() && py >= y && py < YMax();
  }
  constexpr bool Overlaps(const RectInt& o) const {
    return o.XMax() > x && o.x < XMax() && o.YMax() > y && o.y < YMax();
  }
  friend constexpr bool operator==(const RectInt& a, const RectInt& b) = default;
};

}  // namespace velk
