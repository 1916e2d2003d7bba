// The roguelike missiles: bursts of missiles that fly from the player to a boss, a random enemy or
// a random point near the player and explode there. Owned by the holder's buff table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"
#include "shooting/skills/rogue/shoot_roguelike_buff.h"

namespace Velk::ShootingGame {

class VELK_REFLECT ShootRoguelikeBuff300701 : public ShootRoguelikeBurstBuff {
 public:
  ShootRoguelikeBuff300701();

  /// World units a second.
  VELK_FIELD float _speed = 0.0f;
  VELK_FIELD float _searchRadius = 0.0f;
  VELK_FIELD float _damageRadius = 0.0f;
  VELK_FIELD int32_t _damagePer = 0;
  VELK_FIELD int32_t _fixedDamage = 0;
  /// Set by the range modifier; the flight does not read it.
  VELK_FIELD float _scale = 1.0f;
  VELK_FIELD int32_t effectId1 = 387;
  VELK_FIELD int32_t effectId2 = 381;
  // The clip names are swapped: the launch plays "baozha", the explosion "fashe".
  VELK_NATIVE static inline const std::string audioPath1 = "Audio/rougelike_huojiandan_fashe";
  VELK_NATIVE static inline const std::string audioPath2 = "Audio/rougelike_huojiandan_baozha";
  /// Each missile's target, parallel to `effectList`.
  VELK_NATIVE std::vector<velk::Vector3> targetPosList;

 protected:
  void ApplyConfig(const RogueConfigRow& row) override;
  bool Step(float dt) override;

 private:
  void Fly(float dt);
  void Launch();
};

}  // namespace Velk::ShootingGame
