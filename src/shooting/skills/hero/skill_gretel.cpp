/*
 * Fires a shot that hits the locked target and then bounces from enemy to enemy, and lets attacks
 * leave a buff on whoever they hit. In step 0 DoUpdate walks the caster up and calls Launch; in
 * step 1 it alternates between Fly and a short stay, after which SearchNextTarget picks the next
 * goal. The locked skill target doubles as the shot's current goal, so losing it ends the bouncing
 * just as the bounce limit does, and FinishDamage then bursts where the shot is. The passive
 * shares no state with the shot.
 */
#include <algorithm>
#include <cmath>

#include "engine/math/random.h"
#include "engine/scene/transform.h"
#include "shooting/presentation/l_transform.h"
#include "shooting/runtime/character/cha_state.h"
#include "shooting/runtime/character/property_info.h"
#include "shooting/runtime/combat/damage_info.h"
#include "shooting/skills/hero/hero_buffs.h"
#include "shooting/skills/hero/hero_skills.h"
#include "shooting/skills/shoot_buff_manager.h"

namespace Velk::ShootingGame {
namespace {

const std::string kMuzzle = "Muzzle";
const std::string kBody = "Body";
constexpr float kHitEffectDuration = 1.3f;
constexpr float kBurstEffectDuration = 2.0f;
const std::string kAudioPaths[] = {"Audio/shoot_role0440_skill1_1", "Audio/shoot_role0440_skill1_2",
                                   "Audio/shoot_role0440_skill1_3"};

// Height is dropped so the shot stays level. Points straight above each other leave a zero vector,
// which gives no direction to look along, hence the identity.
velk::Quaternion FacingOnGround(velk::Vector3 from, velk::Vector3 to) {
  const velk::Vector3 look(to.x - from.x, 0.0f, to.z - from.z);
  if (look.SqrMagnitude() <= 0.0f) return velk::Quaternion::Identity();
  return velk::Quaternion::LookRotation(look);
}

}  // namespace

void SkillGretelActive::DoStart() {
  BaseSkillObj::DoStart();
  configFixedDamage2 = info->fixedDamage;
  configFixedDamage1 = info->fixedDamage / 2;
  // The percentage loses its fraction before it is halved: 150.5 becomes 150 for the final burst
  // and 75 for each bounce.
  configDamagePer2 = int32_t(info->damagePer);
  configDamagePer1 = configDamagePer2 / 2;
  ChaState* caster = GetCaster();
  const ChaState* target = GetLockSkillTarget();
  if (caster && target)
    caster->OrderRotateTo(hero::YawTowards(caster->Position(), target->Position()));
}

void SkillGretelActive::DoUpdate(float deltaTime) {
  if (step == 0) {
    ChaState* caster = GetCaster();
    if (!caster) {
      isFinish = true;
      return;
    }
    const auto previous =
        hero::WalkUpAndAdvance(*this, caster, deltaTime, true, info->skillAnimName);
    if (!previous) return;
    if (hero::ReachedInclusive(*previous, timeElapsed, configLogicTime1)) {
      if (hero::DeadCheck(*this)) return;
      Launch();
    }
    return;
  }
  // The clock runs on from step 0, so configLogicTime2 is measured from the same start as
  // configLogicTime1. The caster is released here while the shot keeps flying, which is why the
  // caster may be missing from now on.
  const float previous = timeElapsed;
  timeElapsed += deltaTime;
  if (hero::ReachedInclusive(previous, timeElapsed, configLogicTime2)) {
    if (ChaState* caster = GetCaster()) caster->StopSkill();
  }
  ChaState* target = GetLockSkillTarget();
  // Tested before the stay, so the last bounce does not wait: with a limit of 3, the third hit
  // raises the count to 3 and the next frame bursts.
  if (!target || currEjectionTimes >= ejectionMaxTimes) {
    FinishDamage();
    return;
  }
  _lastTargetPos = target->Position();
  if (isStay) {
    currStayDuration += deltaTime;
    if (currStayDuration >= stayDuration) {
      isStay = false;
      SetLockSkillTarget(SearchNextTarget());
    }
    return;
  }
  Fly(*target, deltaTime);
}

// Relies on DoUpdate having found a caster in the same frame. Leaving step at 0 on the early
// return is fine because isFinish is already set.
void SkillGretelActive::Launch() {
  ChaState* caster = GetCaster();
  const ChaState* target = GetLockSkillTarget();
  if (!target) {
    // The target left before the shot: nothing to fire at.
    caster->StopSkill();
    isFinish = true;
    return;
  }
  hero::PlayOnce(kAudioPaths[0]);
  // A copy of the caster's properties is taken at launch, so later hits use the values of that
  // moment and do not need the caster any more.
  propInfo = caster->GetProperty()->Clone();
  const velk::Transform* muzzle = caster->GetBindPointTRS(kMuzzle);
  _shotPosition = muzzle ? muzzle->GetPosition() : caster->Position();
  _shotFacing = FacingOnGround(_shotPosition, target->Position());
  _lastTargetPos = target->Position();
  _effectEntity = hero::EffectAt(info->resPath1, kMuzzle, -1.0f, false, _shotPosition, _shotFacing);
  step = 1;
}

// Moves the shot one frame toward the target and deals the bounce damage on arrival. Only x and z
// change, so the shot keeps the height of the muzzle it left.
void SkillGretelActive::Fly(ChaState& target, float deltaTime) {
  if (EffectEntity* shot = _effectEntity.Get()) shot->SetViewActive(true);
  const velk::Vector3 ground = hero::Flat(_shotPosition);
  const velk::Vector3 goal = target.Position();
  const velk::Vector3 direction = hero::DirectionOrZero(ground, goal);
  // Capped at the remaining distance so a long frame cannot overshoot: a step of 0.5 with 0.3 left
  // moves 0.3.
  const float advance = std::min(configSpeed * deltaTime, velk::Vector3::Distance(ground, goal));
  _shotPosition.x += direction.x * advance;
  _shotPosition.z += direction.z * advance;
  if (direction.SqrMagnitude() > 0.0f) _shotFacing = velk::Quaternion::LookRotation(direction);
  if (LTransform* proxy = _effectEntity.GetTransform())
    proxy->SetPositionAndRotation(_shotPosition, _shotFacing);
  // The arrival test leaves out the muzzle height still held in _shotPosition.y; otherwise that
  // height would count as distance to the target.
  const velk::Vector3 arrived(_shotPosition.x, direction.y * advance, _shotPosition.z);
  if (velk::Vector3::Distance(arrived, goal) >= kArriveDistance) return;
  // The view is only hidden during the stay; the effect stays open and Fly shows it again when the
  // next flight begins.
  if (EffectEntity* shot = _effectEntity.Get()) shot->SetViewActive(false);
  isStay = true;
  currStayDuration = 0.0f;
  ++currEjectionTimes;
  hero::EffectOn(info->resPath2, kBody, kHitEffectDuration, false, &target, _shotFacing);
  hero::PlayOnce(kAudioPaths[1]);
  hero::Damage(nullptr, propInfo.Get(), &target, configFixedDamage1, float(configDamagePer1));
}

// Returns null when nobody is in range. DoUpdate stores that as the locked target, so the
// following frame goes to the final burst.
ChaState* SkillGretelActive::SearchNextTarget() {
  const ChaState* current = GetLockSkillTarget();
  const std::vector<velk::Ref<ChaState>> candidates =
      hero::EnemiesWithin(configLogicRadius1, current ? current->Position() : _lastTargetPos,
                          current ? current->chaId : 0);
  if (candidates.empty()) return nullptr;
  // The upper end is excluded, so the last candidate of two or more is never drawn.
  const int k = velk::Random::Range(1, int(candidates.size()));
  return candidates[size_t(k - 1)].Get();
}

void SkillGretelActive::FinishDamage() {
  hero::PlayOnce(kAudioPaths[2]);
  const velk::Vector3 point = hero::Flat(_shotPosition);
  hero::EffectAt(info->resPath3, "", kBurstEffectDuration, true, point,
                 velk::Quaternion::Identity());
  for (const velk::Ref<ChaState>& enemy : hero::EnemiesWithin(configLogicRadius2, point))
    hero::Damage(nullptr, propInfo.Get(), enemy.Get(), configFixedDamage2, float(configDamagePer2));
  if (ChaState* caster = GetCaster()) caster->StopSkill();
  isFinish = true;
}

// Launch opens the shot effect with a duration of -1 and keeps its handle, so it is closed here
// however the skill ended.
void SkillGretelActive::DoDestroy() { _effectEntity.Close(); }

void SkillGretelPassive::DoStart() {
  BaseSkillObj::DoStart();
  configBuffId1 = info->buffId1;
}

void SkillGretelPassive::OnHitBefore(DamageInfo* damageInfo) {
  if (!damageInfo || damageInfo->damageType != EDamageType::Attack) return;
  ChaState* defender = damageInfo->defender.Get();
  // A buff id of 0 means no buff is set up, so the hit passes unchanged.
  if (!defender || configBuffId1 == 0) return;
  velk::Ref<BaseBuffObj> mark =
      ShootBuffManager::Instance()->CreateBuffObj(defender, configBuffId1);
  // The values are filled in before AddBuff, so the buff already carries them when it is attached.
  // A buff of another class is still added, just without them.
  if (auto* gretel = velk::Cast<BuffGretel>(mark.Get())) {
    gretel->SetReleaser(GetCaster());
    gretel->configDamagePer = int32_t(info->damagePer);
    gretel->configFixedDamage = info->fixedDamage;
  }
  defender->AddBuff(mark.Get());
}

}  // namespace Velk::ShootingGame
