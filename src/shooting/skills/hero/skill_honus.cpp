/*
 * Walks the caster up, shows a first effect at the release position, then blasts the enemies
 * around it. The marks share one clock, timeElapsed, and are tested in order, so a long frame can
 * fire several: going from 0.45 to 0.65 passes marks at 0.5 and 0.6 and runs both blocks.
 */
#include "shooting/runtime/character/cha_state.h"
#include "shooting/runtime/character/property_info.h"
#include "shooting/skills/hero/hero_skills.h"

namespace Velk::ShootingGame {
namespace {

/// The maze upgrade of the blast, asked by its first id, and the buff it adds to each enemy hit.
constexpr int32_t kBlastMazeBuffId = 105201;
constexpr int32_t kBlastMazeGivenBuffId = 205202;

}  // namespace

void SkillHonusActive::DoStart() { BaseSkillObj::DoStart(); }

void SkillHonusActive::DoUpdate(float deltaTime) {
  if (hero::DeadCheck(*this)) return;
  ChaState* caster = GetCaster();
  const auto advanced = hero::WalkUpAndAdvance(*this, caster, deltaTime, false, 1);
  if (!advanced) return;
  const float previous = *advanced;
  if (hero::Reached(previous, timeElapsed, configLogicTime1)) {
    hero::PlayOnce(audioPath1);
    hero::EffectAt(info->resPath1, "", configEffectDuration1, false, releasePos,
                   velk::Quaternion::Identity());
  }
  if (hero::Reached(previous, timeElapsed, configLogicTime2)) {
    hero::EffectAt(info->resPath2, "", configEffectDuration2, false, releasePos,
                   velk::Quaternion::Identity());
    // Read once before the loop, so one blast treats its enemies alike even if a hit changes the
    // caster's buffs.
    const bool upgraded = caster->GetBuffObj(kBlastMazeBuffId) != nullptr;
    for (const velk::Ref<ChaState>& enemy : hero::EnemiesWithin(configLogicRadius1, releasePos)) {
      // Damage comes before the buff, so the buff cannot affect the blast that gives it.
      hero::Damage(caster, caster->GetProperty(), enemy.Get(), info->fixedDamage, info->damagePer);
      if (upgraded) hero::GiveBuff(kBlastMazeGivenBuffId, enemy.Get());
    }
    isFinish = true;
  }
  if (hero::Reached(previous, timeElapsed, configAnimDuration1)) caster->StopSkill();
}

}  // namespace Velk::ShootingGame
