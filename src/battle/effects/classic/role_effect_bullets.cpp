/*
 * Gives the bullet kinds their motion through the hooks of `RoleEffectBase`: `DealyToShowing`
 * fixes start, end and speed, and `TickUpdate` moves the agent. Straight and tail bullets
 * interpolate over a flight time that replaces the configured end. Shells and missiles advance by
 * frame time and end themselves on arrival, while beams stretch from the bullet to the end point.
 * The base `DealyToShowing` places the bullet, so it has to run before a kind reads its start
 * position.
 */
#include "battle/effects/classic/role_effect_bullets.h"

#include <algorithm>
#include <cmath>

#include "battle/effects/classic/role_anim_effect.h"
#include "battle/skills/role_anim_attach.h"
#include "battle/skills/role_anim_show.h"
#include "battle/skills/skill_config_manager.h"
#include "core/utility/game_utility.h"
#include "engine/base/clock.h"
#include "engine/math/mathf.h"

namespace {

/// A show effect with its first extra value above this is placed in world space.
constexpr float kWorldPosParm = 1.0f;
constexpr float kMinAttachTime = 0.01f;
/// A missile with no target closer than this to the origin ends.
constexpr float kNoTargetDistance = 0.1f;
/// The largest hit radius of a missile.
constexpr float kMissileHitRadius = 0.8f;
/// Within this squared distance a missile turns at once.
constexpr float kMissileSnapSqr = 0.9f;
// In degrees per second: a step of 0.02 seconds allows 200 degrees, more than the largest possible
// turn of 180.
constexpr float kMissileSnapRate = 10000.0f;
/// A missile speeds up while its heading is within this many degrees of the target.
constexpr float kMissileAlignDegrees = 30.0f;
/// A missile starts turning at this rate at most; its turn accelerations speed it up.
constexpr float kStartRotationRat = 0.1f;
constexpr float kArcPitchDegrees = -45.0f;

/// Seconds to cover `distance` at `speed`; 0 for no speed or no distance.
float FlightSeconds(float distance, float speed) { return speed > 0.0f ? distance / speed : 0.0f; }

/// (now - from) / span clamped to [0, 1]; 1 once a span of no length has begun.
float Progress(float now, float from, float span) {
  if (!(span > 0.0f)) return now >= from ? 1.0f : 0.0f;
  return std::clamp((now - from) / span, 0.0f, 1.0f);
}

float UnsignedAngle(velk::Vector3 a, velk::Vector3 b) {
  const float root = std::sqrt(a.SqrMagnitude() * b.SqrMagnitude());
  if (root <= 0.0f) return 0.0f;
  // Rounding can push the cosine just past 1, where `acos` has no valid result.
  const float cosine = std::clamp(velk::Vector3::Dot(a, b) / root, -1.0f, 1.0f);
  return std::acos(cosine) * velk::Mathf::Rad2Deg;
}

}  // namespace

// Show effects.

void RoleEffectShowItem::ResetData(RoleAnimEffect* owner, BulletItem* item, float speed,
                                   float curr) {
  RoleEffectBase::ResetData(owner, item, speed, curr);
  // The base call may already have placed the bullet by the soldier; from here on the flag stops
  // it from following.
  isWorldPos = item->otherParm.otherParm1 > kWorldPosParm;
}

void RoleEffectShowItem::ResetSimpData(float end, const std::string& path, velk::Vector3 pos,
                                       velk::Vector3 qua, float scale) {
  SetStage(ShowStage::Dealy);
  currTime = 0.0f;
  startTime = 0.0f;
  endTime = end;
  objPath = path;
  agent.SetPosition(pos);
  agent.SetRotation(velk::Quaternion::Euler(qua));
  agent.SetLocalScale(velk::Vector3::One() * scale);
  isWorldPos = true;
  // Clock and start are both 0, so the item shows within this call and its pose must be complete.
  // With no owner, `CaculateTransData` leaves that pose alone. A negative `end` never runs out by
  // the clock.
  RushStage();
}

void RoleEffectShowItem::TickUpdate() {
  if (!isWorldPos) CaculateTransData();
}

bool RoleEffectShowItem::IsCanReveiveIm() { return isWorldPos || RoleEffectBase::IsCanReveiveIm(); }

