// The two skills of the monster MayflyTouch, which seizes a smaller monster of its own side: the
// first devours it for a buff, the second throws it at the heroes. Made by the skill manager from
// their class keys and played by the monster's AI. Either skill lets go of a seized monster when it
// is retired early, so that the monster can fight and die again.
#pragma once

#include <cstdint>
#include <string>

#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"
#include "shooting/skills/monster/monster_skill_obj.h"

namespace Velk::ShootingGame {

/// Walks to the nearest smaller monster, holds it, devours it and takes a buff; only below half
/// health.
class VELK_REFLECT SkillMayflyTouchAI1 : public MonsterSkillObj {
 public:
  SkillMayflyTouchAI1();
  ~SkillMayflyTouchAI1() override;

  void DoStart() override;
  void DoUpdate(float deltaTime) override;
  void DoDestroy() override;
  bool MeetConditions() override;

  std::string configEffect1;
  std::string configEffect2;
  std::string configEffectBindPointName1;
  std::string configEffectBindPointName2 = "Bone_mouth01";
  float configEffectDuration1 = 0.95f;
  float configEffectDuration2 = 1.5f;
  /// A multiplier of the caster's move speed while it walks to its prey.
  float moveSpeedPer = 2.0f;
  float configDistance2 = 15.0f;
  float configDuration1 = 1.867f;
  float configDuration2 = 1.5f;
  int32_t buffId = 9701;
  std::string audioPath1 = "Audio/shoot_boss1004_skill1_1";
  std::string audioPath2 = "Audio/shoot_boss1004_skill1_2";

 private:
  void Choose();
  void Approach(ChaState& caster);
  void Devour(ChaState& caster);
  void Release(ChaState& prey);

  /// The prey is held: stunned and immune until it is devoured or let go.
  bool holding = false;
};

/// Walks to a smaller monster at least 3 away, lifts it and throws it in an arc at its attack
/// target, hurting the heroes where it lands.
class VELK_REFLECT SkillMayflyTouchAI2 : public MonsterSkillObj {
 public:
  SkillMayflyTouchAI2();
  ~SkillMayflyTouchAI2() override;

  void DoStart() override;
  void DoUpdate(float deltaTime) override;
  void DoDestroy() override;
  bool MeetConditions() override;

  std::string configEffect1;
  std::string configEffect2;
  std::string configEffect3;
  std::string configEffectBindPointName1;
  std::string configEffectBindPointName2;
  std::string configEffectBindPointName3;
  float configEffectDuration1 = 0.75f;
  float configEffectDuration2 = 1.0f;
  /// The landing splash's life; an endless one (-1) still ends two seconds after the landing.
  float configEffectDuration3 = -1.0f;
  float moveSpeedPer = 2.0f;
  float configDistance2 = 15.0f;
  float configDistance3 = 3.0f;
  float configDuration1 = 1.833f;
  float configDuration2 = 0.55f;
  float configSpeed = 8.0f;
  /// Where the thrown monster left the ground.
  velk::Vector3 startPos;
  std::string audioPath1 = "Audio/shoot_boss1004_skill2_1";
  std::string audioPath2 = "Audio/shoot_boss1004_skill2_2";

 private:
  void Choose(ChaState& caster);
  void Approach(ChaState& caster, ChaState* aim);
  void WindUp(ChaState& caster);
  void Throw(ChaState& caster);
  void Land(ChaState& caster, ChaState& thrown, velk::Vector3 point);
  void Release(ChaState& thrown);

  /// The monster is lifted: stunned and unselectable until it lands or is let go.
  bool holding = false;
  /// Where the attack target stood when last seen, for a throw whose target went away.
  velk::Vector3 aimPoint;
};

}  // namespace Velk::ShootingGame
