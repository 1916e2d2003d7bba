// The run-time records of the map events: a trigger says when an event may start, its model how it
// runs and which ordered nodes it performs, and a running instance carries one run's clocks. The
// event engine builds them from the level's trigger asset and the pickups build them in code.
// Models and nodes are shared between the trigger that owns them, the running instance and the
// scripts and callbacks that a node is handed to, so each holder keeps them alive.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/base/object.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"

enum class AnimType : int32_t;
enum class EAudioLayer : int32_t;

namespace Velk::ShootingGame {

enum class ECamp : int32_t;
enum class ECameraOperation : int32_t;
enum class ShootPreAniType : int32_t;

enum class VELK_REFLECT EMapEventTriggerType : int32_t {
  None = 0,
  Wait = 1,
  ColliderEnter = 2,
  ColliderExit = 3,
  ObjKilled = 4,
  EnemyGroupKilled = 5,
  GetItem = 6,
  CompleteTask = 7,
  CompleteGuideStep = 8,
  HasItem = 9,
  TriggerHeal = 10,
  MulColliderEnter = 11,
  ReleaseSkill = 12,
  FirstEnterLevel = 13,
};

/// `Active` events are offered on the attack button; `passive` ones start when their trigger holds.
enum class VELK_REFLECT EMapEventRunType : int32_t { Active = 0, passive = 1 };

enum class VELK_REFLECT EMapEventDoType : int32_t {
  WaitTime = 0,
  WaitEventNodeComplete = 1,
  Talk = 2,
  Bubble = 3,
  CollectWeapon = 4,
  UpdateTaskProgress = 5,
  CollectThings = 6,
  LoseThings = 7,
  ShowProgressBar = 8,
  UpdateMapDynamicGroupEnable = 9,
  UpdateMapDynamicObstacleEnable = 10,
  UpdateMapDynamicViewEnable = 11,
  UpdateMapDynamicColliderEnable = 12,
  UpdateMapDynamicEnemyEnable = 13,
  PlayDynamicViewAnim = 14,
  UpdatePlayerControlState = 15,
  PlayObjAnim = 16,
  UpdateObjPosition = 17,
  UpdateObjMoveTarget = 18,
  GotoNode = 19,
  ChangeTaskList = 20,
  OpenPanel = 21,
  ClosePanel = 22,
  DropItem = 23,
  SwitchAI = 24,
  StartNewTask = 25,
  CreateMonsterGroup = 26,
  TriggerEventID = 27,
  PlayMusic = 28,
  HeadState = 29,
  MapTips = 30,
  GameSuccess = 31,
  DeleteObj = 32,
  ChangeObjCamp = 33,
  SetObjAnimController = 34,
  SetCameraFollow = 35,
  SetCameraMove = 36,
  EnableAI = 37,
  ChangePanelShow = 38,
  SaveBornPosition = 39,
  ShowClickArea = 40,
  GamePause = 41,
  PlaySound = 42,
  ResetFollowPos = 43,
  ShowWeaponInfo = 44,
  ShowMonsterInfo = 45,
  ShowBossFeature = 46,
  PauseLogic = 47,
  EffectFly = 48,
  CreatEffectById = 49,
  EnterCollider = 50,
  PlayBakeViewAnim = 51,
  ReportEventPoint = 52,
  KillAllEnemy = 53,
  CreateBossEnemy = 54,
  SceneItem = 55,
};

/// The number of node kinds.
inline constexpr int32_t kMapEventDoTypeCount = 56;

/// Where a speech bubble sits relative to its anchor.
enum class VELK_REFLECT EBubbleDirection : int32_t {
  LeftUp = 0,
  LeftDown = 1,
  RightUp = 2,
  RightDown = 3
};

enum class VELK_REFLECT EProgressType : int32_t { OpenDoor = 0, Collect = 1 };

/// One positional parameter of a trigger or node. Enumeration values keep their type; readers take
/// them back as their int value.
using MapEventParam = std::variant<int32_t, float, bool, std::string, velk::Vector3, velk::Vector2,
                                   std::vector<int32_t>, EBubbleDirection, EProgressType, ECamp,
                                   ShootPreAniType, EAudioLayer, ECameraOperation, AnimType>;
using MapEventParams = std::vector<MapEventParam>;

/// One step of an event. Handed to the scripts, which set `isComplete` when they finish its work.
class VELK_REFLECT MapEventNode : public velk::Object {
 public:
  MapEventNode() = default;