void RoleEffectShowItem::Receive() {
  RoleEffectBase::Receive();
  isWorldPos = false;
}

// Straight bullets.

void RoleEffectLevelBullet::DealyToShowing() {
  if (ChectToEnd()) return;
  RoleEffectBase::DealyToShowing();
  startPos = agent.GetPosition();
  CacuEndPos();
  endTime = startTime + FlightSeconds(velk::Vector3::Distance(startPos, endPos()),
                                      bulletItem ? bulletItem->speed : 0.0f);
  agent.SetForward(endPos() - startPos);
}

void RoleEffectLevelBullet::TickUpdate() {
  const float t = Progress(currTime, startTime, endTime - startTime);
  agent.SetPosition(startPos + (endPos() - startPos) * t);
}

void RoleEffectLevelBullet::ShowToEnd() {
  // The check looks up the enemy again, so a bullet flown to the launch-time end point leaves no
  // hit effect if the enemy has since moved out of range.
  if (CheckShowAttach()) ShowAttach();
  RoleEffectBase::ShowToEnd();
}

// Tail bullets.

void RoleEffectTileBullet::ResetData(RoleAnimEffect* owner, BulletItem* item, float speed,
                                     float curr) {
  // A pooled bullet still carries the flag from its last flight and would not move with it set.
  isStop = false;
  RoleEffectBase::ResetData(owner, item, speed, curr);
}

void RoleEffectTileBullet::DealyToShowing() {
  if (ChectToEnd()) return;
  RoleEffectBase::DealyToShowing();
  startPos = agent.GetPosition();
  CacuEndPos();
  // The effect outlasts the flight by `showTime`: starting at 1, a flight of 20 units at speed 10
  // with a `showTime` of 0.5 arrives at 3 and ends at 3.5.
  endTime = startTime +
            FlightSeconds(velk::Vector3::Distance(startPos, endPos()),
                          bulletItem ? bulletItem->speed : 0.0f) +
            showTime;
  agent.SetForward(endPos() - startPos);
}

void RoleEffectTileBullet::TickUpdate() {
  if (isStop) return;
  agent.SetForward(endPos() - agent.GetPosition());
  const float t = Progress(currTime, startTime, endTime - showTime - startTime);
  agent.SetPosition(startPos + (endPos() - startPos) * t);
  // True once the flight time is over, after 3 in the example above. The bullet already stands at
  // the end point, so the hit is tested there. Its particles are stopped but not cleared until
  // `ShowToEnd`.
  if (showState == ShowStage::Showing && showTime > endTime - currTime) {
    isStop = true;
    if (CheckShowAttach()) ShowAttach();
    SetTargetShow(false, false);
  }
}

// Shells.

float RoleEffectParaBullet::GetAngleToStop(velk::Vector3 start, velk::Vector3 stop) {
  const float dx = stop.x - start.x;
  const float dz = stop.z - start.z;
  if (dx == 0.0f && dz == 0.0f) return 0.0f;
  if (dz == 0.0f) return dx > 0.0f ? 90.0f : -90.0f;
  if (dx == 0.0f && dz < 0.0f) return 180.0f;
  // `atan` covers only -90 to 90 degrees, so a negative dz needs a half turn: dx 1, dz -1 gives
  // -45 + 180 = 135. Zero points along +z and 90 along +x, matching the sine and cosine in
  // `SetNextStep`.
  const float angle = std::atan(dx / dz) * velk::Mathf::Rad2Deg;
  if (dz > 0.0f) return angle;
  return dx > 0.0f ? angle + 180.0f : angle - 180.0f;
}

float RoleEffectParaBullet::ArcHeight(float d, float total, float peak, float rise) {
  // A shell with no ground distance has no arc: it arrives at once.
  if (!(total > 0.0f)) return rise;
  // A straight climb to `rise` plus a parabola that is zero at both ends. With a total of 10, a
  // peak of 5 and a rise of 2, half way gives 1 + 5 = 6 and the end gives 2.
  return (d / total) * rise + (4.0f * peak / (total * total)) * (total * d - d * d);
}

