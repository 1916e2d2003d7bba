/*
 * Turns the logic arm's states and messages into soldier groups, sounds, effects and script
 * events. States arrive through ProcessStateChange and messages through OnReceiveMsg, while the
 * position and direction callbacks raise flags that TickGroup passes on to the groups and then
 * clears. InitSoldier builds the soldiers: it fills formatData, drops the old groups and lets
 * SpwanArms make new ones, so the formations have to be there first. Stealth takes the groups
 * away, and they come back on request or when the arm next moves. ForgetLogicArm comes last in
 * teardown because the earlier steps still read the logic arm.
 */
#include "world/troops/arm/r_arm.h"
#include "world/actors/fight/fight_manager.h"
#include "world/actors/fight/l_fight.h"
#include "world/troops/effect/arm_effect_manager.h"

#include <algorithm>
#include <cmath>

#include "assets/system/asset_reference.h"
#include "common/audio/audio_manager.h"
#include "core/defines/game_define.h"
#include "engine/base/log.h"
#include "engine/gfx/material.h"
#include "engine/gfx/renderer.h"
#include "engine/lua/lua_value.h"
#include "engine/math/random.h"
#include "engine/physics/collider.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "script/lua_event_key.h"
#include "script/lua_event_manager.h"
#include "world/troops/arm/arm_config_manager.h"
#include "world/troops/arm/arm_jobs_light.h"
#include "world/troops/arm/arm_manager.h"
#include "world/troops/arm/arm_message.h"
#include "world/troops/arm/l_arm.h"
#include "world/troops/arm/r_arm_group.h"

namespace {

using ArmRState = GameDefine::ArmRState;
using ArmState = GameDefine::ArmState;
using ArmMsg = GameDefine::ArmMsg;

// The fight window is measured in group indices. Starting just below 0 takes in group 0, and a
// width below 1 holds at most one index.
constexpr float kFightWindowStart = -0.1f;
constexpr float kFightWindowWidth = 0.56f;
constexpr float kStealthFadeSeconds = 0.5f;
// Start value of the searches for the nearest group, compared with squared distances; a group this
// far away or farther is not chosen.
constexpr float kNoGroupDistance = 2147483648.0f;
constexpr float kWeaponHitSqrDistance = 1.5f;
constexpr float kMinSelectSize = 0.1f;
constexpr float kDefaultSelectSize = 1.2f;
}  // namespace

RArm::RArm() { _orginLayer = velk::Layers::NameToLayer(GameDefine::DEFAULT); }

RArm::RArm(int id, LActor* logicActor) : RActor(id, logicActor) {
  _orginLayer = velk::Layers::NameToLayer(GameDefine::DEFAULT);
}

RArm::~RArm() = default;

// Casts again only when the logic actor's handle differs from the remembered one, so the many
// getters that call this stay cheap. A failed cast is remembered too, and callers have to expect
// null.
LArm* RArm::_lArm() const {
  const velk::ObjectHandle handle = LogicActorHandle();
  if (handle != _lArmHandle) {
    _lArmHandle = handle;
    _lArmCache = velk::Ref<LArm>(velk::Cast<LArm>(GetLogicActor()));
  }
  return _lArmCache.Get();
}

void RArm::ForgetLogicArm() {
  _lArmHandle = {};
  _lArmCache.Reset();
}

velk::Vector3 RArm::GetPosition() const { return agent.GetPosition(); }

// The logic arm's position, which can differ from the agent's position that GetPosition returns.
// Without a logic arm it is the world origin.
velk::Vector3 RArm::GetSeverPos() const {
  const LArm* arm = _lArm();
  return arm ? arm->GetCurPosition() : velk::Vector3::Zero();
}

int64_t RArm::GetArmId() const {
  const LArm* arm = _lArm();
  return arm ? arm->ArmId : 0;
}

velk::Vector3 RArm::GetDir() const {
  const LArm* arm = _lArm();
  return arm ? arm->GetCurDir() : velk::Vector3::Forward();
}

float RArm::GetSpeed() const {
  const LArm* arm = _lArm();
  return arm ? arm->Speed : 0.0f;
}

ArmType RArm::GetArmType() const {
  const LArm* arm = _lArm();
  return arm ? arm->AType : ArmType::NONE;
}

bool RArm::GetArmIsFighting() const {
  const LArm* arm = _lArm();
  return arm && arm->isInFighting;
}

velk::BoxCollider* RArm::BoxCollider() const { return _boxCollider.Get(); }

