/*
 * Runs two skills that each wait for a moment on the skill clock and then act once. The death
 * explosion needs its caster alive only at the moment of the mark, then waits out the animation.
 * The suicide explosion needs it alive in every frame up to the blast, and ends by killing it.
 */
#include "shooting/skills/monster/skill_explosions.h"

#include "shooting/runtime/character/cha_state.h"
#include "shooting/runtime/character/character_manager.h"
#include "shooting/runtime/character/shape.h"

namespace Velk::ShootingGame {
namespace {

/// The swelling on the monster, and the burn on each hero it catches.
constexpr float kSwellLifeTime = 3.5f;
constexpr float kBurnLifeTime = 1.7f;
constexpr const char* kBurnBindPoint = "Body";

// A character without a resource counts as having 0 hit points.
int32_t HpOf(const ChaState& character) { return character.resource ? character.resource->hp : 0; }

}  // namespace

SkillDeathExplosion::SkillDeathExplosion() = default;
SkillDeathExplosion::~SkillDeathExplosion() = default;

void SkillDeathExplosion::DoStart() {
  BaseSkillObj::DoStart();
  configBuffId = info->buffId1;
  configAnimDuration = info->skillAnimDuration;
  if (ChaState* caster = GetCaster()) caster->PlaySkillAnim(info->skillAnimName);
}

ChaState* SkillDeathExplosion::Weakest() {
  CharacterManager* registry = CharacterManager::TryInstance();
  if (!registry) return nullptr;
  ChaState* chosen = nullptr;
  for (const velk::Ref<ChaState>& character : registry->ourChars) {
    if (!character) continue;
    // A choice at 0 gives way to whoever comes next: with 30, 0 and 20 hit points the pass chooses
    // 30, then 0, then 20.
    if (!chosen || HpOf(*character) < HpOf(*chosen) || HpOf(*chosen) == 0) chosen = character.Get();
  }
  return chosen;
}

void SkillDeathExplosion::DoUpdate(float deltaTime) {
  AdvanceClock(deltaTime);
  if (!marked && timeElapsed >= configLogicTime && prevTime <= configLogicTime) {
    marked = true;
    ChaState* caster = GetCaster();
    if (!caster || caster->IsDead) {
      StopAndFinish();
      return;
    }
    GiveBuff(Weakest(), configBuffId);
  }
  // Tested after the mark, so a long frame that passes both moments still gives the buff before
  // the skill ends.
  if (timeElapsed >= configAnimDuration && prevTime <= configAnimDuration) StopAndFinish();
}

SkillSuicideExplosion::SkillSuicideExplosion() = default;
SkillSuicideExplosion::~SkillSuicideExplosion() = default;

void SkillSuicideExplosion::DoStart() {
  BaseSkillObj::DoStart();
  // Replaces the default of 2 seconds, so the skill row decides how long the monster swells.
  configAnimDuration = info->skillAnimDuration;
  configEffect1 = info->resPath1;
  configEffect2 = info->resPath2;
  CopyDamage();
  if (ChaState* caster = GetCaster()) caster->PlaySkillAnim(info->skillAnimName);
}

void SkillSuicideExplosion::DoUpdate(float deltaTime) {
  // Checked before anything else in the frame, so a monster killed while swelling does not blow
  // up.
  ChaState* caster = LivingCasterOrFinish();
  if (!caster) return;
  AdvanceClock(deltaTime);
  if (FirstFrame())
    EffectOn(caster, configEffect1, "", kSwellLifeTime, false, velk::Quaternion::Identity());
  // A row without an animation length blows up at once rather than swelling for ever.
  const bool blows = At(configAnimDuration) || (FirstFrame() && configAnimDuration <= 0.0f);
  if (!blows) return;
  PlaySound(audioPath1);
  for (const velk::Ref<ChaState>& target :
       OurSideIn(Shape(configLogicRadius1), caster->Position())) {
    Hit(target.Get());
    EffectOn(target.Get(), configEffect2, kBurnBindPoint, kBurnLifeTime, true,
             velk::Quaternion::Identity());
  }
  // Comes after the hits, so the damage is dealt while the caster still lives.
  caster->Kill(true, false);
  isFinish = true;
}

}  // namespace Velk::ShootingGame