void RoleEffectParaBullet::DealyToShowing() {
  if (ChectToEnd()) return;
  RoleEffectBase::DealyToShowing();
  startPos = agent.GetPosition();
  CacuEndPos();
  const velk::Vector3 end = endPos();
  speed = bulletItem ? bulletItem->speed : 0.0f;
  _angleToStop = GetAngleToStop(startPos, end);
  _curDistance = 0.0f;
  _curPos = startPos;
  _totalDistance = std::hypot(end.x - startPos.x, end.z - startPos.z);
  height = _totalDistance * 0.5f;
  agent.SetEulerAngles({kArcPitchDegrees, _angleToStop, agent.GetEulerAngles().z});
  addSpeed = bulletItem ? bulletItem->otherParm.otherParm3 : 0.0f;
}

void RoleEffectParaBullet::TickUpdate() {
  SetNextStep();
  if (IsArrived()) {
    ShowAttach();
    ShowToEnd();
  }
}

void RoleEffectParaBullet::SetNextStep() {
  const float dt = velk::Time::DeltaTime();
  const float a = _angleToStop * velk::Mathf::Deg2Rad;
  const velk::Vector3 end = endPos();
  const float s = speed * dt;
  _curPos.x += std::sin(a) * s;
  _curPos.z += std::cos(a) * s;
  _curDistance += s;
  const float d = _curDistance;
  _curPos.y = startPos.y + ArcHeight(d, _totalDistance, height, end.y - startPos.y);
  if (d > _totalDistance * 0.5f) speed += addSpeed;
  // The heading runs from the old position to the new one, so it must be set before the move.
  agent.SetForward(_curPos - agent.GetPosition());
  agent.SetPosition(_curPos);
}

// Missiles.

velk::Vector3 RoleEffectMissileBullet::Target() const {
  // A missile homes on the live enemy position; once locked, it steers to the stored end point
  // instead.
  if (isLockEndPos) return endPos();
  RoleAnimEffect* owner = effectC.Get();
  return owner ? owner->GetEnmyPos() : endPos();
}

void RoleEffectMissileBullet::DealyToShowing() {
  if (!isLockEndPos) {
    if (RoleAnimEffect* owner = effectC.Get()) endPos(owner->GetEnmyPos());
  }
  if (ChectToEnd()) return;
  RoleEffectBase::DealyToShowing();
  if (!bulletItem) return;
  speed = bulletItem->speed;
  const Otherparm& extra = bulletItem->otherParm;
  turnTime = extra.otherParm1;
  rotationRat = extra.otherParm2;
  turnAddSpeed1 = extra.otherParm3;
  turnAddSpeed2 = extra.otherParm4;
  acceleratedVeocity = extra.otherParm5;
  rotationRat = std::min(rotationRat, kStartRotationRat);
}

// Unlike the base version, this only reports that the missile is done and leaves ending it to
// `TickUpdate`. It also updates the radius and turn rate. With an enemy offset of 2 the hit radius
// is 0.8, so at distance 0.9 (0.81 squared) there is no hit yet, but the missile snaps round.
bool RoleEffectMissileBullet::ChectToEnd() {
  const velk::Vector3 target = Target();
  if (target.SqrMagnitude() < kNoTargetDistance * kNoTargetDistance) return true;
  // A locked missile has no owner; it keeps the radius it last read.
  if (RoleAnimEffect* owner = effectC.Get()) _lockRadius = owner->GetEnmyPosOffect();
  const float q = GameUtility::SqrDistance(agent.GetPosition(), target);
  const float hit = std::min(_lockRadius, kMissileHitRadius);
  if (q <= hit * hit) return true;
  if (q < kMissileSnapSqr) rotationRat = kMissileSnapRate;
  return false;
}

