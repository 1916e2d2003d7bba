// The skill of the monster BigBug: three lobbed acid shots at the heroes, each leaving a poisonous
// zone for six seconds that gives its two buffs to every hero standing in it. Made by the skill
// manager from its class key and played by the monster's AI.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"
#include "shooting/skills/monster/monster_skill_obj.h"

namespace Velk::ShootingGame {

class VELK_REFLECT SkillBigBugAI : public MonsterSkillObj {
 public:
  /// Shots fired per cast.
  static constexpr int32_t kShotCount = 3;

  SkillBigBugAI();
  ~SkillBigBugAI() override;

  void DoStart() override;
  void DoUpdate(float deltaTime) override;
  void DoDestroy() override {}
  bool MeetConditions() override { return MeetRangeConditions(); }

  std::string configEffect1;
  std::string configEffect2;
  std::string configEffect3;
  std::string configEffect4;
  float configLogicTime1 = 0.9f;
  float configLogicTime2 = 0.95f;
  float configLogicInterval = 0.1f;
  float configLogicDuration = 1.2f;
  float configLogicRadius1 = 2.0f;
  std::string bindPointName = "Muzzle";
  int32_t configBuffId1 = 9401;
  int32_t configBuffId2 = 9501;
  std::string audioPath1 = "Audio/shoot_boss1003_skill01_1";
  std::string audioPath2 = "Audio/shoot_boss1003_skill01_2";

  /// The zones, by impact; an entry leaves when its zone ends.
  VELK_NATIVE std::vector<velk::Vector3> skillTargetPosList;
  /// The skill times of the impacts and of the zones' ends.
  VELK_NATIVE std::vector<float> startTimeList;
  VELK_NATIVE std::vector<float> endTimeList;

 private:
  void Fire(ChaState& caster, int32_t shot);
  void FaceTravel();
  void Impact(size_t index);
  void Poison();

  /// The flying projectiles, and where each was a frame ago.
  std::vector<EffectHandle> effectList;
  std::vector<velk::Vector3> effectLastPositionList;
  /// Shots fired so far this cast.
  int32_t shotsFired = 0;
};

}  // namespace Velk::ShootingGame
