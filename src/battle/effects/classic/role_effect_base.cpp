/*
 * Runs the shared life of a classic bullet and leaves motion to virtual hooks. `ResetData` starts
 * a run and `Tick` advances its clock; both end in `RushStage`, which compares the clock with the
 * start and end times, changes the stage and calls `DealyToShowing`, `TickUpdate` or `ShowToEnd`.
 * Poses are worked out on `agent` and reach the scene object in `Update`. The asset arrives
 * separately in `OnLoaded`, possibly in a later stage, so the effect is then matched to the
 * current one.
 */
#include "battle/effects/classic/role_effect_base.h"

#include <algorithm>
#include <cmath>

#include "assets/system/asset_reference.h"
#include "battle/effects/classic/role_anim_effect.h"
#include "battle/effects/classic/role_anim_effect_manager.h"
#include "battle/skills/role_anim_attach.h"
#include "battle/skills/role_anim_show.h"
#include "battle/skills/skill_config_manager.h"
#include "core/logging/logger.h"
#include "core/utility/game_utility.h"
#include "engine/particles/particle_system.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "world/actors/base/actor_asset_loads.h"

namespace {

/// Hit effects of this duration or less show nothing.
constexpr float kMinAttachTime = 0.01f;
/// The enemy position counts as none this close to the origin (squared).
constexpr float kNoEnemySqr = 0.15f;
/// A bullet closer than its enemy radius plus this has hit.
constexpr float kHitMargin = 0.3f;
/// End heights in [-0.1, 0.5) are raised to the ground effect height.
constexpr float kLowEndMin = -0.1f;
constexpr float kEndMinHeight = 0.5f;

const char* StageName(RoleEffectBase::ShowStage stage) {
  switch (stage) {
    case RoleEffectBase::ShowStage::Dealy:
      return "Dealy";
    case RoleEffectBase::ShowStage::Showing:
      return "Showing";
    case RoleEffectBase::ShowStage::Reveive:
      return "Reveive";
  }
  return "";
}

}  // namespace

RoleEffectBase::RoleEffectBase() { agent.SetOwner(this); }

RoleEffectBase::~RoleEffectBase() = default;

velk::Vector3 RoleEffectBase::SafeNormalize(velk::Vector3 v) {
  const float length = v.Magnitude();
  return length > kNormalizeEpsilon ? v / length : velk::Vector3::Zero();
}

RoleAnimEffect* RoleEffectBase::GetOwner() const { return effectC.Get(); }

BulletItem* RoleEffectBase::GetBulletItem() const { return bulletItem.Get(); }

bool RoleEffectBase::IsLoaded() const { return static_cast<bool>(_instance); }

const TransAgent* RoleEffectBase::SoldierAgent() const {
  RoleAnimEffect* owner = effectC.Get();
  return owner ? owner->GetSoldierTrans() : nullptr;
}

// Creates the scene object on first use, hence the cast in a const getter. `bRootInit` stays true
// after `Destroy`, so a destroyed bullet yields null here instead of a second object.
velk::Transform* RoleEffectBase::Root() const {
  auto* self = const_cast<RoleEffectBase*>(this);
  if (!self->bRootInit) {
    velk::SceneObject* root = velk::SceneObject::Create("skillEffect");
    if (RoleAnimEffectManager* manager = RoleAnimEffectManager::TryInstance()) {
      root->GetTransform()->SetParent(manager->GetRoot(), false);
    }
    self->showTrans = velk::Weak<velk::SceneObject>(root);
    self->bRootInit = true;
    self->showTransIsNull = false;
    self->agent.SetLocalPosition(velk::Vector3::Zero());
    self->agent.SetLocalScale(velk::Vector3::One());
  }
  velk::SceneObject* root = showTrans.Get();
  return root ? root->GetTransform() : nullptr;
}

void RoleEffectBase::SetStage(ShowStage stage) {
  showState = stage;
  curState = static_cast<int>(stage);
}

void RoleEffectBase::ResetData(RoleAnimEffect* owner, BulletItem* item, float speed, float curr) {
  effectC = velk::Weak<RoleAnimEffect>(owner);
  currTime = curr;
  // Configured times are multiplied by `speed`: a delay of 0.2 and a maximum of 1 at speed 2 start
  // at 0.4 and end at 2.4. A negative sum, as with 0.2 and -1, means no end by the clock.
  startTime = item->delayShowTime * speed;
  endTime = (item->delayShowTime + item->maxTime) * speed;
  SetStage(ShowStage::Dealy);
  objPath = item->objPath;
  bulletItem = velk::Ref<BulletItem>(item);
  InitStartPos();
  // The stage, times, path and item must be set by now, because this call already loads and shows
  // the bullet when `curr` has reached the start time.
  RushStage();
  isLockEndPos = false;
}