  /// Stores kind and parameters; the node is neither started nor complete afterwards.
  void SetData(EMapEventDoType doEvent, MapEventParams eveArgs);

  /// Parameter `index` as an int (enumerations by value); nothing when it is missing or not one.
  VELK_NATIVE std::optional<int32_t> IntParam(size_t index) const;
  /// Parameter `index` as a float; nothing when it is missing or not one.
  VELK_NATIVE std::optional<float> FloatParam(size_t index) const;

  VELK_FIELD EMapEventDoType doEvent = EMapEventDoType::WaitTime;
  /// The node's handler has been called in this run.
  VELK_FIELD bool isStart = false;
  VELK_FIELD bool isComplete = false;
  VELK_FIELD MapEventParams eveParams;
};

/// How an event runs, and its nodes.
class VELK_REFLECT MapEventModel : public velk::Object {
 public:
  MapEventModel() = default;
  MapEventModel(std::vector<velk::Ref<MapEventNode>> nodes, int32_t weight,
                EMapEventRunType runType, std::string triggerImagePath, bool canInterrupt,
                bool canRepeat, std::string clickAudioPath);

  /// Every node not started and not complete.
  void Reset();
  /// Nodes `start` to `end` inclusive not started and not complete; nothing when start > end.
  void ResetPartNodes(int32_t start, int32_t end);
  /// Every node is complete (true for no nodes).
  VELK_NATIVE bool AllComplete() const;

  VELK_FIELD EMapEventRunType runType = EMapEventRunType::Active;
  /// Among offered events a trigger replaces the offered one only with a strictly higher weight.
  VELK_FIELD int32_t weight = 0;
  /// The attack button's sprite while the event is offered.
  VELK_FIELD std::string triggerImagePath;
  /// Played when the player starts the offered event; empty plays nothing.
  VELK_FIELD std::string clickAudioPath;
  VELK_FIELD std::vector<velk::Ref<MapEventNode>> nodes;
  /// The running event is dropped when the player moves or is healed.
  VELK_FIELD bool canInterrupt = false;
  /// After finishing, the event is reset and may start again; otherwise its triggers are removed.
  VELK_FIELD bool canRepeat = false;
};

/// One trigger of an event.
class VELK_REFLECT MapEventTrigger : public velk::Object {
 public:
  MapEventTrigger() = default;
  MapEventTrigger(int32_t eventId, EMapEventTriggerType triggerType,
                  velk::Ref<MapEventModel> model);

  void SetTriggerParams(MapEventParams triggerParams);

  VELK_FIELD int32_t eventId = 0;
  VELK_FIELD EMapEventTriggerType triggerType = EMapEventTriggerType::None;
  /// Empty for the kinds that take none.
  VELK_FIELD MapEventParams triggerParams;
  VELK_FIELD velk::Ref<MapEventModel> model;
  VELK_FIELD bool autoRemove = false;
};

/// One running instance of an event.
class VELK_REFLECT MapEventObj : public velk::Object {
 public:
  MapEventObj() = default;
  MapEventObj(int32_t id, velk::Ref<MapEventModel> model);

  VELK_FIELD int32_t eventId = 0;
  VELK_FIELD velk::Ref<MapEventModel> model;
  /// Time accumulated by the current wait node, in scaled seconds.
  VELK_FIELD float waitTime = 0.0f;
  /// Running time of the instance, in scaled seconds.
  VELK_FIELD float timeElapsed = 0.0f;
  VELK_FIELD int32_t times = 0;
  /// The level time scale last read by a wait node.
  VELK_FIELD float timeScale = 1.0f;
};

/// A node handler: performs one node of a running event.
using MapEventFun = std::function<void(MapEventObj* eventObj, MapEventNode* node)>;

}  // namespace Velk::ShootingGame
