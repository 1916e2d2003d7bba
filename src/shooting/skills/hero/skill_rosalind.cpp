/*
 * Pulls enemies toward the release position and then damages those still in range. Step 0 walks up
 * and plays the cast, step 1 begins when the animation ends and frees the caster, and the damage
 * mark finishes the skill.
 */
#include "shooting/runtime/character/cha_state.h"
#include "shooting/runtime/character/property_info.h"
#include "shooting/skills/hero/hero_skills.h"

namespace Velk::ShootingGame {
namespace {

/// Each pull carries an enemy a little faster than it walks, spread over this long.
constexpr float kPullFactor = 1.1f;
constexpr float kPullDuration = 0.1f;

}  // namespace

void SkillRosalindActive::DoStart() { BaseSkillObj::DoStart(); }

void SkillRosalindActive::DoUpdate(float deltaTime) {
  ChaState* caster = GetCaster();
  if (step == 0) {
    if (hero::DeadCheck(*this)) return;
    // A clock still at zero means the cast has not begun, so the walk is retried each frame until
    // MoveToReleasePos succeeds.
    if (timeElapsed == 0.0f) {
      caster->SetIsSkilling(true);
      if (!MoveToReleasePos()) return;
    }
  }
  const float previous = timeElapsed;
  timeElapsed += deltaTime;
  if (previous == 0.0f) {
    hero::PlayOnce(audioPath1);
    hero::EffectAt(info->resPath1, "", configEffectDuration, false, releasePos,
                   velk::Quaternion::Identity());
    caster->PlaySkillAnim(1);
  }
  if (step == 0 && hero::Reached(previous, timeElapsed, configAnimDuration1)) {
    caster->StopSkill();
    step = 1;
  }
  const std::vector<velk::Ref<ChaState>> caught =
      hero::EnemiesWithin(configLogicRadius, releasePos);
  if (hero::Reached(previous, timeElapsed, configLogicTime)) {
    // After step 0 the caster is no longer checked, so it may be gone by the time the damage
    // lands.
    PropertyInfo* prop = caster ? caster->GetProperty() : nullptr;
    for (const velk::Ref<ChaState>& enemy : caught)
      hero::Damage(nullptr, prop, enemy.Get(), info->fixedDamage, info->damagePer);
    step = 2;
    isFinish = true;
    return;
  }
  for (const velk::Ref<ChaState>& enemy : caught) {
    const velk::Vector3 inward = hero::DirectionOrZero(enemy->Position(), releasePos);
    const float pace = enemy->GetProperty()->GetMoveSpeed(0.0f);
    // The push scales with the frame time: a pace of 4 over 0.025 seconds gives 4 * 0.025 * 1.1 =
    // 0.11 units inward.
    enemy->AddForceMove(MovePreorder(inward * pace * deltaTime * kPullFactor, kPullDuration));
  }
}

}  // namespace Velk::ShootingGame
