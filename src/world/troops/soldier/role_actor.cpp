/*
 * Runs a figure whose drawn body is loaded asynchronously and animated by a bake controller on
 * that body. LoadRes asks for the model, OnRoleModelLoaded instantiates it, SetBody hangs it under
 * `target` and HoldController connects its controller. Uid, speed and requested animation are
 * stored on the actor, so they can be set before the body exists and are handed over once it does.
 * Role, load state and handler live in a record that is made on demand, so code that only reads or
 * clears them avoids making one.
 */
#include "world/troops/soldier/role_actor.h"

#include <algorithm>

#include "assets/facade/res_manager.h"
#include "assets/system/asset_reference.h"
#include "core/defines/game_define.h"
#include "core/utility/game_utility.h"
#include "engine/base/log.h"
#include "engine/content/prefab_asset.h"
#include "engine/math/quaternion.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "world/troops/arm/arm_manager.h"
#include "world/troops/bake/anim_queue_manager.h"
#include "world/troops/bake/bake_role_controller.h"
#include "world/troops/soldier/soldier.h"
#include "world/troops/soldier/soldier_manager.h"

namespace {

/// Role objects face the figure's heading from behind.
constexpr float kRoleYaw = 180.0f;

int32_t DefaultLayer() {
  if (const ArmManager* arms = ArmManager::TryInstance()) return arms->defautArmLayer;
  // Without an arm manager the named default layer is used; a negative result becomes layer 0.
  return std::max(0, velk::Layers::NameToLayer(GameDefine::DEFAULT));
}

// Lists the root first, then each child with everything below it. It must visit the same nodes as
// CountTransforms, which sizes the list.
void CollectTransforms(velk::Transform* root, std::vector<velk::Weak<velk::Transform>>& into) {
  into.emplace_back(root);
  const int count = root->ChildCount();
  for (int i = 0; i < count; ++i)
    CollectTransforms(root->GetChild(i), into);
}

// Counts the root too: a root with two childless children gives 3.
size_t CountTransforms(const velk::Transform* root) {
  size_t count = 1;
  const int children = root->ChildCount();
  for (int i = 0; i < children; ++i)
    count += CountTransforms(root->GetChild(i));
  return count;
}

}  // namespace

RoleActor::RoleActor() : RoleActor(NoRoleObject{}) {
  Load();
  // No derived override can run inside this constructor, so the call names the version it gets.
  RoleActor::_Init();
}

// Makes neither the scene object nor the load record, for figures that go without them.
RoleActor::RoleActor(NoRoleObject) { _currLayer = DefaultLayer(); }

RoleActor::~RoleActor() = default;

void RoleActor::_Init() {
  // An empty holder that later bodies are parented to, so a body can be replaced while the
  // figure's own transform stays.
  target = velk::Ref<velk::Transform>(velk::SceneObject::Create("Role")->GetTransform());
  _bHaveRoleController = false;
  _bHaveRoleObj = false;
}

int32_t RoleActor::QueueUid(const BakeRoleController* controller) {
  return static_cast<int32_t>(controller->InstanceId());
}

BakeRoleController* RoleActor::RoleController() const { return roleController.Get(); }

velk::Transform* RoleActor::RoleTransform() const {
  // The cast relies on NewRecord, which makes a RoleRecord.
  const auto* record = static_cast<RoleRecord*>(RecordIfAny());
  return record ? record->role.Get() : nullptr;
}

void RoleActor::KeepRole(velk::Transform* role, BakeRoleController*) {
  // Clearing a role that was never stored must not create a record just to hold null.
  if (!role && !RecordIfAny()) return;
  static_cast<RoleRecord&>(MakeRecord()).role = role;
}

void RoleActor::SetUid(int64_t uid) {
  // Stored even without a controller; SetBody passes it on when one arrives.
  parentUid = uid;
  if (BakeRoleController* controller = roleController.Get()) controller->RoleAnimEffectUid(uid);
}

void RoleActor::SetTargetLayour(int32_t layour) {
  if (!IsResReady()) return;
  GameUtility::SetAllLayer(target->GetSceneObject(), layour);
}

std::unique_ptr<Actor::Record> RoleActor::NewRecord() const {
  return std::make_unique<RoleRecord>();
}

