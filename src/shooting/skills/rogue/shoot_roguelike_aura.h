// The roguelike damage aura: a field around the player that hurts every enemy in it, each at most
// once per hit interval. Owned by the holder's buff table.
#pragma once

#include <cstdint>
#include <string>

#include "engine/reflect/macros.h"
#include "shooting/skills/rogue/shoot_roguelike_buff.h"

namespace Velk::ShootingGame {

class VELK_REFLECT ShootRoguelikeBuff300801 : public ShootRoguelikeBuffBase {
 public:
  ShootRoguelikeBuff300801();

  void DoDestroy() override;
  /// Makes the aura on the holder once; scales it at every reload.
  void CreateEffects();

  VELK_FIELD float _radius = 0.0f;
  VELK_FIELD float _scale = 1.0f;
  VELK_FIELD int32_t _fixedDamage = 0;
  VELK_FIELD int32_t _damagePer = 0;
  VELK_FIELD float _damageCD = 0.0f;
  VELK_FIELD int32_t effectId = 382;
  VELK_NATIVE static inline const std::string audioPath1 = "Audio/rougelike_lichang";

 protected:
  void ApplyConfig(const RogueConfigRow& row) override;
  void AfterReload() override { CreateEffects(); }
  bool Step(float dt) override;

 private:
  EffectHandle effectEntity;
  RogueHitCooldowns cacheEnemys;
  RogueLoopSound audioSourceObj;
};

}  // namespace Velk::ShootingGame
