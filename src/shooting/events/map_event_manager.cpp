/*
 * Loads a level's map events, decides when they start and advances them. A pass first tests the
 * triggers: a passive event whose condition holds starts at once, while the others compete by
 * weight to be the single offer in currActiveEventTrigger, which RunActiveMapEvent starts. The
 * pass then walks the nodes of the events in runEventDict and finishes the completed ones.
 * Handlers and scripts may change these collections or end the level meanwhile, so the loops walk
 * snapshots, IsAlive is checked again after such calls, and quitting can be put off to the end of
 * the pass.
 */
#include "shooting/events/map_event_manager.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "assets/system/asset_reference.h"
#include "core/logging/logger.h"
#include "engine/base/clock.h"
#include "engine/scene/transform.h"
#include "script/lua_manager.h"
#include "shooting/events/map_event_funs.h"
#include "shooting/events/map_event_trigger_asset.h"
#include "shooting/events/shoot_script_functions.h"
#include "shooting/map/dynamic_collider_manager.h"
#include "shooting/map/dynamic_unit_manager.h"
#include "shooting/map/map_dynamic_area.h"
#include "shooting/runtime/character/cha_state.h"
#include "shooting/runtime/character/character_manager.h"
#include "shooting/runtime/character/property_info.h"
#include "shooting/runtime/level/map_event_show.h"
#include "shooting/runtime/level/shoot_game_manager.h"
#include "shooting/runtime/level/shoot_local_data_manager.h"
#include "shooting/runtime/level/shoot_task_manager.h"