void RArm::InitData() {
  isInitSoldier = false;
  ArmEffectManager* effects = ArmEffectManager::Instance();
  _curMoveEffectPath = effects->SharePath(effects->armMovePath);
  armLayer = ArmManager::Instance()->defautArmLayer;
  InitRootUI();
  LArm* arm = _lArm();
  if (!arm) return;
  if (arm->isShowArmHUD)
    LuaEventManager::Instance()->SendEventToLua(LuaEventKey::ArmyStateChange, arm->ArmId, 1);
  currFormat = ArmManager::Instance()->GetArmCurrForamtLevel(arm->AType);
  _soldierScale = arm->GetCurScale();
  // A state that was set earlier is kept; only NONE becomes IDLE. Start then applies the result
  // through ChangeStage.
  if (_curRState == ArmRState::NONE) _curRState = ArmRState::IDLE;
}

void RArm::InitRootUI() {
  if (!target) {
    velk::SceneObject* object = velk::SceneObject::Create("", GetParent());
    // SetVisible(true) puts this layer back, so it has to be the layer the object really got, not
    // the default one taken by the constructor.
    _orginLayer = object->GetLayer();
    SetTarget(object->GetTransform());
  }
  velk::Transform* root = target.Get();
  if (!root) return;
  agent.SetPosition(GetSeverPos());
  root->SetPosition(GetSeverPos());
  // Added once and then reused: Disable only shrinks the collider and switches it off, and the two
  // steps below bring it back.
  if (!_boxCollider) _boxCollider = root->GetSceneObject()->AddComponent<velk::BoxCollider>();
  _boxCollider->SetEnabled(CheckBoxShow());
  RushBoxSize();
}

void RArm::Start() {
  RActor::Start();
  // The facing job runs only in the stress tool's job mode: its buffers are made when it first
  // runs, fresh for every start.
  armJobsLight.Reset();
  ChangeStage(_curRState);
}

std::vector<velk::Ref<RArmGroup>> RArm::GetArmGroup() const {
  return {groupList.begin(), groupList.end()};
}

void RArm::Tick(float deltaTime) {
  RActor::Tick(deltaTime);
  TickGroup(deltaTime);
}

// Works in two passes: every group first gets its direction, position and fight tick, then the
// optional facing job runs to its end, and only then do the groups tick, so they work with this
// tick's values.
void RArm::TickGroup(float deltaTime) {
  if (!groupList.empty()) {
    const bool fighting = GetArmIsFighting();
    const velk::Vector3 serverPos = GetSeverPos();
    for (size_t i = 0; i < groupList.size(); ++i) {
      RArmGroup* group = groupList[i].Get();
      if (!group) continue;
      if (!group->isFollow && isUpdateDir) group->SetDir(GetDir());
      // A following group gets the arm's position on every tick, the others only after the arm has
      // moved.
      if (group->isFollow || isChangePos) group->SetMoveParentPos(serverPos);
      const float index = float(i);
      if (fighting && tickStart <= index && index < tickStart + tickAdd) group->SetFightTick();
    }
    if (RArmJobsLight::isUSE_JOBS) {
      if (!armJobsLight) armJobsLight = velk::MakeRef<RArmJobsLight>();
      armJobsLight->InitDataBuf(groupList, GetDir());
      armJobsLight->StartJob();
      armJobsLight->AfterJob();
    }
    for (size_t i = 0; i < groupList.size(); ++i) {
      if (RArmGroup* group = groupList[i].Get()) group->Tick(deltaTime);
    }
  }
  // Has to come before the flags are cleared, since movement is what brings back soldiers after
  // stealth.
  if (isChangePos) StealthToShow();
  _isUpdateScale = false;
  isChangePos = false;
  isUpdateDir = false;
  ChangeTickFight();
}

// Moves the window on by its own width, so no index falls between two windows. With 3 groups it
// starts at -0.1, 0.46, 1.02, 1.58, 2.14 and 2.70, which gives group 0 the first tick, group 1 the
// second and group 2 the fourth; 3.26 is past the count and starts the round again.
void RArm::ChangeTickFight() {
  if (!GetArmIsFighting() || groupList.empty()) return;
  tickStart += tickAdd;
  if (tickStart > float(groupList.size())) tickStart = kFightWindowStart;
}

void RArm::Update() {
  // An arm that did not move, turn or scale has nothing to write.
  if (!agent.IsChange()) return;
  RActor::Update();
}

void RArm::WorldTransformPositionChange(velk::Vector3 position) {
  RActor::WorldTransformPositionChange(position);
  SetTargetPos(position);
  isChangePos = true;
}

