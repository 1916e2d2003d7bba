// The roguelike lightning: bursts of strikes on enemies near the player, a boss first, empty ground
// when nobody is near. Owned by the holder's buff table.
#pragma once

#include <cstdint>
#include <string>

#include "engine/reflect/macros.h"
#include "shooting/skills/rogue/shoot_roguelike_buff.h"

namespace Velk::ShootingGame {

class VELK_REFLECT ShootRoguelikeBuff300201 : public ShootRoguelikeBurstBuff {
 public:
  ShootRoguelikeBuff300201();

  VELK_FIELD float _searchRadius = 0.0f;
  VELK_FIELD float _damageRadius = 0.0f;
  VELK_FIELD int32_t _damagePer = 0;
  VELK_FIELD int32_t _fixedDamage = 0;
  VELK_FIELD int32_t effectId = 376;
  VELK_NATIVE static inline const std::string audioPath1 = "Audio/rougelike_leiji";

 protected:
  void ApplyConfig(const RogueConfigRow& row) override;
  bool Step(float dt) override;

 private:
  void Strike();
};

}  // namespace Velk::ShootingGame
