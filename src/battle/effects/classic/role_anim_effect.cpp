/*
 * Runs an attack effect on its own animation clock: each pass of the role's configured action
 * starts bullets from the manager, which are ticked here until they report their end. ChangeAnim
 * picks the action and starts the first pass, Tick starts the later ones, and Recieve stops new
 * passes so that Tick can retire the effect once its list is empty. The city variant follows its
 * own TransAgent, looks for a soldier of the enemy arm and turns the agent toward it. InitRoleId
 * has to come before ChangeAnim, since the action is looked up by roleID.
 */
#include "battle/effects/classic/role_anim_effect.h"

#include <algorithm>
#include <cmath>

#include "battle/effects/classic/role_anim_effect_manager.h"
#include "battle/effects/classic/role_effect_bullets.h"
#include "battle/skills/role_anim_show.h"
#include "battle/skills/skill_config_manager.h"
#include "core/logging/logger.h"
#include "engine/math/mathf.h"
#include "engine/math/random.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "world/actors/fight/fight_manager.h"
#include "world/troops/arm/arm_manager.h"
#include "world/troops/arm/r_arm.h"
#include "world/troops/soldier/soldier.h"

namespace {

constexpr float kZeroSqr = 1e-10f;
constexpr float kNormalizeEpsilon = 1e-5f;

/// The name of an animation kind as content writes it; the number for a kind outside the list.
std::string AnimName(int32_t type) {
  if (type >= 0 && size_t(type) < kAnimTypeNames.size())
    return std::string(kAnimTypeNames[size_t(type)]);
  if (type == int32_t(AnimType::None)) return "None";
  return std::to_string(type);
}

float UnsignedAngle(velk::Vector3 a, velk::Vector3 b) {
  const float root = std::sqrt(a.SqrMagnitude() * b.SqrMagnitude());
  // A zero vector has no direction and counts as an angle of 0, which also keeps the division
  // below defined.
  if (root <= 0.0f) return 0.0f;
  // Rounding can push the cosine slightly past 1, where acos would give NaN.
  const float cosine = std::clamp(velk::Vector3::Dot(a, b) / root, -1.0f, 1.0f);
  return std::acos(cosine) * velk::Mathf::Rad2Deg;
}

}  // namespace

RoleAnimEffect::RoleAnimEffect() { agent.SetOwner(this); }

RoleAnimEffect::~RoleAnimEffect() = default;

void RoleAnimEffect::InitTrans(const TransAgent* obj, float scale) {
  soldier = obj;
  soldierOwner = obj ? obj->Owner() : velk::Weak<velk::Object>();
  // Remembers whether there was an owner at all, so that an empty weak reference later means the
  // actor has gone and not that the agent never had one.
  soldierHasOwner = static_cast<bool>(soldierOwner);
  initScale = scale;
  effectScale = scale;
  enmyPos = velk::Vector3::Zero();
}

const TransAgent* RoleAnimEffect::GetSoldierTrans() const {
  // An agent whose actor has gone is no longer followed.
  if (!soldier || (soldierHasOwner && !soldierOwner)) return nullptr;
  return soldier;
}

void RoleAnimEffect::InitArmId(int64_t uid) {
  armId = uid;
  isWaitToDisAble = false;
  enmyPos = velk::Vector3::Zero();
}

void RoleAnimEffect::SetSoldierDir(velk::Vector3 dir, float yaw) {
  forward = dir;
  angle = yaw;
  useChildForward = true;
}

velk::Quaternion RoleAnimEffect::GetSoldierDir() {
  // Computed on the first request after a Tick and reused until the next Tick clears the flag, so
  // a direction set in between shows up only after that.
  if (curFrameSoldierDir) return soldierRot;
  curFrameSoldierDir = true;
  if (useChildForward) {
    // A zero direction cannot be turned into a rotation, so the last one stays.
    if (forward.SqrMagnitude() > 0.0f) soldierRot = velk::Quaternion::LookRotation(-forward);
  } else if (const TransAgent* followed = GetSoldierTrans()) {
    soldierRot = followed->GetRotation();
  }
  return soldierRot;
}

void RoleAnimEffect::SetEnmyPos(velk::Vector3 pos, int32_t target, float offect) {
  // A position within about 0.00001 of the origin means no position; the previous aim, type and
  // radius are all kept.
  if (pos.SqrMagnitude() < kZeroSqr) return;
  enmyPos = pos;
  enmyType = target;
  enmyRadius = offect;
}

