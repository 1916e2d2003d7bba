#include "world/actors/base/parent_space.h"

#include "engine/math/float4.h"
#include "engine/scene/transform.h"

void ParentSpace::Take(const velk::Transform* parent) {
  _parent = parent;
  if (!parent) return;
  _identityChain = true;
  for (const velk::Transform* up = parent; up && _identityChain; up = up->GetParent())
    _identityChain = up->HasIdentityPose();
  _world = parent->GetLocalToWorldMatrix();
  _seen = velk::Transform::ChangeCount();
}

bool ParentSpace::Move(velk::Transform& drawn, const velk::Vector3& pos, velk::Vector3& world) {
  const velk::Transform* held = drawn.HeldParent();
  if (!held) return false;
  if (held != _parent || velk::Transform::ChangeCount() != _seen) Take(drawn.GetParent());
  if (!_parent) return false;
  // A parent chain at the identity undoes nothing: each level hands the point on as it is.
  const velk::Vector3 local = _identityChain ? pos : _parent->InverseTransformPoint(pos);
  drawn.SetLocalPosition(local);
  _seen = velk::Transform::ChangeCount();
  // The sums of the parent's `TransformPoint`, which a world read of the holder makes.
  const velk::simd::Float4 at =
      velk::simd::CarryPoint(velk::simd::ColumnsOf(_world), velk::simd::Splat(local.x),
                             velk::simd::Splat(local.y), velk::simd::Splat(local.z));
  world = {at[0], at[1], at[2]};
  return true;
}
