// Moves a shooting character by the velocity its owner asks for this frame, with speed easing and
// wall sliding on the walkable area for the main player, and applies forced moves (knock-backs,
// dashes) clipped by the walkable area. A component on the character's root, driven by the
// character every frame.
#pragma once

#include <cstdint>

#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"
#include "engine/scene/component.h"

namespace Velk::ShootingGame {

class ChaState;
class MapInfo;
enum class MoveType : int32_t;

class VELK_REFLECT UnitMove : public velk::Component {
 public:
  /// Stores this frame's velocity and forced velocity (units per second) while moving is allowed.
  void MoveBy(velk::Vector3 velocity, velk::Vector3 forceMove);
  /// Moves by the stored velocities over the scaled frame time, then forgets them.
  void DoUpdate(float deltaTime, ChaState* chaState);
  /// The step itself, for a main player with the walkable area of `map` or for anyone else.
  VELK_NATIVE void Step(float deltaTime, bool mainPlayer, MapInfo* map);
  void StopMoving() { velocity = velk::Vector3::Zero(); }
  VELK_PROPERTY velk::Vector3 GetMoveDirection() const { return velocity; }
  void DisableMove() {
    StopMoving();
    canMove = false;
  }
  /// Allows moving again.
  void EnableRotate() { canMove = true; }
  VELK_PROPERTY bool GetHitObstacle() const { return _hitObstacle; }
  VELK_PROPERTY float GetLastMoveDistance() const { return lastMoveDistance; }
  VELK_PROPERTY void SetLastMoveDistance(float value) { lastMoveDistance = value; }

  VELK_FIELD bool canMove = true;
  VELK_FIELD MoveType moveType{};
  VELK_FIELD float bodyRadius = 0.25f;
  VELK_FIELD bool ignoreBorder = true;

 private:
  /// The eased speed of the main player this update.
  float EaseSpeed(float wanted);

  bool _hitObstacle = false;
  velk::Vector3 velocity;
  velk::Vector3 forceMove;
  float lastMoveDistance = 0.0f;
};

}  // namespace Velk::ShootingGame
