/*
 * Validates the map event triggers of a level asset and turns their settings into the parameter
 * lists that triggers and nodes run on. A config record is flat, with fields for many kinds side
 * by side, and its kind decides which of them are read. Check goes over the triggers and their
 * nodes and returns a text on the first fault, or an empty one when there is none. It has to pass
 * before BuildParams is used, since that casts plain integers to enums without testing them. The
 * lists are positional, so the order of the values is a contract with the code that reads them.
 */
#include "shooting/events/map_event_trigger_asset.h"

#include <fmt/format.h>

#include <cmath>

#include "common/audio/audio_layer.h"
#include "shooting/presentation/shoot_camera_manager.h"
#include "shooting/runtime/character/character_info.h"
#include "shooting/skills/shoot_pre_ani_action_mgr.h"
#include "world/actors/base/anim_type.h"

namespace Velk::ShootingGame {
namespace {

using Kind = EMapEventDoType;
using TriggerKind = EMapEventTriggerType;

// FirstEnterLevel serves as the highest trigger kind; a kind numbered above it is refused until
// this bound is moved.
constexpr int32_t kLastTriggerType = static_cast<int32_t>(TriggerKind::FirstEnterLevel);

// Both ends are inclusive, so callers pass the last valid value and not a count.
bool InRange(int32_t value, int32_t first, int32_t last) { return value >= first && value <= last; }

// Compares as integers, so a stored number that matches no enumerator can be caught as well.
template <class E>
bool EnumInRange(E value, E first, E last) {
  return InRange(static_cast<int32_t>(value), static_cast<int32_t>(first),
                 static_cast<int32_t>(last));
}

// None is accepted by a test of its own, so it need not lie between 0 and AnimEnd.
bool ValidAnimType(int32_t value) {
  return InRange(value, 0, static_cast<int32_t>(AnimType::AnimEnd)) ||
         value == static_cast<int32_t>(AnimType::None);
}

// What is wrong with the fields that this node's kind reads; empty when nothing is.
std::string CheckNode(const MapEventNodeConfig& node, size_t index, size_t nodeCount) {
  // Signed on purpose: a negative index from the asset then compares as negative, where an
  // unsigned type would turn it into a huge number.
  const auto count = static_cast<int32_t>(nodeCount);
  switch (node.doEvent) {
    case Kind::WaitTime:
      // A wait that no clock reaches would hold its event for ever.
      if (!std::isfinite(node.Wait_Time)) {
        return fmt::format("Wait_Time {}, not a finite number of seconds", node.Wait_Time);
      }
      break;
    case Kind::WaitEventNodeComplete:
      // With four nodes the indices 0 to 3 pass, and 4 is reported as "waits for node 4 of 4".
      if (!InRange(node.WaitNode_Complete, 0, count - 1)) {
        return fmt::format("waits for node {} of {}", node.WaitNode_Complete, count);
      }
      break;
    case Kind::GotoNode:
      // Jumps go back or to the node itself: node 3 may name 0 to 3, while 4 is refused even if
      // that node exists.
      if (!InRange(node.GotoIndex, 0, static_cast<int32_t>(index))) {
        return fmt::format("goes to node {}, not one up to itself", node.GotoIndex);
      }
      break;
    case Kind::Bubble:
      if (!EnumInRange(node.Bubble_Direction, EBubbleDirection::LeftUp,
                       EBubbleDirection::RightDown)) {
        return fmt::format("bubble direction {}", static_cast<int32_t>(node.Bubble_Direction));
      }
      break;
    case Kind::ShowProgressBar:
      if (!EnumInRange(node.ShowProgressBar_Type, EProgressType::OpenDoor,
                       EProgressType::Collect)) {
        return fmt::format("progress type {}", static_cast<int32_t>(node.ShowProgressBar_Type));
      }
      break;
    case Kind::PlayDynamicViewAnim:
      if (!InRange(node.DynamicAniView_Status, 0, static_cast<int32_t>(ShootPreAniType::MAX))) {
        return fmt::format("view animation {}", node.DynamicAniView_Status);
      }
      break;
    // Both kinds read CampType, which BuildParams later casts to ECamp.
    case Kind::SwitchAI:
    case Kind::ChangeObjCamp:
      if (!InRange(node.CampType, 0, static_cast<int32_t>(ECamp::Neutral))) {
        return fmt::format("camp {}", node.CampType);
      }
      break;
    case Kind::PlayMusic:
      if (!InRange(node.MusicType, 0, static_cast<int32_t>(EAudioLayer::UI))) {
        return fmt::format("audio layer {}", node.MusicType);
      }
      break;
    case Kind::SetCameraMove:
      if (!InRange(node.CameraOperationType, 0, static_cast<int32_t>(ECameraOperation::All))) {
        return fmt::format("camera operation {}", node.CameraOperationType);
      }
      break;
    case Kind::PlayBakeViewAnim:
      if (!ValidAnimType(node.BakeAnimType)) {
        return fmt::format("baked animation {}", node.BakeAnimType);
      }
      break;
    default:
      // The other kinds have no field tested here, so only the kind number itself is checked. It
      // matters because handler tables are indexed by it and hold kMapEventDoTypeCount entries.
      if (!InRange(static_cast<int32_t>(node.doEvent), 0, kMapEventDoTypeCount - 1)) {
        return fmt::format("node kind {}", static_cast<int32_t>(node.doEvent));
      }
      break;
  }
  return {};
}

}  // namespace

// Each case must keep the order in which the handler of that kind reads its parameters; swapping
// two values changes their meaning without any error here. Several fields serve more than one
// kind, so look for their other uses before changing what one holds.
MapEventParams MapEventNodeConfig::BuildParams() const {
  // Cast for every node but used only by SwitchAI and ChangeObjCamp, the two kinds whose CampType
  // has been range-checked.
  const auto camp = static_cast<ECamp>(CampType);
  switch (doEvent) {
    case Kind::WaitTime:
      return {Wait_Time};
    case Kind::WaitEventNodeComplete:
      return {WaitNode_Complete};
    case Kind::Talk:
      return {Talk_ID};
    // These four values are what the script row of Bubble forwards, in this order.
    case Kind::Bubble:
      return {Bubble_ID, Bubble_NPC_ID, Bubble_Direction, StateOffset};
    case Kind::CollectWeapon:
      return {CollectWeapon_WeaponId};
    case Kind::UpdateTaskProgress:
      return {UpdateTaskProgress_TaskId, UpdateTaskProgress_UpdateNum};
    case Kind::CollectThings:
      return {CollectThings_ItemId, CollectThings_ItemNum};
    case Kind::LoseThings:
      return {LoseThings_ItemId, LoseThings_ItemNum};
    case Kind::ShowProgressBar:
      return {ShowProgressBar_Type, ShowProgressBar_ID, ShowProgressBar_Duration,
              ShowProgressBar_Offset};
    case Kind::UpdateMapDynamicGroupEnable:
      return {DynamicEnableGroup_ID, DynamicEnableGroup_Status};
    case Kind::UpdateMapDynamicObstacleEnable:
      return {DynamicEnableObstacle_ID, DynamicEnableObstacle_Status};
    case Kind::UpdateMapDynamicViewEnable:
      return {DynamicEnableView_ID, DynamicEnableView_Status};
    case Kind::UpdateMapDynamicColliderEnable:
      return {DynamicEnableCollider_ID, DynamicEnableCollider_Status};
    case Kind::UpdateMapDynamicEnemyEnable:
      return {DynamicEnableEnemy_ID, DynamicEnableEnemy_Status};
    case Kind::PlayDynamicViewAnim:
      return {DynamicAniView_ID, static_cast<ShootPreAniType>(DynamicAniView_Status),
              DynamicAniView_Finish};
    case Kind::UpdatePlayerControlState:
      return {LimitPlayer};
    case Kind::PlayObjAnim:
      return {PlayObj_ID, PlayObjAni_Path, PlayObjAni_Enable};
    case Kind::UpdateObjPosition:
      return {RotaObj_ID, RotaObjToRota};
    case Kind::UpdateObjMoveTarget:
      return {MoveObj_ID, MoveObjToPos};
    case Kind::GotoNode:
      return {GotoIndex};
    case Kind::ChangeTaskList:
      return {TaskIdList};
    // Both kinds carry the same pair, but the OpenPanel handler drops a PanelParam below 1, while
    // ChangePanelShow always forwards it.
    case Kind::OpenPanel:
    case Kind::ChangePanelShow:
      return {PanelName, PanelParam};
    case Kind::ClosePanel:
      return {ClosePanelName};
    case Kind::DropItem:
      return {DropEventId, DropGroupId, DropWeaponId};
    case Kind::SwitchAI:
      return {ObjID, AIPath, camp};
    case Kind::StartNewTask:
      return {TaskID};
    case Kind::CreateMonsterGroup:
      return {MonsterGroupID, MonsterGroupOpen};
    case Kind::TriggerEventID:
      return {TriggerEvent_ID};
    case Kind::PlayMusic:
      return {static_cast<EAudioLayer>(MusicType), MusicPlay, MusicPath, MusicLoop};
    case Kind::HeadState:
      return {ShowState, StateID, StateType, StateOffset};
    case Kind::MapTips:
      return {MapTipsStr};
    // DelObj_ID is not only for deletion: the camp, animation controller, AI switch, effect and
    // scene item kinds below take their object id from it too.
    case Kind::DeleteObj:
      return {DelObj_ID, CameraDuration};
    case Kind::ChangeObjCamp:
      return {DelObj_ID, camp};
    case Kind::SetObjAnimController:
      return {DelObj_ID, ObjAnimControllerPath};
    case Kind::SetCameraFollow:
      return {BCamFollow};
    case Kind::SetCameraMove:
      return {static_cast<ECameraOperation>(CameraOperationType), CameraDuration, CameraTargetPos,
              CameraTargetRota, CameraTargetFov};
    case Kind::EnableAI:
      return {DelObj_ID, Enable_AI};
    case Kind::SaveBornPosition:
      return {BornPosition};
    case Kind::ShowClickArea:
    case Kind::ShowWeaponInfo:
      return {StateID, StateOffset, PicSize, TriggerEvent_ID};
    case Kind::PlaySound:
      return {MusicPath};
    case Kind::ResetFollowPos:
      return {CameraSpeed};
    case Kind::ShowMonsterInfo:
      return {MonsterName, MonsterIcon, MonsterDesc};
    case Kind::ShowBossFeature:
      return {CameraSpeed, CameraTargetPos, CameraTargetRota, CameraDuration, DynamicEnableGroup_ID,
              BossName,    BossSkill1,      BossSkill2,       BossSkill3};
    // Shares its flag with CreateMonsterGroup, which reads MonsterGroupOpen as well.
    case Kind::PauseLogic:
      return {MonsterGroupOpen};
    // The same four places that the melee pickup fills in code with panel, effect model, start
    // position and 1. Here BossName supplies the model and BornPosition the start.
    case Kind::EffectFly:
      return {PanelName, BossName, BornPosition, StateType};
    case Kind::CreatEffectById:
      return {DelObj_ID, EffectId, StateOffset, MusicPath};
    case Kind::PlayBakeViewAnim:
      return {DynamicAniView_ID, static_cast<AnimType>(BakeAnimType)};
    // The single value reported is taken from MonsterName, a field that ShowMonsterInfo also uses.
    case Kind::ReportEventPoint:
      return {MonsterName};
    case Kind::CreateBossEnemy:
      return {DynamicEnableEnemy_ID, BossFenceId, BossFenceSide};
    case Kind::SceneItem:
      return {DelObj_ID, MoveObjToPos};
    default:
      // Kinds without parameters, and the code-made pickup kind, which the asset cannot feed.
      return {};
  }
}

// TriggerHeal shares the collider-enter fields, just as an item pickup made in code gives both
// kinds the same two values.
MapEventParams MapEventTriggerConfig::BuildParams() const {
  switch (triggerType) {
    case TriggerKind::ColliderEnter:
    case TriggerKind::TriggerHeal:
      return {ColliderEnter_ColliderId, ColliderEnter_ObjId};
    case TriggerKind::ColliderExit:
      return {ColliderExit_ColliderId, ColliderExit_ObjId};
    case TriggerKind::ObjKilled:
      return {ObjKilled_ObjId};
    case TriggerKind::EnemyGroupKilled:
      return {EnemyGroupKilled_GroupId};
    case TriggerKind::GetItem:
      return {GetItem_ItemId};
    case TriggerKind::CompleteTask:
      return {CompleteTask_TaskId};
    case TriggerKind::CompleteGuideStep:
      return {CompleteGuideStep_StepIndex};
    default:
      return {};
  }
}

// Stops at the first fault, so an asset with several shows them one at a time. An asset without
// triggers passes.
std::string MapEventTriggerScirptObj::Check() const {
  for (size_t i = 0; i < triggers.size(); ++i) {
    const MapEventTriggerConfig& trigger = triggers[i];
    // A lambda, so the position text is formatted only when there is a fault to report.
    const auto where = [&] { return fmt::format("trigger {} (event {})", i, trigger.eventId); };
    if (!InRange(static_cast<int32_t>(trigger.triggerType), 0, kLastTriggerType)) {
      return fmt::format("{}: trigger kind {}", where(), static_cast<int32_t>(trigger.triggerType));
    }
    if (!EnumInRange(trigger.model.runType, EMapEventRunType::Active, EMapEventRunType::passive)) {
      return fmt::format("{}: run type {}", where(), static_cast<int32_t>(trigger.model.runType));
    }
    const std::vector<MapEventNodeConfig>& nodes = trigger.model.nodes;
    for (size_t n = 0; n < nodes.size(); ++n) {
      // The node's own index and the node count go along because jumps and waits are judged
      // against them. A bad jump in the first node of trigger 2, event 7, reads "trigger 2 (event
      // 7), node 0: goes to node 3, not one up to itself".
      std::string fault = CheckNode(nodes[n], n, nodes.size());
      if (!fault.empty()) return fmt::format("{}, node {}: {}", where(), n, fault);
    }
  }
  return {};
}

}  // namespace Velk::ShootingGame
