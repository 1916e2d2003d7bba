#include "world/troops/arm/r_arm_group.h"
#include "world/actors/fight/fight_manager.h"

#include <algorithm>
#include <cmath>

#include "core/events/event_manager.h"
#include "core/threading/thread_task_master.h"
#include "engine/base/log.h"
#include "world/troops/arm/arm_manager.h"
#include "world/troops/arm/l_arm.h"
#include "world/troops/arm/r_arm.h"

namespace {

constexpr float kFollowStopSqrDistance = 0.2f;
constexpr float kFollowMaxAngle = 100.0f;
constexpr float kFollowStep = 0.01f;
constexpr float kMinSelectSize = 0.1f;
constexpr float kDefaultSelectSize = 1.2f;

const char* FormatName(Format format) {
  switch (format) {
    case Format::None:
      return "None";
    case Format::Lodest:
      return "Lodest";
    case Format::Lod:
      return "Lod";
    case Format::Normal:
      return "Normal";
    case Format::Simple:
      return "Simple";
    case Format::Disable:
      return "Disable";
  }
  return "?";
}

}  // namespace

RArmGroup::RArmGroup() = default;
RArmGroup::~RArmGroup() = default;

RArm* RArmGroup::GetArm() const { return rarm.Get(); }

void RArmGroup::Init(RArm* arm, FormationNewData* data, int32_t grtoupId) {
  rarm = arm;
  formatData = velk::Ref<FormationNewData>(data);
  groupId = grtoupId;
  EventManager::Instance()->AddListener(EEventType::GameQualityChangeEvent,
                                        MessageListener(this, &RArmGroup::OnGameQualityChange));
}

void RArmGroup::SetInitPos(velk::Vector3 pos, velk::Vector2 offect) {
  offectPos = {offect.x, 0.0f, offect.y};
  currPos = pos + offectPos;
  if (RArm* arm = rarm.Get()) moveDir = arm->GetDir();
  isUpdatePos = false;
  isFollow = false;
}

void RArmGroup::InitFollowPos(velk::Vector3 pos) {
  const velk::Vector3 dir = rarm ? rarm->GetDir() : velk::Vector3::Forward();
  moveDir = dir;
  currPos = pos + dir * float(delay);
  isUpdatePos = false;
  isFollow = true;
}

void RArmGroup::SetMoveParentPos(velk::Vector3 pos) {
  if (isFollow) {
    SetFollowPos(pos, false);
  } else {
    currPos = pos + offectPos;
  }
  isUpdatePos = true;
}

void RArmGroup::SetFollowPos(velk::Vector3 pos, bool force) {
  RArm* arm = rarm.Get();
  if (!arm || arm->Get_curRState() == GameDefine::ArmRState::IN_FIGHT) return;
  const velk::Vector3 dir = arm->GetDir();
  velk::Vector3 target = pos + dir * float(delay);
  if ((target - currPos).SqrMagnitude() < kFollowStopSqrDistance) return;
  const velk::Vector3 diff = target - currPos;
  if (!force) {
    if (velk::Vector3::Angle(diff, dir) > kFollowMaxAngle) return;
    target = velk::Vector3::Slerp(currPos, target, kFollowStep);
  }
  currPos = target;
  moveDir = diff;
}

velk::Vector3 RArmGroup::GetMidDir() const {
  const RArm* arm = rarm.Get();
  const velk::Vector3 armPos = arm ? arm->GetSeverPos() : velk::Vector3::Zero();
  return armPos + offectPos - currPos;
}

void RArmGroup::SpwanSoldiers(int64_t armid, Format foramt, int32_t layer, bool isMySelf,
                              float& height) {
  height = 0.0f;
  RArm* arm = rarm.Get();
  if (!formatData || !arm) return;
  const std::vector<PositionNewParam>* stands = formatData->GetPosList(foramt);
  if (!stands) return;
  if (stands->empty()) {
    if (foramt != Format::Lodest)
      velk::LogWarning("阵型 id {} lod等级 {} 阵型点数量为0", formatData->ID, FormatName(foramt));
    return;
  }
  for (size_t index = 0; index < stands->size(); ++index) {
    const PositionData& data = (*stands)[index].soldierData;
    int32_t roleId = data.RoleId;
    if (isDynamicGroup) {
      roleId = arm->GetHeroId(int32_t(index));
      if (roleId < 1) continue;
    } else if (roleId < 0) {
      velk::LogError("士兵modelId配置不对");
      continue;
    }
    height = std::max(height, data.FlyHeight);
    // TODO(world/troops/soldier): SoldierManager::SpwanSoldier(roleId, data.TypeId, armid,
    // isMySelf, soldier, async), with isMyself, uid, lod = soldiers made so far mod 3, initScale =
    // data.Scale (1 below 0.01), SetOffectPos(ArmManager::GetPosWithId(StandId)),
    // SetRootPos(currPos), InitDir(moveDir), currLayer = layer, Type, the track type and delay of
    // TrackManager, SetNormalScaleNoInit(arm scale) and a loaded handler that fades it in over
    // ArmManager::GetSoliderShowTime(); the soldier is appended to _soldier
  }
  PlayAnimByStage();
  if (arm->GetArmIsFighting()) SetToAttack(true);
  SetArmPlayTimesIdle();
  SetArmyAnimSpeed();
}