RoleActor::OwnLoad& RoleActor::Load() { return static_cast<RoleRecord&>(MakeRecord()).load; }

// The reading twin of Load: gives null where Load would create the record.
RoleActor::OwnLoad* RoleActor::LoadIfAny() const {
  auto* record = static_cast<RoleRecord*>(RecordIfAny());
  return record ? &record->load : nullptr;
}

void RoleActor::SetResLoadedHandler(RoleLoadedCallback callBack) {
  if (!callBack && !LoadIfAny()) return;
  RoleLoadedCallback& handler = Load().OnRoleLoadedHandler;
  handler = std::move(callBack);
  // A body that is already there is reported at once, since no load may follow to report it.
  // OnRoleModelLoaded drops the handler after its load.
  if (velk::Transform* role = RoleTransform(); role && handler) handler(role);
}

void RoleActor::SetAnimSpeed(float speed) {
  runSpeed = speed;
  if (BakeRoleController* controller = roleController.Get()) controller->SetSoldierSpeed(runSpeed);
}

bool RoleActor::CheckNeedCachePlay(AnimType animType) {
  if (!roleController) return false;
  _lastPlayType = animType;
  return true;
}

void RoleActor::UpdatePosition(velk::Transform*, velk::Vector3 position) {
  transAgent.SetPosition(position);
}

void RoleActor::SetOffectPos(velk::Vector3 offect) {
  FigurePlace& place = Place();
  // The height comes from `place.height`, not from the argument: with height 3, an argument of (1,
  // 9, 2) is stored as (1, 3, 2).
  place.offset = {offect.x, place.height, offect.z};
}

// Adds the figure's place in the group: a group at (10, 0, 5) and an offset of (1, 3, 2) put the
// figure at (11, 3, 7).
void RoleActor::SetRootPos(velk::Vector3 pos) { SetPosition(pos + Place().offset, false); }

void RoleActor::SetParent(velk::Transform* value) { SetTargetRoot(value); }

void RoleActor::ResetAlpha() {
  if (BakeRoleController* controller = roleController.Get()) controller->ResetAlpha();
}

AnimType RoleActor::GetCurrRoleAnim() const {
  const BakeRoleController* controller = roleController.Get();
  return controller ? controller->GetCurrAnimType() : AnimType::None;
}

void RoleActor::InitDir(velk::Vector3 end) {
  Place().heading = end;
  UpdateDir(end);
}

void RoleActor::UpdateMoveDir(velk::Vector3 dir) {
  Place().heading = dir;
  transAgent.SetForward(dir);
}

void RoleActor::UpdateDir(velk::Vector3 dir) {
  Place().heading = dir;
  transAgent.SetForward(dir);
}

void RoleActor::DeleteSoldier() {
  auto* soldier = dynamic_cast<Soldier*>(this);
  // Figures that are not soldiers are left alone.
  if (!soldier) return;
  if (SoldierManager* soldiers = SoldierManager::TryInstance()) soldiers->DeleteSoldier(soldier);
}

void RoleActor::SetLocalScale(velk::Vector3 scale) {
  OnlyRActor::SetLocalScale(scale);
  // The controller takes a single factor, so only x reaches it; y and z affect the transform
  // alone.
  if (BakeRoleController* controller = roleController.Get()) controller->SetSoldierScale(scale.x);
}

void RoleActor::Tick(float deltaTime) {
  OnlyRActor::Tick(deltaTime);
  if (BakeRoleController* controller = roleController.Get()) controller->Tick(deltaTime);
}

// Lends the actor's tick state to the controller it holds. A different controller held before
// gives the state back first, so two never use it at once. Null just ends the loan, and
// OnControllerHeld runs in that case too.
void RoleActor::HoldController(BakeRoleController* controller) {
  BakeRoleTickState* lent = LentTick();
  if (BakeRoleController* held = roleController.Raw(); held && held != controller)
    held->ReturnTickState(lent);
  roleController = velk::Ref<BakeRoleController>(controller);
  if (controller) controller->LendTickState(lent);
  OnControllerHeld();
}

