// The two skills of the boss Tyrant: a slam that hurts a sector in front of it, and a charge that
// carries the heroes it hits along with it. Made by the skill manager from their class keys and
// played by the boss's AI.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/reflect/macros.h"
#include "shooting/runtime/character/cha_state.h"
#include "shooting/skills/monster/monster_skill_obj.h"

namespace Velk::ShootingGame {

/// Shows its three slam effects, shakes the camera and hurts a sector of 7 units and 105 degrees
/// in front of it.
class VELK_REFLECT SkillTyrantAI1 : public MonsterSkillObj {
 public:
  /// The slam's sector.
  static constexpr float kSlamRadius = 7.0f;
  static constexpr float kSlamDegree = 105.0f;

  SkillTyrantAI1();
  ~SkillTyrantAI1() override;

  void DoStart() override;
  void DoUpdate(float deltaTime) override;
  void DoDestroy() override;

  float configAnimDuration1 = 4.667f;
  float logicTime1 = 2.33f;
  int32_t cameraShakeId = 10;
  int32_t configEffectId1 = 391;
  int32_t configEffectId2 = 392;
  int32_t configEffectId3 = 393;
  std::string audioPath1 = "Audio/BOSS_p2001_SkillA";

 private:
  EffectHandle effectEntity1;
  EffectHandle effectEntity2;
  EffectHandle effectEntity3;
};

/// Turns, winds up and charges 24 units a second for half a second; the heroes it hits are
/// carried along until the charge ends.
class VELK_REFLECT SkillTyrantAI2 : public MonsterSkillObj {
 public:
  SkillTyrantAI2();
  ~SkillTyrantAI2() override;

  void DoStart() override;
  void DoUpdate(float deltaTime) override;
  void DoDestroy() override;

  float configAnimDuration1 = 1.0f;
  float configAnimDuration2 = 0.5f;
  float configAnimDuration3 = 1.4f;
  float speed = 24.0f;
  int32_t configEffectId1 = 395;
  int32_t configEffectId2 = 394;
  std::string audioPath1 = "Audio/BOSS_p2001_SkillB";

 private:
  void Charge(ChaState& caster, float deltaTime);

  EffectHandle effectEntity1;
  EffectHandle effectEntity2;
  /// The heroes hit by this charge, carried along with it.
  std::vector<ChaLink> chaList;
};

}  // namespace Velk::ShootingGame
