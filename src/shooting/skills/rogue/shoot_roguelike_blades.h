// The roguelike blades: in timed bursts, blades appear around the player, widen to their orbit,
// circle it cutting enemies and enemy bullets, and retract at the burst's end. Owned by the
// holder's buff table.
#pragma once

#include <cstdint>
#include <string>

#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"
#include "shooting/skills/rogue/shoot_roguelike_buff.h"

namespace Velk::ShootingGame {

class VELK_REFLECT ShootRoguelikeBuff300101 : public ShootRoguelikeBurstBuff {
 public:
  ShootRoguelikeBuff300101();

  void DoDestroy() override;
  /// Places the blades around the holder, hidden.
  void CreateEffects();

  /// The orbit radius.
  VELK_FIELD float _radius = 2.0f;
  /// A blade's hit radius.
  VELK_FIELD float _fireRadius = 0.6f;
  /// Seconds per full turn.
  VELK_FIELD float _speed = 2.0f;
  VELK_FIELD float _damagePer = 0.0f;
  VELK_FIELD int32_t _fixedDamage = 0;
  /// Seconds of one burst.
  VELK_FIELD float _duration = 0.0f;
  /// Seconds before a blade hits the same unit again.
  VELK_FIELD float _damageCD = 300.0f;
  /// The radius at which blades appear and retract.
  VELK_FIELD float _bornRadius = 1.5f;
  /// Seconds of the appear and retract ramps.
  VELK_FIELD float _bornDuration = 0.0f;
  /// Read and not used.
  VELK_FIELD float _bornAlpha = 70.0f;
  VELK_FIELD float _scale = 1.0f;
  VELK_FIELD int32_t effectId = 375;
  VELK_FIELD velk::Vector3 centerPoint;
  VELK_FIELD float currBornDuration = 0.0f;
  VELK_NATIVE static inline const std::string audioPath1 = "Audio/rougelike_daopian";

 protected:
  void ApplyConfig(const RogueConfigRow& row) override;
  void AfterReload() override;
  bool Step(float dt) override;

 private:
  /// Where blade `index` appears: its slot's direction at `radius` from the holder, 1 up.
  velk::Vector3 SlotPosition(size_t index, float radius) const;
  void MoveBlade(EffectEntity& blade, float dt);
  void CutAround(velk::Vector3 bladePosition);

  RogueHitCooldowns cacheChas;
  RogueLoopSound audioSourceObj;
};

}  // namespace Velk::ShootingGame