// Makes `role` the drawn body. Null means there was no role, no target or no controller; in the
// last case the body is still attached, listed and marked as present, but cannot be animated.
BakeRoleController* RoleActor::SetBody(velk::Transform* role, bool resetParent,
                                       bool resetRenderQueue) {
  velk::Transform* drawn = target.Get();
  if (!role || !drawn) return nullptr;
  auto* controller = role->GetSceneObject()->GetComponent<BakeRoleController>();
  KeepRole(role, controller);
  if (resetParent) {
    role->SetParent(drawn);
    role->SetLocalPosition(velk::Vector3::Zero());
    role->SetLocalRotation(velk::Quaternion::Euler(0.0f, kRoleYaw, 0.0f));
    role->SetLocalScale(velk::Vector3::One());
  }
  // Comes after the parenting, so the list takes in the new body.
  ListBody(drawn);
  SetLayer(_currLayer);
  _bHaveRoleObj = true;
  if (!controller) return nullptr;
  // -1 stands for no render queue offset requested from the soldier manager.
  const int32_t offset =
      resetRenderQueue ? SoldierManager::Instance()->GetCurrSoldierRenderQueue(GetID()) : -1;
  // The controller has its tick state before Init and the calls after it run.
  HoldController(controller);
  _bHaveRoleController = true;
  controller->Init(GetID(), offset);
  controller->InitRoleAnim(&transAgent);
  controller->RoleAnimEffectUid(parentUid);
  controller->SetLayer(_currLayer);
  return controller;
}

void RoleActor::ListBody(velk::Transform* drawn) {
  // Sized to the body: growing it by doubling would leave a place unused in most.
  std::vector<velk::Weak<velk::Transform>>& children = Children();
  children.clear();
  children.reserve(CountTransforms(drawn));
  CollectTransforms(drawn, children);
}

void RoleActor::LoadRes(bool) {
  if (GetID() < 0) return;
  const std::string path = SoldierManager::Instance()->GetSoldierPath(GetID());
  OwnLoad& load = Load();
  // A path already asked for is not loaded again, whether or not its load has finished. ClearRef
  // and Destroy empty the stored path, so the same model can be loaded afterwards.
  if (!load._lastRoleSkin.empty() && load._lastRoleSkin == path) return;
  load._lastRoleSkin = path;
  if (load.assetRef) load.assetRef->Release();
  // The load may finish after the actor is gone; the weak reference then turns the callback into
  // nothing.
  velk::Weak<RoleActor> self(this);
  load.assetRef = ResManager::Instance()->AsyncLoad(
      path, ResManager::LoadCallback::Closure(this, [self](velk::Object* asset) {
        if (RoleActor* actor = self.Get()) actor->OnRoleModelLoaded(asset);
      }));
}

void RoleActor::OnRoleModelLoaded(velk::Object* asset) {
  if (isDestroyed) return;
  auto* prefab = velk::Cast<velk::PrefabAsset>(asset);
  // A null asset ends quietly; an asset of another type is logged.
  if (!prefab) {
    if (asset) velk::LogError("RoleActor: {} is no model", Load()._lastRoleSkin);
    return;
  }
  velk::SceneObject* instance = prefab->Instantiate(nullptr);
  if (!instance) return;
  // Must come before SetBody, which overwrites the stored role and with it the way to reach the
  // old body. With `holdTarget` set the old body is not destroyed.
  if (velk::Transform* old = RoleTransform(); old && !holdTarget) old->GetSceneObject()->Destroy();
  SetBody(instance->GetTransform(), true, false);
  // A disabled figure still gets its body, but neither the handler nor the waiting animation runs.
  if (isEnable) {
    if (RoleLoadedCallback& handler = Load().OnRoleLoadedHandler) handler(instance->GetTransform());
    LoadEndPlayAnim();
  }
  // The handler serves one load and is dropped even if it was not called. The record is looked up
  // again without creating one.
  if (OwnLoad* load = LoadIfAny()) load->OnRoleLoadedHandler = nullptr;
  __OnAfterInstance();
}

void RoleActor::LoadEndPlayAnim() {
  // The timed idle wins over a remembered animation.
  if (isPlayTimesIdle) {
    if (BakeRoleController* controller = roleController.Get()) controller->SetPlayTimeIdle(true);
    PlayAnim(AnimType::IdleA);
  } else if (_lastPlayType != AnimType::None) {
    PlayAnim(_lastPlayType);
    // PlayAnim stores the type again through PlayAnimation, so it is cleared only after the call.
    _lastPlayType = AnimType::None;
  }
  SetAnimSpeed(runSpeed);
}