void RArm::SetTargetPos(velk::Vector3 pos) {
  agent.SetPosition(pos);
  isChangePos = true;
}

void RArm::TransformDirChange(velk::Vector3 dir) {
  RActor::TransformDirChange(dir);
  isUpdateDir = true;
}

void RArm::WorldTransformScaleChange(float scale) {
  _soldierScale = scale;
  _isUpdateScale = true;
}

// The PRE_ states share the branch of the state they lead to. A state without a branch only resets
// the render state and tells neither groups nor sounds.
void RArm::ProcessStateChange(int curState) {
  switch (ArmState(curState)) {
    case ArmState::PRE_IDLE:
    case ArmState::IDLE:
      GoToIdle();
      break;
    case ArmState::PRE_WALK:
    case ArmState::WALK:
      // Walking during a fight has a render state of its own.
      if (GetArmIsFighting()) {
        GotoFightMove();
      } else {
        GoToWalk();
      }
      break;
    case ArmState::PRE_FIGHT:
    case ArmState::FIGHT:
      GotoFight();
      break;
    case ArmState::Trun:
      GoToIdleAndTurn();
      break;
    case ArmState::IDLEALERT:
      GoToIdleAlert();
      break;
    default:
      _curRState = ArmRState::NONE;
      break;
  }
}

void RArm::ChangeStage(ArmRState stage) {
  // Stored before the groups are told, because PlayAnimByStage is given no state.
  _curRState = stage;
  for (const auto& group : groupList)
    if (group) group->PlayAnimByStage();
  CheckPlayBattleSound();
  CheckPlayRunSound();
}

void RArm::GoToIdle() {
  ChangeStage(ArmRState::IDLE);
  ReceiveMoveEffect();
}

void RArm::GoToIdleAlert() {
  ChangeStage(ArmRState::IDLEALERT);
  ReceiveMoveEffect();
}

void RArm::GotoFight() {
  ChangeStage(ArmRState::IN_FIGHT);
  // Makes the next TickGroup send the direction even when the arm has not turned since the last
  // one.
  isUpdateDir = true;
  ReceiveMoveEffect();
}

void RArm::GoToIdleAndTurn() {
  ChangeStage(ArmRState::IDLETrun);
  isUpdateDir = true;
  ReceiveMoveEffect();
}

void RArm::GoToWalk() {
  ChangeStage(ArmRState::WALK);
  isUpdateDir = true;
  // Besides a position change, starting to walk also brings back soldiers that are waiting after
  // stealth.
  StealthToShow();
}

void RArm::GotoFightMove() {
  ChangeStage(ArmRState::FightMove);
  isUpdateDir = true;
  StealthToShow();
}

void RArm::SetVisible(bool visible) {
  // An arm is hidden by its layer: its object stays active, so that its collider keeps its place.
  isVisible = visible;
  velk::Transform* root = target.Get();
  if (!root) return;
  root->GetSceneObject()->SetLayer(visible ? _orginLayer : GameDefine::INT_INVISIBLE_LAYER());
}

