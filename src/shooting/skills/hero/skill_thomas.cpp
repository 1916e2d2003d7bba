/*
 * Slams the ground around the caster from where it stands, with no walk up to a position. Step 0
 * passes three marks on one clock: immunity with the first effects, the ground effect, then the
 * damage and buff. Step 1 only waits for the animation to end, which finishes the skill.
 */
#include "shooting/runtime/character/cha_state.h"
#include "shooting/runtime/character/property_info.h"
#include "shooting/skills/hero/hero_skills.h"

namespace Velk::ShootingGame {
namespace {

// One duration for each of resPath1, resPath2 and resPath3, in that order.
constexpr float kEffectDurations[] = {3.2f, 2.2f, 2.2f};
const std::string kBody = "Body";

}  // namespace

void SkillThomasActive::DoStart() {
  BaseSkillObj::DoStart();
  buffId = info->buffId1;
  if (ChaState* caster = GetCaster()) caster->PlaySkillAnim(1);
}

void SkillThomasActive::DoUpdate(float deltaTime) {
  if (hero::DeadCheck(*this)) return;
  ChaState* caster = GetCaster();
  const float previous = timeElapsed;
  timeElapsed += deltaTime;
  if (step == 0) {
    const velk::Quaternion facing = hero::RotationOf(caster);
    if (hero::ReachedInclusive(previous, timeElapsed, configLogicTime1)) {
      hero::PlayOnce(audioPath1);
      // Added to the time already left, so earlier immunity is not cut short: 0.5 left plus 1.2
      // gives 1.7.
      caster->SetImmuneTime(caster->GetImmuneTime() + configLogicTime3);
      hero::EffectOn(info->resPath1, kBody, kEffectDurations[0], false, caster, facing);
      hero::EffectOn(info->resPath2, kBody, kEffectDurations[1], false, caster, facing);
    }
    if (hero::ReachedInclusive(previous, timeElapsed, configLogicTime2)) {
      hero::EffectAt(info->resPath3, "", kEffectDurations[2], false, caster->Position(),
                     velk::Quaternion::Identity());
    }
    if (hero::ReachedInclusive(previous, timeElapsed, configLogicTime3)) {
      for (const velk::Ref<ChaState>& enemy :
           hero::EnemiesWithin(configLogicRadius1, caster->Position())) {
        hero::Damage(caster, caster->GetProperty(), enemy.Get(), info->fixedDamage,
                     info->damagePer);
        // Bosses take the slam but not its buff.
        if (enemy->characterInfo.chaType != int32_t(EChaType::BossEnemy))
          hero::GiveBuff(buffId, enemy.Get());
      }
      // Leaves the block with the marks, so the slam cannot be dealt again.
      step = 1;
    }
  }
  // Tested in both steps, so configAnimDuration1 must not come before configLogicTime3 or the
  // skill is marked finished ahead of the slam.
  if (hero::Reached(previous, timeElapsed, configAnimDuration1)) {
    caster->StopSkill();
    isFinish = true;
  }
}

}  // namespace Velk::ShootingGame
