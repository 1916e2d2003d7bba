// An infinite plane: the points p with Dot(normal, p) + distance == 0. The normal side is positive.
#pragma once

#include "engine/math/ray.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"

namespace velk {

struct VELK_REFLECT Plane {
  /// Unit length.
  VELK_FIELD Vector3 normal;
  VELK_FIELD float distance = 0.0f;

  Plane() = default;
  /// Normalises `normal`.
  Plane(Vector3 normal, float distance) : normal(normal.Normalized()), distance(distance) {}
  /// The plane through `point` facing `normal` (normalised here).
  Plane(Vector3 normal, Vector3 point);
  /// The plane through three points; clockwise seen from the front.
  Plane(Vector3 a, Vector3 b, Vector3 c);

  void SetNormalAndPosition(Vector3 inNormal, Vector3 point);
  void Set3Points(Vector3 a, Vector3 b, Vector3 c);
  void Flip() {
    normal = -normal;
    distance = -distance;
  }
  Plane Flipped() const {
    Plane p = *this;
    p.Flip();
    return p;
  }
  void Translate(Vector3 offset) { distance -= Vector3::Dot(normal, offset); }

  /// Signed: positive on the normal side.
  float GetDistanceToPoint(Vector3 point) const { return Vector3::Dot(normal, point) + distance; }
  /// True on the normal side.
  bool GetSide(Vector3 point) const { return GetDistanceToPoint(point) > 0.0f; }
  bool SameSide(Vector3 a, Vector3 b) const;
  Vector3 ClosestPointOnPlane(Vector3 point) const;

  /// Intersects the plane with the ray's line. True when the ray hits it in front of its origin;
  /// `enter` is then the distance along the ray. For a hit behind the origin it returns false with
  /// the negative distance; for a parallel ray false with 0.
  bool Raycast(const Ray& ray, float& enter) const;
};

}  // namespace velk