void RoleEffectBase::InitStartPos() {
  const TransAgent* soldier = SoldierAgent();
  if (!soldier || !bulletItem) return;
  startPos = soldier->TransformPoint(bulletItem->initOffect);
  agent.SetPosition(startPos);
}

void RoleEffectBase::Tick(float deltaTime) {
  // `Receive` sets the clock to -1, so a pooled bullet stays idle until its next run.
  if (currTime < -0.5f) return;
  _previousState = _lastState;
  _lastState = static_cast<int32_t>(showState);
  DynamicActor::Tick(deltaTime);
  currTime += deltaTime;
  RushStage();
}

void RoleEffectBase::RushStage() {
  if (showState == ShowStage::Reveive) return;
  if (currTime < startTime) {
    SetStage(ShowStage::Dealy);
  } else if (currTime > endTime && endTime >= 0.0f) {
    ShowToEnd();
  } else if (showState != ShowStage::Showing) {
    // The stage changes before the start hook, since `SetTargetShow` refuses to play in another
    // stage. `TickUpdate` first runs on the following tick.
    SetStage(ShowStage::Showing);
    LoadBulletRes();
    DealyToShowing();
  } else {
    TickUpdate();
  }
}

void RoleEffectBase::LoadBulletRes() {
  // The reference survives `Receive`, so a reused bullet shows its loaded effect again. This
  // relies on the bullet being reused for the same path, which is not compared here.
  if (assetRef || objPath.empty()) return;
  assetRef =
      actor_assets::AsyncLoad(objPath, actor_assets::LoadCallback(this, &RoleEffectBase::OnLoaded));
}

void RoleEffectBase::OnLoaded(velk::Object* asset) {
  if (!asset || isDestroyed) return;
  velk::Transform* root = Root();
  velk::SceneObject* instance = actor_assets::Instantiate(asset, root, objPath);
  if (!instance) return;
  velk::Transform* node = instance->GetTransform();
  node->SetLocalPosition(velk::Vector3::Zero());
  node->SetLocalScale(velk::Vector3::One());
  node->SetLocalRotation(velk::Quaternion::Identity());
  _instance = velk::Weak<velk::SceneObject>(instance);
  _particleSystems.clear();
  for (velk::ParticleSystem* system : instance->GetComponentsInChildren<velk::ParticleSystem>(true))
    _particleSystems.emplace_back(system);
  if (RoleAnimEffectManager* manager = RoleAnimEffectManager::TryInstance()) {
    manager->AppendShow(this);
  }
  if (RoleAnimEffect* owner = effectC.Get()) GameUtility::SetAllLayer(instance, owner->currLayer);
  SmartShow();
}

std::vector<velk::ParticleSystem*> RoleEffectBase::ParticleSystems() const {
  std::vector<velk::ParticleSystem*> systems;
  for (const auto& weak : _particleSystems)
    if (velk::ParticleSystem* system = weak.Get()) systems.push_back(system);
  return systems;
}

void RoleEffectBase::SmartShow() {
  SetTargetShow(showState == ShowStage::Showing, showState != ShowStage::Showing);
}

// Stopping and clearing are separate: a tail bullet stops its effect without clearing it, while
// ending a bullet does both. Before the asset has loaded there are no systems to change.
void RoleEffectBase::SetTargetShow(bool isShow, bool isClear) {
  if (isShow && showState != ShowStage::Showing) {
    Logger::LogError(std::string("<color=red>") + StageName(showState) + "</color>");
    return;
  }
  RoleAnimEffect* owner = effectC.Get();
  for (velk::ParticleSystem* system : ParticleSystems()) {
    if (isShow) {
      system->Play();
    } else {
      system->Stop();
    }
    if (isClear) system->Clear();
    // `OnLoaded` sets the layer just once, so a reused effect takes its current owner's layer
    // here.
    if (isShow && owner) system->GetSceneObject()->SetLayer(owner->currLayer);
  }
}

void RoleEffectBase::CaculateTransData() {
  if (!effectC) return;
  CaculateRotation();
  CaculateCurrScale();
  CaculateCurrPos();
}

void RoleEffectBase::CaculateRotation() {
  RoleAnimEffect* owner = effectC.Get();
  if (!owner || !bulletItem) return;
  agent.SetRotation(owner->GetSoldierDir() * velk::Quaternion::Euler(bulletItem->initQua));
}

void RoleEffectBase::CaculateCurrScale() {
  RoleAnimEffect* owner = effectC.Get();
  if (!owner || !bulletItem) return;
  agent.SetLocalScale(velk::Vector3::One() * (bulletItem->scale * owner->GetEffectScale()));
}

