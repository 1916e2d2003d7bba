/*
 * Lets the caster's first subordinate fire a beam: DoStart picks it and starts its animation, then
 * DoUpdate brings the sound and effects, the damage and the end as the skill's clock passes each
 * configured time. The subordinate is looked up through _releaser on each update, and the skill
 * ends once it is gone.
 */
#include "shooting/runtime/character/cha_state.h"
#include "shooting/runtime/character/property_info.h"
#include "shooting/skills/hero/hero_skills.h"

namespace Velk::ShootingGame {

void SkillXavierActive::DoStart() {
  BaseSkillObj::DoStart();
  ChaState* caster = GetCaster();
  ChaState* companion = nullptr;
  if (caster && !caster->subordinateList.empty()) companion = caster->subordinateList.front().Get();
  if (!companion) {
    // The beam is the companion's: without one there is nothing to fire it.
    isFinish = true;
    return;
  }
  _releaser = ChaLink(companion);
  companion->PlaySkillAnim(1);
}

void SkillXavierActive::DoUpdate(float deltaTime) {
  ChaState* companion = _releaser.Get();
  if (!companion) {
    isFinish = true;
    return;
  }
  const float previous = timeElapsed;
  timeElapsed += deltaTime;
  const velk::Quaternion facing = hero::RotationOf(companion);
  if (previous == 0.0f) {
    hero::EffectOn(info->resPath1, configEffectBindName1, configEffectLifeTime1, true, companion,
                   facing);
  }
  if (hero::Reached(previous, timeElapsed, configLogicTime)) {
    hero::PlayOnce(audioPath1);
    hero::EffectAt(info->resPath2, "", configEffectLifeTime2, true, companion->Position(), facing);
  } else if (hero::Reached(previous, timeElapsed, configLogicTime2)) {
    // The box is placed by its centre, so half a length ahead makes it begin at the companion: a
    // length of 10 would put the centre 5 ahead and cover 0 to 10.
    const velk::Vector3 centre =
        companion->Position() + companion->GetForward() * (kBeamLength / 2);
    const velk::Vector3 beam(kBeamWidth, 0.0f, kBeamLength);
    for (const velk::Ref<ChaState>& enemy : hero::EnemiesInBox(beam, centre, hero::YawOf(facing))) {
      hero::Damage(companion, companion->GetProperty(), enemy.Get(), info->fixedDamage,
                   info->damagePer);
      hero::EffectOn(info->resPath3, configEffectBindName3, configEffectLifeTime3, false, companion,
                     facing);
    }
  } else if (hero::Reached(previous, timeElapsed, configAnimDuration1)) {
    isFinish = true;
    // The companion played the animation, so it is the companion and not the caster that is
    // stopped.
    companion->StopSkill();
  }
}

}  // namespace Velk::ShootingGame
