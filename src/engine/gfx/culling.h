// Frustum planes and box tests for culling.
#pragma once

#include <array>
#include <cmath>

#include "engine/math/bounds.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/plane.h"

namespace velk {

/// The planes of a frustum laid out for testing many boxes, each carried by its own matrix: the
/// same test as `TestPlanesAABB` of `Renderer::TransformBounds`, to the bit, without making the
/// box, with each plane's reach per axis worked out once.
class FrustumBoxTest {
 public:
  explicit FrustumBoxTest(const std::array<Plane, 6>& planes);
  /// True when the box `local` carried by `m` is inside or crosses every plane.
  bool Sees(const Bounds& local, const Matrix4x4& m) const {
    const float* d = m.Data();
    const Vector3 c = local.center;
    const Vector3 e = local.extents;
    auto point = [&](int row) {
      return d[row] * c.x + d[4 + row] * c.y + d[8 + row] * c.z + d[12 + row];
    };
    auto reach = [&](int row) {
      return std::abs(d[row]) * e.x + std::abs(d[4 + row]) * e.y + std::abs(d[8 + row]) * e.z;
    };
    Vector3 center{point(0), point(1), point(2)};
    const float w = point(3);
    if (w != 0.0f && w != 1.0f) center = center / w;
    const Vector3 extents{reach(0), reach(1), reach(2)};
    for (int p = 0; p < 6; ++p) {
      const float distance = Vector3::Dot(_normals[p], center) + _distances[p];
      const Vector3& a = _absNormals[p];
      if (distance + (a.x * extents.x + a.y * extents.y + a.z * extents.z) < 0.0f) return false;
    }
    return true;
  }

 private:
  Vector3 _normals[6];
  Vector3 _absNormals[6];
  float _distances[6];
};

struct GeometryUtility {
  /// The six planes (left, right, bottom, top, near, far) of a view-projection matrix, normals
  /// pointing inwards.
  static std::array<Plane, 6> CalculateFrustumPlanes(const Matrix4x4& viewProjection);
  /// True when the box is inside or crosses every plane.
  static bool TestPlanesAABB(const std::array<Plane, 6>& planes, const Bounds& bounds);
};

}  // namespace velk
