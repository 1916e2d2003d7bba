// A simple camera follower: while enabled it takes over from the shooting camera's own follow and
// keeps its object at an offset from the followed object; while disabled it hands the follow back.
// Placed on a camera object in the level's authoring data.
#pragma once

#include "engine/base/object.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"
#include "engine/scene/component.h"

namespace velk {
class SceneObject;
}  // namespace velk

namespace Velk::ShootingGame {

class VELK_REFLECT CamFollow : public velk::Component {
 public:
  VELK_FIELD bool isEnable = false;
  VELK_FIELD velk::Vector3 offset = velk::Vector3(0.0f, 11.0f, -10.6f);
  /// The main player's object when unset.
  VELK_FIELD velk::Weak<velk::SceneObject> followCharacter;

 protected:
  void LateUpdate() override;
};

}  // namespace Velk::ShootingGame