void RArmGroup::CalculateBound(Format foramt, velk::Bounds& bounds) const {
  if (!formatData) return;
  const std::vector<PositionNewParam>* stands = formatData->GetPosList(foramt);
  if (!stands) return;
  ArmManager* manager = ArmManager::Instance();
  for (const PositionNewParam& stand : *stands)
    bounds.Encapsulate(currPos + manager->GetPosWithId(stand.StandId));
}

float RArmGroup::GetFormatRadius() const {
  if (!formatData) return 0.0f;
  return std::fabs(formatData->selectOutSize) < kMinSelectSize ? kDefaultSelectSize
                                                               : formatData->selectOutSize;
}

void RArmGroup::PlayAnimByStage() {
  // TODO(world/troops/soldier): by the arm's render state each soldier plays Walk (monster arms)
  // or Run with SetMoveSpeed(arm speed) in WALK, Attack in IN_FIGHT, PlayMoveAttack() in
  // FightMove, Alert in IDLEALERT, else Idle; then SetSoldierStage(the render state)
}

void RArmGroup::PlayArmyAnimation(AnimType aType) {
  // TODO(world/troops/soldier): each soldier plays aType, and for Run SetMoveSpeed(arm speed)
}

void RArmGroup::PlayAllSoldierDeath() {
  if (isFollow) return;
  // TODO(world/troops/soldier): last to first, PlayDeathFadeOut(0.5f), then out of the list
  _soldier.clear();
}

void RArmGroup::SetArmPlayTimesIdle() {
  RArm* arm = rarm.Get();
  if (!arm || !arm->isPlayTimesIdle) return;
  // TODO(world/troops/soldier): each soldier's SetArmPlayTimesIdle(true)
}

void RArmGroup::SetArmyAnimSpeed() {
  // TODO(world/troops/soldier): each soldier's SetAnimSpeed(arm runSpeed)
}

void RArmGroup::SetFightEnemyUid(int64_t uid, bool changeSoldier) {
  fightTargetUId = uid;
  if (!changeSoldier) return;
  // TODO(world/troops/soldier): every soldier's ChangeAttackTarget(uid,
  // FightManager::Instance()->GetTargetGroupID(arm uid, uid, currPos))
}

void RArmGroup::SetToAttack(bool isAttack) {
  if (isAttack) {
    // TODO(world/troops/soldier): each soldier's SetToAttack(fightTargetUId,
    // FightManager::Instance()->GetTargetGroupIDRandom(arm uid, fightTargetUId))
    return;
  }
  if (_soldier.empty()) return;
  // TODO(world/troops/soldier): each soldier's SetToEndAttack()
  fightTargetUId = -1;
  needTickFight = false;
}

void RArmGroup::SetToFollow(bool follow) {
  RArm* arm = rarm.Get();
  if (!arm) return;
  FightManager* fights = FightManager::Instance();
  const int64_t enemy = fights->GetEnemyUid(arm->GetArmId());
  const bool retarget = follow && enemy != fightTargetUId;
  if (retarget) fightTargetUId = enemy;
  // TODO(world/troops/soldier): each soldier's SetFollow(follow) and, when retargeted and
  // fights->GetTargetGroupID(arm uid, enemy, currPos) is above 0, ChangeAttackTarget with it
}

void RArmGroup::Tick(float deltaTime) {
  // The stress tool's worker mode ticks the soldiers elsewhere.
  if (ThreadTaskMaster::isUSE_SLAVE) return;
  TickSoldier(deltaTime);
}

void RArmGroup::TickSoldier(float deltaTime) {
  // TODO(world/troops/soldier): per soldier: Tick; FightLogicTick when needTickFight; the arm's
  // scale when it changed; UpdateTrack in WALK; SetRootPos(currPos) when isUpdatePos; turning
  // towards moveDir (0.04 when following and moved, else in WALK, FightMove and IDLETrun 0.04
  // under GuideManager::IsNewGuideAnimation and 0.1 otherwise); Update when any of them acted
  needTickFight = false;
  isUpdatePos = false;
}

bool RArmGroup::CheckHaveSoldierType(int32_t type) const {
  // TODO(world/troops/soldier): true when a soldier's Type equals type
  return false;
}

void RArmGroup::DeleteSoldierTime(float time) {
  // TODO(world/troops/soldier): DeleteSoldierFadeOut(time) when time > 0, else DeleteSoldier()
  _soldier.clear();
}

void RArmGroup::Disable(float time) {
  fightTargetUId = -1;
  DeleteSoldierTime(time);
  ArmManager::Instance()->ReceiveRarmGroup(this);
  needTickFight = false;
}

void RArmGroup::Destroy() {
  if (auto* events = EventManager::TryInstance())
    events->RemoveListener(EEventType::GameQualityChangeEvent,
                           MessageListener(this, &RArmGroup::OnGameQualityChange));
  velk::Object::Destroy();
}

void RArmGroup::OnGameQualityChange(IMessage* msg) {
  // TODO(world/troops/soldier): TrackManager::OnGameQualityChange(); when
  // GameQuality::IsTrackAvailable(), every soldier's TrackSpwanDelay and CurTrackType again
}