// Parameters are read by position as optional values, and a case does nothing when one that it
// needs is missing. Without a logic arm every message is dropped.
void RArm::OnReceiveMsg(int message, const ActorMsgParams& ps) {
  LArm* arm = _lArm();
  if (!arm) return;
  LuaEventManager* events = LuaEventManager::Instance();
  switch (ArmMsg(message)) {
    case ArmMsg::UPDATE_BLOOD:
      UpdateArmyBlood();
      break;
    case ArmMsg::FIGHT_STATE_CHANGE: {
      const auto inFight = ArmMessage::Bool(ps, 0, message);
      if (!inFight) return;
      if (*inFight) {
        SetToAttack();
      } else {
        SetToEndAttack();
      }
      break;
    }
    case ArmMsg::FIGHT_MAIN_CHANGE: {
      const auto old = ArmMessage::Int64(ps, 0, message);
      const auto newUid = ArmMessage::Int64(ps, 1, message);
      if (old && newUid) ChangeMainEnemy(*old, *newUid);
      break;
    }
    case ArmMsg::FIGHT_Other_ENEMY: {
      const auto isAdd = ArmMessage::Bool(ps, 0, message);
      const auto uid = ArmMessage::Int64(ps, 1, message);
      const auto isArm = ArmMessage::Bool(ps, 2, message);
      if (isAdd && uid && isArm) AddOrDeleteEnemy(*isAdd, *uid, *isArm);
      break;
    }
    case ArmMsg::ARMFOGCHANGE: {
      // The soldiers are built or removed before the event goes out, so scripts hear of the change
      // after it was handled here.
      if (arm->isShowSolider) {
        InitSoldier();
        if (bShowCollisionArena) ShowCastleCollisionArena(true);
      } else {
        DeleteGroup(-1.0f);
      }
      events->SendEventToLua(
          LuaEventKey::OnArmyShowChange,
          velk::LuaValueList{velk::LuaValue(arm->ArmId), velk::LuaValue(arm->isShowSolider)});
      break;
    }
    case ArmMsg::ARMHUDFOGCHANGE: {
      LFight* fight = nullptr;
      // The main enemy's uid goes along as an extra value only while the HUD is shown and a fight
      // is found for this arm.
      if (arm->isShowArmHUD && FightManager::Instance()->GetFight(arm->ArmId, fight) && fight) {
        events->SendEventToLua(LuaEventKey::ArmyStateChange, arm->ArmId, int64_t(arm->isShowArmHUD),
                               fight->GetMainEnmyUid());
      } else {
        events->SendEventToLua(LuaEventKey::ArmyStateChange, arm->ArmId,
                               int64_t(arm->isShowArmHUD));
      }
      break;
    }
    case ArmMsg::SELECT_TARGET: {
      const auto selected = ArmMessage::Bool(ps, 0, message);
      if (!selected) return;
      int64_t uid = 0;
      // The selecting uid is required only for a selection; clearing one sends 0.
      if (*selected) {
        const auto by = ArmMessage::Int64(ps, 1, message);
        if (!by) return;
        uid = *by;
      }
      events->SendEventToLua(LuaEventKey::ArmySelect, arm->ArmId, int64_t(*selected), uid);
      break;
    }
    case ArmMsg::SELECT_SELF: {
      events->SendEventToLua(LuaEventKey::ClickArmy, arm->ArmId, int64_t(arm->AType));
      const FormationGroupData* group =
          ArmConfigManager::Instance()->GetStandGroup(arm->formatGroupId);
      if (group && !group->clickSound.empty()) {
        const auto pick = velk::Random::Range(0, int32_t(group->clickSound.size()));
        AudioManager::Instance()->PlayUISound(group->clickSound[size_t(pick)]);
      }
      break;
    }
    case ArmMsg::Tap_SELF: {
      const auto pressed = ArmMessage::Bool(ps, 0, message);
      if (pressed) events->SendEventToLua(LuaEventKey::TapHeroArmy, arm->ArmId, int64_t(*pressed));
      break;
    }
    case ArmMsg::SHOWARENACOLLIDER: {
      const auto visible = ArmMessage::Bool(ps, 0, message);
      if (visible) ShowCastleCollisionArena(*visible);
      break;
    }
    case ArmMsg::COLLISIONVAILD: {
      const auto valid = ArmMessage::Bool(ps, 0, message);
      if (valid) ShowCollisionState(*valid);
      break;
    }
    case ArmMsg::CHANGEFOLLOWPOS:
      // SpwanArms adds the weapon group last, so a following group is looked for at the back. The
      // isFollow test matters for an arm without a weapon, where an ordinary group stands there.
      if (!groupList.empty() && Groups().back() && Groups().back()->isFollow)
        Groups().back()->SetFollowPos(GetSeverPos(), true);
      break;
    default:
      break;
  }
}

void RArm::RebuildSoldiers() {
  // Without this, FillFormations would keep the old formations, as it returns early when the list
  // is not empty.
  formatData.clear();
  DeleteGroup(-1.0f);
  InitSoldier();
}

// Does nothing until the logic arm is created, out of stealth, allowed to show soldiers and has at
// least one group, so callers may ask at any time. The box is refreshed last, after the new groups
// exist.
void RArm::InitSoldier() {
  LArm* arm = _lArm();
  if (!arm || !arm->_isCreate || arm->_isStealth || !arm->isShowSolider) return;
  if (arm->GetarmGroupNum() < 1) return;
  GetForamtion();
  // SpwanArms reuses a group it finds at an index, so the old ones have to go first for new ones
  // to be made.
  DeleteGroup(-1.0f);
  SpwanArms();
  // Plays the animation that was asked for while there were no soldiers.
  SetGroupAnimType();
  InitSoldierEnd();
  CheckPlayBattleSound();
  CheckPlayRunSound();
  RushBoxSize();
}

void RArm::GetForamtion() { FillFormations(false); }

