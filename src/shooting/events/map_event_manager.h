// Runs a shooting level's map events: builds the run-time triggers from the level script asset,
// tests every trigger each frame, starts passive events, offers active ones on the attack button,
// walks the nodes of the running events and keeps the finished ones for the level's local save.
// A per-level singleton component, made when the level starts and destroyed when it is quit.
//
// Node handlers call the scripts synchronously, and a script may start events, quit the level or
// keep a node; so the passes walk snapshots of owning references, and a level quit asked for during
// a pass is carried out once the pass is over.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <vector>

#include "core/framework/mono_singleton.h"
#include "engine/base/object.h"
#include "engine/base/ordered_map.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"
#include "shooting/events/map_event_types.h"
#include "shooting/runtime/level/shoot_roguelike_manager.h"

namespace Velk::Res {
class AssetReference;
}  // namespace Velk::Res

namespace Velk::ShootingGame {

class ChaState;
class MapDynamicView;
class MapEventTriggerScirptObj;
class WeaponObj;

/// One progress report of the queue.
class VELK_REFLECT ReportEvent : public velk::Object {
 public:
  ReportEvent() = default;

  void SetReportEvent(int32_t stageid, int32_t eventid, int32_t nodeid, int32_t elapsedtm);
  /// Calls "ShootData.DceShootClientReportLog" with the four values.
  void ReportShootEvent();
  void Destroy() {}

  VELK_FIELD int32_t stageid = 0;
  VELK_FIELD int32_t eventid = 0;
  VELK_FIELD int32_t nodeid = 0;
  VELK_FIELD int32_t elapsedtm = 0;
};

class VELK_REFLECT MapEventManager : public MonoSingleton<MapEventManager> {
 public:
  MapEventManager();
  ~MapEventManager() override;

  /// Builds the triggers of a checked asset, skipping the events that the local save has finished.
  void LoadMapEvent(MapEventTriggerScirptObj* mapEvent);
  void StartEvent();
  /// Nothing while stopped; else the trigger pass, then the run pass.
  void DoUpdate(float deltaTime);
  /// Starts the offered event; false when none is offered or it already runs.
  bool RunActiveMapEvent();
  /// Tries every trigger of that kind once.
  void ActiveTrigger(EMapEventTriggerType eventTriggerType);
  /// Starts an event by id whatever its trigger says; false when no trigger has that id, it runs,
  /// or it finished and cannot repeat.
  bool TriggerWaitEvent(int32_t evnetId);
  /// Adds the finished ids to the local save when the level keeps progress.
  void SaveEventData();
  /// Sends one queued report, at most one every 3 frames.
  void ReportShootEvent();
  void Dispose() override;

  // Pickups: a model on the floor, a small trigger collider around it and the events that take
  // it. Weapons are taken with the attack button, items by walking over them. Nothing is built
  // once the stage has been passed, unless `ignorePass`.

  /// The next free id of an event made in code.
  int32_t GenerateEventId();
  void CreateCollectWeaponEvent(int32_t eventId, int32_t weaponId, velk::Vector3 position,
                                velk::Quaternion rotation, velk::Vector3 scale, bool ignorePass);
  void CreateColletMeleeWeaponEvent(int32_t eventId, int32_t weaponId, velk::Vector3 position,
                                    velk::Quaternion rotation, velk::Vector3 scale,
                                    bool ignorePass);
  void CreateCollectItemEvent(int32_t eventId, int32_t itemid, int32_t num, velk::Vector3 position,
                              velk::Quaternion rotation, velk::Vector3 scale, bool ignorePass);
  /// The first entry of drop table `dropId`, laid at map-object group `groupId`.
  void CreateCollectItemEvent(int32_t eventId, int32_t groupId, int32_t dropId);
  /// The weapon a character has just given up flies two units ahead and becomes a pickup there.
  void CreateCollectWeaponEvent(ChaState* chaState, WeaponObj* weaponObj);
  /// The item's record, asked of the scripts once; an empty record, not kept, when they know
  /// none.
  ShootItem GetItemConfig(int32_t itemid);

  /// Installs the handler of a node kind; an empty function takes it away.
  VELK_NATIVE void SetHandler(EMapEventDoType kind, MapEventFun handler);
  /// Defers a level quit asked for during a pass to its end; false outside a pass, when the caller
  /// quits at once.
  VELK_NATIVE bool DeferQuitLevel();
  VELK_NATIVE bool InPass() const { return _passDepth > 0; }

  VELK_FIELD std::vector<velk::Ref<MapEventTrigger>> allTriggerList;
  VELK_NATIVE velk::OrderedMap<int32_t, velk::Ref<MapEventObj>> runEventDict;
  VELK_FIELD velk::Ref<MapEventTrigger> currActiveEventTrigger;
  VELK_FIELD std::vector<int32_t> completeEventList;
  VELK_FIELD bool loadComplete = false;
  VELK_FIELD int32_t _eventId = 0;
  VELK_FIELD int32_t mainPlayerLife = 0;
  VELK_FIELD velk::Vector3 mainPlayerPosition;
  VELK_NATIVE velk::OrderedMap<int32_t, ShootItem> ShootItemConfigDic;
  /// The extra models of the weapon pickups, released when the engine is disposed.
  VELK_NATIVE std::vector<velk::Ref<Velk::Res::AssetReference>> assetReferences;

 private:
  void Trigger(float deltaTime);
  void Run(float deltaTime);
  bool TestTrigger(const MapEventTrigger& trigger, bool& skip);
  bool TriggerCollider(bool enter, const MapEventParams& param);
  bool CheckEnemyGroupKilled(const MapEventParams& param);
  bool CheckCompleteTask(const MapEventParams& param);
  bool TriggerEnterLevel();
  bool TryAddRunMapEvent(MapEventTrigger* trigger);
  bool AddRunMapEvent(MapEventTrigger* trigger);
  bool CheckBreak();
  void BreakActiveEvent();
  void WalkNodes(MapEventObj& instance, float deltaTime, int32_t& pendingStart);
  void RunHandler(MapEventObj& instance, MapEventNode& node);
  void FinishEvent(int32_t id);
  void RecordShootEvent(int32_t eventid, int32_t nodeid);
  bool IsBarred(const MapEventTrigger& trigger) const;
  void EndPass();
  bool StagePassed(bool ignorePass) const;
  /// The event's trigger, appended to the list.
  void AddPickupEvent(int32_t eventId, EMapEventTriggerType type, MapEventParams triggerParams,
                      EMapEventRunType runType, std::string triggerImagePath, bool canRepeat,
                      std::vector<velk::Ref<MapEventNode>> nodes);
  /// The companion event of weapon event `eventId`: while that one is offered and the player
  /// stands at the weapon, the scripts show the click prompt over it.
  void AddWeaponPrompt(int32_t eventId, int32_t weaponId, int32_t viewId, int32_t colliderId);
  /// Hangs the extra weapon model under the view once its own model is there.
  void AddWeaponDecoration(MapDynamicView* view);

  bool _stop = true;
  std::deque<velk::Ref<ReportEvent>> _reportList;
  int32_t _lastReportCount = 0;
  std::vector<int32_t> tempList;
  std::array<MapEventFun, kMapEventDoTypeCount> _handlers;
  int32_t _passDepth = 0;
  bool _quitAfterPass = false;
  /// Reused snapshots of the walks.
  std::vector<velk::Ref<MapEventTrigger>> _triggerSnapshot;
  std::vector<velk::Ref<MapEventObj>> _runSnapshot;
};

}  // namespace Velk::ShootingGame