namespace Velk::ShootingGame {
namespace {

constexpr size_t kTempListCapacity = 16;
constexpr int kReportFrameGap = 3;
// A move of more than 0.01 world units breaks an interruptible event.
constexpr double kBreakMoveSqr = 0.0001;
// Below this squared length the previous position counts as not yet seen.
constexpr float kUnsetPositionSqr = 9.99999944e-11f;

// Accepts an exact int32_t only; a float or a missing parameter gives nothing, and the caller
// decides what that means.
std::optional<int32_t> IntAt(const MapEventParams& params, size_t index) {
  if (index >= params.size()) return std::nullopt;
  if (const auto* value = std::get_if<int32_t>(&params[index])) return *value;
  return std::nullopt;
}

bool NeedSave() {
  ShootLocalDataManager* save = ShootLocalDataManager::Instance();
  return save && save->CheckNeedSave();
}

}  // namespace

void ReportEvent::SetReportEvent(int32_t stage, int32_t event, int32_t node, int32_t elapsed) {
  stageid = stage;
  eventid = event;
  nodeid = node;
  elapsedtm = elapsed;
}

void ReportEvent::ReportShootEvent() {
  ShootScriptFunctions::Call(
      ShootScriptFunctions::kDceShootClientReportLog,
      {int64_t{stageid}, int64_t{eventid}, int64_t{nodeid}, int64_t{elapsedtm}});
}

MapEventManager::MapEventManager() : _handlers(MapEventFuns::functions()) {
  tempList.reserve(kTempListCapacity);
}

MapEventManager::~MapEventManager() = default;

// Changes this manager's own copy of the table. Kinds out of range are ignored, and an empty
// function makes RunHandler complete such nodes without doing anything.
void MapEventManager::SetHandler(EMapEventDoType kind, MapEventFun handler) {
  const auto index = static_cast<int32_t>(kind);
  if (index < 0 || index >= kMapEventDoTypeCount) return;
  _handlers[size_t(index)] = std::move(handler);
}

// Appends to allTriggerList, so a second asset adds to the first. A null asset still withdraws the
// offer and counts as loaded.
void MapEventManager::LoadMapEvent(MapEventTriggerScirptObj* mapEvent) {
  currActiveEventTrigger = nullptr;
  loadComplete = true;
  if (!mapEvent) return;
  std::vector<int32_t> skip;
  if (NeedSave()) skip = ShootLocalDataManager::Instance()->GetFinishEventList();
  for (const MapEventTriggerConfig& config : mapEvent->triggers) {
    // Events that the save lists as finished get no trigger, so they can neither be tested nor be
    // started by id.
    if (std::find(skip.begin(), skip.end(), config.eventId) != skip.end()) continue;
    _eventId = std::max(_eventId, config.eventId);
    std::vector<velk::Ref<MapEventNode>> nodes;
    nodes.reserve(config.model.nodes.size());
    for (const MapEventNodeConfig& nodeConfig : config.model.nodes) {
      auto node = velk::MakeRef<MapEventNode>();
      node->SetData(nodeConfig.doEvent, nodeConfig.BuildParams());
      nodes.push_back(std::move(node));
    }
    const MapEventModelConfig& m = config.model;
    auto model =
        velk::MakeRef<MapEventModel>(std::move(nodes), m.weight, m.runType, m.triggerImagePath,
                                     m.canInterrupt, m.canRepeat, m.clickAudioPath);
    auto trigger = velk::MakeRef<MapEventTrigger>(config.eventId, config.triggerType, model);
    trigger->SetTriggerParams(config.BuildParams());
    allTriggerList.push_back(std::move(trigger));
  }
}

void MapEventManager::StartEvent() { _stop = false; }

void MapEventManager::DoUpdate(float deltaTime) {
  if (_stop) return;
  // A handler may drop the last outside reference to this manager; this one keeps the members
  // valid until EndPass has returned.
  velk::Ref<MapEventManager> keep(this);
  ++_passDepth;
  // Triggers come before Run, so a passive event that starts here has its first nodes walked in
  // the same pass.
  Trigger(deltaTime);
  if (IsAlive() && !_quitAfterPass) Run(deltaTime);
  EndPass();
}

void MapEventManager::EndPass() {
  // Only the outermost pass quits: at depth 2 the inner one lowers the count to 1 and leaves the
  // flag set. The flag is cleared before QuitLevel, so a pass begun from there does not quit a
  // second time.
  if (--_passDepth > 0 || !_quitAfterPass) return;
  _quitAfterPass = false;
  if (ShootGameManager* level = ShootGameManager::TryInstance()) level->QuitLevel();
}

// True means that the running pass will quit the level when it ends. False means that no pass is
// running and nothing was noted, so the quit is still the caller's to do.
bool MapEventManager::DeferQuitLevel() {
  if (_passDepth == 0) return false;
  _quitAfterPass = true;
  return true;
}

// An event is barred while it runs, and after it has finished unless its model may repeat. A
// trigger without a model counts as not repeatable.
bool MapEventManager::IsBarred(const MapEventTrigger& trigger) const {
  if (runEventDict.Contains(trigger.eventId)) return true;
  const bool finished = std::find(completeEventList.begin(), completeEventList.end(),
                                  trigger.eventId) != completeEventList.end();
  return finished && !(trigger.model && trigger.model->canRepeat);
}

void MapEventManager::Trigger(float) {
  // The tests call the scripts, which may add or remove triggers: walk the list as it was.
  _triggerSnapshot.assign(allTriggerList.rbegin(), allTriggerList.rend());
  // The trigger loaded last is tested first. Since an offer is replaced only by a greater weight,
  // it also keeps the offer on a tie.
  for (const velk::Ref<MapEventTrigger>& trigger : _triggerSnapshot) {
    if (!IsAlive() || _quitAfterPass) break;
    if (!trigger) continue;
    bool skip = false;
    const bool holds = TestTrigger(*trigger, skip);
    if (skip) continue;
    if (holds) {
      TryAddRunMapEvent(trigger.Get());
    } else if (currActiveEventTrigger && currActiveEventTrigger->eventId == trigger->eventId) {
      // An offer lasts only while its condition holds. Once withdrawn, a lighter trigger can take
      // its place, in this pass if it is tested later, else in the next.
      currActiveEventTrigger = nullptr;
    }
  }
  _triggerSnapshot.clear();
}

bool MapEventManager::TestTrigger(const MapEventTrigger& trigger, bool& skip) {
  const MapEventParams& params = trigger.triggerParams;
  switch (trigger.triggerType) {
    case EMapEventTriggerType::None:
      // No condition: a passive event of this type starts as soon as it is not barred, and a
      // repeatable one starts again after each finish.
      return true;
    case EMapEventTriggerType::ColliderEnter:
      return TriggerCollider(true, params);
    case EMapEventTriggerType::ColliderExit:
      return TriggerCollider(false, params);
    case EMapEventTriggerType::EnemyGroupKilled:
      return CheckEnemyGroupKilled(params);
    case EMapEventTriggerType::CompleteTask:
      return CheckCompleteTask(params);
    case EMapEventTriggerType::TriggerHeal:
      return TriggerCollider(true, params) && !CharacterManager::Instance()->CheckIsFullHp();
    case EMapEventTriggerType::MulColliderEnter:
      if (!TriggerCollider(true, params)) return false;
      if (!currActiveEventTrigger) {
        skip = true;
        return false;
      }
      // Holds inside the collider of parameter 0 while the event named by parameter 2 is the one
      // on offer. With 4 and 12 there, the player must be in collider 4 and event 12 must be
      // offered.
      return IntAt(params, 2) == currActiveEventTrigger->eventId;
    case EMapEventTriggerType::FirstEnterLevel:
      return TriggerEnterLevel();
    default:
      return false;
  }
}

bool MapEventManager::TriggerCollider(bool enter, const MapEventParams& param) {
  const int32_t id = IntAt(param, 0).value_or(0);
  DynamicColliderManager* colliders = DynamicColliderManager::TryInstance();
  MapDynamicCollider* collider = colliders ? colliders->GetColliderById(id) : nullptr;
  if (!collider) return false;
  const auto state = static_cast<int32_t>(collider->colliderState);
  // Compares by number: any state from Enter upwards counts as inside, so the order of the
  // EMapColliderState values matters here.
  return enter ? state >= static_cast<int32_t>(EMapColliderState::Enter)
               : collider->colliderState == EMapColliderState::Exit;
}

bool MapEventManager::CheckEnemyGroupKilled(const MapEventParams& param) {
  const std::optional<int32_t> group = IntAt(param, 0);
  // A missing, zero or negative group never counts as killed, so an unfilled parameter cannot
  // start the event.
  if (!group || *group <= 0) return false;
  DynamicUnitManager* units = DynamicUnitManager::TryInstance();
  return units && units->IsUnitGroupDead(*group);
}

bool MapEventManager::CheckCompleteTask(const MapEventParams& param) {
  const std::optional<int32_t> task = IntAt(param, 0);
  if (!task || *task <= 0) return false;
  return ShootTaskManager::Instance()->TaskIsComplete(*task);
}

bool MapEventManager::TriggerEnterLevel() {
  return ShootScriptFunctions::AskBool(ShootScriptFunctions::kCheckCurFirstEnter);
}

bool MapEventManager::TryAddRunMapEvent(MapEventTrigger* trigger) {
  if (!trigger || !trigger->model || IsBarred(*trigger)) return false;
  if (trigger->model->runType == EMapEventRunType::passive) {
    AddRunMapEvent(trigger);
    return false;
  }
  // Only a strictly greater weight takes over: an offer of weight 5 yields to 6 but not to another
  // 5. Being offered starts nothing yet.
  if (!currActiveEventTrigger || !currActiveEventTrigger->model ||
      currActiveEventTrigger->model->weight < trigger->model->weight) {
    currActiveEventTrigger = velk::Ref<MapEventTrigger>(trigger);
  }
  return false;
}

bool MapEventManager::AddRunMapEvent(MapEventTrigger* trigger) {
  if (!trigger || !trigger->model || runEventDict.Contains(trigger->eventId)) return false;
  const int32_t id = trigger->eventId;
  // The model belongs to the trigger and is shared by its successive runs, so it is reset before a
  // new instance takes it.
  trigger->model->Reset();
  runEventDict.Add(id, velk::MakeRef<MapEventObj>(id, trigger->model));
  MapEventShow::EventStart(id);
  // EventStart may end this manager. The event was already entered by then, so the answer stays
  // true and only the report is dropped.
  if (!IsAlive()) return true;
  RecordShootEvent(id, 0);
  return true;
}

void MapEventManager::RecordShootEvent(int32_t eventid, int32_t nodeid) {
  ShootGameManager* level = ShootGameManager::TryInstance();
  if (!level) return;
  ReportEvent report;
  // The level time is cut to whole units: 12.9 is reported as 12.
  report.SetReportEvent(level->LevelId, eventid, nodeid,
                        static_cast<int32_t>(std::trunc(level->GetLevelTime())));
  report.ReportShootEvent();
}

bool MapEventManager::RunActiveMapEvent() {
  // The local reference keeps the trigger alive even if the start clears the offer. The offer
  // itself stays set until the event finishes or its condition fails.
  velk::Ref<MapEventTrigger> offered = currActiveEventTrigger;
  return offered && AddRunMapEvent(offered.Get());
}

// Starts or offers the triggers of one type without testing their conditions; barring and weight
// still apply. The snapshot is local because a call may come from inside Trigger, which is then
// walking _triggerSnapshot.
void MapEventManager::ActiveTrigger(EMapEventTriggerType eventTriggerType) {
  velk::Ref<MapEventManager> keep(this);
  std::vector<velk::Ref<MapEventTrigger>> snapshot(allTriggerList.rbegin(), allTriggerList.rend());
  for (const velk::Ref<MapEventTrigger>& trigger : snapshot) {
    if (!IsAlive()) return;
    if (trigger && trigger->triggerType == eventTriggerType) TryAddRunMapEvent(trigger.Get());
  }
}

// Starts an event by id, whatever its condition, weight or run type. False when the id is unknown,
// running, or finished and not repeatable.
bool MapEventManager::TriggerWaitEvent(int32_t evnetId) {
  for (auto it = allTriggerList.rbegin(); it != allTriggerList.rend(); ++it) {
    velk::Ref<MapEventTrigger> trigger = *it;
    if (!trigger || trigger->eventId != evnetId) continue;
    if (IsBarred(*trigger)) return false;
    return AddRunMapEvent(trigger.Get());
  }
  return false;
}

bool MapEventManager::CheckBreak() {
  ShootGameManager* level = ShootGameManager::TryInstance();
  ChaState* player = level ? level->GetMainPlayer() : nullptr;
  if (!player) return false;
  const int32_t life = player->resource ? player->resource->hp : 0;
  velk::Transform* transform = player->transform.Get();
  // Without a transform the old position is used again, so the move is zero and breaks nothing.
  const velk::Vector3 position = transform ? transform->GetPosition() : mainPlayerPosition;
  const velk::Vector3 move = position - mainPlayerPosition;
  const double moveSqr =
      double(move.x) * move.x + double(move.y) * move.y + double(move.z) * move.z;
  // Only a gain from a living state counts: 40 to 55 breaks, while 55 to 40 and 0 to 100 do not.
  const bool healed = mainPlayerLife > 0 && mainPlayerLife < life;
  // The limit is a squared length: a step of 0.02 gives 0.0004 and breaks, one of 0.005 gives
  // 0.000025 and does not.
  const bool moved =
      moveSqr > kBreakMoveSqr && mainPlayerPosition.SqrMagnitude() >= kUnsetPositionSqr;
  mainPlayerLife = life;
  mainPlayerPosition = position;
  return healed || moved;
}

void MapEventManager::BreakActiveEvent() {
  // Broken events do not enter completeEventList and keep their triggers, so they can start again
  // from the beginning. The notice goes out once, however many were removed.
  const size_t removed = runEventDict.RemoveIf([](int32_t, const velk::Ref<MapEventObj>& instance) {
    return instance && instance->model && instance->model->canInterrupt;
  });
  if (removed > 0) MapEventShow::NotifyBreakEvent();
}

void MapEventManager::Run(float deltaTime) {
  // Called even when no event runs, so that the stored life and position stay current. Otherwise a
  // new event could be broken by a move made before it started.
  const bool broke = CheckBreak();
  if (runEventDict.Empty()) return;
  if (broke) {
    BreakActiveEvent();
    if (!IsAlive() || _quitAfterPass) return;
  }
  // Holds one id for the whole pass, set by the last TriggerEventID node reached; -1 means none.
  int32_t pendingStart = -1;
  // Handlers call the scripts, which may start, finish or break events: walk the set as it was.
  _runSnapshot.clear();
  for (const auto& entry : runEventDict)
    _runSnapshot.push_back(entry.value);
  for (const velk::Ref<MapEventObj>& instance : _runSnapshot) {
    if (!IsAlive() || _quitAfterPass) break;
    const velk::Ref<MapEventObj>* current =
        instance ? runEventDict.Find(instance->eventId) : nullptr;
    // Skip what a handler removed or replaced meanwhile.
    if (!current || *current != instance) continue;
    instance->timeElapsed += instance->timeScale * deltaTime;
    WalkNodes(*instance, deltaTime, pendingStart);
    // Completed events are only collected here, so they still count as running for the handlers of
    // the events walked after them.
    if (instance->model && instance->model->AllComplete()) tempList.push_back(instance->eventId);
  }
  _runSnapshot.clear();
  if (!IsAlive()) return;
  for (int32_t id : tempList)
    FinishEvent(id);
  tempList.clear();
  // Started after the finished events are removed, so a repeatable event can name its own id and
  // begin anew. Its nodes are first walked in the next pass.
  if (pendingStart >= 1 && !_quitAfterPass) TriggerWaitEvent(pendingStart);
}

// Nodes with handlers start one after another in the same pass without waiting for each other; the
// control nodes end the walk and hold back what follows. With nodes A, B, WaitTime and C, A and B
// start together, and C starts in the pass after the wait has run out.
void MapEventManager::WalkNodes(MapEventObj& instance, float deltaTime, int32_t& pendingStart) {
  velk::Ref<MapEventModel> model = instance.model;
  if (!model) return;
  const size_t count = model->nodes.size();
  for (size_t index = 0; index < count && index < model->nodes.size(); ++index) {
    velk::Ref<MapEventNode> node = model->nodes[index];
    if (!node || node->isComplete) continue;
    switch (node->doEvent) {
      case EMapEventDoType::WaitTime: {
        ShootGameManager* level = ShootGameManager::TryInstance();
        instance.timeScale = level ? level->GetTimeScale() : 0.0f;
        // The wait follows the level's time scale: at 0.5, a step of 0.1 adds 0.05. With scale 0
        // or no level it does not advance.
        instance.waitTime += instance.timeScale * deltaTime;
        if (instance.waitTime >= node->FloatParam(0).value_or(0.0f)) {
          // The instance has one waitTime for all its WaitTime nodes, so the next one must find it
          // at zero.
          instance.waitTime = 0.0f;
          node->isComplete = true;
        }
        return;
      }
      case EMapEventDoType::WaitEventNodeComplete: {
        const std::optional<int32_t> other = node->IntParam(0);
        if (!other || *other < 0 || size_t(*other) >= model->nodes.size()) {
          // Passed over once, with its fault named, rather than holding the event for ever.
          Logger::LogError("map event " + std::to_string(instance.eventId) +
                           " waits for a node it does not have; the wait is skipped");
          node->isComplete = true;
          return;
        }
        const velk::Ref<MapEventNode>& waited = model->nodes[size_t(*other)];
        if (waited && waited->isComplete) node->isComplete = true;
        return;
      }
      case EMapEventDoType::GotoNode:
        // Resets the stretch from the target to the node before this one: at index 5 with
        // parameter 2 the bounds are 2 and 4. This node is not marked complete, so it jumps again
        // when the walk next reaches it.
        model->ResetPartNodes(node->IntParam(0).value_or(0), static_cast<int32_t>(index) - 1);
        return;
      case EMapEventDoType::TriggerEventID:
        pendingStart = node->IntParam(0).value_or(-1);
        node->isComplete = true;
        return;
      default:
        if (node->isStart) break;
        // Set before the call, so that a pass begun from inside the handler does not start the
        // node again. A started node that is still incomplete is passed over in later passes.
        node->isStart = true;
        RunHandler(instance, *node);
        if (!IsAlive() || _quitAfterPass) return;
        break;
    }
  }
}

void MapEventManager::RunHandler(MapEventObj& instance, MapEventNode& node) {
  const auto kind = static_cast<int32_t>(node.doEvent);
  const MapEventFun* handler =
      kind >= 0 && kind < kMapEventDoTypeCount ? &_handlers[size_t(kind)] : nullptr;
  if (!handler || !*handler) {
    // Nothing performs such a node, so it is done; the kinds that authors may use without a
    // handler pass quietly.
    if (node.doEvent != EMapEventDoType::LoseThings &&
        node.doEvent != EMapEventDoType::ChangeTaskList) {
      Logger::LogWarning("map event " + std::to_string(instance.eventId) + ": node kind " +
                         std::to_string(kind) + " has no handler");
    }
    node.isComplete = true;
    return;
  }
  // The handler may replace itself while it runs.
  MapEventFun call = *handler;
  call(&instance, &node);
}

void MapEventManager::FinishEvent(int32_t id) {
  // An event that a handler broke after it completed is no longer finished.
  const velk::Ref<MapEventObj>* instance = runEventDict.Find(id);
  if (!instance || !*instance) return;
  if (currActiveEventTrigger && currActiveEventTrigger->eventId == id) {
    currActiveEventTrigger = nullptr;
  }
  // Held separately because removing the entry below may destroy the instance, and the pointer
  // into runEventDict must not be used after that.
  velk::Ref<MapEventModel> model = (*instance)->model;
  if (model && model->canRepeat) {
    model->Reset();
  } else {
    std::erase_if(allTriggerList, [id](const velk::Ref<MapEventTrigger>& trigger) {
      return trigger && trigger->eventId == id;
    });
  }
  // A repeatable event is added once per run; IsBarred lets it through by its canRepeat.
  completeEventList.push_back(id);
  runEventDict.Remove(id);
}

// Hands the finished ids to the save, from which LoadMapEvent reads the events to leave out.
void MapEventManager::SaveEventData() {
  if (!NeedSave()) return;
  for (int32_t id : completeEventList)
    ShootLocalDataManager::Instance()->SetFinishEventList(id);
}

void MapEventManager::ReportShootEvent() {
  const int frame = velk::Time::FrameCount();
  // Sends at most one queued report per call and keeps three frames between sends: after frame 10
  // the next can go at 13. The frame is noted even when the queue is empty.
  if (frame - _lastReportCount < kReportFrameGap) return;
  _lastReportCount = frame;
  if (_reportList.empty()) return;
  velk::Ref<ReportEvent> report = std::move(_reportList.front());
  _reportList.pop_front();
  if (report) report->ReportShootEvent();
}

void MapEventManager::Dispose() {
  _reportList.clear();
  // The references are moved out first, so a Release that leads back here finds an empty list and
  // releases nothing twice. Reports still queued are dropped unsent.
  std::vector<velk::Ref<Velk::Res::AssetReference>> references = std::move(assetReferences);
  assetReferences.clear();
  for (velk::Ref<Velk::Res::AssetReference>& reference : references) {
    if (reference) reference->Release();
  }
}

}  // namespace Velk::ShootingGame