void RoleAnimEffect::ChangeAnim(AnimType type, float all, float offectTime, float clipSpeed,
                                float playSpeed) {
  if (type == anim) return;
  SkillConfigManager* config = SkillConfigManager::TryInstance();
  RoleAction* action = config ? config->GetRoleAnim(roleID, static_cast<int32_t>(type)) : nullptr;
  // Stored even when null: a role without this action stops looping, while the clock and the
  // animation kind stay as they were.
  currRoleAction = velk::Ref<RoleAction>(action);
  if (!action) return;
  currTime = offectTime;
  allTime = all;
  speed = clipSpeed;
  animSpeed = playSpeed;
  anim = type;
  // Clearing comes before starting, so the sweep sees only bullets of earlier animations.
  TryClearEffect();
  StartNewEffect(offectTime, true);
}

void RoleAnimEffect::StartNewEffect(float start, bool isGre) {
  RoleAction* action = currRoleAction.Get();
  RoleAnimEffectManager* manager = RoleAnimEffectManager::TryInstance();
  if (!action || !manager) return;
  // The list may change while bullets start; walk a copy.
  const std::vector<velk::Ref<BulletItem>> items = action->bulletItem;
  for (const velk::Ref<BulletItem>& item : items) {
    if (!item) continue;
    // Joining an animation midway skips timed items whose moment has passed: with a start of 1.5,
    // an item delayed by 0.5 is left out and one delayed by 2 still starts.
    if (isGre && item->maxTime > 0.0f && item->delayShowTime < start) continue;
    // Items with a negative maxTime start once per ChangeAnim and are not repeated by the loops.
    if (!isGre && item->maxTime < 0.0f) continue;
    if (item->objPath.empty()) {
      Logger::LogWarning("人物 roleid=" + std::to_string(roleID) + "动作 " +
                         AnimName(action->actionType) + "没有配置");
      continue;
    }
    bool successful = false;
    RoleEffectBase* bullet = manager->GetSkillShowItem(item->bulletType, item->objPath, successful);
    if (!successful || !bullet) continue;
    bullet->ResetData(this, item.Get(), speed, start);
    itemList.emplace_back(bullet);
  }
}

RoleEffectShowItem* RoleAnimEffect::AddEndEffect(const std::string& path, velk::Vector3 pos,
                                                 float time, velk::Vector3 qua, float scale) {
  RoleAnimEffectManager* manager = RoleAnimEffectManager::TryInstance();
  if (!manager) return nullptr;
  bool successful = false;
  RoleEffectBase* made =
      manager->GetSkillShowItem(static_cast<int32_t>(BulletType::showEffect), path, successful);
  auto* hit = dynamic_cast<RoleEffectShowItem*>(made);
  if (!successful || !hit) return nullptr;
  // The scales multiply: an effect scale of 2 and a given scale of 0.5 show the hit at 1. Being in
  // the item list, the hit is then ticked and taken back like a bullet.
  hit->ResetSimpData(time, path, pos, qua, effectScale * scale);
  itemList.emplace_back(hit);
  return hit;
}

void RoleAnimEffect::Recieve() {
  anim = AnimType::None;
  currRoleAction.Reset();
  isWaitToDisAble = true;
  TryClearEffect();
}

void RoleAnimEffect::ReceiveAllItems() {
  // The list is emptied before any item is told, so an item that reaches back into this effect
  // cannot disturb the loop.
  const std::vector<velk::Ref<RoleEffectBase>> items = std::move(itemList);
  itemList.clear();
  for (const velk::Ref<RoleEffectBase>& item : items)
    item->ReceiveForce();
}

void RoleAnimEffect::RecieveAll() {
  isWaitToDisAble = true;
  ReceiveAllItems();
  anim = AnimType::None;
}

void RoleAnimEffect::TryClearEffect() {
  for (size_t i = itemList.size(); i-- > 0;) {
    // Walking backwards keeps the remaining indices valid after an erase; the test covers a
    // take-back that shortens the list further.
    if (i >= itemList.size()) continue;
    velk::Ref<RoleEffectBase> item = itemList[i];
    if (!item->IsCanReveiveIm()) continue;
    // Erased before the take-back, while the index is still right; the local reference keeps the
    // item alive through the call.
    itemList.erase(itemList.begin() + static_cast<std::ptrdiff_t>(i));
    item->ReceiveForce();
  }
}