void RoleEffectMissileBullet::TickUpdate() {
  if (ChectToEnd()) {
    ShowAttach();
    ShowToEnd();
    return;
  }
  const float dt = velk::Time::DeltaTime();
  const velk::Vector3 dir = SafeNormalize(Target() - agent.GetPosition());
  const velk::Vector3 current = agent.GetForward();
  const float angle = UnsignedAngle(current, dir);
  // This step turns at the old rate; the increase below counts from the next one.
  const float r = rotationRat;
  rotationRat += currTime - startTime > turnTime ? turnAddSpeed2 : turnAddSpeed1;
  if (std::abs(angle) < kMissileAlignDegrees) speed += acceleratedVeocity;
  // An aligned missile, or one whose turn would finish this step, turns fully; one without a
  // turn rate yet keeps its heading.
  float factor = 1.0f;
  // The share of the turn made in this step: 0.02 seconds at 900 degrees per second is 18 degrees,
  // or 0.2 of a 90 degree turn.
  if (angle > 0.0f) factor = r > 0.0f ? dt * r / angle : 0.0f;
  const velk::Vector3 heading =
      factor >= 1.0f ? dir : SafeNormalize(velk::Vector3::Slerp(current, dir, factor));
  if (heading.SqrMagnitude() > 0.0f) agent.SetForward(heading);
  agent.SetPosition(agent.GetPosition() + heading * (speed * dt));
}

// Beams.

void RoleEffectLaserBullet::ResetData(RoleAnimEffect* owner, BulletItem* item, float speed,
                                      float curr) {
  RoleEffectBase::ResetData(owner, item, speed, curr);
  isShowAttach = false;
  // For a beam, the item's `speed` is a delay before the hit effect, added to the start time.
  isShowEndTime = startTime + item->speed;
}

void RoleEffectLaserBullet::DealyToShowing() {
  if (ChectToEnd()) return;
  RoleEffectBase::DealyToShowing();
  SetEnmyForward();
}

void RoleEffectLaserBullet::SetEnmyForward() {
  CacuEndPos();
  modelSacle = 1.0f;
  const velk::Vector3 position = agent.GetPosition();
  // The z scale is the beam's length, and its forward points back from the end point. From (0, 1,
  // 0) to (0, 1, 8) the scale is 8 and forward is (0, 0, -1), which is why `FarEnd` subtracts.
  agent.SetLocalScale({1.0f, 1.0f, velk::Vector3::Distance(position, endPos())});
  agent.SetForward(SafeNormalize(position - endPos()));
}

velk::Vector3 RoleEffectLaserBullet::FarEnd() const {
  return agent.GetPosition() - agent.GetForward() * agent.GetLocalScale().z;
}

void RoleEffectLaserBullet::TickUpdate() {
  TryPlayAttachEffect();
  if (bulletItem && bulletItem->maxTime <= 0.0f) {
    SetEnmyForward();
    CaculateCurrPos();
    // Comes last because `FarEnd` depends on the position, direction and length just set.
    UpdateAttachEffectPos();
  }
}

void RoleEffectLaserBullet::TryPlayAttachEffect() {
  if (currTime <= isShowEndTime || isShowAttach) return;
  RoleAnimEffect* owner = effectC.Get();
  SkillConfigManager* config = SkillConfigManager::TryInstance();
  if (!owner || !config || !bulletItem) return;
  AttachObj* hit = config->GetAttachTargetAnim(bulletItem->attachId, owner->GetTargetType());
  if (!hit || hit->attachEffect.empty()) return;
  isShowAttach = true;
  const velk::Vector3 p = FarEnd();
  if (hit->attachTime > kMinAttachTime) {
    owner->AddEndEffect(hit->attachEffect, p, hit->attachTime, hit->attachQua, hit->attachScle);
  } else if (hit->attachTime < kMinAttachTime && !_attachEffect) {
    // An effect with so short a time, such as -1, is remembered so that it can follow the beam's
    // end and be ended in `Receive`. The timed one above stays where it was placed.
    _attachEffect = velk::Weak<RoleEffectShowItem>(owner->AddEndEffect(
        hit->attachEffect, p, hit->attachTime, hit->attachQua, hit->attachScle));
  }
}

void RoleEffectLaserBullet::UpdateAttachEffectPos() {
  if (RoleEffectShowItem* hit = _attachEffect.Get()) hit->transAgent().SetPosition(FarEnd());
}

void RoleEffectLaserBullet::Receive() {
  RoleEffectBase::Receive();
  if (RoleEffectShowItem* hit = _attachEffect.Get()) {
    hit->ShowToEnd();
  }
  // Forgetting the effect keeps the beam's next run from moving one that no longer belongs to it.
  _attachEffect.Reset();
}
