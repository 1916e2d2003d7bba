// Conversions between rotation quaternions and orthonormal bases, shared by the quaternion and
// matrix code. Private to this folder.
#pragma once

#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"

namespace velk::detail {

/// The rotation whose matrix has the columns x, y and z (orthonormal, right-handed as a matrix).
Quaternion QuaternionFromBasis(Vector3 x, Vector3 y, Vector3 z);

}  // namespace velk::detail