void RoleAnimEffect::TryForceClearEffect(bool all) {
  // Without `all`, only a dying role loses every bullet; in other animations those that cannot be
  // taken back yet stay and keep ticking.
  if (!all && anim != AnimType::Death) {
    TryClearEffect();
    return;
  }
  currRoleAction.Reset();
  anim = AnimType::None;
  ReceiveAllItems();
}

void RoleAnimEffect::SetRoleAnimEndLock() {
  Logger::Logf("RoleAnimEffect {0} Enemy Lost", _index);
  for (const velk::Ref<RoleEffectBase>& item : itemList)
    item->SetLockEndPos();
  // The bullets are dropped from the list without a take-back, so this effect no longer ticks
  // them, and without an action no further pass starts.
  itemList.clear();
  currRoleAction.Reset();
}

void RoleAnimEffect::CollectEffectData(EffectData& data) {
  // With nothing to follow, the rotation and matrix in `data` keep the values the caller put
  // there.
  if (const TransAgent* followed = GetSoldierTrans()) {
    data.soldierRot = GetSoldierDir();
    data.soldierMat = followed->GetLocalToWorldMatrix();
  }
  data.enmyRadius = enmyRadius;
  data.angle = angle;
  data.initScale = initScale;
  data.isReDir = useChildForward ? 1 : 0;
}

void RoleAnimEffect::Disable() {
  DynamicActor::Disable();
  soldier = nullptr;
  soldierOwner.Reset();
  currRoleAction.Reset();
  enmyPos = velk::Vector3::Zero();
}

void RoleAnimEffect::Destroy() {
  soldier = nullptr;
  soldierOwner.Reset();
  itemList.clear();
  Actor::Destroy();
}

void RoleAnimEffect::Tick(float time) {
  curFrameSoldierDir = false;
  const float step = animSpeed * time;
  currTime += step;
  // Bullets are ticked before the waiting check, so an effect already taken back still plays out
  // its last ones.
  TickItem(step);
  if (isWaitToDisAble) {
    if (itemList.empty()) {
      Disable();
      if (RoleAnimEffectManager* manager = RoleAnimEffectManager::TryInstance()) {
        // The manager's list may hold the last reference, so no member is touched after this call.
        manager->DeleteEffectC(this);
      }
    }
    return;
  }
  // The clock restarts from 0, not from the overshoot. With a length of 3, an offset of 2 and an
  // animSpeed of 1, the first loop comes after one second and later ones every three.
  if (currRoleAction && currTime >= allTime) {
    currTime = 0.0f;
    StartNewEffect(0.0f, false);
  }
}

void RoleAnimEffect::TickItem(float time) {
  for (size_t i = 0; i < itemList.size();) {
    velk::Ref<RoleEffectBase> item = itemList[i];
    item->Tick(time);
    // The index moves on only when the item stays, because an erase shifts the next item into its
    // place.
    if (item->showStage() != RoleEffectBase::ShowStage::Reveive) {
      ++i;
      continue;
    }
    item->Receive();
    // The bullet's take-back may have changed the list; find it again.
    auto found = std::find(itemList.begin(), itemList.end(), item);
    if (found != itemList.end()) itemList.erase(found);
  }
}

// City effects.

CityAnimEffect::CityAnimEffect() { parentAgent.SetOwner(this); }

velk::Transform* CityAnimEffect::Root() const {
  velk::SceneObject* root = roleAnimParent.Get();
  return root ? root->GetTransform() : nullptr;
}

void CityAnimEffect::InitObj(velk::Transform* parentTrans, velk::Vector3 offect) {
  parent = velk::Weak<velk::Transform>(parentTrans);
  velk::SceneObject* root = velk::SceneObject::Create("cityEffect", parentTrans);
  root->GetTransform()->SetLocalPosition(offect);
  roleAnimParent = velk::Weak<velk::SceneObject>(root);
  rootIsValid = true;
  // The agent copies the parent's own placement, without the offset that the effect's root gets.
  if (parentTrans) {
    parentAgent.SetPosition(parentTrans->GetPosition());
    parentAgent.SetRotation(parentTrans->GetRotation());
    parentAgent.SetLocalScale(parentTrans->GetLocalScale());
  }
  InitTrans(&parentAgent, 1.0f);
}

