// Frustum planes and box tests for culling.
#pragma once

#include <array>

#include "engine/math/bounds.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/plane.h"

namespace velk {

struct GeometryUtility {
  /// The six planes (left, right, bottom, top, near, far) of a view-projection matrix, normals
  /// pointing inwards.
  static std::array<Plane, 6> CalculateFrustumPlanes(const Matrix4x4& viewProjection);
  /// True when the box is inside or crosses every plane.
  static bool TestPlanesAABB(const std::array<Plane, 6>& planes, const Bounds& bounds);
};

}  // namespace velk
