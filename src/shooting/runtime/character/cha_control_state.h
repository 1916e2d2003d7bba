// The permissions of a shooting character and the forced moves queued on it. Values.
#pragma once

#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"

namespace Velk::ShootingGame {

/// Five permissions combined by AND: any source can take one away, none can give it back.
struct VELK_REFLECT ChaControlState {
  bool canMove = true;
  bool canRotate = true;
  bool canUseSkill = true;
  bool canAttack = true;
  bool canSearchTarget = true;

  /// Every permission granted.
  VELK_NATIVE static const ChaControlState origin;
  /// Every permission taken away.
  VELK_NATIVE static const ChaControlState stun;
  VELK_PROPERTY static ChaControlState GetOriginState() { return origin; }
  VELK_PROPERTY static ChaControlState GetStunState() { return stun; }

  /// Grants every permission again.
  void Origin() { *this = origin; }

  ChaControlState operator+(const ChaControlState& other) const {
    return {canMove && other.canMove, canRotate && other.canRotate,
            canUseSkill && other.canUseSkill, canAttack && other.canAttack,
            canSearchTarget && other.canSearchTarget};
  }
  bool operator==(const ChaControlState& other) const = default;
};

inline const ChaControlState ChaControlState::origin{true, true, true, true, true};
inline const ChaControlState ChaControlState::stun{false, false, false, false, false};

/// A forced move (a knock-back, a dash): the whole displacement `velocity` spread over `inTime`.
struct VELK_REFLECT MovePreorder {
  velk::Vector3 velocity;
  float inTime = 0.0f;
  /// Seconds left.
  float duration = 0.0f;

  MovePreorder() = default;
  MovePreorder(velk::Vector3 velocity, float duration)
      : velocity(velocity), inTime(duration), duration(duration) {}

  /// Spends `time` of the move and gives its speed.
  velk::Vector3 VeloInTime(float time);
};

}  // namespace Velk::ShootingGame
