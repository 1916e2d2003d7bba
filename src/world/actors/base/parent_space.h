// The space of one parent under which a walk moves many drawn objects in a row (a crowd's
// holders under the soldier manager's root): the parent's world matrix, and whether the parent
// and its ancestors all sit exactly at the identity, looked up once instead of on every move. It
// holds while no transform's local pose or parent has changed since it was looked up or last
// moved a child (`Transform::ChangeCount`), and checks that itself. Kept by the walk.
#pragma once

#include <cstdint>

#include "engine/math/matrix4x4.h"
#include "engine/math/vector3.h"

namespace velk {
class Transform;
}  // namespace velk

class ParentSpace {
 public:
  /// Moves `drawn` to the world position `pos` exactly as `Transform::SetPosition` would, and
  /// gives in `world` the world position that it then reads back, worked out as a read through
  /// its parent would. Looks the parent up again first when it is not the one kept or something
  /// moved since; false, with nothing done, for a root object.
  bool Move(velk::Transform& drawn, const velk::Vector3& pos, velk::Vector3& world);

 private:
  void Take(const velk::Transform* parent);

  const velk::Transform* _parent = nullptr;
  uint64_t _seen = 0;
  /// `InverseTransformPoint` gives every point back unchanged.
  bool _identityChain = false;
  velk::Matrix4x4 _world;
};
