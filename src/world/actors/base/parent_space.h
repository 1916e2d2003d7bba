// The space of one parent under which a walk moves many drawn objects in a row (a crowd's
// holders under the soldier manager's root): the parent's world matrix, and whether the parent
// and its ancestors all sit exactly at the identity, looked up once instead of on every move. It
// holds while no transform's local pose or parent has changed since it was looked up or last
// moved a child (`Transform::ChangeCount`), and checks that itself. Kept by the walk.
#pragma once

#include <cstdint>

#include "engine/math/float4.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/vector3.h"
#include "engine/scene/transform.h"

class ParentSpace {
 public:
  /// Moves `drawn` to the world position `pos` exactly as `Transform::SetPosition` would, and
  /// gives in `world` (x, y, z; w is to be ignored) the world position that it then reads back,
  /// worked out as a read through its parent would. Looks the parent up again first when it is
  /// not the one kept or something moved since; false, with nothing done, for a root object.
  /// Inline: a crowd's walk makes one move a figure every frame, and the call and the copies of
  /// its values were a third of the move.
  [[gnu::always_inline]] bool Move(velk::Transform& drawn, const velk::Vector3& pos,
                                   velk::simd::Float4& world) {
    const velk::Transform* held = drawn.HeldParent();
    if (!held) return false;
    if (held != _parent || velk::Transform::ChangeCount() != _seen) [[unlikely]] {
      if (!Take(drawn.GetParent())) return false;
    }
    // A parent chain at the identity undoes nothing: each level hands the point on as it is.
    if (_identityChain) {
      drawn.SetLocalPosition(pos);
      world = PointOf(pos);
    } else {
      const velk::Vector3 local = _parent->InverseTransformPoint(pos);
      drawn.SetLocalPosition(local);
      world = PointOf(local);
    }
    _seen = velk::Transform::ChangeCount();
    return true;
  }

 private:
  /// Looks `parent` up; false for none.
  bool Take(const velk::Transform* parent);
  /// The sums of the parent's `TransformPoint`, which a world read of the holder makes.
  velk::simd::Float4 PointOf(const velk::Vector3& local) const {
    return velk::simd::CarryPoint(velk::simd::ColumnsOf(_world), velk::simd::Splat(local.x),
                                  velk::simd::Splat(local.y), velk::simd::Splat(local.z));
  }

  const velk::Transform* _parent = nullptr;
  uint64_t _seen = 0;
  /// `InverseTransformPoint` gives every point back unchanged.
  bool _identityChain = false;
  velk::Matrix4x4 _world;
};
