/*
 * Throws a mine along an arc, leaves it where it lands and sets it off when an enemy comes near; a
 * second, shorter skill only hands its work to a passive one. The throwing skill runs through step
 * 0 (walk up, throw, flight), step 1 (mine waiting) and step 2 (gone off). Throw leaves the
 * landing moment in _landTime, which is zero or more only while a mine is in the air, and the
 * update loop calls Land when the clock gets there.
 */
#include <cmath>

#include "engine/scene/transform.h"
#include "shooting/presentation/l_transform.h"
#include "shooting/presentation/utils.h"
#include "shooting/runtime/character/cha_state.h"
#include "shooting/runtime/character/property_info.h"
#include "shooting/skills/hero/hero_skills.h"
#include "shooting/skills/shoot_skill_manager.h"

namespace Velk::ShootingGame {
namespace {

/// Points of the throw's arc, and how high its control point rises over the midpoint.
constexpr int32_t kArcPoints = 5;
// The path itself rises only half as much at its middle, 0.5, because a curve with one control
// point passes halfway between the chord's midpoint and that point.
constexpr float kArcRise = 1.0f;

}  // namespace

void SkillVeronicaActive::DoStart() {
  BaseSkillObj::DoStart();
  configBuffId = info->buffId1;
  configAnimDuration = info->skillAnimDuration;
  if (ChaState* caster = GetCaster()) caster->OrderRotateTo(hero::YawOf(releaseRotate));
}

void SkillVeronicaActive::DoUpdate(float deltaTime) {
  if (step == 0) {
    ChaState* caster = GetCaster();
    // Once thrown, the mine flies and lands whatever becomes of its thrower.
    const bool thrown = _landTime >= 0.0f;
    if (!caster && !thrown) {
      isFinish = true;
      return;
    }
    const auto previous =
        hero::WalkUpAndAdvance(*this, caster, deltaTime, true, info->skillAnimName);
    if (!previous) return;
    if (hero::ReachedInclusive(*previous, timeElapsed, configLogicTime1)) {
      if (hero::DeadCheck(*this)) return;
      Throw();
    }
    // Tested after Throw, so a throw onto the caster's own spot, with a flight time of 0, lands in
    // the same update.
    if (_landTime >= 0.0f && timeElapsed >= _landTime) Land();
    if (hero::ReachedInclusive(*previous, timeElapsed, configAnimDuration)) {
      if (ChaState* still = GetCaster()) still->StopSkill();
    }
    return;
  }
  if (step != 1) return;
  // This radius only sets the mine off; the blast below searches again with configLogicRadius2.
  if (hero::EnemiesWithin(configLogicRadius1, releasePos).empty()) return;
  hero::PlayOnce(audioPath1);
  step = 2;
  _mine.Close();
  hero::EffectAt(info->resPath3, "", configEffectTime, false, releasePos,
                 velk::Quaternion::Identity());
  for (const velk::Ref<ChaState>& enemy : hero::EnemiesWithin(configLogicRadius2, releasePos)) {
    // No attacker is passed, as the thrower may be gone by now; the record kept by Throw supplies
    // the attributes.
    hero::Damage(nullptr, propertyInfo.Get(), enemy.Get(), info->fixedDamage, info->damagePer);
    hero::GiveBuff(configBuffId, enemy.Get());
  }
  isFinish = true;
}

void SkillVeronicaActive::Throw() {
  ChaState* caster = GetCaster();
  const velk::Transform* hand = caster->GetBindPointTRS(configBindPointName);
  const velk::Vector3 start = hand ? hand->GetPosition() : caster->Position();
  const velk::Vector3 control = (start + releasePos) * 0.5f + velk::Vector3(0.0f, kArcRise, 0.0f);
  const std::vector<velk::Vector3> path =
      Utils::Bezier2Path(start, control, releasePos, kArcPoints);
  // Measured from the caster's position and not from the hand: 10 units at a speed of 5 take 2
  // seconds, so a throw at 0.4 lands at 2.4.
  const float flightTime =
      velk::Vector3::Distance(caster->Position(), releasePos) / configLogicSpeed;
  propertyInfo = velk::Ref<PropertyInfo>(caster->GetProperty());
  _flight = hero::EffectAt(info->resPath1, configBindPointName, flightTime, false, start,
                           velk::Quaternion::Identity());
  if (LTransform* proxy = _flight.GetTransform()) proxy->DOPath(path, flightTime);
  // The mine lands by the skill's own clock, which runs on scaled time as the path does, so a
  // throw without a view (or a path that was stopped) lands all the same.
  _landTime = timeElapsed + flightTime;
}

void SkillVeronicaActive::Land() {
  _landTime = -1.0f;
  _flight.Close();
  _mine =
      hero::EffectAt(info->resPath2, "", -1.0f, false, releasePos, velk::Quaternion::Identity());
  step = 1;
  if (ChaState* caster = GetCaster()) caster->StopSkill();
}

void SkillVeronicaActive::DoDestroy() {
  // After a full run both are closed already; this serves a skill ended while the mine flies or
  // lies waiting.
  _flight.Close();
  _mine.Close();
}

void SkillVeronicaAI::DoStart() {
  BaseSkillObj::DoStart();
  hero::PlayOnce(audioPath1);
  velk::Ref<BaseSkillObj> handOut(new SkillPassiveAddBuff());
  handOut->Init(GetCaster(), info, skillClassType, false);
  ShootSkillManager::Instance()->PlaySkill(handOut.Get());
  isFinish = true;
}

}  // namespace Velk::ShootingGame
