/*
 * Plays the effects of one role's current animation and keeps the hub record they read up to date.
 * ChangeAnim picks the configured action, moves the hub to a fresh record and starts its effects;
 * Tick then copies the owner's pose into the record, advances the clock and starts the next pass
 * or calls the end callback. Lasting effects live in lastList and can outlive an animation change,
 * while the others live in relatedList and are dropped by it. Attach and the detach methods keep
 * validEffectNum equal to the entries of both lists, and Tick skips the pose copy when it is zero.
 */
#include "battle/effects/hub/p_effect_hub.h"

#include <algorithm>

#include "battle/effects/actors/effect_actor.h"
#include "battle/effects/effect_mngr.h"
#include "battle/effects/kinds/p_effect.h"
#include "battle/effects/kinds/p_effect_kinds.h"
#include "battle/effects/parallel/ballistic.h"
#include "battle/skills/role_anim_show.h"
#include "battle/skills/skill_config_manager.h"
#include "engine/base/error.h"
#include "engine/base/log.h"
#include "engine/scene/transform.h"
#include "world/actors/base/trans_agent.h"

namespace Parallal {

namespace {

constexpr float kZeroSqrLength = 1e-10f;
// A squared length: a target less than about 0.71 units from the origin counts as missing.
constexpr float kMissingTargetSqr = 0.5f;

/// The soldier manager's attack kinds: with no target they start no effects.
bool IsAttackAnimType(AnimType type) {
  return type == AnimType::Attack || type == AnimType::AttackUp || type == AnimType::FollowAttackUp;
}

bool IsLasting(const BulletItem& item) {
  return item.bulletType == int32_t(BulletType::lastingEffect);
}

bool IsLasting(const PEffect& effect) {
  return effect.GetBulletType() == BulletType::lastingEffect;
}

std::string AttachIdOf(const PEffect& effect) {
  const BulletItem* item = effect.GetConfig();
  return item ? item->attachId : std::string();
}

}  // namespace

PHubData::PHubData(velk::Ref<HubDataPtr> ptr) : _dataptr(std::move(ptr)) {
  if (HubData* record = Record()) {
    record->effectScale = 1.0f;
    record->isReDir = 0;
  }
}

// Null without a handle or while the handle has no record. It is looked up on each use because
// UseNewDataBlock replaces the handle.
HubData* PHubData::Record() const {
  HubDataPtr* ptr = _dataptr.Get();
  return ptr ? ptr->dataptr() : nullptr;
}

PEffectHub::PEffectHub(velk::Ref<HubDataPtr> ptr) : PHubData(std::move(ptr)) {
  if (_dataptr) _dataptr->RegHandle(IndexHandler());
}

// Built anew from the same object and method each time, so the value given to UnregHandle matches
// the one given to RegHandle.
HubDataPtr::IndexHandler PEffectHub::IndexHandler() {
  return HubDataPtr::IndexHandler(static_cast<PHubData*>(this), &PHubData::OnIndexChange);
}

// Clears the lists without telling the effects; Disable is what detaches them.
void PEffectHub::Enable() {
  PHubData::Enable();
  relatedList.clear();
  lastList.clear();
  _effectSeqDic.clear();
  validEffectNum = 0;
  onAnimEndCallback = nullptr;
  _curActionLoopPlay = true;
  loopCount = 0;
}

// Effects are detached before the base and the model reference are shut down, so OnDetachHub still
// runs on a complete hub.
void PEffectHub::Disable() {
  DetachAll();
  relatedList.clear();
  lastList.clear();
  _effectSeqDic.clear();
  _curActionLoopPlay = true;
  animType = AnimType::AnimEnd;
  playCount = 0;
  loopCount = 0;
  onAnimEndCallback = nullptr;
  PHubData::Disable();
  trans.Reset();
}

// Disable must run while the record handle is still held; only then is the handler removed and the
// handle dropped.
void PEffectHub::Destroy() {
  if (isEnable) Disable();
  if (_dataptr) _dataptr->UnregHandle(IndexHandler());
  _dataptr.Reset();
}

// The agent is a plain pointer that lives inside its owner. The weak owner reference tells whether
// it may still be followed, so code here goes through this method instead of reading soldierTrans.
TransAgent* PEffectHub::LiveAgent() const {
  return soldierTrans && soldierOwner ? soldierTrans : nullptr;
}

TransAgent* PEffectHub::GetSoldierTrans() const { return LiveAgent(); }

void PEffectHub::InitTrans(TransAgent* agent, float scale) {
  soldierTrans = agent;
  soldierOwner = agent ? agent->Owner() : velk::Weak<velk::Object>();
  HubData* record = Record();
  if (!record) return;
  // A zero target counts as missing, so attack animations start no timed effects until
  // OnEnmyChange writes a real one.
  record->enmyPos = velk::Vector3::Zero();
  record->initScale = scale;
  record->effectScale = scale;
  if (!agent) return;
  record->soldierMat = agent->GetLocalToWorldMatrix();
  record->soldierRot = agent->GetRotation();
  record->tangePos = agent->GetPosition();
}

void PEffectHub::InitSoldier(TransAgent* roleAgent, velk::Transform* transform, float scale) {
  InitTrans(roleAgent, scale);
  trans = velk::Weak<velk::Transform>(transform);
}

// Scales from initScale, so repeated calls do not add up: with initScale 2, a scale of 1.5 gives 3
// and a later 1 gives 2 again.
void PEffectHub::SetArmScale(float scale) {
  if (HubData* record = Record()) record->effectScale = record->initScale * scale;
}

void PEffectHub::OnEnmyChange(int64_t uid, bool isArm, velk::Vector3 pos, int32_t type,
                              float radius) {
  HubData* record = Record();
  if (!record) return;
  record->enemyUid = uid;
  record->enemyIsArm = isArm ? 1 : 0;
  record->enmyPos = pos;
  record->enmyRadius = radius;
  enmyType = type;
}

// From here on Tick takes the rotation from this direction, negated, and not from the model, until
// CloseSoldierDir.
void PEffectHub::SetSoldierDir(velk::Vector3 forward, float angle) {
  HubData* record = Record();
  if (!record) return;
  record->isReDir = 1;
  childForward = forward;
  record->angle = angle;
  record->soldierRot = Ballistic::Look(-forward);
}

// Restores the agent's rotation at once, since Tick refreshes it only while effects are attached.
void PEffectHub::CloseSoldierDir() {
  HubData* record = Record();
  if (!record) return;
  record->isReDir = 0;
  if (TransAgent* agent = LiveAgent()) record->soldierRot = agent->GetRotation();
}

velk::Vector3 PEffectHub::GetEnmyPos() {
  const HubData* record = Record();
  return record ? record->enmyPos : velk::Vector3::Zero();
}

float PEffectHub::GetEnmyRadius() const {
  const HubData* record = Record();
  return record ? record->enmyRadius : 0.0f;
}

// A count below 1 loops without end and the callback is not called. playCount is left as it
// stands; CloseAnim and Disable set it to zero.
void PEffectHub::SetEndAnimCallBack(int32_t count, Callback callback) {
  loopCount = count;
  onAnimEndCallback = std::move(callback);
}

void PEffectHub::SetCurrLayer(int32_t layer) {
  _currLayer = layer;
  // Reaches only the non-lasting effects that are showing now.
  for (const auto& effect : relatedList) {
    PEffect* live = effect.Get();
    if (!live || live->stage() != PEffect::Stage::Showing) continue;
    if (EffectActor* shown = live->GetActor()) shown->SetCurrLayer(layer);
  }
}

void PEffectHub::Tick(float deltaTime) {
  HubData* record = Record();
  TransAgent* agent = LiveAgent();
  if (record && agent && validEffectNum > 0) {
    record->soldierMat = agent->GetLocalToWorldMatrix();
    if (record->isReDir < 1) {
      velk::Transform* model = trans.Get();
      record->soldierRot = model ? model->GetRotation() : agent->GetRotation();
    } else {
      // A zero direction has no rotation, so the last one is kept.
      if (childForward.SqrMagnitude() >= kZeroSqrLength) {
        record->soldierRot = Ballistic::Look(-childForward);
      }
      record->tangePos = agent->GetPosition();
    }
  }
  if (!currRoleAction) return;
  scaleTime = animSpeed * deltaTime;
  currTime += scaleTime;
  // The pass length scales with animSpeed: a 3-second clip at 1.5 ends after 2 seconds. Without
  // looping the clock runs on, and neither a new pass nor the callback follows.
  if (currTime < allTime || !_curActionLoopPlay) return;
  currTime = 0.0f;
  playCount += 1;
  // With loopCount 3, the first and second pass ends start new passes and the third calls the
  // callback, as does each later pass end while nothing changes.
  if (loopCount < 1 || playCount < loopCount) {
    StartNewEffect(0.0f, false);
  } else if (onAnimEndCallback) {
    // A local copy: the callback may set a new one or change the animation.
    Callback callback = onAnimEndCallback;
    callback();
  }
}

// Asking for the current kind again does nothing, not even taking a new clip time or speed.
// Non-lasting effects leave before the record is swapped, so only the lasting ones are moved to
// the fresh record.
void PEffectHub::ChangeAnim(AnimType type, float clipTime, float offsetTime, float clipSpeed,
                            float speedFactor, bool isLoop) {
  if (type == animType) return;
  DetachAllCommon();
  UseNewDataBlock();
  SkillConfigManager* config = SkillConfigManager::TryInstance();
  currRoleAction = velk::Ref<RoleAction>(
      config ? config->GetRoleAnim(roleId, static_cast<int32_t>(type)) : nullptr);
  // Must be set before StartNewEffect, because TargetIsZero reads it.
  animType = type;
  if (type == AnimType::Attack || type == AnimType::AttackUp) {
    if (!currRoleAction || currRoleAction->bulletItem.empty()) {
      velk::LogWarning("roleid ={} 没有配置攻击特效", roleId);
    }
  }
  // A kind without an action leaves running lasting effects alone, as the calls that sort them out
  // come later.
  if (!currRoleAction) return;
  allTime = clipTime;
  currTime = offsetTime;
  _curActionLoopPlay = isLoop;
  speed = clipSpeed;
  animSpeed = speedFactor;
  StartNewEffect(offsetTime, true);
  StopWithoutLastEffect(offsetTime);
  PlayNewLastEffect(offsetTime);
}

// Lasting effects stay attached. With the kind set to None, a later ChangeAnim to the former kind
// is accepted.
void PEffectHub::CloseAnim() {
  currRoleAction.Reset();
  animType = AnimType::None;
  playCount = 0;
  loopCount = 0;
  DetachAllCommon();
  UseNewDataBlock();
}

bool PEffectHub::TargetIsZero() const {
  const HubData* record = Record();
  const float sqr = record ? record->enmyPos.SqrMagnitude() : 0.0f;
  return IsAttackAnimType(animType) && sqr < kMissingTargetSqr;
}

// `isLowPass` is true for the first pass from ChangeAnim and false for the repeats from Tick. The
// local action reference keeps the items alive during the loop and shows whether a callback has
// switched the animation.
void PEffectHub::StartNewEffect(float start, bool isLowPass) {
  velk::Ref<RoleAction> action = currRoleAction;
  if (!action) return;
  _effectSeqDic.clear();
  const bool targetMissing = TargetIsZero();
  EffectMngr* manager = EffectMngr::TryInstance();
  const int32_t perPath = manager ? manager->GetEffectAnimCountByEffectLv(roleId) : 0;
  for (const auto& entry : action->bulletItem) {
    BulletItem* item = entry.Get();
    if (!item) continue;
    const bool lasting = IsLasting(*item);
    if (!lasting) {
      // Limits how often one path appears per pass. The first is let through even if perPath is 0;
      // with perPath 2, the third item of a path is skipped. Items are counted before the checks
      // below, so one that those checks skip still uses a place.
      auto seen = _effectSeqDic.find(item->objPath);
      if (seen == _effectSeqDic.end()) {
        _effectSeqDic.emplace(item->objPath, 1);
      } else if (seen->second >= perPath) {
        continue;
      } else {
        seen->second += 1;
      }
    }
    if (lasting || targetMissing) continue;
    // An animation entered midway skips timed items whose moment has passed: at start 1.0, an item
    // delayed by 0.4 is left out.
    if (isLowPass && item->maxTime > 0.0f && item->delayShowTime < start) continue;
    // Items with a negative maxTime start on the first pass only and are not started again by
    // repeats.
    if (!isLowPass && item->maxTime < 0.0f) continue;
    StartEffect(item, start);
    // A callback of the started effect may have ended this pass.
    if (currRoleAction != action) return;
  }
}

void PEffectHub::StartEffect(BulletItem* item, float start) {
  EffectMngr* manager = EffectMngr::TryInstance();
  PEffect* effect =
      manager ? manager->SpawnEffect(static_cast<BulletType>(item->bulletType)) : nullptr;
  if (!effect) return;
  // Holds the effect through the calls below, where a callback may detach it.
  velk::Ref<PEffect> keep(effect);
  Attach(effect);
  effect->ResetData(item, animSpeed * speed, start);
  effect->SetTrans(trans.Get());
}

// Ends the lasting effects whose attachId the new action does not list. They are collected first
// because Detach erases from lastList.
void PEffectHub::StopWithoutLastEffect(float) {
  const RoleAction* action = currRoleAction.Get();
  std::vector<velk::Ref<PEffect>> leaving;
  for (const auto& effect : lastList) {
    if (!effect) continue;
    const std::string id = AttachIdOf(*effect);
    const bool kept = action && std::any_of(action->bulletItem.begin(), action->bulletItem.end(),
                                            [&](const velk::Ref<BulletItem>& item) {
                                              return item && item->attachId == id;
                                            });
    if (!kept) leaving.push_back(effect);
  }
  for (const auto& effect : leaving)
    Detach(effect.Get());
}

// A lasting effect that is already running under the same attachId is not restarted, so it plays
// on across the change.
void PEffectHub::PlayNewLastEffect(float start) {
  velk::Ref<RoleAction> action = currRoleAction;
  if (!action) return;
  for (const auto& entry : action->bulletItem) {
    BulletItem* item = entry.Get();
    if (!item || !IsLasting(*item)) continue;
    const bool running = std::any_of(lastList.begin(), lastList.end(), [&](const auto& effect) {
      return effect && AttachIdOf(*effect) == item->attachId;
    });
    if (!running) StartEffect(item, start);
  }
}

void PEffectHub::Attach(PEffect* effect) {
  if (!effect) return;
  // An effect has one hub. Listed twice, or by two hubs, it would stay listed and counted after it
  // went back to the manager, and the other hub's release would end it under its new owner.
  if (const PEffectHub* owner = effect->GetHub()) {
    if (owner == this) return;
    throw velk::ArgumentError("the effect is attached to another hub");
  }
  if (IsLasting(*effect)) {
    lastList.emplace_back(effect);
  } else {
    relatedList.emplace_back(effect);
  }
  validEffectNum += 1;
  effect->OnAttachHub(this);
}

// The effect is unlisted and uncounted before OnDetachHub, so a nested call finds nothing to
// remove; `keep` holds it until the end. An effect not in its list is ignored.
void PEffectHub::Detach(PEffect* effect) {
  if (!effect) return;
  auto& list = IsLasting(*effect) ? lastList : relatedList;
  auto found = std::find_if(list.begin(), list.end(),
                            [effect](const velk::Ref<PEffect>& e) { return e.Raw() == effect; });
  if (found == list.end()) return;
  velk::Ref<PEffect> keep = std::move(*found);
  list.erase(found);
  validEffectNum -= 1;
  effect->OnDetachHub();
}

// The list is moved out and the count lowered first, so effects attached or detached from within
// OnDetachHub do not disturb the loop.
void PEffectHub::DetachAllCommon() {
  std::vector<velk::Ref<PEffect>> leaving = std::move(relatedList);
  relatedList.clear();
  validEffectNum -= int32_t(leaving.size());
  for (const auto& effect : leaving)
    if (PEffect* live = effect.Get()) live->OnDetachHub();
}

void PEffectHub::DetachAllLast() {
  std::vector<velk::Ref<PEffect>> leaving = std::move(lastList);
  lastList.clear();
  validEffectNum -= int32_t(leaving.size());
  for (const auto& effect : leaving)
    if (PEffect* live = effect.Get()) live->OnDetachHub();
}

void PEffectHub::DetachAll() {
  DetachAllCommon();
  DetachAllLast();
}

// Swaps the record while keeping its contents, so pose, target and scales carry over. If no fresh
// record is given, the old one stays in use. The handler is removed and the values copied before
// the old handle goes back to the manager.
void PEffectHub::UseNewDataBlock() {
  EffectMngr* manager = EffectMngr::TryInstance();
  if (!manager || !_dataptr) return;
  velk::Ref<HubDataPtr> fresh = manager->SpawnHubDataPtr();
  if (!fresh) return;
  _dataptr->UnregHandle(IndexHandler());
  velk::Ref<HubDataPtr> old = std::move(_dataptr);
  if (old->dataptr() && fresh->dataptr()) *fresh->dataptr() = *old->dataptr();
  manager->Retrieve(old.Get());
  SetDataPtr(std::move(fresh));
}

// Calls OnIndexChange directly, because the effects still attached must be pointed to the new
// record.
void PEffectHub::SetDataPtr(velk::Ref<HubDataPtr> handle) {
  _dataptr = std::move(handle);
  if (!_dataptr) return;
  _dataptr->RegHandle(IndexHandler());
  OnIndexChange(_dataptr.Get());
}

void PEffectHub::OnIndexChange(HubDataPtr* ptr) {
  // Works on a copy, so an effect that detaches during its update cannot invalidate the loop.
  std::vector<velk::Ref<PEffect>> attached = relatedList;
  attached.insert(attached.end(), lastList.begin(), lastList.end());
  for (const auto& effect : attached)
    if (PEffect* live = effect.Get()) live->UpdateHubIndex(ptr);
}

// Adds an effect outside the configured action, so neither the per-path limit nor the
// missing-target check applies. Returns null if none could be spawned.
PEffectShow* PEffectHub::AddEndEffect(AttachObj* attachObj, velk::Vector3 pos, bool isLaster) {
  EffectMngr* manager = EffectMngr::TryInstance();
  auto* effect =
      velk::Cast<PEffectShow>(manager ? manager->SpawnEffect(BulletType::showEffect) : nullptr);
  if (!effect) return nullptr;
  Attach(effect);
  effect->ResetSimpleData(attachObj, pos, isLaster);
  return effect;
}

}  // namespace Parallal