// Fills the list only while it is empty. Of three ids whose second has no formation, keepMissing
// gives three entries with null in the middle, so indices still match formatID; otherwise there
// are two, and the third formation moves up to index 1.
void RArm::FillFormations(bool keepMissing) {
  LArm* arm = _lArm();
  if (!formatData.empty() || !arm || arm->formatID.empty()) return;
  ArmConfigManager* config = ArmConfigManager::Instance();
  const int32_t groupCount = arm->GetarmGroupNum();
  for (const int32_t id : arm->formatID) {
    FormationNewData* data = config->GetFormatData(id, groupCount);
    if (data || keepMissing) formatData.emplace_back(data);
  }
}

// The level the manager gives now, while currFormat is the one in use. Without a logic arm the two
// are equal, so a comparison shows no change.
Format RArm::PendingLevel() const {
  const LArm* arm = _lArm();
  return arm ? ArmManager::Instance()->GetArmCurrForamtLevel(arm->AType) : currFormat;
}

void RArm::DropToDisable() {
  DeleteGroup(-1.0f);
  ReceiveMoveEffect();
  // At this level SpwanArms makes nothing and StealthToShow skips its rebuild, so the soldiers
  // stay away until currFormat is set again.
  currFormat = Format::Disable;
}

bool RArm::IsDynamicShowSoldier(const FormationGroupData* group) const {
  return group && group->formatType == 1;
}

// Makes one group for each of the arm's group numbers, then the weapon group if there is one, and
// last works out the arm's range from the collected bounds. Leaves without groups at the Disable
// level or when the stand group is unknown.
void RArm::SpwanArms() {
  LArm* arm = _lArm();
  if (!arm || currFormat == Format::Disable) return;
  FormationGroupData* standGroup = ArmConfigManager::Instance()->GetStandGroup(arm->formatGroupId);
  if (!standGroup) return;
  ArmManager* manager = ArmManager::Instance();
  const bool fighting = arm->isInFighting;
  const int64_t enemy = fighting ? FightManager::Instance()->GetEnemyUid(arm->ArmId) : -1;
  isInitSoldier = true;
  const velk::Vector3 serverPos = GetSeverPos();
  // Begins as a point at the arm's position and is handed from group to group.
  velk::Bounds bounds(serverPos, velk::Vector3::Zero());
  float height = 0.0f;
  const int32_t groupNum = arm->GetarmGroupNum();
  for (int32_t i = 0; i < groupNum; ++i) {
    RArmGroup* group = nullptr;
    if (i < int32_t(groupList.size())) {
      group = groupList[size_t(i)].Get();
    } else if (i >= int32_t(formatData.size())) {
      // With 5 groups and 3 formations, groups 0 to 2 are made, while 3 and 4 are logged and left
      // out.
      velk::LogWarning("armGroupNum={} 实际数据大于 formatData{}", groupNum, formatData.size());
      continue;
    } else {
      velk::Ref<RArmGroup> made = manager->GetRarmGroup();
      made->SetDir(GetDir());
      made->Init(this, formatData[size_t(i)].Get(), i);
      // An anchor that the stand group does not list stands on the arm's own position.
      const velk::Vector2 anchor = size_t(i) < standGroup->pointList.size()
                                       ? standGroup->pointList[size_t(i)]
                                       : velk::Vector2::Zero();
      made->SetInitPos(serverPos, anchor);
      // New groups all begin with the main enemy; the other enemies are dealt with after the loop,
      // by RushTargetToOther.
      if (fighting) made->SetFightEnemyUid(enemy, false);
      group = made.Get();
      groupList.push_back(std::move(made));
    }
    if (!group) continue;
    group->ChangeSoldierShow(IsDynamicShowSoldier(standGroup));
    group->SpwanSoldiers(arm->ArmId, currFormat, armLayer, arm->IsMyself, height);
    group->CalculateBound(currFormat, bounds);
    velk::Vector3 size = bounds.Size();
    // The height handed through the SpwanSoldiers calls replaces the one in the bounds.
    size.y = height;
    _bounds = velk::Bounds(bounds.center, size);
  }
  // The weapon follows the arm instead of standing on an anchor. It has to stay the last group,
  // because OnCastByPos and the CHANGEFOLLOWPOS message look for it at the back. It takes no part
  // in the bounds.
  if (arm->weaponID > 0) {
    velk::Ref<RArmGroup> weapon = manager->GetRarmGroup();
    weapon->SetDir(GetDir());
    weapon->Init(this, ArmConfigManager::Instance()->GetFormatData(arm->weaponID, groupNum),
                 int32_t(groupList.size()));
    weapon->InitFollowPos(serverPos);
    if (fighting) weapon->SetFightEnemyUid(enemy, false);
    RArmGroup* group = weapon.Get();
    groupList.push_back(std::move(weapon));
    group->ChangeSoldierShow(false);
    group->SpwanSoldiers(arm->ArmId, currFormat, armLayer, arm->IsMyself, height);
  }
  // The full diagonal plus 1, but at least the collider's width: a size of 3 by 0 by 4 gives 5 + 1
  // = 6, and a collider 8 wide raises that to 8.
  armRadius = _bounds.Size().Magnitude() + 1.0f;
  if (velk::BoxCollider* collider = _boxCollider.Get())
    armRadius = std::max(armRadius, collider->GetSize().x);
  arm->SetArmRange(armRadius, armRadius, _bounds.center - serverPos);
  // Has to wait until the groups are in the list, since AddOrDeleteEnemy picks among them.
  if (fighting) RushTargetToOther();
  ShowMoveEffect();
}

