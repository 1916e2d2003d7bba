// Turns a shooting character, or one node of it (a tower's turret), toward a wanted angle about one
// axis by at most `rotateSpeed` degrees an update, the shorter way. A component on the character's
// root, driven by the character every frame.
#pragma once

#include "engine/base/object.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"
#include "engine/scene/component.h"

namespace velk {
class Transform;
}  // namespace velk

namespace Velk::ShootingGame {

class VELK_REFLECT UnitRotate : public velk::Component {
 public:
  /// The node that turns: the one set, else the component's own.
  VELK_PROPERTY velk::Transform* GetRotateNode() const;
  void SetRotateNode(velk::Transform* rotateTransform, velk::Vector3 rotateAxis);
  void RotateTo(float degree) { targetDegree = degree; }
  /// Aims along the ground direction (x, z): (0, 1) is 0 degrees, (1, 0) is 90.
  void RotateTo(float x, float z);
  void RotateBy(float degree);
  void DisableRotate();
  void EnableRotate() { canRotate = true; }
  bool DoneRotate() const;
  /// One turning step; `deltaTime` is not used.
  void DoUpdate(float deltaTime);
  /// The node's local angle about the axis, in [0, 360).
  VELK_PROPERTY float GetCurrentAngle() const;
  VELK_PROPERTY float GetTargetDegree() const { return targetDegree; }

  VELK_FIELD bool canRotate = true;
  VELK_FIELD float rotateSpeed = 0.0f;
  VELK_FIELD float targetDegree = 0.0f;

 private:
  velk::Weak<velk::Transform> _rotateNode;
  velk::Vector3 _rotateAxis = velk::Vector3::Up();
};

}  // namespace Velk::ShootingGame
