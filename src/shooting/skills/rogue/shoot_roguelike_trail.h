// The roguelike burning trail: points of fire left where the player walks, each burning for a
// while and hurting enemies standing in it. Owned by the holder's buff table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"
#include "shooting/skills/rogue/shoot_roguelike_buff.h"

namespace velk {
class SceneObject;
}  // namespace velk

namespace Velk::ShootingGame {

class VELK_REFLECT ShootRoguelikeBuff300301 : public ShootRoguelikeBuffBase {
 public:
  ShootRoguelikeBuff300301();

  /// Makes the trail effect on the holder, then loads.
  void DoStart() override;
  void DoDestroy() override;

  VELK_FIELD float _scale = 1.0f;
  /// Seconds one trail point burns.
  VELK_FIELD float _fireDuration = 0.0f;
  VELK_FIELD float _damageRadius = 0.0f;
  /// Per second of standing in the fire.
  VELK_FIELD int32_t _fixedDamage = 0;
  VELK_FIELD int32_t _damagePer = 0;
  VELK_FIELD float _damageCD = 0.0f;
  VELK_FIELD velk::Vector3 lastPositon;
  VELK_FIELD int32_t effectId = 377;
  VELK_NATIVE static inline const std::string audioPath1 = "Audio/rougelike_huoxian";
  /// The burning points, with the seconds each has left.
  VELK_NATIVE std::vector<velk::Vector3> posList;
  VELK_NATIVE std::vector<float> durationList;

 protected:
  void ApplyConfig(const RogueConfigRow& row) override;
  bool Step(float dt) override;

 private:
  void OnTrailView(velk::SceneObject* view);

  EffectHandle effectEntity;
  RogueHitCooldowns cacheEnemys;
  RogueLoopSound audioSourceObj;
};

}  // namespace Velk::ShootingGame