// Picks the clip and the flags for split body parts, offset and effect. Run is queued with all
// three set; Born falls to the default and is queued with only the effect flag.
void RoleActor::PlayAnim(AnimType aType) {
  switch (aType) {
    case AnimType::Idle:
    case AnimType::Run:
    case AnimType::Attack:
    case AnimType::DownAttack:
    case AnimType::IdleB:
    case AnimType::Alert:
    case AnimType::Walk:
    case AnimType::Hit:
    case AnimType::IdleC:
      PlayAnimation(aType, true, true, true);
      return;
    case AnimType::Death: {
      // The callback holds the actor weakly, so running it after the actor's end deletes nothing.
      velk::Weak<RoleActor> self(this);
      PlayDeath(Callback::Closure(this, [self] {
        if (RoleActor* actor = self.Get()) actor->DeleteSoldier();
      }));
      return;
    }
    case AnimType::FollowAttack:
    case AnimType::FollowAttackUp:
      PlayAnimation(AnimType::AttackUp, false, true, true);
      return;
    case AnimType::RunStart:
      PlayAnimation(AnimType::RunEnd, false, false, true);
      return;
    case AnimType::AttackUp:
      PlayAnimation(AnimType::FollowAttackUp, false, true, true);
      return;
    default:
      PlayAnimation(aType, false, false, true);
      return;
  }
}

void RoleActor::PlayAnimation(AnimType animType, bool useUpandDownPart, bool isOffect,
                              bool playEffect) {
  // Stored before the controller check: a Run requested while the model is still loading is kept
  // here and played by LoadEndPlayAnim.
  _lastPlayType = animType;
  BakeRoleController* controller = roleController.Get();
  if (!controller) return;
  Velk::Anim::AnimQueueManager::Instance()->AddPlayAnimation(
      QueueUid(controller), controller, animType, useUpandDownPart, isOffect, playEffect);
}

void RoleActor::PlayDeath(Callback back) {
  _lastPlayType = AnimType::Death;
  // No clip is queued and the callback runs at once, so PlayAnim with Death removes a soldier
  // within the same call.
  if (back) back();
}

void RoleActor::ToSetToTransparent(float, float, float, Callback back) {
  // No fade takes place here; the callback still runs, so a caller waiting for it goes on.
  if (back) back();
}

// Lets go of the body without destroying it. Emptying the stored path lets the next LoadRes fetch
// the same model again.
void RoleActor::ClearRef() {
  _bHaveRoleController = false;
  _bHaveRoleObj = false;
  HoldController(nullptr);
  KeepRole(nullptr, nullptr);
  if (OwnLoad* load = LoadIfAny()) load->_lastRoleSkin.clear();
  if (ExtraState* extra = ExtrasIfAny()) extra->children.clear();
}

void RoleActor::ReleaseController() {
  // Read first, because HoldController clears the field. The controller is disabled only after it
  // has given the tick state back.
  BakeRoleController* controller = roleController.Get();
  _bHaveRoleController = false;
  HoldController(nullptr);
  if (controller) controller->Disable();
}

void RoleActor::Enable() { OnlyRActor::Enable(); }

void RoleActor::Disable() {
  OnlyRActor::Disable();
  // Uid and remembered animation are reset so that they do not carry over when the figure is
  // enabled again. The body stays; only its controller is let go.
  parentUid = -1;
  _lastPlayType = AnimType::None;
  ReleaseController();
}

void RoleActor::Destroy() {
  OnlyRActor::Destroy();
  ReleaseController();
  _bHaveRoleObj = false;
  OwnLoad* load = LoadIfAny();
  if (load) load->_lastRoleSkin.clear();
  // Needs the stored role, so it comes before KeepRole clears it. With `holdTarget` set the body
  // outlives the actor's hold on it.
  if (velk::Transform* role = RoleTransform(); role && !holdTarget)
    role->GetSceneObject()->Destroy();
  KeepRole(nullptr, nullptr);
  if (load && load->assetRef) {
    load->assetRef->Release();
    // Emptied after the release, so a second Destroy does not release the asset twice.
    load->assetRef.Reset();
  }
}
