// The roguelike projectile fans: bursts of projectiles launched one by one at the angles of the
// burst's size from the camera's direction, flying straight out and cutting the enemies on their
// way. Two members share the configuration and differ in reach and sound. Owned by the holder's
// buff table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"
#include "shooting/skills/rogue/shoot_roguelike_buff.h"

namespace Velk::ShootingGame {

class VELK_REFLECT ShootRoguelikeFanBuff : public ShootRoguelikeBurstBuff {
 public:
  /// The projectiles in flight stay with the effect manager; their loop sound ends.
  void DoDestroy() override;

  /// The launch angle of shot `index` of a burst of `count`, in degrees from the camera's
  /// direction: the table's row for 1 to 8 shots (the sixth of seven is 296), even spacing for
  /// larger bursts.
  VELK_NATIVE static float LaunchAngle(int32_t count, int32_t index);

  VELK_FIELD float _speed = 0.0f;
  VELK_FIELD float _damageRadius = 0.0f;
  VELK_FIELD int32_t _damagePer = 0;
  VELK_FIELD int32_t _fixedDamage = 0;
  VELK_FIELD float _damageCD = 0.0f;
  VELK_FIELD int32_t effectId1 = 0;
  /// Each projectile's direction, parallel to `effectList`.
  VELK_NATIVE std::vector<velk::Vector3> dirList;

 protected:
  /// `reach`: projectiles farther from the holder are removed; `loopPath`: the flight's loop
  /// sound, none when empty.
  ShootRoguelikeFanBuff(const char* configFunction, int32_t effect, float reach,
                        std::string loopPath);
  void ApplyConfig(const RogueConfigRow& row) override;
  /// A fresh burst, with the projectiles that the fan can have out at once made ahead.
  void AfterReload() override;
  bool Step(float dt) override;

 private:
  /// The most projectiles out at once around a standing holder: a burst starts at most every
  /// `_cd` + `_interval` x `_num` seconds and a projectile flies `_reach` / `_speed` seconds; one
  /// burst more for those that leave in the update in which the next ones come. 0 when the
  /// numbers bound nothing.
  int32_t MostInFlight() const;
  void Fly(float dt);
  void Launch(int32_t index);

  float _reach;
  std::string _loopPath;
  RogueHitCooldowns cacheEnemys;
  RogueLoopSound audioSourceObj;
};

/// Spinning heads that fly to 20 from the player, with their loop sound.
class VELK_REFLECT ShootRoguelikeBuff300901 : public ShootRoguelikeFanBuff {
 public:
  ShootRoguelikeBuff300901();
  VELK_NATIVE static inline const std::string audioPath1 = "Audio/rougelike_zhuantou";
};

/// Silent projectiles that fly to 2000 from the player. It reads the configuration of 300901.
class VELK_REFLECT ShootRoguelikeBuff301001 : public ShootRoguelikeFanBuff {
 public:
  ShootRoguelikeBuff301001();
};

}  // namespace Velk::ShootingGame
