/*
 * Places a field that buffs enemies while they stand in it, and gives shields when the caster is
 * hurt. The active skill plays its cast in step 0, deals one round of damage, restarts the clock
 * and moves to step 1, where Hold runs each frame until the field's time is up. The AI skill is
 * separate and uses its timeElapsed as a countdown instead of a running clock.
 */
#include "shooting/runtime/character/cha_state.h"
#include "shooting/runtime/character/character_manager.h"
#include "shooting/runtime/character/property_info.h"
#include "shooting/skills/hero/hero_skills.h"

namespace Velk::ShootingGame {
namespace {

constexpr float kEffect1Duration = 2.0f;
constexpr float kEffect2Duration = 4.0f;
constexpr float kEffect4Duration = 1.0f;
const std::string kAudioPaths[] = {"Audio/shoot_role0160_skill1_1", "Audio/shoot_role0160_skill1_2",
                                   "Audio/shoot_role0160_skill1_3"};
/// The maze upgrade that shields every hero, asked by its first id.
constexpr int32_t kTeamShieldMazeBuffId = 104701;

}  // namespace

void SkillLiYuanyuanActive::DoStart() {
  BaseSkillObj::DoStart();
  configBuffId1 = info->buffId1;
  configBuffId2 = info->buffId2;
  if (ChaState* caster = GetCaster()) caster->OrderRotateTo(hero::YawOf(releaseRotate));
}

void SkillLiYuanyuanActive::DoUpdate(float deltaTime) {
  // Handled before DeadCheck, so the caster's death no longer ends the skill once the field is
  // down.
  if (step == 1) {
    const float previous = timeElapsed;
    timeElapsed += deltaTime;
    // The fade starts halfway and takes the other half: a field of 6 seconds begins to fade at 3
    // and is gone at 6.
    if (hero::Reached(previous, timeElapsed, configLogicDuration * 0.5f))
      _effect.FadeTo(configLogicDuration * 0.5f, 0.0f, true);
    if (hero::Reached(previous, timeElapsed, configLogicDuration)) {
      _loop.Stop();
      _effect.Close();
      isFinish = true;
      return;
    }
    Hold();
    return;
  }
  if (hero::DeadCheck(*this)) return;
  ChaState* caster = GetCaster();
  const auto advanced =
      hero::WalkUpAndAdvance(*this, caster, deltaTime, false, info->skillAnimName);
  if (!advanced) return;
  const float previous = *advanced;
  if (hero::Reached(previous, timeElapsed, configLogicTime1)) {
    hero::PlayOnce(kAudioPaths[0]);
    hero::EffectOn(info->resPath1, "", kEffect1Duration, true, caster, hero::RotationOf(caster));
  }
  if (hero::Reached(previous, timeElapsed, configLogicTime2)) {
    hero::PlayOnce(kAudioPaths[1]);
    caster->StopSkill();
    hero::EffectAt(info->resPath2, "", kEffect2Duration, true, releasePos,
                   hero::RotationOf(caster));
  }
  if (hero::Reached(previous, timeElapsed, configLogicTime3)) {
    _loop.Start(kAudioPaths[2]);
    for (const velk::Ref<ChaState>& enemy : hero::EnemiesWithin(configLogicRadius2, releasePos))
      hero::Damage(caster, caster->GetProperty(), enemy.Get(), info->fixedDamage, info->damagePer);
    // Step 1 measures the field's life from zero, so the cast time must be cleared here. Hold
    // first runs in the next frame.
    timeElapsed = 0.0f;
    step = 1;
    _effect =
        hero::EffectAt(info->resPath3, "", -1.0f, true, releasePos, velk::Quaternion::Identity());
  }
}

// Refreshes the buffs of enemies inside the field and takes them from those outside, so an enemy
// that walks out loses them on the next frame.
void SkillLiYuanyuanActive::Hold() {
  CharacterManager* characters = CharacterManager::TryInstance();
  if (!characters) return;
  // The field outlasts its caster; the buffs then carry no releaser.
  ChaState* caster = GetCaster();
  // A copy, because giving or removing a buff may change the manager's list during the loop.
  const std::vector<velk::Ref<ChaState>> enemies = characters->enemysChars;
  for (const velk::Ref<ChaState>& enemy : enemies) {
    // Measured to the edge of the body, not its centre: a centre 5.2 away with a body radius of
    // 0.4 gives 4.8 and is inside a radius of 5.
    const float gap =
        velk::Vector3::Distance(enemy->Position(), releasePos) - enemy->characterInfo.bodyRadius;
    if (gap < configLogicRadius1) {
      hero::GiveBuff(configBuffId1, enemy.Get());
      hero::GiveBuff(configBuffId2, enemy.Get(), caster);
      hero::EffectOn(info->resPath4, "", kEffect4Duration, true, enemy.Get(),
                     velk::Quaternion::Identity());
    } else {
      enemy->RemoveBuff(configBuffId1, false);
      enemy->RemoveBuff(configBuffId2, false);
    }
  }
}

void SkillLiYuanyuanActive::DoDestroy() {
  _loop.Stop();
  _effect.Close();
}

void SkillLiYuanyuanAI::DoStart() {
  BaseSkillObj::DoStart();
  configBuffId1 = info->buffId1;
}

void SkillLiYuanyuanAI::DoUpdate(float deltaTime) { timeElapsed -= deltaTime; }

void SkillLiYuanyuanAI::OnBeHurtBefore(DamageInfo* damageInfo) {
  // DoUpdate counts timeElapsed down, so a value above zero means the cooldown is still running.
  // With a cooldown of 8, a hurt is ignored until 8 seconds of updates have passed.
  if (timeElapsed > 0.0f) return;
  ChaState* caster = GetCaster();
  if (!caster) return;
  // Set before any buff is given, so a further hurt raised meanwhile finds the cooldown running.
  timeElapsed = info->cooldown;
  if (!caster->GetBuffObj(kTeamShieldMazeBuffId)) {
    hero::GiveBuff(configBuffId1, caster);
    return;
  }
  CharacterManager* characters = CharacterManager::TryInstance();
  if (!characters) return;
  const std::vector<velk::Ref<ChaState>> ours = characters->ourChars;
  for (const velk::Ref<ChaState>& member : ours) {
    const int32_t type = member->characterInfo.chaType;
    if (type == int32_t(EChaType::MainPlayer) || type == int32_t(EChaType::TeamPlayer))
      hero::GiveBuff(configBuffId1, member.Get());
  }
}

}  // namespace Velk::ShootingGame