void RArm::DeleteGroup(float time) {
  // The list is emptied before the groups are disabled, so nothing called meanwhile can reach a
  // group that is going away.
  auto groups = std::move(groupList);
  groupList.clear();
  for (auto& group : groups)
    if (group) group->Disable(time);
  isInitSoldier = false;
  // Puts the agent back on the logic arm's position and marks it as moved for the next TickGroup.
  SetTargetPos(GetSeverPos());
  CloseAllBattleSound();
  CloseAllRunSound();
}

// Takes away the soldiers but keeps the groups, unlike DeleteGroup. The time is used only when it
// is positive and the arm shows its soldiers; otherwise the groups get -1.
void RArm::DeleteSoldiers(float time) {
  isInitSoldier = false;
  const LArm* arm = _lArm();
  const float fade = time > 0.0f && arm && arm->isShowSolider ? time : -1.0f;
  for (const auto& group : groupList)
    if (group) group->DeleteSoldierTime(fade);
  CloseAllBattleSound();
  CloseAllRunSound();
}

void RArm::ChangeFormation() {
  // Runs first so that the soldiers get the hide time; InitSoldier then removes the groups with
  // -1.
  DeleteSoldiers(ArmManager::Instance()->GetSoliderHideTime());
  InitSoldier();
}

void RArm::SetToAttack() {
  const int64_t enemy = FightManager::Instance()->GetEnemyUid(GetArmId());
  for (const auto& group : groupList) {
    if (!group) continue;
    group->SetFightEnemyUid(enemy, false);
    group->SetToAttack(true);
  }
  // Starts the fight ticks again from group 0.
  tickStart = kFightWindowStart;
  tickAdd = kFightWindowWidth;
}

void RArm::SetToEndAttack() {
  for (const auto& group : groupList)
    if (group) group->SetToAttack(false);
}

// Only groups that were on the old main enemy switch; those set against another enemy keep it.
void RArm::ChangeMainEnemy(int64_t old, int64_t newUid) {
  for (const auto& group : groupList)
    if (group && group->GetTargetEnemyUid() == old) group->SetFightEnemyUid(newUid, true);
}

// A removed enemy's groups go back to the main enemy. An added enemy gets the nearest group still
// on the main enemy, provided that one more stays there: of three groups, a second and a third
// enemy get one each, and a fourth gets none.
void RArm::AddOrDeleteEnemy(bool isAdd, int64_t uid, bool isArm) {
  FightManager* fights = FightManager::Instance();
  const int64_t mainEnemy = fights->GetEnemyUid(GetArmId());
  if (!isAdd) {
    for (const auto& group : groupList)
      if (group && group->GetTargetEnemyUid() == uid) group->SetFightEnemyUid(mainEnemy, true);
    return;
  }
  const velk::Vector3 enemyPos = fights->GetUidPos(uid, isArm);
  RArmGroup* nearest = nullptr;
  float nearestSqr = kNoGroupDistance;
  int fightingMain = 0;
  for (const auto& group : groupList) {
    if (!group || group->GetTargetEnemyUid() != mainEnemy) continue;
    ++fightingMain;
    const float sqr = (group->GetCurrPos() - enemyPos).SqrMagnitude();
    if (sqr < nearestSqr) {
      nearestSqr = sqr;
      nearest = group.Get();
    }
  }
  if (nearest && fightingMain >= 2) nearest->SetFightEnemyUid(uid, true);
}

void RArm::RushTargetToOther() {
  LFight* fight = nullptr;
  if (FightManager::Instance()->GetFight(GetArmId(), fight) && fight) fight->AddEnmyGroupToArm();
}

