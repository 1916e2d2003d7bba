// The two skills of the boss GiantArmorWorm: it burrows and surfaces under a hero, and it sprays a
// box in front of it. Made by the skill manager from their class keys and played by the boss's AI.
#pragma once

#include <cstdint>
#include <string>

#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"
#include "shooting/skills/monster/monster_skill_obj.h"

namespace Velk::ShootingGame {

/// Burrows with a protecting buff, marks where a hero stands, and two seconds later surfaces
/// there, hurting everyone around.
class VELK_REFLECT SkillGiantArmorWormAI1 : public MonsterSkillObj {
 public:
  SkillGiantArmorWormAI1();
  ~SkillGiantArmorWormAI1() override;

  void DoStart() override;
  void DoUpdate(float deltaTime) override;
  void DoDestroy() override {}
  bool MeetConditions() override { return MeetRangeConditions(); }

  std::string configEffect1;
  std::string configEffect2;
  std::string configEffect3;
  std::string configEffectBindPointName1;
  std::string configEffectBindPointName2;
  std::string configEffectBindPointName3;
  float configEffectDuration1 = 2.1f;
  float configEffectDuration2 = 2.0f;
  float configEffectDuration3 = 3.0f;
  float configAnimDuration1 = 2.433f;
  float configAnimDuration2 = 2.0f;
  float configAnimDuration3 = 1.833f;
  float configRadius = 3.0f;
  int32_t buffId = 0;
  /// Where the worm surfaces.
  velk::Vector3 pos;
  int32_t cameraShakeId = 9;
  std::string audioPath1 = "Audio/shoot_boss1005_skill1_1";
  std::string audioPath2 = "Audio/shoot_boss1005_skill1_2";

 private:
  void Burrow(ChaState& caster);
  void Surface(ChaState& caster);
};

/// Sprays a box 4 wide and 8 deep from its muzzle, hurting twice a second and giving its buff to
/// everyone but towers.
class VELK_REFLECT SkillGiantArmorWormAI2 : public MonsterSkillObj {
 public:
  SkillGiantArmorWormAI2();
  ~SkillGiantArmorWormAI2() override;

  void DoStart() override;
  void DoUpdate(float deltaTime) override;
  void DoDestroy() override;
  bool MeetConditions() override { return MeetRangeConditions(); }

  std::string configEffect1;
  std::string configEffect2;
  std::string configEffectBindPointName1;
  std::string configEffectBindPointName2 = "Muzzle";
  float configEffectDuration1 = 3.0f;
  float configEffectDuration2 = 3.0f;
  float configAnimDuration1 = 4.433f;
  /// The first tick, the length of the ticking window and the tick period.
  float configTime1 = 1.2f;
  float configTime2 = 3.0f;
  float configTime = 0.5f;
  /// The sprayed box: width, unused height, depth.
  velk::Vector3 shape{4.0f, 0.0f, 8.0f};
  int32_t buffId = 0;
  std::string audioPath1 = "Audio/shoot_boss1005_skill2";

  /// Whether the step from `prev` to `now` ticks: it enters the window or crosses a period.
  bool Ticks(float prev, float now) const;

 private:
  void Spray(ChaState& caster);

  EffectHandle effect1;
  EffectHandle effect2;
};

}  // namespace Velk::ShootingGame
