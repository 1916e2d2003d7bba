// An axis-aligned box given by its centre and half-size: renderer and collider bounds, culling,
// selection areas.
#pragma once

#include "engine/math/ray.h"
#include "engine/math/vector3.h"
#include "engine/math/vector_int.h"
#include "engine/reflect/macros.h"

namespace velk {

struct VELK_REFLECT Bounds {
  VELK_FIELD Vector3 center;
  VELK_FIELD Vector3 extents;

  constexpr Bounds() = default;
  /// From a centre and a full size.
  constexpr Bounds(Vector3 center, Vector3 size) : center(center), extents(size * 0.5f) {}

  constexpr Vector3 Size() const { return extents * 2.0f; }
  constexpr Vector3 Min() const { return center - extents; }
  constexpr Vector3 Max() const { return center + extents; }
  void SetSize(Vector3 size) { extents = size * 0.5f; }
  void SetMinMax(Vector3 min, Vector3 max) {
    extents = (max - min) * 0.5f;
    center = min + extents;
  }
  void SetMin(Vector3 min) { SetMinMax(min, Max()); }
  void SetMax(Vector3 max) { SetMinMax(Min(), max); }

  /// Grows the box to hold the point or the other box.
  void Encapsulate(Vector3 point);
  void Encapsulate(const Bounds& other);
  /// Grows the size by `amount` on every axis (half of it on each side).
  void Expand(float amount) { extents += Vector3(amount, amount, amount) * 0.5f; }
  void Expand(Vector3 amount) { extents += amount * 0.5f; }

  /// Min <= point <= max on every axis.
  bool Contains(Vector3 point) const;
  /// True when the boxes touch or overlap.
  bool Intersects(const Bounds& other) const;
  /// True when the ray meets the box; `distance` is then where it enters (0 when it starts inside).
  bool IntersectRay(const Ray& ray, float& distance) const;
  bool IntersectRay(const Ray& ray) const {
    float distance = 0.0f;
    return IntersectRay(ray, distance);
  }
  /// The point of the box nearest to `point` (the point itself when inside).
  Vector3 ClosestPoint(Vector3 point) const;
  float SqrDistance(Vector3 point) const;

  friend constexpr bool operator==(const Bounds& a, const Bounds& b) {
    return a.center == b.center && a.extents == b.extents;
  }
};

/// An integer box given by its minimum corner and size: grid regions.
struct VELK_REFLECT BoundsInt {
  VELK_FIELD Vector3Int position;
  VELK_FIELD Vector3Int size;

  constexpr BoundsInt() = default;
  constexpr BoundsInt(Vector3Int position, Vector3Int size) : position(position), size(size) {}

  constexpr Vector3Int Min() const { return position; }
  constexpr Vector3Int Max() const { return position + size; }
  /// min <= point < max on every axis.
  constexpr bool Contains(Vector3Int p) const {
    return p.x >= position.x && p.y >= position.y && p.z >= position.z && p.x < Max().x &&
           p.y < Max().y && p.z < Max().z;
  }
  friend constexpr bool operator==(const BoundsInt& a, const BoundsInt& b) = default;
};

}  // namespace velk