void CityAnimEffect::InitEnmyUid(int64_t ownerUid, int64_t enemyUid) {
  uid = ownerUid;
  enmyUid = enemyUid;
  InitArmId(ownerUid);
}

void CityAnimEffect::ChangeMainEnemy(int64_t newUid) {
  enmyObj.Reset();
  enmyUid = newUid;
}

Soldier* CityAnimEffect::EnemySoldier() const { return enmyObj.Get(); }

void CityAnimEffect::FindEnmySolider() {
  if (enmyObj) return;
  ArmManager* arms = ArmManager::TryInstance();
  RArm* arm = arms ? arms->GetRArmy(enmyUid) : nullptr;
  if (!arm) return;
  Soldier* found = arm->IsCanMakeEnmy(0);
  if (!found) return;
  enmyObj = velk::Weak<Soldier>(found);
  // Registers for the soldier's loss and movement callbacks, TargetDisAble and TargetPosChange;
  // ForgetEnemy undoes it.
  found->ResignDisAbleAndChangeAction(this, this);
  SetEnumPos();
}

void CityAnimEffect::SetEnumPos() {
  if (enmyObj) {
    SetEnmyPos(GetEnmyPos(), 0, 0.0f);
    return;
  }
  FightManager* fights = FightManager::TryInstance();
  // Without a soldier the aim comes from the fight. If there is no fight manager, the zero passed
  // here is ignored by SetEnmyPos and the last aim holds.
  SetEnmyPos(fights ? fights->GetEnmyPos(uid) : velk::Vector3::Zero(), 0, 0.0f);
}

velk::Vector3 CityAnimEffect::GetEnmyPos() {
  Soldier* target = enmyObj.Get();
  return target ? target->GetPosition() : velk::Vector3::Zero();
}

void CityAnimEffect::PreTick() {
  // Only the position is refreshed; the rotation belongs to the turning in Tick.
  if (velk::Transform* node = parent.Get()) parentAgent.SetPosition(node->GetPosition());
}

void CityAnimEffect::Tick() {
  if (!rootIsValid || !roleAnimParent) return;
  if (!enmyObj) FindEnmySolider();
  const velk::Vector3 current = parentAgent.GetForward();
  if (!enmyObj) {
    FightManager* fights = FightManager::TryInstance();
    const velk::Vector3 aim = fights ? fights->GetFrightDir(uid) : velk::Vector3::Forward();
    // Each call covers 8 percent of the remaining turn: from 90 degrees off, the first step is 7.2
    // degrees and the next about 6.6.
    parentAgent.SetForward(velk::Vector3::Slerp(current, aim, kTurnFactor));
    return;
  }
  const velk::Vector3 enemy = GetEnmyPos();
  const velk::Vector3 to = velk::Vector3(enemy.x, 0.0f, enemy.z) - parentAgent.GetPosition();
  const float length = to.Magnitude();
  // Practically on top of the enemy the direction is zero, its angle counts as 0 and the effect
  // does not turn.
  const velk::Vector3 dir = length > kNormalizeEpsilon ? to / length : velk::Vector3::Zero();
  if (UnsignedAngle(dir, current) > kTurnDeadDegrees) {
    parentAgent.SetForward(velk::Vector3::Slerp(current, dir, kTurnFactor));
  }
}

void CityAnimEffect::PlayAnim() {
  // The random start within the pass puts city effects that begin together out of step.
  ChangeAnim(AnimType::Attack, kAttackSeconds, velk::Random::Range(0.0f, kAttackSeconds), 1.0f,
             1.0f);
}

void CityAnimEffect::TargetDisAble() {
  enmyObj.Reset();
  SetRoleAnimEndLock();
}

void CityAnimEffect::TargetPosChange(velk::Vector3) { SetEnumPos(); }

void CityAnimEffect::ForgetEnemy() {
  // Unregistering needs the soldier, so it comes before the reference is reset.
  if (Soldier* target = enmyObj.Get()) target->UnResignDisAbleAndChangeAction(this, this);
  enmyObj.Reset();
}

void CityAnimEffect::Recieve() {
  RoleAnimEffect::Recieve();
  ForgetEnemy();
  parent.Reset();
}

void CityAnimEffect::Destroy() {
  RoleAnimEffect::Destroy();
  if (velk::SceneObject* root = roleAnimParent.Get()) root->Destroy();
  roleAnimParent.Reset();
  ForgetEnemy();
  parent.Reset();
  rootIsValid = false;
}
