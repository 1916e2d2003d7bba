// The shell barrage of the monster ManheiMecha: six points around it, one in each 60-degree
// direction, are marked and shelled in three waves of two. Made by the skill manager from its
// class key and played by the monster's AI.
#pragma once

#include <string>
#include <vector>

#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"
#include "shooting/skills/monster/monster_skill_obj.h"

namespace Velk::ShootingGame {

class VELK_REFLECT SkillManheiMechaActive : public MonsterSkillObj {
 public:
  SkillManheiMechaActive();
  ~SkillManheiMechaActive() override;

  void DoStart() override;
  void DoUpdate(float deltaTime) override;

  std::string configEffectPath1;
  std::string configEffectPath2;
  std::string configEffectPath3;
  float configEffectDuration1 = 2.5f;
  float configEffectDuration2 = 1.0f;
  float configEffectDuration3 = 1.5f;
  float configAnimDuration1 = 2.5f;
  /// When each wave's marks show; its shells fall a second later.
  VELK_NATIVE std::vector<float> configLogicTime{2.2f, 2.7f, 3.2f};
  /// The probe distance of the points (between the two), and the shells' blast radius.
  float configLogicRadius = 8.0f;
  float configLogicRadius1 = 12.0f;
  float configLogicRadius2 = 1.5f;
  std::string audioPath1 = "Audio/shoot_boss3001_skill1_1";
  std::string audioPath2 = "Audio/shoot_boss3001_skill1_2";

  /// The shell points in a shuffled order; two per wave.
  VELK_NATIVE std::vector<velk::Vector3> targetPosList;

 private:
  void PickPoints(ChaState& caster);
  void Shell(size_t wave);
};

}  // namespace Velk::ShootingGame
