/*
 * Each setter stores its value and then calls MarkShapeDirty, so that the next query rebuilds the
 * shape.
 */
#include "engine/physics/collider.h"

#include <cmath>

#include "engine/gfx/mesh.h"

namespace velk {

void BoxCollider::SetCenter(Vector3 center) {
  _center = center;
  MarkShapeDirty();
}

void BoxCollider::SetSize(Vector3 size) {
  // A size of (-2, 1, 0) is kept as (2, 1, 0).
  _size = Vector3(std::fabs(size.x), std::fabs(size.y), std::fabs(size.z));
  MarkShapeDirty();
}

void SphereCollider::SetCenter(Vector3 center) {
  _center = center;
  MarkShapeDirty();
}

void SphereCollider::SetRadius(float radius) {
  _radius = std::fabs(radius);
  MarkShapeDirty();
}

MeshCollider::MeshCollider() : Collider(ColliderShape::Mesh) {}

MeshCollider::~MeshCollider() = default;

Mesh* MeshCollider::GetSharedMesh() const { return _sharedMesh.Get(); }

void MeshCollider::SetSharedMesh(Mesh* mesh) {
  _sharedMesh = Ref<Mesh>(mesh);
  // Marked even if the mesh is the same one, so setting it again picks up its edits.
  MarkShapeDirty();
}

}  // namespace velk
