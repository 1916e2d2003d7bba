// A box or an upright capsule that carves a hole into the live walkable surface around its object.
// It carves while enabled on an active object; moving or resizing it carves anew at the next query.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"
#include "engine/scene/component.h"

namespace velk {

namespace detail {
struct ObstacleState;
class NavWorld;
}  // namespace detail

enum class NavMeshObstacleShape : uint8_t { Capsule, Box };

class VELK_REFLECT NavMeshObstacle : public Component {
 public:
  NavMeshObstacle();
  ~NavMeshObstacle() override;

  NavMeshObstacleShape GetShape() const { return _shape; }
  void SetShape(NavMeshObstacleShape shape);
  Vector3 GetCenter() const { return _center; }
  void SetCenter(Vector3 center);
  /// The box's full size, in the object's own space.
  Vector3 GetSize() const { return _size; }
  void SetSize(Vector3 size);
  float GetRadius() const { return _radius; }
  void SetRadius(float radius);
  float GetHeight() const { return _height; }
  void SetHeight(float height);

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class detail::NavWorld;

  void MarkDirty();

  VELK_FIELD NavMeshObstacleShape _shape = NavMeshObstacleShape::Box;
  VELK_FIELD Vector3 _center = Vector3::Zero();
  VELK_FIELD Vector3 _size = Vector3::One();
  VELK_FIELD float _radius = 0.5f;
  VELK_FIELD float _height = 2.0f;
  std::unique_ptr<detail::ObstacleState> _state;
};

}  // namespace velk
