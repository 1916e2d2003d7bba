// The charge of the monster HardBeetle: it turns, winds up and runs eight units a second for a
// moment, hurting each hero in its way once. Made by the skill manager from its class key and
// played by the monster's AI.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"
#include "shooting/skills/monster/monster_skill_obj.h"

namespace Velk::ShootingGame {

class VELK_REFLECT SkillHardBeetleActive : public MonsterSkillObj {
 public:
  SkillHardBeetleActive();
  ~SkillHardBeetleActive() override;

  void DoStart() override;
  void DoUpdate(float deltaTime) override;
  void DoDestroy() override;

  std::string configEffectPath1;
  float configAnimDuration1 = 1.833f;
  float configAnimDuration2 = 0.633f;
  float configAnimDuration3 = 0.733f;
  float speed = 8.0f;
  std::string audioPath1 = "Audio/shoot_boss1006_skill1_1";
  std::string audioPath2 = "Audio/shoot_boss1006_skill1_2";

  /// The heroes hurt by this charge.
  VELK_NATIVE std::vector<int32_t> chaIdList;

 private:
  void Charge(ChaState& caster, float deltaTime);

  EffectHandle effectEntity1;
};

}  // namespace Velk::ShootingGame
