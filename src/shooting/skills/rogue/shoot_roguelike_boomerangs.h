// The roguelike boomerangs: thrown along the player's facing, they brake and fly back through the
// player; from level 6 each shot throws a pair, forwards and backwards, that turns three quarters
// of a circle and leaves sideways. Owned by the holder's buff table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"
#include "shooting/skills/rogue/shoot_roguelike_buff.h"

namespace Velk::ShootingGame {

class VELK_REFLECT ShootRoguelikeBuff301101 : public ShootRoguelikeBurstBuff {
 public:
  ShootRoguelikeBuff301101();

  VELK_FIELD float _beginSpeed = 0.0f;
  /// Seconds of the outbound flight.
  VELK_FIELD float _startDecelerate = 0.0f;
  VELK_FIELD float _decelerateDuration = 0.0f;
  VELK_FIELD float _damageRadius = 0.0f;
  VELK_FIELD int32_t _damagePer = 0;
  VELK_FIELD int32_t _fixedDamage = 0;
  VELK_FIELD float _damageCD = 0.0f;
  /// Set at each load; not used.
  VELK_FIELD float _stateRotation = 0.0f;
  /// The loop's radius.
  VELK_FIELD float _rotationRadiu = 2.0f;
  /// The level of the last load.
  VELK_FIELD int32_t _level = 0;
  VELK_FIELD int32_t effectId1 = 383;
  VELK_NATIVE static inline const std::string audioPath1 = "Audio/rougelike_huixuanbiao";

  /// The flight of one boomerang, parallel to `effectList`.
  struct Flight {
    velk::Vector3 dir;
    /// 0 outbound, then 1 and 2 (braking and coming back, or entering and riding the loop), 3.
    int32_t step = 0;
    /// Seconds in the current phase.
    float duration = 0.0f;
    /// The loop path, chosen at the throw.
    bool isRotation = false;
    velk::Vector3 rotationCenterPos;
    velk::Vector3 startRotationPos;
    /// Degrees turned on the loop.
    float startRotationY = 0.0f;
    /// The direction out of the loop.
    velk::Vector3 endDir;
  };
  VELK_NATIVE const std::vector<Flight>& Flights() const { return _flights; }

 protected:
  void ApplyConfig(const RogueConfigRow& row) override;
  bool Step(float dt) override;

 private:
  /// This update's move of a boomerang at `position`.
  velk::Vector3 Advance(Flight& flight, velk::Vector3 position, float dt) const;
  void Fly(float dt);
  void Throw();

  std::vector<Flight> _flights;
  RogueHitCooldowns cacheEnemys;
};

}  // namespace Velk::ShootingGame
