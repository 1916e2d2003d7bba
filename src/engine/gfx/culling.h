// Frustum planes and box tests for culling.
#pragma once

#include <array>

#include "engine/math/bounds.h"
#include "engine/math/float4.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/plane.h"

namespace velk {

/// A box carried by a matrix, lanes x, y and z (the last lane is no part of it): its centre
/// through the matrix, with the projective divide when the matrix's last row asks for one, and
/// its half-size through the matrix's absolute values (the box that holds the carried one). The
/// sums are those of `Matrix4x4::MultiplyPoint`.
struct CarriedBox {
  simd::Float4 center;
  simd::Float4 extents;
};
inline CarriedBox CarryBox(const Bounds& local, const Matrix4x4& m) {
  const simd::Columns columns = simd::ColumnsOf(m);
  const Vector3 c = local.center;
  const Vector3 e = local.extents;
  simd::Float4 center =
      simd::CarryPoint(columns, simd::Splat(c.x), simd::Splat(c.y), simd::Splat(c.z));
  const float w = center[3];
  if (w != 0.0f && w != 1.0f) [[unlikely]]
    center = center / simd::Splat(w);
  const simd::Float4 extents =
      (simd::Abs(columns.c0) * simd::Splat(e.x) + simd::Abs(columns.c1) * simd::Splat(e.y)) +
      simd::Abs(columns.c2) * simd::Splat(e.z);
  return {center, extents};
}
/// The same as a box.
inline Bounds CarryBounds(const Bounds& local, const Matrix4x4& m) {
  const CarriedBox box = CarryBox(local, m);
  Bounds bounds;
  bounds.center = {box.center[0], box.center[1], box.center[2]};
  bounds.extents = {box.extents[0], box.extents[1], box.extents[2]};
  return bounds;
}

/// The planes of a frustum laid out for testing many boxes, each carried by its own matrix: the
/// same test as `TestPlanesAABB` of `Renderer::TransformBounds`, to the bit, without making the
/// box, four planes at a time.
class FrustumBoxTest {
 public:
  explicit FrustumBoxTest(const std::array<Plane, 6>& planes);
  /// True when the box `local` carried by `m` is inside or crosses every plane.
  bool Sees(const Bounds& local, const Matrix4x4& m) const {
    const CarriedBox box = CarryBox(local, m);
    const simd::Float4 cx = simd::Broadcast<0>(box.center);
    const simd::Float4 cy = simd::Broadcast<1>(box.center);
    const simd::Float4 cz = simd::Broadcast<2>(box.center);
    const simd::Float4 ex = simd::Broadcast<0>(box.extents);
    const simd::Float4 ey = simd::Broadcast<1>(box.extents);
    const simd::Float4 ez = simd::Broadcast<2>(box.extents);
    simd::Int4 outside{};
    for (const Lanes& p : _lanes) {
      const simd::Float4 distance = ((p.nx * cx + p.ny * cy) + p.nz * cz) + p.distance;
      const simd::Float4 reach = (p.ax * ex + p.ay * ey) + p.az * ez;
      outside |= (distance + reach < simd::Float4{}) & p.used;
    }
    return !simd::Any(outside);
  }

 private:
  /// Four planes, a lane each: normals, absolute normals and distances by component.
  struct Lanes {
    simd::Float4 nx, ny, nz, ax, ay, az, distance;
    simd::Int4 used;
  };
  Lanes _lanes[2];
};

struct GeometryUtility {
  /// The six planes (left, right, bottom, top, near, far) of a view-projection matrix, normals
  /// pointing inwards.
  static std::array<Plane, 6> CalculateFrustumPlanes(const Matrix4x4& viewProjection);
  /// True when the box is inside or crosses every plane.
  static bool TestPlanesAABB(const std::array<Plane, 6>& planes, const Bounds& bounds);
};

}  // namespace velk
