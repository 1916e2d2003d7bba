/*
 * Takes the six planes of a frustum out of a view-projection matrix and tests boxes against them,
 * one at a time or through a layout of four planes to a SIMD group.
 */
#include "engine/gfx/culling.h"

#include <cmath>

namespace velk {

std::array<Plane, 6> GeometryUtility::CalculateFrustumPlanes(const Matrix4x4& m) {
  Vector4 r0 = m.GetRow(0);
  Vector4 r1 = m.GetRow(1);
  Vector4 r2 = m.GetRow(2);
  Vector4 r3 = m.GetRow(3);
  const Vector4 rows[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
  std::array<Plane, 6> planes;
  for (int i = 0; i < 6; ++i) {
    Vector3 normal(rows[i].x, rows[i].y, rows[i].z);
    float length = normal.Magnitude();
    // A row without a direction is divided by one, so no NaN arises.
    if (length <= 0.0f) length = 1.0f;
    planes[i].normal = normal / length;
    planes[i].distance = rows[i].w / length;
  }
  return planes;
}

FrustumBoxTest::FrustumBoxTest(const std::array<Plane, 6>& planes) : _lanes{} {
  for (size_t p = 0; p < planes.size(); ++p) {
    Lanes& lanes = _lanes[p / 4];
    const size_t lane = p % 4;
    const Vector3& n = planes[p].normal;
    lanes.nx[lane] = n.x;
    lanes.ny[lane] = n.y;
    lanes.nz[lane] = n.z;
    lanes.ax[lane] = std::abs(n.x);
    lanes.ay[lane] = std::abs(n.y);
    lanes.az[lane] = std::abs(n.z);
    lanes.distance[lane] = planes[p].distance;
    // All bits set, as a mask: planes 4 and 5 land in lanes 0 and 1 of the second group, whose
    // other lanes stay zero and are masked out.
    lanes.used[lane] = -1;
  }
}

bool GeometryUtility::TestPlanesAABB(const std::array<Plane, 6>& planes, const Bounds& bounds) {
  for (const auto& plane : planes) {
    const Vector3& n = plane.normal;
    float reach = std::abs(n.x) * bounds.extents.x + std::abs(n.y) * bounds.extents.y +
                  std::abs(n.z) * bounds.extents.z;
    // Distance -3 with reach 2 gives -1: wholly behind. Exactly 0 still counts as seen.
    if (plane.GetDistanceToPoint(bounds.center) + reach < 0.0f) return false;
  }
  return true;
}

}  // namespace velk
