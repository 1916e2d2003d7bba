/*
 * Plays an aimed shot as a small state machine: Aim turns the caster and stretches the line until
 * the 1 s mark, FlyBullet then moves a bullet whose position the skill computes itself, and a shot
 * that lands early waits for the 2 s mark. The steps share lockTargetPos, which is refreshed at
 * the top of an update while the target can be selected, and both the aim and the flight steer by
 * it. Losing the caster or the target while aiming leads to Refund; after the launch the bullet
 * flies on without them. The AI skill passes its own row to a passive and ends in its first call.
 */
#include "engine/scene/transform.h"
#include "shooting/presentation/l_transform.h"
#include "shooting/runtime/character/cha_state.h"
#include "shooting/runtime/character/property_info.h"
#include "shooting/skills/hero/hero_skills.h"
#include "shooting/skills/shoot_skill_manager.h"

namespace Velk::ShootingGame {
namespace {

const std::string kMuzzle = "Muzzle";
const std::string kBody = "Body";
// Indexed in step with resPath1 to resPath6. The bullet's entry is -1, and the skill closes that
// effect itself when the shot lands or the skill is destroyed.
constexpr float kEffectDurations[] = {1.0f, 1.0f, 1.0f, 3.0f, -1.0f, 0.35f};
const std::string kAudioPaths[] = {"Audio/shoot_role0070_skill1_1",
                                   "Audio/shoot_role0070_skill1_2"};

// A missing character counts as not selectable, so callers need no null test of their own.
bool Selectable(const ChaState* character) { return character && !character->IsCannotBeSelected(); }

// Heights are dropped, so a muzzle above the target does not tilt the shot. The result is zero
// when both points coincide on the ground, which is why callers check its squared length before
// turning anything by it.
velk::Vector3 HorizontalDirection(velk::Vector3 from, velk::Vector3 to) {
  return hero::DirectionOrZero(hero::Flat(from), hero::Flat(to));
}

}  // namespace

void SkillEagleActive::DoStart() {
  BaseSkillObj::DoStart();
  if (const ChaState* target = GetLockSkillTarget()) {
    bodyRadius = target->characterInfo.bodyRadius;
    lockTargetPos = target->Position();
  }
  if (ChaState* caster = GetCaster()) caster->PlaySkillAnim(1);
}

void SkillEagleActive::DoUpdate(float deltaTime) {
  const float previous = timeElapsed;
  timeElapsed += deltaTime;
  ChaState* target = GetLockSkillTarget();
  // Once the target can no longer be selected, the last position stays, and a bullet already in
  // the air still has a place to fly to.
  if (Selectable(target)) lockTargetPos = target->Position();
  if (step == 0) {
    if (!Aim(previous)) return;
  } else if (step == 1) {
    FlyBullet(deltaTime);
  }
  // The cast animation ends here even if the bullet is still in the air. In that case step is
  // still 1 and FlyBullet finishes the skill when it lands.
  if (hero::Reached(previous, timeElapsed, configAnimDuration1)) {
    if (ChaState* caster = GetCaster()) caster->StopSkill();
    if (step == 2) isFinish = true;
  }
}

bool SkillEagleActive::Aim(float previous) {
  ChaState* caster = GetCaster();
  ChaState* target = GetLockSkillTarget();
  if (!caster || caster->IsDead || !Selectable(target)) {
    Refund();
    return false;
  }
  const velk::Quaternion facing = hero::RotationOf(caster);
  if (hero::ReachedInclusive(previous, timeElapsed, 0.0f)) {
    hero::PlayOnce(kAudioPaths[0]);
    hero::EffectOn(info->resPath1, kMuzzle, kEffectDurations[0], false, caster, facing, true);
    _effectLine =
        hero::EffectOn(info->resPath2, kMuzzle, kEffectDurations[1], false, caster, facing, true);
    hero::EffectOn(info->resPath3, kBody, kEffectDurations[2], false, target,
                   velk::Quaternion::Identity(), true);
    hero::EffectOn(info->resPath4, kMuzzle, kEffectDurations[3], false, caster, facing, true);
  }
  const velk::Transform* muzzle = caster->GetBindPointTRS(kMuzzle);
  const velk::Vector3 muzzlePos = muzzle ? muzzle->GetPosition() : caster->Position();
  if (hero::ReachedInclusive(previous, timeElapsed, configLogicTime5)) {
    // The flight starts from the muzzle in the next update, because returning false ends this one.
    _bulletPosition = muzzlePos;
    _effectBullet = hero::EffectAt(info->resPath5, kMuzzle, kEffectDurations[4], false, muzzlePos,
                                   facing, true);
    step = 1;
    return false;
  }
  if (timeElapsed >= configLogicTime5) return true;
  const velk::Vector3 toTarget = HorizontalDirection(caster->Position(), lockTargetPos);
  velk::Transform* root = caster->transform.Get();
  if (root && toTarget.SqrMagnitude() > 0.0f) root->SetForward(toTarget);
  if (LTransform* line = _effectLine.GetTransform()) {
    const velk::Vector3 along = HorizontalDirection(muzzlePos, lockTargetPos);
    if (along.SqrMagnitude() > 0.0f) line->SetRotation(velk::Quaternion::LookRotation(along));
    const float reach = velk::Vector3::Distance(hero::Flat(muzzlePos), hero::Flat(lockTargetPos));
    // The line's length is its z scale: a target 7 m away on the ground gives a scale of 7.
    line->SetLocalScale({1.0f, 1.0f, reach});
  }
  return true;
}

void SkillEagleActive::FlyBullet(float deltaTime) {
  const velk::Vector3 direction = HorizontalDirection(_bulletPosition, lockTargetPos);
  const float move = bulletSpeed * deltaTime;
  _bulletPosition = _bulletPosition + direction * move;
  LTransform* bullet = _effectBullet.GetTransform();
  if (bullet) {
    bullet->SetPosition(_bulletPosition);
    if (direction.SqrMagnitude() > 0.0f)
      bullet->SetRotation(velk::Quaternion::LookRotation(direction));
  }
  // Checked after this update's move: at 0.025 s a step is 1 m, so a bullet with 0.8 m left hits
  // now instead of overshooting in the next update.
  if (move < velk::Vector3::Distance(hero::Flat(_bulletPosition), lockTargetPos)) return;
  // Pulls the impact back from the target's centre to its near side, at the bullet's height: a
  // target at x = 10 with radius 0.5, shot along +x, is hit at x = 9.5.
  const velk::Vector3 impact(lockTargetPos.x - direction.x * bodyRadius, _bulletPosition.y,
                             lockTargetPos.z - direction.z * bodyRadius);
  const velk::Quaternion back = direction.SqrMagnitude() > 0.0f
                                    ? velk::Quaternion::LookRotation(-direction)
                                    : velk::Quaternion::Identity();
  EffectHandle hit = hero::EffectAt(info->resPath6, "", kEffectDurations[5], true, impact, back);
  ChaState* target = GetLockSkillTarget();
  // A target lost during the flight still gets the hit effect at its last position, but no sound
  // and no damage.
  if (Selectable(target)) {
    hero::PlayOnce(kAudioPaths[1]);
    LTransform* proxy = hit.GetTransform();
    if (proxy && target->transform) proxy->SetParent(target->transform.Get(), true);
    ChaState* caster = GetCaster();
    hero::Damage(caster, caster ? caster->GetProperty() : nullptr, target, info->fixedDamage,
                 info->damagePer);
  }
  _effectBullet.Close();
  step = 2;
  // A late landing has already passed the 2 s mark, which will not come again, so the skill must
  // finish here.
  if (timeElapsed >= configAnimDuration1) isFinish = true;
}

void SkillEagleActive::Refund() {
  // The cast was cut short before the shot left: the button gets its cooldown back.
  if (ShootSkillManager* skills = ShootSkillManager::TryInstance()) {
    for (const velk::Ref<BaseSkillObj>& button : skills->activeSkillList) {
      // Matches by row id and does not stop at the first match, so each button with this row is
      // reset.
      if (button && button->info->id == info->id) button->CD = 0.0f;
    }
  }
  if (ChaState* caster = GetCaster()) caster->StopSkill();
  _effectBullet.Close();
  isFinish = true;
}

void SkillEagleActive::DoDestroy() { _effectBullet.Close(); }

void SkillEagleAI::DoStart() {
  BaseSkillObj::DoStart();
  velk::Ref<BaseSkillObj> handOut(new SkillPassiveAddBuff());
  // The passive gets the same caster and row, so the buffs it hands out are the ones configured
  // for this skill.
  handOut->Init(GetCaster(), info, skillClassType, false);
  ShootSkillManager::Instance()->PlaySkill(handOut.Get());
  isFinish = true;
}

}  // namespace Velk::ShootingGame
