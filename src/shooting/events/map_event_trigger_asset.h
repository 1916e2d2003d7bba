// The level script asset: the map events of one shooting level as the level editor authors them,
// each with its trigger, its model and its ordered node records. A node record holds the fields of
// every node kind side by side; the kind picks which of them become its parameters. Read as a data
// asset; the level runtime hands a private copy to the event engine, which checks it first.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/object.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"
#include "shooting/events/map_event_types.h"

namespace Velk::ShootingGame {

struct VELK_REFLECT MapEventNodeConfig {
  float timeElapsed = 0.0f;
  EMapEventDoType doEvent = EMapEventDoType::WaitTime;
  float Wait_Time = 0.0f;
  int32_t WaitNode_Complete = 0;
  int32_t Talk_ID = 0;
  int32_t Bubble_ID = 0;
  int32_t Bubble_NPC_ID = 0;
  EBubbleDirection Bubble_Direction = EBubbleDirection::LeftUp;
  int32_t CollectWeapon_WeaponId = 0;
  int32_t UpdateTaskProgress_TaskId = 0;
  int32_t UpdateTaskProgress_UpdateNum = 0;
  int32_t CollectThings_ItemId = 0;
  int32_t CollectThings_ItemNum = 0;
  int32_t LoseThings_ItemId = 0;
  int32_t LoseThings_ItemNum = 0;
  EProgressType ShowProgressBar_Type = EProgressType::OpenDoor;
  int32_t ShowProgressBar_ID = 0;
  int32_t ShowProgressBar_Duration = 0;
  velk::Vector3 ShowProgressBar_Offset;
  int32_t DynamicEnableGroup_ID = 0;
  bool DynamicEnableGroup_Status = false;
  int32_t DynamicEnableObstacle_ID = 0;
  bool DynamicEnableObstacle_Status = false;
  int32_t DynamicEnableView_ID = 0;
  bool DynamicEnableView_Status = false;
  int32_t DynamicEnableCollider_ID = 0;
  bool DynamicEnableCollider_Status = false;
  int32_t DynamicEnableEnemy_ID = 0;
  bool DynamicEnableEnemy_Status = false;
  int32_t BossFenceId = 0;
  int32_t BossFenceSide = 0;
  int32_t DynamicAniView_ID = 0;
  int32_t DynamicAniView_Status = 0;
  bool DynamicAniView_Finish = false;
  bool LimitPlayer = false;
  int32_t PlayObj_ID = 0;
  std::string PlayObjAni_Path;
  bool PlayObjAni_Enable = false;
  int32_t RotaObj_ID = 0;
  velk::Vector3 RotaObjToRota;
  int32_t MoveObj_ID = 0;
  velk::Vector3 MoveObjToPos;
  int32_t GotoIndex = 0;
  std::vector<int32_t> TaskIdList;
  std::string PanelName;
  int32_t PanelParam = 0;
  std::string ClosePanelName;
  int32_t ObjID = 0;
  int32_t AIPath = 0;
  int32_t CampType = 0;
  int32_t DropEventId = 0;
  int32_t DropGroupId = 0;
  int32_t DropWeaponId = 0;
  int32_t TaskID = 0;
  int32_t MonsterGroupID = 0;
  bool MonsterGroupOpen = false;
  int32_t TriggerEvent_ID = 0;
  int32_t MusicType = 0;
  bool MusicPlay = false;
  std::string MusicPath;
  bool MusicLoop = false;
  bool ShowState = false;
  int32_t StateID = 0;
  int32_t StateType = 0;
  velk::Vector3 StateOffset;
  int32_t DelObj_ID = 0;
  bool Enable_AI = false;
  std::string ObjAnimControllerPath;
  bool BCamFollow = false;
  int32_t CameraOperationType = 0;
  float CameraDuration = 0.0f;
  velk::Vector3 CameraTargetPos;
  velk::Vector3 CameraTargetRota;
  float CameraTargetFov = 0.0f;
  std::string MapTipsStr;
  velk::Vector3 BornPosition;
  velk::Vector2 PicSize;
  std::string MonsterName;
  std::string MonsterIcon;
  std::string MonsterDesc;
  std::string BossName;
  std::string BossSkill1;
  std::string BossSkill2;
  std::string BossSkill3;
  float CameraSpeed = 0.0f;
  int32_t EffectId = 0;
  int32_t BakeAnimType = 0;

  /// The parameters that this record's kind takes, in order.
  VELK_NATIVE MapEventParams BuildParams() const;
};

struct VELK_REFLECT MapEventModelConfig {
  EMapEventRunType runType = EMapEventRunType::Active;
  int32_t weight = 0;
  std::string triggerImagePath;
  std::string clickAudioPath;
  std::vector<MapEventNodeConfig> nodes;
  bool canInterrupt = false;
  bool canRepeat = false;
};

struct VELK_REFLECT MapEventTriggerConfig {
  /// Authoring label.
  std::string eventName;
  /// Authoring display state.
  bool Foldout = true;
  bool NodeFoldout = true;
  int32_t eventId = 0;
  EMapEventTriggerType triggerType = EMapEventTriggerType::None;
  int32_t ColliderEnter_ColliderId = 0;
  int32_t ColliderExit_ColliderId = 0;
  int32_t ColliderEnter_ObjId = 0;
  int32_t ColliderExit_ObjId = 0;
  int32_t ObjKilled_ObjId = 0;
  int32_t EnemyGroupKilled_GroupId = 0;
  int32_t GetItem_ItemId = 0;
  int32_t CompleteTask_TaskId = 0;
  int32_t CompleteGuideStep_StepIndex = 0;
  MapEventModelConfig model;

  /// The parameters that this trigger's kind takes, in order; empty for kinds without.
  VELK_NATIVE MapEventParams BuildParams() const;
};

/// The level script asset (the name is spelled so).
class VELK_REFLECT MapEventTriggerScirptObj : public velk::Object {
 public:
  MapEventTriggerScirptObj() = default;

  /// Empty when every kind, enumeration and node index of the asset is in range; else what is
  /// wrong, naming the event and node.
  VELK_NATIVE std::string Check() const;

  VELK_FIELD std::vector<MapEventTriggerConfig> triggers;
};

}  // namespace Velk::ShootingGame
