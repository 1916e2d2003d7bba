// The shapes that physics queries hit, as components of scene objects. A collider takes part while
// it is enabled on an object that is active in the hierarchy; the object's layer decides which
// queries see it, and a trigger is hit unless a query leaves triggers out. Moving the transform,
// or changing the shape, counts from the next query on.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/base/object.h"
#include "engine/math/bounds.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"
#include "engine/scene/component.h"

namespace velk {

class Mesh;

namespace detail {
struct ColliderBody;
class PhysicsWorld;
}  // namespace detail

enum class ColliderShape : uint8_t { Box, Sphere, Mesh };

class VELK_REFLECT Collider : public Component {
 public:
  ~Collider() override;

  ColliderShape GetShape() const { return _shape; }
  bool IsTrigger() const { return _isTrigger; }
  void SetTrigger(bool trigger);
  /// The world-space box around the shape, brought up to date with its transform. Empty (a zero
  /// box at the object's position) while the collider takes no part in queries.
  Bounds GetBounds();

 protected:
  explicit Collider(ColliderShape shape);

  void OnEnable() override;
  void OnDisable() override;
  void OnLayerChanged() override;
  /// The shape's own values changed: the next query rebuilds it.
  void MarkShapeDirty();

 private:
  friend class detail::PhysicsWorld;

  VELK_FIELD bool _isTrigger = false;
  ColliderShape _shape;
  std::unique_ptr<detail::ColliderBody> _body;
};

/// A box of `size` around `center`, both in the object's own space. A size of 0 on an axis makes a
/// flat box that rays still hit.
class VELK_REFLECT BoxCollider : public Collider {
 public:
  BoxCollider() : Collider(ColliderShape::Box) {}

  Vector3 GetCenter() const { return _center; }
  void SetCenter(Vector3 center);
  Vector3 GetSize() const { return _size; }
  /// Negative components count as their magnitude.
  void SetSize(Vector3 size);

 private:
  VELK_FIELD Vector3 _center = Vector3::Zero();
  VELK_FIELD Vector3 _size = Vector3::One();
};

/// A sphere around `center`; the radius scales with the largest axis of the object's scale.
class VELK_REFLECT SphereCollider : public Collider {
 public:
  SphereCollider() : Collider(ColliderShape::Sphere) {}

  Vector3 GetCenter() const { return _center; }
  void SetCenter(Vector3 center);
  float GetRadius() const { return _radius; }
  /// Negative radii count as their magnitude.
  void SetRadius(float radius);

 private:
  VELK_FIELD Vector3 _center = Vector3::Zero();
  VELK_FIELD float _radius = 0.5f;
};

/// The triangles of a mesh, hit from either side. The triangles are read when the mesh is set (and
/// when the collider is next enabled); later edits of the mesh count once it is set again.
class VELK_REFLECT MeshCollider : public Collider {
 public:
  MeshCollider();
  ~MeshCollider() override;

  Mesh* GetSharedMesh() const;
  /// Null, or a mesh without triangles, leaves a collider that nothing hits.
  void SetSharedMesh(Mesh* mesh);

 private:
  VELK_FIELD Ref<Mesh> _sharedMesh;
};

}  // namespace velk
