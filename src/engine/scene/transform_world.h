// How a transform's world matrix follows from its local pose and its parent's world matrix, in one
// place for the transforms and for the caches that work world matrices out themselves (a crowd's
// members, from their holders' poses): both get the same value to the bit. Included by the few
// files that need it.
#pragma once

#include "engine/math/float4.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"

namespace velk::detail {

/// Exactly no offset, turn or scale (the value types' own comparisons allow a tolerance).
inline bool IsIdentityPose(const Vector3& position, const Quaternion& rotation,
                           const Vector3& scale) {
  // Ten comparisons at once: every world write under a root passes through here.
  using simd::Float4;
  const simd::Int4 same =
      (Float4{position.x, position.y, position.z, rotation.x} == Float4{0.0f, 0.0f, 0.0f, 0.0f}) &
      (Float4{rotation.y, rotation.z, rotation.w, scale.x} == Float4{0.0f, 0.0f, 1.0f, 1.0f}) &
      (Float4{scale.y, scale.z, scale.z, scale.z} == Float4{1.0f, 1.0f, 1.0f, 1.0f});
  return simd::All(same);
}

/// The world matrix of a pose under a parent whose world matrix is `parent` (null: at a root),
/// by columns. A pose at the identity takes the parent's matrix as it is: model roots and their
/// bodies often sit exactly on their parents, and the product would only give it back. Always
/// inlined: its callers run it for every moving object, and a call would pass its matrices
/// through memory.
[[gnu::always_inline]] inline simd::Columns WorldColumnsOf(const Matrix4x4* parent,
                                                           const Vector3& position,
                                                           const Quaternion& rotation,
                                                           const Vector3& scale) {
  if (IsIdentityPose(position, rotation, scale)) {
    return simd::ColumnsOf(parent ? *parent : Matrix4x4::Identity());
  }
  const simd::Columns local = simd::TrsColumns(position, rotation, scale);
  return parent ? simd::ComposeColumns(simd::ColumnsOf(*parent), local) : local;
}
[[gnu::always_inline]] inline Matrix4x4 WorldOf(const Matrix4x4* parent, const Vector3& position,
                                                const Quaternion& rotation, const Vector3& scale) {
  return simd::ToMatrix(WorldColumnsOf(parent, position, rotation, scale));
}

}  // namespace velk::detail
