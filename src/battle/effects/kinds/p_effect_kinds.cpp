/*
 * Gives the effect kinds their own start, pose, arrival test and ending on top of the PEffect
 * stage machine. ResetData takes the configuration, OnShowing sets end point, heading and, for
 * bullets and trails, end time, and SetResultData then moves the drawn object from the job's
 * result or from the record. Arrival of bullets and missiles is judged on the squared distance
 * stored by the latest result, beams go by the clock. A base call can already give the effect
 * back, so code that touches the record afterwards checks IsRetrieved first.
 */
#include "battle/effects/kinds/p_effect_kinds.h"

#include <algorithm>

#include "battle/effects/actors/effect_actor.h"
#include "battle/effects/effect_mngr.h"
#include "battle/effects/hub/p_effect_hub.h"
#include "battle/effects/parallel/ballistic.h"
#include "battle/skills/role_anim_attach.h"
#include "battle/skills/role_anim_show.h"
#include "battle/skills/skill_config_manager.h"

namespace Parallal {

namespace {

constexpr float kMissingTargetSqr = 0.5f;
// Compared with squared distances, so this is a reach of 1.5 units.
constexpr float kMissileLooseReach = 2.25f;
constexpr float kMissileMinRadius = 0.3f;
constexpr float kMissileReachSlack = 0.5f;
constexpr float kMinTurnRate = 0.1f;

/// Seconds to cover `distance` at `speed`; a bullet without speed is there at once.
float FlightTime(float distance, float speed) { return speed > 0.0f ? distance / speed : 0.0f; }

}  // namespace

// Shown effects.

void PEffectShow::ResetData(BulletItem* item, float speed, float curTime) {
  // Both fields are set ahead of the base reset, so whatever stage that call reaches already
  // branches as FOLLOWSELF.
  bShowHit = false;
  followType = FollowType::FOLLOWSELF;
  PEffect::ResetData(item, speed, curTime);
}

void PEffectShow::ResetSimpleData(AttachObj* obj, velk::Vector3 pos, bool isLaster) {
  attachObj = velk::Ref<AttachObj>(obj);
  followType = FollowType::STATIC;
  AffectData& rec = Record();
  rec.type = GetBulletType();
  rec.currTime = 0.0f;
  rec.startTime = 0.0f;
  rec.endTime = isLaster || !obj ? -1.0f : obj->attachTime;
  rec.position = pos;
  rec.rotation = obj ? velk::Quaternion::Euler(obj->attachQua) : velk::Quaternion::Identity();
  rec.flags = 0;
  rec.initScale = obj ? obj->attachScle : 1.0f;
  Enable();
}

EffectActor* PEffectShow::MakeActor() {
  switch (followType) {
    case FollowType::FOLLOWSELF:
      return PEffect::MakeActor();
    case FollowType::STATIC: {
      EffectMngr* manager = EffectMngr::TryInstance();
      if (!attachObj || !manager) return nullptr;
      return manager->SpawnEffectActor(attachObj->attachEffect);
    }
    // This follow type has no drawn object; callers handle a null actor.
    case FollowType::FOLLOWTARGET:
      return nullptr;
  }
  return nullptr;
}

void PEffectShow::OnShowing() {
  if (followType == FollowType::FOLLOWSELF) {
    PEffect::OnShowing();
    return;
  }
  // A static effect stays at the point it was given, so its start is its own position and not one
  // computed from the hub.
  startPos(position());
  endPos(GetEndPos());
  flagBits(kAffectValid);
}

// The job's result is not used for shown effects. A static one is put back at its recorded
// position; one on the model recomputes its start first, and the pose is then read from the
// record.
void PEffectShow::SetResultData(const AffectRetData& result) {
  EffectActor* shown = actor.Get();
  if (followType != FollowType::FOLLOWSELF) {
    if (shown) shown->transAgent().SetPosition(position());
    return;
  }
  CaculateStartPos();
  if (!shown) return;
  const float s = initScale();
  shown->transAgent().SetPosition(position());
  shown->transAgent().SetRotation(rotation());
  shown->transAgent().SetLocalScale({s, s, s});
}

void PEffectShow::Tick(float deltaTime) {
  PEffect::Tick(deltaTime);
  // The base tick may have given the effect back, and the record is readable only while the slot
  // is held, so this test must precede initScale.
  if (IsRetrieved() || followType != FollowType::STATIC) return;
  if (EffectActor* shown = actor.Get()) {
    const float s = initScale() * effectScale();
    shown->transAgent().SetLocalScale({s, s, s});
  }
}

// Fires the hit once per effect. With a delay of 0.4 it waits until the clock reaches 0.4; a delay
// of zero or less fires on the first call that has a hub and an attach id.
void PEffectShow::TickLogic() {
  const BulletItem* item = bulletItem.Get();
  if (!hub || !item || item->attachId.empty() || bShowHit) return;
  const float hitDelay = item->otherParm.otherParm6;
  if (hitDelay > 0.0f && currTime() < hitDelay) return;
  ShowHitEffect();
}

void PEffectShow::ShowHitEffect() {
  // Setting the flag is what stops TickLogic from showing the hit again on the next tick.
  bShowHit = true;
  ShowHitAt(GetHitPos());
}

bool PEffectShow::IsCanRetrieve() {
  if (followType == FollowType::FOLLOWSELF) return PEffect::IsCanRetrieve();
  if (curStage != Stage::Showing) return true;
  return currTime() >= endTime();
}

void PEffectShow::OnRetrieve() {
  PEffect::OnRetrieve();
  bShowHit = false;
  attachObj.Reset();
  followType = FollowType::STATIC;
}

void PEffectShow::SetPosition(velk::Vector3 pos) {
  position(pos);
  if (EffectActor* shown = actor.Get()) shown->transAgent().SetPosition(pos);
}

// Lasting effects.

void PEffectLast::OnShowing() {
  PEffectShow::OnShowing();
  endPos(GetEndOffectPos());
  const BulletItem* item = bulletItem.Get();
  if (!item) return;
  EffectActor* shown = actor.Get();
  // Only z is stretched, to the distance from effect to target: a target 7 units away gives the
  // scale (1, 1, 7).
  if (item->bZScale && shown) {
    shown->transAgent().SetLocalScale({1.0f, 1.0f, (endPos() - position()).Magnitude()});
  }
  if (item->bTargetDir) {
    rotation(Ballistic::Look(endPos() - position()));
    if (shown) shown->transAgent().SetLocalRotation(rotation());
  }
}

void PEffectLast::SetResultData(const AffectRetData& result) {
  CaculateStartPos();
  EffectActor* shown = actor.Get();
  const BulletItem* item = bulletItem.Get();
  if (!shown || !item) return;
  TransAgent& agent = shown->transAgent();
  agent.SetPosition(position());
  agent.SetRotation(item->bTargetDir ? Ballistic::Look(endPos() - position()) : result.rotation);
  agent.SetLocalScale(item->bZScale ? velk::Vector3(1.0f, 1.0f, (endPos() - position()).Magnitude())
                                    : result.localScale);
  // Stored after the pose is applied, so each pose uses the end point left by the previous call or
  // by OnShowing.
  endPos(GetEndOffectPos());
}

// Straight bullets.

float PEffectLevel::GetEndTime() {
  const BulletItem* item = bulletItem.Get();
  const float speed = item ? item->speed * speedScale() : 0.0f;
  // Clock value, not a duration: 10 units at speed 5 with the clock at 0.5 gives 2.5.
  return currTime() + FlightTime((endPos() - position()).Magnitude(), speed);
}

void PEffectLevel::OnShowing() {
  PEffect::OnShowing();
  // PEffect::OnShowing has to run first, since heading and end time are derived from the positions
  // in the record.
  rotation(Ballistic::Look(endPos() - startPos()));
  endTime(GetEndTime());
}

void PEffectLevel::SetResultData(const AffectRetData& result) {
  if (EffectActor* shown = actor.Get()) shown->transAgent().SetPosition(result.position);
  position(result.position);
  sqrEndDist = result.sqrDist;
}

bool PEffectLevel::IsArrive() {
  const HubData* record = HubRecord();
  const float radius = record ? record->enmyRadius : 0.0f;
  // Without a hub record the radius is 0 and the strict comparison cannot succeed, so the bullet
  // then ends by its clock.
  return sqrEndDist < radius * radius;
}

bool PEffectLevel::IsArriveEndTime() { return PEffect::IsArriveEndTime() || IsArrive(); }

void PEffectLevel::ShowToEnd() {
  // Reaching the end time does not imply a hit: the effect is shown only if the target is still
  // within the squared hit distance. The effect is given back either way.
  if (GetEnmyHitDist() > (position() - GetEndPos()).SqrMagnitude()) PEffect::ShowHitEffect();
  SwitchState(Stage::Retrieve);
}

bool PEffectLevel::CheckEndIsZero() {
  if (!(initScale() * 0.5f > GetEndPosSqrt())) return false;
  ShowToEnd();
  return true;
}

// Homing missiles.

void PEffectMissile::ResetData(BulletItem* item, float speed, float curTime) {
  PEffect::ResetData(item, speed, curTime);
  // The base reset may end the effect at once; writing missile data after that would touch a
  // record it no longer holds.
  if (IsRetrieved() || !item) return;
  MissileBulletData& m = Record().missileData;
  m.speed = item->speed * speedScale();
  m.turnTime = item->otherParm.otherParm1;
  m.rotationRat = item->otherParm.otherParm2;
  m.turnAddSpeed1 = item->otherParm.otherParm3;
  m.turnAddSpeed2 = item->otherParm.otherParm4;
  m.acceleratedVeocity = item->otherParm.otherParm5;
  // Keeps the turn rate at 0.1 or more, so a configured 0 becomes 0.1.
  m.rotationRat = std::max(m.rotationRat, kMinTurnRate);
}

void PEffectMissile::OnShowing() {
  PEffect::OnShowing();
  const BulletItem* item = bulletItem.Get();
  const velk::Vector3 turn = item ? item->initQua : velk::Vector3::Zero();
  // The configured launch angles are applied in the soldier's frame, so the missile leaves
  // relative to his facing and not straight at the target.
  rotation(soliderRot() * velk::Quaternion::Euler(turn));
}

void PEffectMissile::SetResultData(const AffectRetData& result) {
  AffectData& rec = Record();
  rec.position = result.position;
  rec.rotation = result.rotation;
  // Turn rate and speed change in flight; writing them back lets the next computation continue
  // from them.
  rec.missileData.rotationRat = result.rotationRat;
  rec.missileData.speed = result.speed;
  if (EffectActor* shown = actor.Get()) {
    shown->transAgent().SetPosition(result.position);
    shown->transAgent().SetRotation(result.rotation);
  }
  rec.endPos = result.endPos;
  sqrEndDist = result.sqrDist;
}

float PEffectMissile::GetEnmyHitDist() {
  const HubData* record = HubRecord();
  if (!hub || !record) return kMissileLooseReach;
  // Returned squared, for comparison with sqrEndDist. A radius of 0.1 counts as 0.3, giving 0.8
  // and a result of 0.64; a radius of 1 gives 2.25.
  const float reach = std::max(record->enmyRadius, kMissileMinRadius) + kMissileReachSlack;
  return reach * reach;
}

bool PEffectMissile::IsArrive() { return sqrEndDist < GetEnmyHitDist(); }

bool PEffectMissile::IsArriveEndTime() { return PEffect::IsArriveEndTime() || IsArrive(); }

void PEffectMissile::ShowToEnd() {
  // A missile that runs out of time short of its target disappears without a hit effect.
  if (IsArrive()) PEffect::ShowHitEffect();
  SwitchState(Stage::Retrieve);
}

bool PEffectMissile::IsCanRetrieve() {
  if (curStage != Stage::Showing) return true;
  return IsArrive();
}

bool PEffectMissile::CheckEndIsZero() {
  if (!(GetEndPosSqrt() < kMissingTargetSqr)) return false;
  ShowToEnd();
  return true;
}

// Beams.

void PEffectLaser::ResetData(BulletItem* item, float speed, float curTime) {
  PEffect::ResetData(item, speed, curTime);
  if (IsRetrieved()) return;
  // For a beam the configured speed acts as a delay before it touches: start time 0.25 and speed
  // 0.5 at scale 1 give 0.75.
  startAttachTime = startTime() + (item ? item->speed * speedScale() : 0.0f);
  hidTime = 0.0f;
}

void PEffectLaser::OnShowing() {
  PEffect::OnShowing();
  endPos(GetEndOffectPos());
  rotation(Ballistic::Look(endPos() - position()));
  if (EffectActor* shown = actor.Get()) {
    shown->transAgent().SetLocalRotation(rotation());
    shown->transAgent().SetLocalScale({1.0f, 1.0f, (endPos() - position()).Magnitude()});
  }
}

void PEffectLaser::Tick(float deltaTime) {
  PEffect::Tick(deltaTime);
  if (IsRetrieved()) return;
  hidTime += deltaTime;
}

void PEffectLaser::SetResultData(const AffectRetData& result) {
  CaculateStartPos();
  if (EffectActor* shown = actor.Get()) {
    shown->transAgent().SetPosition(position());
    shown->transAgent().SetRotation(Ballistic::Look(endPos() - position()));
    shown->transAgent().SetLocalScale(result.localScale);
  }
  // Must precede UpdateHitEffectPos, which places the hit effect at this end point.
  endPos(GetEndOffectPos());
  localScale = result.localScale;
  UpdateHitEffectPos();
}

bool PEffectLaser::IsArrive() { return currTime() > startAttachTime; }

void PEffectLaser::TickLogic() {
  // Called on every logic tick while the beam touches; ShowHitEffect itself keeps a second hit
  // effect from being added.
  if (IsArrive()) ShowHitEffect();
}

void PEffectLaser::ShowHitEffect() {
  PEffectHub* owner = hub.Get();
  const BulletItem* item = bulletItem.Get();
  if (!owner || !item) return;
  // A held effect still in use is kept. Once it is gone or in Retrieve, a new one is made.
  if (PEffectShow* held = hitEffect.Get(); held && held->stage() != Stage::Retrieve) return;
  SkillConfigManager* config = SkillConfigManager::TryInstance();
  if (!config || item->attachId.empty()) return;
  AttachObj* attach = config->GetAttachTargetAnim(item->attachId, owner->GetEnmyType());
  if (!attach || attach->attachEffect.empty()) return;
  hitEffect = velk::Weak<PEffectShow>(owner->AddEndEffect(attach, GetHitPos(), true));
  ShowCastleHit();
}

void PEffectLaser::UpdateHitEffectPos() {
  PEffectShow* held = hitEffect.Get();
  if (!IsArrive() || waitToDead || !held) return;
  held->SetPosition(GetHitPos());
  // hidTime grows in Tick and restarts from zero, dropping any excess. At 0.125 seconds per tick
  // and the default 0.3, the castle hit repeats on every third tick.
  if (hidTime <= changeTime) return;
  hidTime = 0.0f;
  ShowCastleHit();
}

void PEffectLaser::OnRetrieve() {
  // The held hit effect has no end time of its own: it goes with the beam.
  velk::Weak<PEffectShow> held = hitEffect;
  PEffect::OnRetrieve();
  // The stage test avoids disabling a hit effect that is already on its way out.
  if (PEffectShow* shown = held.Get(); shown && shown->stage() != Stage::Retrieve) shown->Disable();
}

// Trails.

float PEffectTile::GetDuration() {
  const BulletItem* item = bulletItem.Get();
  const float speed = item ? item->speed * speedScale() : 0.0f;
  // 10 units at speed 5 last 2.2 seconds; without speed just SHOW_TIME remains.
  return FlightTime((endPos() - startPos()).Magnitude(), speed) + SHOW_TIME;
}

void PEffectTile::OnShowing() {
  PEffect::OnShowing();
  // The trail reaches the target when its flight ends and shows there for the rest of its time.
  Record().tileData.showTime = SHOW_TIME;
  // The end point must be set before the next two lines, as both duration and heading are measured
  // to it.
  endPos(GetEndOffectPos());
  endTime(startTime() + GetDuration());
  rotation(Ballistic::Look(endPos() - startPos()));
}

void PEffectTile::SetResultData(const AffectRetData& result) {
  if (EffectActor* shown = actor.Get()) shown->transAgent().SetPosition(result.position);
  position(result.position);
  sqrEndDist = result.sqrDist;
}

void PEffectTile::ShowToEnd() {
  const HubData* record = HubRecord();
  const velk::Vector3 target = record ? record->enmyPos : velk::Vector3::Zero();
  // Measured to the target's recorded position, because the trail's own end point is pulled back
  // by the target's radius.
  if (GetEnmyHitDist() > (position() - target).SqrMagnitude()) PEffect::ShowHitEffect();
  SwitchState(Stage::Retrieve);
}

bool PEffectTile::CheckEndIsZero() {
  if (!(GetEndPosSqrt() < kMissingTargetSqr)) return false;
  ShowToEnd();
  return true;
}

}  // namespace Parallal
