// The roguelike fire bottles: bottles thrown in a ring around the player that burst where they land
// and leave burning ground for a while, then are thrown again. Owned by the holder's buff table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"
#include "shooting/skills/rogue/shoot_roguelike_buff.h"

namespace Velk::ShootingGame {

class VELK_REFLECT ShootRoguelikeBuff300601 : public ShootRoguelikeBuffBase {
 public:
  /// The phases of a throw.
  enum Phase : int32_t {
    kThrow = 0,
    kStartFlight = 1,
    kInFlight = -1,
    kLanded = 2,
    kIgnition = 3,
    kBurning = 4,
  };

  ShootRoguelikeBuff300601();

  void DoDestroy() override;

  /// Read; the throws do not wait on it.
  VELK_FIELD float _cd = 0.0f;
  VELK_FIELD int32_t _num = 0;
  /// Seconds the ground burns.
  VELK_FIELD float _duration = 0.0f;
  VELK_FIELD float _damageRadius = 0.0f;
  VELK_FIELD float _throwRadius = 0.0f;
  /// World units a second.
  VELK_FIELD float _throwSpeed = 0.0f;
  VELK_FIELD int32_t _fixedDamage = 0;
  VELK_FIELD int32_t _damagePer = 0;
  VELK_FIELD float _damageCD = 0.0f;
  VELK_FIELD float _scale = 1.0f;
  VELK_FIELD float currFireDuration = 0.0f;
  VELK_FIELD int32_t effectId1 = 386;
  VELK_FIELD int32_t effectId2 = 380;
  VELK_FIELD int32_t effectId3 = 389;
  VELK_FIELD int32_t step = kThrow;
  VELK_FIELD velk::Vector3 centerPoint;
  VELK_NATIVE static inline const std::string audioPath1 = "Audio/rougelike_ranshaoping";
  /// The burning points.
  VELK_NATIVE std::vector<velk::Vector3> posList;
  /// Burning ground and impact effects, one per bottle; the bottles are `effectList`.
  VELK_NATIVE std::vector<EffectHandle> effectList2;
  VELK_NATIVE std::vector<EffectHandle> effectList3;

 protected:
  void ApplyConfig(const RogueConfigRow& row) override;
  bool Step(float dt) override;

 private:
  void Throw();
  void StartFlight();
  void OnBottleLanded();
  /// Entry `index` of `list` at bottle `index`'s position, shown and scaled.
  void ShowAtBottle(std::vector<EffectHandle>& list, size_t index, int32_t effectId);
  void Burn(float dt);

  RogueHitCooldowns cacheEnemys;
  /// The landing callback and a bottle's flight path, kept from throw to throw.
  velk::Delegate<void()> _onLanded;
  std::vector<velk::Vector3> _flightPath;
};

}  // namespace Velk::ShootingGame
