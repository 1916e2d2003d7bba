// The kinds of soldier that troop data names, how a role aims in a fight, and the callback through
// which an attacker hears that the soldier it aims at moved.
#pragma once

#include <cstdint>

#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"

enum class VELK_REFLECT SoldierType : int32_t {
  None = 0,
  Infantry = 1,
  Aircraft = 2,
  Armor = 3,
  Truck = 4,
  MonsterCamp = 6,
  Hero = 7,
  BigBattleInfantry = 9,
  BigBattleAircraft = 10,
  BigBattleArmor = 11,
  BigBattleTruck = 12,
  Fly = 14,
  Zombie = 15,
};

/// `Soldier`: a role aims at single enemy soldiers; `Arm`: at the enemy troop's position.
enum class VELK_REFLECT AttackTarget : int32_t {
  Soldier = 0,
  Arm = 1,
};

/// Told when the soldier it registered with moves.
class VELK_REFLECT ITargetPosChange {
 public:
  virtual ~ITargetPosChange() = default;
  virtual void TargetPosChange(velk::Vector3 pos) = 0;
};
