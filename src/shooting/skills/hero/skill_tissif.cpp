/*
 * Walks the caster up, then opens a zone at the release position that gives a buff to the enemies
 * inside on each frame. Step 1 skips DeadCheck, so the zone goes on without its caster.
 */
#include "shooting/runtime/character/cha_state.h"
#include "shooting/skills/hero/hero_skills.h"

namespace Velk::ShootingGame {

void SkillTissifActive::DoStart() {
  BaseSkillObj::DoStart();
  configBuffId1 = info->buffId1;
}

void SkillTissifActive::DoUpdate(float deltaTime) {
  if (step == 1) {
    Zone(deltaTime);
    return;
  }
  if (hero::DeadCheck(*this)) return;
  ChaState* caster = GetCaster();
  const auto previous = hero::WalkUpAndAdvance(*this, caster, deltaTime, false, 1);
  if (!previous || !hero::Reached(*previous, timeElapsed, configLogicTime1)) return;
  hero::PlayOnce(audioPath1);
  hero::EffectAt(info->resPath1, "", configEffectDuration1, false, releasePos,
                 velk::Quaternion::Identity());
  step = 1;
  // The zone's first frame runs at once, its own time step included.
  Zone(deltaTime);
}

// The clock still includes the cast, so the end is a sum: with configLogicTime1 at 0.4 and an
// effect of 5 seconds, the zone closes after 5.4.
void SkillTissifActive::Zone(float deltaTime) {
  const float previous = timeElapsed;
  timeElapsed += deltaTime;
  ChaState* caster = GetCaster();
  if (hero::Reached(previous, timeElapsed, configAnimDuration1) && caster) caster->StopSkill();
  if (timeElapsed > configLogicTime1 + configEffectDuration1) {
    // Frees the caster as well when the zone closes before the animation mark.
    if (caster) caster->StopSkill();
    isFinish = true;
    return;
  }
  for (const velk::Ref<ChaState>& enemy : hero::EnemiesWithin(configLogicRadius1, releasePos))
    hero::GiveBuff(configBuffId1, enemy.Get());
}

}  // namespace Velk::ShootingGame
