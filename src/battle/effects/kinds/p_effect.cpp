/*
 * Runs one battle effect through its stages: Delay until its start time, Showing while it is
 * drawn, and Retrieve, where it gives back what it holds. ResetData fills the effect's record from
 * a bullet item and enters Delay; Tick then advances the clock and RushStage moves the stage on.
 * Scale, facing and target come from the hub's record, on which the effect holds its own count, so
 * it can still read them after the hub has let it go.
 */
#include "battle/effects/kinds/p_effect.h"

#include <limits>

#include "battle/audio/audio_source_actor.h"
#include "battle/audio/effect_audio_actor.h"
#include "battle/audio/effect_audio_manager.h"
#include "battle/effects/actors/effect_actor.h"
#include "battle/effects/effect_mngr.h"
#include "battle/effects/hub/p_effect_hub.h"
#include "battle/skills/role_anim_attach.h"
#include "battle/skills/role_anim_show.h"
#include "battle/skills/skill_config_manager.h"
#include "engine/base/error.h"
#include "engine/scene/transform.h"
#include "world/actors/castle/castle_manager.h"
#include "world/actors/castle/l_castle.h"
#include "world/troops/arm/arm_manager.h"

namespace Parallal {

namespace {

constexpr float kShownHitMinTime = 0.01f;
constexpr float kHitDistStep = 0.03f;
// Added to the squared reach, so it is a squared distance too.
constexpr float kHitDistSlack = 0.3f;
// Heights from here up to kGroundHitHeight count as ground level, and end points there are lifted.
constexpr float kGroundLow = -0.1f;
constexpr float kGroundHitHeight = 0.5f;
constexpr float kNormalizeEpsilon = 0.00001f;

}  // namespace

PEffectBase::PEffectBase(velk::Ref<EffectDataPtr> ptr) : _dataptr(std::move(ptr)) {}

// Throws StateError without a record, so code that may run after Destroy has to test `_dataptr`
// first.
AffectData& PEffectBase::Record() const {
  EffectDataPtr* ptr = _dataptr.Get();
  if (!ptr || !ptr->dataptr()) throw velk::StateError("PEffect: the effect holds no record");
  return *ptr->dataptr();
}

bool PEffectBase::GetIsValid() const { return _dataptr && (Record().flags & kAffectValid) != 0; }

void PEffectBase::InitData() {
  AffectData& rec = Record();
  rec.position = velk::Vector3::Zero();
  rec.rotation = velk::Quaternion::Identity();
  // A negative end time means no end (see IsArriveEndTime), and a start time of -1 is already
  // reached.
  rec.currTime = -1.0f;
  rec.startTime = -1.0f;
  rec.endTime = -1.0f;
  rec.flags = 0;
}

void PEffectBase::Destroy() {
  PObject::Destroy();
  _dataptr.Reset();
}

// InitData writes into the record, so the handle must have one or construction throws.
PEffect::PEffect(velk::Ref<EffectDataPtr> ptr)
    : PEffectBase(std::move(ptr)), sqrEndDist(std::numeric_limits<float>::infinity()) {
  InitData();
}

void PEffect::InitData() {
  PEffectBase::InitData();
  waitToDead = false;
}

void PEffect::Enable() {
  PEffectBase::Enable();
  SwitchState(Stage::Delay);
}

void PEffect::Disable() {
  PEffectBase::Disable();
  SwitchState(Stage::Retrieve);
}

// Disabling comes first because retrieval still writes to the record that the base class then lets
// go.
void PEffect::Destroy() {
  if (isEnable) Disable();
  PEffectBase::Destroy();
}

EffectActor* PEffect::GetActor() const { return actor.Get(); }

velk::Transform* PEffect::GetTrans() const { return trans.Get(); }

PEffectHub* PEffect::GetHub() const { return hub.Get(); }

EffectAudioActor* PEffect::GetEffectAudio() const { return effectAudio.Get(); }

void PEffect::SetTrans(velk::Transform* value) { trans = velk::Weak<velk::Transform>(value); }

HubData* PEffect::HubRecord() const {
  HubDataPtr* ptr = hubData.Get();
  return ptr ? ptr->dataptr() : nullptr;
}

float PEffect::effectScale() const {
  const HubData* record = HubRecord();
  return record ? record->effectScale : 1.0f;
}

velk::Quaternion PEffect::soliderRot() const {
  const HubData* record = HubRecord();
  return record ? record->soldierRot : velk::Quaternion::Identity();
}

// Gives back the count on the former hub record, then takes one on the new hub's. A null owner
// leaves the effect with no hub record.
void PEffect::OnAttachHub(PEffectHub* owner) {
  hub = velk::Weak<PEffectHub>(owner);
  HubDataPtr* ptr = owner ? owner->dataptr() : nullptr;
  if (hubData) {
    if (EffectMngr* manager = EffectMngr::TryInstance()) manager->Retrieve(hubData.Get());
  }
  hubData = velk::Ref<HubDataPtr>(ptr);
  if (!ptr) return;
  ptr->IncRef();
  hubIdx(ptr->index());
}

// The same handle may now sit in another slot, so only the stored index is refreshed. For a
// different handle the new count is taken before the old one is given back. Null changes nothing.
void PEffect::UpdateHubIndex(HubDataPtr* newPtr) {
  if (!newPtr || newPtr == hubData.Get()) {
    if (newPtr) hubIdx(newPtr->index());
    return;
  }
  newPtr->IncRef();
  if (hubData) {
    if (EffectMngr* manager = EffectMngr::TryInstance()) manager->Retrieve(hubData.Get());
  }
  hubData = velk::Ref<HubDataPtr>(newPtr);
  hubIdx(newPtr->index());
}

// `hubData` stays, so a projectile in flight keeps its last known target; Tick decides when the
// effect may go.
void PEffect::OnDetachHub() {
  hub.Reset();
  waitToDead = true;
}

// Delay and duration are scaled by `speed`: a delay of 0.5 and a maxTime of 2 at speed 2 give
// start 1 and end 5. Enable comes last, so the Delay stage begins with the record filled in.
void PEffect::ResetData(BulletItem* item, float speed, float curTime) {
  bulletItem = velk::Ref<BulletItem>(item);
  AffectData& rec = Record();
  rec.type = GetBulletType();
  rec.speedScale = speed;
  rec.currTime = curTime;
  if (item) {
    rec.startTime = item->delayShowTime * speed;
    rec.endTime = (item->delayShowTime + item->maxTime) * speed;
    rec.initPos = item->initOffect;
    rec.initDir = item->initQua;
    rec.initScale = item->scale;
  }
  Enable();
}

// Repeating the current stage does nothing, and once `_retrieved` is set every switch is ignored.
void PEffect::SwitchState(Stage stage) {
  if (stage == curStage || _retrieved) return;
  curStage = stage;
  switch (stage) {
    case Stage::Delay:
      OnDelay();
      break;
    case Stage::Showing:
      OnShowing();
      // The steps before each check can themselves end the effect; going on would then give a
      // retrieved effect an actor or a sound.
      if (_retrieved) return;
      ActorToShow();
      if (_retrieved) return;
      ShowingSound();
      break;
    case Stage::Retrieve:
      OnRetrieve();
      break;
    case Stage::INIT:
      break;
  }
}

void PEffect::Tick(float deltaTime) {
  if (curStage == Stage::INIT || _retrieved) return;
  PEffectHub* owner = hub.Get();
  // A hub that ended without letting its effects go counts as having let them go.
  if (!owner && !waitToDead && hubData) waitToDead = true;
  if (owner) {
    // With a hub the effect runs on the hub's scaled time; without one it falls back to the plain
    // frame time.
    currTime(currTime() + owner->GetScaleTime());
  } else {
    currTime(currTime() + deltaTime);
    if (waitToDead && IsCanRetrieve()) {
      SwitchState(Stage::Retrieve);
      return;
    }
  }
  RushStage();
}

// Start and end are both tested in one tick. With start 1 and end 5, a clock that jumps from 0 to
// 5 still shows the effect and then ends it at once.
void PEffect::RushStage() {
  while (curStage == Stage::Delay) {
    if (!IsArriveStartTime()) return;
    if (CheckEndIsZero()) {
      SwitchState(Stage::Retrieve);
      return;
    }
    SwitchState(Stage::Showing);
    if (_retrieved) return;
  }
  if (curStage != Stage::Showing) return;
  if (IsArriveEndTime()) {
    ShowToEnd();
  } else {
    TickLogic();
  }
}

bool PEffect::IsArriveStartTime() { return currTime() >= startTime(); }

bool PEffect::IsArriveEndTime() { return endTime() >= 0.0f && currTime() >= endTime(); }

void PEffect::ShowToEnd() { SwitchState(Stage::Retrieve); }

bool PEffect::CheckEndIsZero() { return false; }

// Decides whether an effect without a hub can go now. One still waiting to show can, and so can an
// endless or lasting one, which nothing else would stop. A showing effect with maxTime 2 plays on
// to its end.
bool PEffect::IsCanRetrieve() {
  if (curStage != Stage::Showing) return true;
  const BulletItem* item = bulletItem.Get();
  if (!item) return true;
  return item->maxTime < 0.0f || item->bulletType == int32_t(BulletType::lastingEffect);
}

// Both sides are squared distances, which saves a square root.
bool PEffect::IsArrive() { return (position() - endPos()).SqrMagnitude() < GetEnmyHitDist(); }

// Reach is the target's radius plus a step that grows with speed, so fast projectiles count as
// arrived from further off. Radius 1, speed 20 and scale 1 give 1 + 0.6 = 1.6, squared 2.56, plus
// 0.3 = 2.86: a hit within about 1.69.
float PEffect::GetEnmyHitDist() {
  const HubData* record = HubRecord();
  const BulletItem* item = bulletItem.Get();
  const float radius = record ? record->enmyRadius : 0.0f;
  const float step = item ? item->speed * speedScale() * kHitDistStep : 0.0f;
  const float reach = radius + step;
  return reach * reach + kHitDistSlack;
}

velk::Vector3 PEffect::GetEndPos() {
  const HubData* record = HubRecord();
  velk::Vector3 end = record ? record->enmyPos : velk::Vector3::Zero();
  // A target at ground level is aimed at half the effect's scale above the ground: y = 0 with
  // scale 1.2 becomes 0.6. `initScale` must therefore be set before this is called.
  if (end.y >= kGroundLow && end.y < kGroundHitHeight) end.y = initScale() * 0.5f;
  return end;
}

// Gives the point on the near side of the target, one radius short of its centre: from (0, 1, 0)
// to (10, 1, 0) with radius 2 it is (8, 1, 0). It depends on `startPos`, which OnShowing sets.
velk::Vector3 PEffect::GetEndOffectPos() {
  const HubData* record = HubRecord();
  if (!record) return velk::Vector3::Zero();
  const velk::Vector3 span = record->enmyPos - startPos();
  const float length = span.Magnitude();
  // When start and target nearly coincide there is no direction to divide out, so the target's
  // centre is used.
  const velk::Vector3 d = length > kNormalizeEpsilon ? span / length : velk::Vector3::Zero();
  velk::Vector3 p = record->enmyPos - d * record->enmyRadius;
  if (p.y >= kGroundLow && p.y < kGroundHitHeight) p.y = kGroundHitHeight;
  return p;
}

float PEffect::GetEndPosSqrt() { return GetEndPos().SqrMagnitude(); }

// The order matters: CaculateStartPos sets the position that is copied as the start and the scale
// that GetEndPos reads.
void PEffect::OnShowing() {
  CaculateStartPos();
  startPos(position());
  endPos(GetEndPos());
  flagBits(kAffectValid);
}

void PEffect::CaculateStartPos() {
  const HubData* record = HubRecord();
  const BulletItem* item = bulletItem.Get();
  if (!record || !item) return;
  rotation(record->soldierRot * velk::Quaternion::Euler(item->initQua));
  // The offset grows with `s` only, while the drawn size also takes the effect scale. Hub scale 2,
  // item scale 0.5 and effect scale 3 give an offset factor of 1 and a size of 3.
  const float s = record->initScale * item->scale;
  initScale(s * record->effectScale);
  if (velk::Transform* soldier = trans.Get()) {
    velk::Vector3 p = soldier->TransformPoint(item->initOffect * s);
    if (record->isReDir >= 1) {
      // A fixed facing swings the start point around `tangePos` about the vertical axis, so its
      // height stays the same.
      p = velk::Quaternion::AngleAxis(record->angle, velk::Vector3::Up()) * (p - record->tangePos) +
          record->tangePos;
    }
    position(p);
    return;
  }
  // With no live transform, the matrix kept in the hub record places the effect.
  position(record->soldierMat.GetPosition() + record->soldierMat.MultiplyVector(item->initOffect));
}

EffectActor* PEffect::MakeActor() {
  const BulletItem* item = bulletItem.Get();
  EffectMngr* manager = EffectMngr::TryInstance();
  if (!item || !manager) return nullptr;
  return manager->SpawnEffectActor(item->objPath);
}

// If no actor can be made, the effect still runs its time undrawn. Rotation, scale and layer are
// set before the actor is enabled; SetResultData is what moves it.
void PEffect::ActorToShow() {
  EffectActor* made = MakeActor();
  actor = velk::Weak<EffectActor>(made);
  if (!made) return;
  if (EffectMngr* manager = EffectMngr::TryInstance()) manager->PushStartQueue(made);
  const float s = initScale();
  made->transAgent().SetRotation(rotation());
  made->transAgent().SetLocalScale({s, s, s});
  if (PEffectHub* owner = hub.Get()) made->SetCurrLayer(owner->GetCurrLayer());
  made->Enable();
}

void PEffect::ShowingSound() {
  const BulletItem* item = bulletItem.Get();
  ArmManager* arms = ArmManager::TryInstance();
  if (!item || item->soundPath.empty() || !arms || !arms->IsShowAudio()) return;
  // A one-shot sound is started at the start position and not tracked. A looping one is tied to
  // the actor's root, so it needs the actor from ActorToShow, and is kept for OnRetrieve to stop.
  if (!item->isLoop) {
    if (EffectMngr* manager = EffectMngr::TryInstance()) {
      manager->PlaySound(item->soundPath, false, item->soundDelay, startPos());
    }
    return;
  }
  EffectActor* shown = actor.Get();
  EffectAudioManager* effects = EffectAudioManager::TryInstance();
  if (!shown || !effects) return;
  EffectAudioActor* sound = effects->SpwanPersistentEffectAudio(AudioGroup::War, item->soundPath,
                                                                item->soundDelay, nullptr, true);
  effectAudio = velk::Weak<EffectAudioActor>(sound);
  if (AudioSourceActor* source = sound ? sound->GetArmyAudioSource() : nullptr)
    source->SetRoot(shown->Root(), {});
}

void PEffect::SetResultData(const AffectRetData& result) {
  if (EffectActor* shown = actor.Get()) {
    shown->transAgent().SetPosition(result.position);
    shown->transAgent().SetRotation(result.rotation);
    shown->transAgent().SetLocalScale(result.localScale);
  }
  // Written back even without an actor, because IsArrive and ShowHitEffect read the position from
  // the record.
  position(result.position);
  rotation(result.rotation);
}

void PEffect::ShowHitEffect() { ShowHitAt(position()); }

// Needs a live hub, so an effect that was let go shows no hit. The hit is chosen by attach id and
// the hub's current target type; one with an attach time of 0.01 or less is skipped, and the
// building hit with it.
void PEffect::ShowHitAt(velk::Vector3 point) {
  PEffectHub* owner = hub.Get();
  const BulletItem* item = bulletItem.Get();
  SkillConfigManager* config = SkillConfigManager::TryInstance();
  if (!owner || !item || item->attachId.empty() || !config) return;
  AttachObj* attach = config->GetAttachTargetAnim(item->attachId, owner->GetEnmyType());
  if (!attach || attach->attachTime <= kShownHitMinTime) return;
  owner->AddEndEffect(attach, point, false);
  ShowCastleHit();
}

void PEffect::ShowCastleHit() {
  const HubData* record = HubRecord();
  CastleManager* castles = CastleManager::TryInstance();
  // Only targets that are not troops are reported as building hits.
  if (!record || !castles || record->enemyIsArm == 1) return;
  castles->SetBuildingHit(record->enemyUid);
}

// Gives back the actor, the hub's listing, the hub record count and the sound, then resets the
// record. The record handle itself stays until Destroy.
void PEffect::OnRetrieve() {
  EffectMngr* manager = EffectMngr::TryInstance();
  if (EffectActor* shown = actor.Get(); shown && manager) manager->Retrieve(shown);
  actor.Reset();
  // Must run before `hub` is cleared, or the hub would go on listing and counting this effect.
  if (PEffectHub* owner = hub.Get()) owner->Detach(this);
  hub.Reset();
  if (hubData && manager) manager->Retrieve(hubData.Get());
  hubData.Reset();
  bulletItem.Reset();
  if (_dataptr) flagBits(0);
  if (EffectAudioActor* sound = effectAudio.Get()) {
    // The sound made its own emitter, which goes with it.
    if (EffectAudioManager* effects = EffectAudioManager::TryInstance())
      effects->ReleasePersistentEffectAudio(sound, true);
  }
  effectAudio.Reset();
  if (_dataptr) InitData();
  // Set before the effect goes back to the manager, so a Disable or Destroy from there cannot run
  // the retrieval twice.
  _retrieved = true;
  if (manager) manager->Retrieve(this);
}

}  // namespace Parallal