void RoleEffectBase::CaculateCurrPos() {
  RoleAnimEffect* owner = effectC.Get();
  const TransAgent* soldier = SoldierAgent();
  if (!owner || !soldier || !bulletItem) return;
  const velk::Vector3 offset = bulletItem->initOffect * owner->GetEffectScale();
  if (owner->IsSoldierReDir()) {
    // For a redirected owner, `angle` takes the place of the soldier's rotation: the offset is
    // turned by yaw alone and added to the position.
    const velk::Quaternion yaw = velk::Quaternion::AngleAxis(owner->angle, velk::Vector3::Up());
    agent.SetPosition(soldier->GetPosition() + yaw * offset);
  } else {
    agent.SetPosition(soldier->TransformPoint(offset));
  }
}

void RoleEffectBase::DealyToShowing() {
  CaculateTransData();
  SetTargetShow(true, false);
}

void RoleEffectBase::CacuEndPos() {
  RoleAnimEffect* owner = effectC.Get();
  if (isLockEndPos || !owner) return;
  const velk::Vector3 enemy = owner->GetEnmyPos();
  const velk::Vector3 d = SafeNormalize(enemy - agent.GetPosition());
  // The end point lies short of the enemy on the bullet's side: from (0, 1, 0) to an enemy at (10,
  // 1, 0) with an offset of 2 it is (8, 1, 0). If both coincide, the direction is zero and the
  // enemy's position is used.
  velk::Vector3 end = enemy - d * owner->GetEnmyPosOffect();
  if (end.y >= kLowEndMin && end.y < kEndMinHeight) end.y = kEndMinHeight;
  endPos(end);
}

bool RoleEffectBase::CheckShowAttach() {
  // Refreshing the end point first measures an unlocked bullet against where the enemy is now, not
  // where it was at launch.
  CacuEndPos();
  RoleAnimEffect* owner = effectC.Get();
  const float r = (owner ? owner->GetEnmyPosOffect() : 0.0f) + kHitMargin;
  return GameUtility::SqrDistance(agent.GetPosition(), endPos()) < r * r;
}

void RoleEffectBase::ShowAttach() {
  RoleAnimEffect* owner = effectC.Get();
  SkillConfigManager* config = SkillConfigManager::TryInstance();
  // A locked bullet has lost its owner, so it ends without a hit effect.
  if (!owner || !config || !bulletItem) return;
  AttachObj* hit = config->GetAttachTargetAnim(bulletItem->attachId, owner->GetTargetType());
  if (!hit || hit->attachTime <= kMinAttachTime) return;
  owner->AddEndEffect(hit->attachEffect, agent.GetPosition(), hit->attachTime, hit->attachQua,
                      hit->attachScle);
}

bool RoleEffectBase::ChectToEnd() {
  RoleAnimEffect* owner = effectC.Get();
  if (!owner || owner->GetEnmyPos().SqrMagnitude() >= kNoEnemySqr) return false;
  ShowToEnd();
  return true;
}

void RoleEffectBase::ShowToEnd() {
  SetStage(ShowStage::Reveive);
  SetTargetShow(false, true);
}

bool RoleEffectBase::IsCanReveiveIm() {
  // A waiting or ended bullet can go back at once. A showing one can only if its maximum time is
  // negative: -1 gives true, 2 gives false.
  if (showState != ShowStage::Showing) return true;
  return bulletItem && bulletItem->maxTime < 0.0f;
}

void RoleEffectBase::Receive() {
  effectC.Reset();
  SetStage(ShowStage::Reveive);
  currTime = -1.0f;
  startTime = -1.0f;
  endTime = -1.0f;
  if (RoleAnimEffectManager* manager = RoleAnimEffectManager::TryInstance()) {
    manager->ReceiveSkillShowItem(this);
  }
  isLockEndPos = false;
  SetTargetShow(false, true);
  agent.Init();
}

void RoleEffectBase::SetLockEndPos() {
  isLockEndPos = true;
  stateDirty = true;
  effectC.Reset();
}

void RoleEffectBase::Update() {
  const auto ended = static_cast<int32_t>(ShowStage::Reveive);
  // Writing stops once two ticks in a row began in the ended stage. A bullet that ends during one
  // tick is therefore still written after the next, so its last pose reaches the scene.
  if (_lastState == ended && _previousState == ended) return;
  // `Root()` would create the scene object, so a bullet without one is left alone.
  if (!bRootInit) return;
  if (velk::Transform* root = Root()) agent.SyncTRS(root, false);
}

void RoleEffectBase::Destroy() {
  Actor::Destroy();
  if (velk::SceneObject* root = showTrans.Get()) root->Destroy();
  actor_assets::Release(assetRef);
  showTrans.Reset();
  _instance.Reset();
  _particleSystems.clear();
  effectC.Reset();
  showTransIsNull = true;
}