// Index of the group nearest to the position; the lower index wins a tie. It is also 0 when there
// are no groups, so the result is not proof that a group exists.
int32_t RArm::GetTargetGroupId(velk::Vector3 pos) const {
  int32_t best = 0;
  float bestSqr = kNoGroupDistance;
  for (size_t i = 0; i < groupList.size(); ++i) {
    if (!groupList[i]) continue;
    const float sqr = (groupList[i]->GetCurrPos() - pos).SqrMagnitude();
    if (sqr < bestSqr) {
      bestSqr = sqr;
      best = int32_t(i);
    }
  }
  return best;
}

// Drawn from the logic arm's group count, which can be larger than the number of groups made;
// IsCanMakeEnmy checks the range.
int32_t RArm::GetTargetRandomGroupId() const {
  const LArm* arm = _lArm();
  const int32_t count = arm ? arm->GetarmGroupNum() : 0;
  return count > 0 ? velk::Random::Range(0, count) : 0;
}

Soldier* RArm::IsCanMakeEnmy(int32_t group) const {
  if (group < 0 || group >= int32_t(groupList.size()) || !groupList[size_t(group)]) return nullptr;
  // Of the soldiers still in the group: the slot of one that went back to its pool stays until
  // the group's next walk, and picking it would give no soldier though others stand.
  const auto& slots = groupList[size_t(group)]->GetSoldierSlots();
  const auto inGroup = [](const SoldierSlot& slot) { return slot.Get() != nullptr; };
  const auto count = int32_t(std::count_if(slots.begin(), slots.end(), inGroup));
  if (count == 0) return nullptr;
  // Counts down over the filled slots only: with a soldier, an empty slot and a second soldier,
  // the count is 2 and a pick of 1 returns the second soldier.
  int32_t pick = velk::Random::Range(0, count);
  for (const SoldierSlot& slot : slots) {
    if (!inGroup(slot)) continue;
    if (pick-- == 0) return slot.Get();
  }
  return nullptr;
}

// With isOnly every stand has to be of that type, otherwise one is enough. With no stands at all
// the answer is isOnly itself. May load the formations as a side effect.
bool RArm::IsContainSoldierType(int32_t soldierType, bool isOnly) {
  if (formatData.empty()) GetForamtion();
  for (const auto& data : formatData) {
    if (!data) continue;
    for (const PositionNewParam& stand : data->PositionParams) {
      const bool same = stand.soldierData.TypeId == soldierType;
      if (!isOnly && same) return true;
      if (isOnly && !same) return false;
    }
  }
  return isOnly;
}

float RArm::IsContainSoldierMaxHeight() {
  if (formatData.empty()) GetForamtion();
  float highest = 0.0f;
  for (const auto& data : formatData) {
    if (!data) continue;
    for (const PositionNewParam& stand : data->PositionParams)
      highest = std::max(highest, stand.soldierData.FlyHeight);
  }
  return highest;
}

void RArm::PlayAllSoldierDeath() {
  UpdateArmyBlood();
  for (const auto& group : groupList)
    if (group) group->PlayAllSoldierDeath();
}

void RArm::PlayGroupAnimation(AnimType aType) {
  if (!isInitSoldier) {
    // Only the latest request is kept, so of two made before the soldiers exist just the second is
    // played.
    _lastAnimType = aType;
    return;
  }
  for (const auto& group : groupList)
    if (group) group->PlayArmyAnimation(aType);
}

void RArm::SetGroupAnimType() {
  if (_lastAnimType == AnimType::None) return;
  const AnimType pending = _lastAnimType;
  // Cleared so that the request is played once and not again on the next rebuild.
  _lastAnimType = AnimType::None;
  for (const auto& group : groupList)
    if (group) group->PlayArmyAnimation(pending);
}

void RArm::SetArmPlayTimesIdle(bool play) {
  // Stored even without soldiers, and before the groups are told, since their call carries no
  // value.
  isPlayTimesIdle = play;
  if (!isInitSoldier) return;
  for (const auto& group : groupList)
    if (group) group->SetArmPlayTimesIdle();
}

void RArm::SetArmyAnimSpeed(float speed) {
  runSpeed = speed;
  if (!isInitSoldier) return;
  for (const auto& group : groupList)
    if (group) group->SetArmyAnimSpeed();
}

int32_t RArm::GetHeroId(int32_t heroIndex) const {
  const LArm* arm = _lArm();
  if (!arm || heroIndex < 0 || heroIndex >= int32_t(arm->heroID.size())) return -1;
  return arm->heroID[size_t(heroIndex)];
}

