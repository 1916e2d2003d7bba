// The roguelike drones: a drone teammate that the upgrade arms with the level's weapon and lets
// attack and rest in turn. The drone is a unit of our side run by the level; the buff, owned by
// the holder's buff table, only switches its attack permission.
#pragma once

#include <cstdint>

#include "engine/reflect/macros.h"
#include "shooting/runtime/character/cha_state.h"
#include "shooting/skills/rogue/shoot_roguelike_buff.h"

namespace Velk::ShootingGame {

class VELK_REFLECT ShootRoguelikeDroneBuff : public ShootRoguelikeBuffBase {
 public:
  VELK_FIELD int32_t _weaponId = 0;
  /// Seconds of the attack and the rest phases.
  VELK_FIELD float _attackStatusDuration = 0.0f;
  VELK_FIELD float _idleStatusDuration = 0.0f;
  /// 1 attacking, 2 resting.
  VELK_FIELD float step = 1.0f;
  VELK_FIELD float currAttackStatusDuration = 0.0f;
  VELK_FIELD float currIdleStatusDuration = 0.0f;

  /// The drone while it lives the life it had when the buff took it.
  VELK_PROPERTY ChaState* GetUav() const { return uavChaState.Get(); }

 protected:
  /// `recheck`: the drone's attributes are rebuilt after it is re-armed.
  ShootRoguelikeDroneBuff(const char* configFunction, int32_t droneConfigId, bool recheck);
  void ApplyConfig(const RogueConfigRow& row) override;
  bool Step(float dt) override;

 private:
  void FindOrMakeDrone();

  int32_t _droneConfigId;
  bool _recheck;
  /// The buff looks for its drone once; whatever becomes of it, it never takes another.
  bool _droneTaken = false;
  ChaLink uavChaState;
};

/// Drone 299996; rebuilds its attributes after re-arming.
class VELK_REFLECT ShootRoguelikeBuff300401 : public ShootRoguelikeDroneBuff {
 public:
  ShootRoguelikeBuff300401();
};

/// Drone 299997; keeps its attributes as they were.
class VELK_REFLECT ShootRoguelikeBuff300501 : public ShootRoguelikeDroneBuff {
 public:
  ShootRoguelikeBuff300501();
};

}  // namespace Velk::ShootingGame
