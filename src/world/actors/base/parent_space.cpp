/*
 * Looks a parent up for `Move` and stamps the result with the change count that later shows it is
 * stale.
 */
#include "world/actors/base/parent_space.h"

bool ParentSpace::Take(const velk::Transform* parent) {
  _parent = parent;
  if (!parent) return false;
  _identityChain = true;
  for (const velk::Transform* up = parent; up && _identityChain; up = up->GetParent())
    _identityChain = up->HasIdentityPose();
  _world = parent->GetLocalToWorldMatrix();
  _seen = velk::Transform::ChangeCount();
  return true;
}
