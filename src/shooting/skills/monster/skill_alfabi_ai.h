// The three skills of the boss Alfabi: a rain of strikes on random heroes, a fan of slow
// projectiles, and a ring of orbs that circles the boss, widening and narrowing. Made by the skill
// manager from their class keys and played by the boss's AI.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"
#include "shooting/runtime/character/cha_state.h"
#include "shooting/skills/monster/monster_skill_obj.h"

namespace Velk::ShootingGame {

/// Strikes on random heroes: about once a second for 12.5 seconds a warning mark shows where a
/// hero stands, and the strike lands there a second later.
class VELK_REFLECT SkillAlfabiAI1 : public MonsterSkillObj {
 public:
  SkillAlfabiAI1();
  ~SkillAlfabiAI1() override;

  void DoStart() override;
  void DoUpdate(float deltaTime) override;
  void DoDestroy() override {}
  bool MeetConditions() override { return MeetRangeConditions(); }

  std::string configEffect1;
  std::string configEffect2;
  float configAnimDuration1 = 1.0f;
  float configAnimDuration2 = 12.533f;
  float configAnimDuration3 = 1.467f;
  float configEffectDuration1 = 12.533f;
  float configEffectDuration2 = 2.0f;
  float configLogicRadius1 = 1.0f;
  int32_t buffId = 0;
  std::string audioPath1 = "Audio/shoot_boss1001_skill01";
  std::string audioPath2 = "Audio/shoot_boss1001_skill02";

  /// Strikes waiting to land: where, and the seconds left.
  VELK_NATIVE std::vector<velk::Vector3> skillTargetPos;
  VELK_NATIVE std::vector<float> skillTargetStartTime;

 private:
  void Strike(ChaState& caster);

  /// The aura on the boss while it strikes.
  EffectHandle effect;
};

/// A fan of slow projectiles from the boss's muzzle; each hero is hit once, by the first
/// projectile that reaches it.
class VELK_REFLECT SkillAlfabiAI2 : public MonsterSkillObj {
 public:
  SkillAlfabiAI2();
  ~SkillAlfabiAI2() override;

  void DoStart() override;
  void DoUpdate(float deltaTime) override;
  void DoDestroy() override;
  bool MeetConditions() override { return MeetRangeConditions(); }

  /// The yaw of projectile `index` of `count` spread over `angle` degrees, in whole degrees.
  static int32_t ProjectileYaw(int32_t angle, int32_t count, int32_t index);

  std::string configEffect1;
  std::string configEffect2;
  std::string configEffect3;
  std::string configEffectBindName1 = "Muzzle2";
  std::string configEffectBindName2 = "Muzzle2";
  std::string configEffectBindName3 = "Body";
  float configEffectLifeTime1 = 1.0f;
  float configEffectLifeTime2 = -1.0f;
  float configEffectLifeTime3 = 1.0f;
  float configAnimDuration1 = 1.5f;
  float configLogicTime = 0.5f;
  int32_t count = 4;
  int32_t angle = 51;
  float speed = 5.0f;
  float maxDistance = 30.0f;
  float radius = 0.8f;
  /// How far the first projectile has flown.
  float bulletMoveDistance = 0.0f;
  std::string audioPath1 = "Audio/shoot_boss1001_skill2";
  std::string audioPath2 = "Audio/shoot_boss1001_skill3_1";

  VELK_NATIVE std::vector<velk::Vector3> bulletDirections;

 private:
  void Launch(ChaState& caster);
  void Fly(float deltaTime);

  std::vector<EffectHandle> bullets;
  /// Where each projectile is, whether or not its effect still shows.
  std::vector<velk::Vector3> bulletPositions;
  /// The heroes hit so far.
  std::vector<ChaLink> cacheChas;
};

/// A ring of orbs around the boss that turns, widens to 11 and narrows back to 2, twice; a hero
/// is hit at most once every 0.3 seconds, whichever orb touches it.
class VELK_REFLECT SkillAlfabiAI3 : public MonsterSkillObj {
 public:
  SkillAlfabiAI3();
  ~SkillAlfabiAI3() override;

  void DoStart() override;
  void DoUpdate(float deltaTime) override;
  void DoDestroy() override;
  bool MeetConditions() override { return MeetRangeConditions(); }

  std::string configEffect1;
  std::string configEffect2;
  float configAnimDuration1 = 1.5f;
  float configLogicTime = 0.633f;
  float configEffectLifeTime1 = -1.0f;
  float configEffectLifeTime2 = 1.0f;
  std::string configEffectBindName2 = "Body";
  int32_t count = 5;
  float oneRevolutionTime = 10.0f;
  float expansionSpeed = 2.0f;
  float expansionMaxDistance = 11.0f;
  float expansionMinDistance = 2.0f;
  /// Widen-and-narrow cycles left.
  float expansionTimes = 2.0f;
  float radius = 0.8f;
  float damageCD = 0.3f;
  velk::Vector3 centerPoint;
  bool isExpansion = true;
  std::string audioPath1 = "Audio/shoot_boss1001_skill3";
  std::string audioPath2 = "Audio/shoot_boss1001_skill3_1";

 private:
  void Spawn(ChaState& caster);
  void Orbit(ChaState& caster, float deltaTime);
  void Touch(ChaState& target);

  std::vector<EffectHandle> bullets;
  std::vector<velk::Vector3> bulletPositions;
  /// The heroes touched so far, and the seconds before each can be hit again.
  std::vector<ChaLink> cacheChas;
  std::vector<float> damageTimeList;
};

}  // namespace Velk::ShootingGame