bool RArm::OnCastByPos(velk::Vector3 pos) const {
  const LArm* arm = _lArm();
  if (!arm || arm->weaponID <= 0 || groupList.empty() || !Groups().back()) return false;
  // The height of the tested point is dropped, so it is compared at ground level.
  const velk::Vector3 ground{pos.x, 0.0f, pos.z};
  // The limit is a squared distance, a reach of about 1.22: an offset of 1 and 0.5 gives 1.25 and
  // hits, while 1 and 1 gives 2 and misses.
  return (Groups().back()->GetCurrPos() - ground).SqrMagnitude() < kWeaponHitSqrDistance;
}

float RArm::GetFormatRadius() const {
  const LArm* arm = _lArm();
  if (!arm || arm->formatID.empty()) return 0.0f;
  const FormationNewData* data =
      ArmConfigManager::Instance()->GetFormatData(arm->formatID.front(), arm->GetarmGroupNum());
  if (!data) return 0.0f;
  return std::fabs(data->selectOutSize) < kMinSelectSize ? kDefaultSelectSize : data->selectOutSize;
}

// The logic arm is marked first, because InitSoldier refuses to build while that mark is set; the
// groups removed here then stay away until SetUnStealth.
void RArm::SetStealth() {
  if (LArm* arm = _lArm()) arm->SetStealth(true);
  if (velk::BoxCollider* collider = _boxCollider.Get()) collider->SetEnabled(CheckBoxShow());
  DeleteGroup(kStealthFadeSeconds);
  OnReceiveMsg(int(ArmMsg::Tap_SELF), {false});
  ReceiveMoveEffect();
}

// Ends stealth but normally leaves the soldiers away until the arm moves. They return at once when
// `show` is set or the arm is already walking.
void RArm::SetUnStealth(bool show) {
  LArm* arm = _lArm();
  if (!arm || !arm->_isStealth) return;
  arm->SetStealth(false);
  _isStealthCanShow = true;
  if (velk::BoxCollider* collider = _boxCollider.Get()) collider->SetEnabled(CheckBoxShow());
  if (show || arm->GetCurState() == int(ArmState::WALK)) StealthToShow();
}

void RArm::StealthToShow() {
  if (!_isStealthCanShow) return;
  // Dropped before the build, so one SetUnStealth allows one rebuild and the position changes that
  // follow do not repeat it.
  _isStealthCanShow = false;
  if (currFormat != Format::Disable) InitSoldier();
}

void RArm::Disable() {
  runSpeed = 1.0f;
  bShowCollisionArena = false;
  isPlayTimesIdle = false;
  formatData.clear();
  // Needs the arm's id, so it has to run before ForgetLogicArm, after which GetArmId gives 0. The
  // manager may be absent at this point.
  if (ArmEffectManager* effects = ArmEffectManager::TryInstance()) effects->ReveiveAll(GetArmId());
  RActor::Disable();
  _curRState = ArmRState::NONE;
  if (velk::BoxCollider* collider = _boxCollider.Get()) {
    collider->SetSize(velk::Vector3::Zero());
    collider->SetEnabled(false);
  }
  if (velk::MeshRenderer* renderer = instancRenderer.Get(); renderer && arenaMPB) {
    // Sets the arena's colour back to white while its renderer can still be reached.
    arenaMPB->SetColor("_Color", velk::Color(1.0f, 1.0f, 1.0f, 1.0f));
    renderer->SetPropertyBlock(arenaMPB.Get());
  }
  instancRenderer.Reset();
  DeleteGroup(kStealthFadeSeconds);
  // The instances are destroyed before the asset references below are released.
  for (auto& [key, object] : _releaseGameObjs)
    if (velk::SceneObject* instance = object.Get()) instance->Destroy();
  _releaseGameObjs.clear();
  castleArena.Reset();
  for (auto& [key, reference] : _releaseRef)
    if (reference) reference->Release();
  _releaseRef.clear();
  // Has to follow DeleteGroup, which still reads the logic arm's position.
  ForgetLogicArm();
}

void RArm::Destroy() {
  if (armJobsLight) armJobsLight->Destroy();
  armJobsLight.Reset();
  RActor::Disable();
  // Runs before RActor::Destroy and ForgetLogicArm, while the logic arm can still be asked for its
  // position.
  DeleteGroup(-0.1f);
  RActor::Destroy();
  _boxCollider.Reset();
  ForgetLogicArm();
}
