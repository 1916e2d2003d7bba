// Two small monster skills: the death explosion, which marks the weakest hero with a buff, and
// the suicide explosion of a monster that blows itself up among the heroes. Made by the skill
// manager from their class keys.
#pragma once

#include <cstdint>
#include <string>

#include "engine/reflect/macros.h"
#include "shooting/skills/monster/monster_skill_obj.h"

namespace Velk::ShootingGame {

/// Gives its buff to the hero with the fewest hit points, a moment into the skill animation.
class VELK_REFLECT SkillDeathExplosion : public MonsterSkillObj {
 public:
  SkillDeathExplosion();
  ~SkillDeathExplosion() override;

  void DoStart() override;
  void DoUpdate(float deltaTime) override;
  void DoDestroy() override {}

  /// The hero a mark goes to: the first of `ourChars` unless a later one has fewer hit points or
  /// the one chosen so far has none.
  static ChaState* Weakest();

  int32_t configBuffId = 0;
  float configAnimDuration = 0.0f;
  float configLogicTime = 0.3f;

 private:
  /// The mark has been given: a frame that ends exactly on the moment would otherwise give it again
  /// in the next frame, whose start is still on it.
  bool marked = false;
};

/// Swells for the length of its skill animation, then blows up, hurting the heroes within 2.5
/// units, and dies.
class VELK_REFLECT SkillSuicideExplosion : public MonsterSkillObj {
 public:
  SkillSuicideExplosion();
  ~SkillSuicideExplosion() override;

  void DoStart() override;
  void DoUpdate(float deltaTime) override;
  void DoDestroy() override {}
  bool MeetConditions() override { return MeetRangeConditions(); }

  float configAnimDuration = 2.0f;
  std::string configEffect1;
  std::string configEffect2;
  float configLogicRadius1 = 2.5f;
  std::string audioPath1 = "Audio/shoot_monster8004_attack";
};

}  // namespace Velk::ShootingGame
