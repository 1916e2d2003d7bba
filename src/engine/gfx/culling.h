// Frustum planes and box tests for culling.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>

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

/// The box that holds some boxes of one local box carried by their own matrices, gathered one
/// matrix at a time, for deciding them all at once where that is clear (`FrustumBoxTest::Side`).
/// It holds every carried box as `CarryBox` works it out, to the bit: its centres' lanes lie
/// between `low` and `high`, and each half-size is at most the local half-size carried by the
/// largest absolute values of the matrices' columns (sums of products of non-negative numbers
/// grow with each term, rounded too). A matrix that would make a centre divide or not be a number
/// spoils the group, which then decides nothing.
class CarriedBoxes {
 public:
  explicit CarriedBoxes(const Bounds& local)
      : _cx(simd::Splat(local.center.x)),
        _cy(simd::Splat(local.center.y)),
        _cz(simd::Splat(local.center.z)),
        _extents(local.extents) {
    // A box turned inside out holds nothing that the sums above could bound.
    if (!(_extents.x >= 0.0f && _extents.y >= 0.0f && _extents.z >= 0.0f)) _spoilt = simd::Int4{1};
  }
  void Add(const Matrix4x4& m) { Add(simd::ColumnsOf(m)); }
  void Add(const simd::Columns& columns) {
    const simd::Float4 center = simd::CarryPoint(columns, _cx, _cy, _cz);
    // Lanes x, y and z equal to themselves (numbers), and the last lane exactly one.
    const simd::Float4 kept = __builtin_shufflevector(center, kOne, 0, 1, 2, 7);
    _spoilt |= center != kept;
    _low = center < _low ? center : _low;
    _high = center > _high ? center : _high;
    _abs0 = simd::Max(_abs0, simd::Abs(columns.c0));
    _abs1 = simd::Max(_abs1, simd::Abs(columns.c1));
    _abs2 = simd::Max(_abs2, simd::Abs(columns.c2));
  }
  bool Empty() const { return _low[0] > _high[0]; }
  bool Spoilt() const { return simd::Any(_spoilt); }
  /// The centre and half-size of a box that holds every box added.
  CarriedBox Bound() const {
    const simd::Float4 half = simd::Splat(0.5f);
    const simd::Float4 reach = (_abs0 * simd::Splat(_extents.x) + _abs1 * simd::Splat(_extents.y)) +
                               _abs2 * simd::Splat(_extents.z);
    return {(_low + _high) * half, (_high - _low) * half + reach};
  }

 private:
  static constexpr simd::Float4 kOne{1.0f, 1.0f, 1.0f, 1.0f};
  simd::Float4 _cx, _cy, _cz;
  Vector3 _extents;
  simd::Float4 _low = simd::Splat(std::numeric_limits<float>::infinity());
  simd::Float4 _high = simd::Splat(-std::numeric_limits<float>::infinity());
  simd::Float4 _abs0{}, _abs1{}, _abs2{};
  simd::Int4 _spoilt{};
};

/// The planes of a frustum laid out for testing many boxes, each carried by its own matrix: the
/// same test as `TestPlanesAABB` of `Renderer::TransformBounds`, to the bit, without making the
/// box, four planes at a time.
class FrustumBoxTest {
 public:
  explicit FrustumBoxTest(const std::array<Plane, 6>& planes);
  /// True when the box `local` carried by `m` is inside or crosses every plane.
  bool Sees(const Bounds& local, const Matrix4x4& m) const {
    const Spread box(CarryBox(local, m));
    simd::Int4 outside{};
    for (const Lanes& p : _lanes)
      outside |= (box.Distance(p) + box.Reach(p) < simd::Float4{}) & p.used;
    return !simd::Any(outside);
  }

  /// Where every box gathered in `boxes` stands, where that is clear: inside every plane, or
  /// wholly behind one, each by a margin far above the rounding of the sums of `Sees`, so that
  /// `Sees` would answer the same for each of them; `Crossing` leaves each to `Sees`.
  enum class Side : uint8_t { Inside, Outside, Crossing };
  Side Place(const CarriedBoxes& boxes) const {
    if (boxes.Empty() || boxes.Spoilt()) return Side::Crossing;
    const CarriedBox bound = boxes.Bound();
    const Spread box(bound);
    // The sums' size: the largest centre coordinate or half-size, plus one.
    const simd::Float4 size = simd::Abs(bound.center) + bound.extents;
    const float scale = std::max(std::max(size[0], size[1]), size[2]) + 1.0f;
    simd::Int4 inside{-1, -1, -1, -1};
    simd::Int4 behind{};
    for (const Lanes& p : _lanes) {
      const simd::Float4 distance = box.Distance(p);
      const simd::Float4 reach = box.Reach(p);
      const simd::Float4 margin =
          simd::Splat(kMargin) * (simd::Splat(scale) + simd::Abs(p.distance));
      inside &= (distance - reach > margin) | ~p.used;
      behind |= (distance + reach < -margin) & p.used;
    }
    if (simd::Any(behind)) return Side::Outside;
    return simd::All(inside) ? Side::Inside : Side::Crossing;
  }

 private:
  /// Four planes, a lane each: normals, absolute normals and distances by component.
  struct Lanes {
    simd::Float4 nx, ny, nz, ax, ay, az, distance;
    simd::Int4 used;
  };
  /// A carried box's centre and half-size, each coordinate in every lane, and its signed distance
  /// from four planes and its reach across them: the sums both tests take, in one order.
  struct Spread {
    explicit Spread(const CarriedBox& box)
        : cx(simd::Broadcast<0>(box.center)),
          cy(simd::Broadcast<1>(box.center)),
          cz(simd::Broadcast<2>(box.center)),
          ex(simd::Broadcast<0>(box.extents)),
          ey(simd::Broadcast<1>(box.extents)),
          ez(simd::Broadcast<2>(box.extents)) {}
    simd::Float4 Distance(const Lanes& p) const {
      return ((p.nx * cx + p.ny * cy) + p.nz * cz) + p.distance;
    }
    simd::Float4 Reach(const Lanes& p) const { return (p.ax * ex + p.ay * ey) + p.az * ez; }
    simd::Float4 cx, cy, cz, ex, ey, ez;
  };
  /// The margin for `Place` in the sums' size: some thousand times a float's rounding.
  static constexpr float kMargin = 1e-4f;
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
