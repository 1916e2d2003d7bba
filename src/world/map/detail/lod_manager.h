// The world map's detail band from the height of the world camera. The map data divides camera
// heights into bands and lists the heights at which decorations change their model level; as the
// camera rises or sinks the manager steps through every band it crosses, one band per frame, and
// on a band change applies the band's shadow option and tells the scripts (event 9106) and the
// event bus (`LodChange`). Camera dives announce their target band before the camera arrives. A
// module that the world scene managers register once the map configuration has loaded the map
// data; ending it drops the instance. Main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/lod/map_lod.h"
#include "core/defines/game_define.h"
#include "core/events/event_manager.h"
#include "core/framework/manager_base.h"
#include "engine/base/delegate.h"
#include "engine/base/object.h"
#include "engine/reflect/macros.h"
#include "world/map/detail/lod_change_action.h"

class IMessage;
class MapActor;
class MapTreeActor;

/// The phase of a band that an action runs in.
enum class VELK_REFLECT LodState : int32_t { Enter = 0, In = 1, Leave = 2 };

class VELK_REFLECT LodManager : public ModuleManager<LodManager> {
 public:
  /// Builds the tables, then evaluates once.
  void Start() override;
  /// Reads the bands from the map data and starts listening to camera dives; without map data it
  /// logs and stays idle.
  void InitalLodActions();
  /// The same from the given bands and decoration catalogue (which may be none).
  VELK_NATIVE void InitalLodActions(const MapLod& lod, const MapActor* actors);
  /// Queues the bands and height points that the camera crossed since the last evaluation and
  /// processes one queued band.
  void Tick(float deltaTime) override;
  void Destroy() override;

  /// The dive's target band while a camera dive runs, else the band entered last; none before
  /// the first band is entered.
  LodData* GetCurLod() const;
  int32_t GetCurLodID() const { return _lastLodID; }
  /// While set, the evaluation pauses; height changes count from the height stored before.
  VELK_PROPERTY bool GetIsIgnoreUpdateMessage() const { return _isIgnoreUpdateMsg; }
  VELK_PROPERTY void SetIsIgnoreUpdateMessage(bool value) { _isIgnoreUpdateMsg = value; }

  /// Registers a scale action of an actor kind in a band: `min` at the band's bottom, `max` at
  /// its top.
  void InitScaleAction(int32_t lodId, GameDefine::LodActorType lodActorType, float min, float max);
  /// Registers a replace action of an actor kind in a band, handing `name` to its callbacks.
  void InitReplaceAction(int32_t lodId, GameDefine::LodActorType lodActorType,
                         const std::string& name);
  /// Adds a callback to the action of (band, actor kind) and calls it at once with NONE and the
  /// kind's current result; the key, or 0 when there is no such action.
  int32_t RegisterActionActor(int32_t lodId, GameDefine::LodActorType lodActorType,
                              LodActionCallback callBack);
  void UnregisterActionActor(int32_t lodId, GameDefine::LodActorType lodActorType, int32_t guid);
  /// Whether the decoration kind is shown in the current band; a kind without an action there is.
  bool IsActorVisible(int32_t mapActorIdx) const;
  /// Applies the current band's result for its kind to a decoration just placed, then shows it;
  /// a kind that does nothing in the band gets the neutral result.
  void CalLodCurBehavious(MapTreeActor* mTActor);

  /// The evaluation for a camera at height `y` (what `Tick` runs with the world camera's height).
  VELK_NATIVE void Evaluate(float y);
  /// The height of the evaluation in progress, or of the last one.
  VELK_NATIVE float EvaluatedHeight() const { return _evaluatedHeight; }
  /// The band of a camera height: the last band with Min <= h < Max, the height clamped below the
  /// last band's top; none below the first band.
  LodData* GetLodDataByHeight(float height) const;

 private:
  friend class ManagerBase<LodManager>;
  LodManager() = default;

  static bool PassesBandTest(const LodData& band, float y, float stored);
  void RegisterAction(int32_t lodId, GameDefine::LodActorType lodActorType,
                      velk::Ref<LodChangeAction> action);
  LodChangeAction* GetRegisterAction(int32_t lodId, GameDefine::LodActorType lodActorType);
  void UpdateRunTimeActionRet(GameDefine::LodActorType kind, const ActionReslut& result);
  void ProcessLodQueue();
  void FlushAllLods();
  void OnEnterLod(LodData* band);
  void OnChangeLod(LodData* from, LodData* to);
  void OnInLod(LodData* band);
  void UpdateLodShadowOp();
  void SendLodChangeEvent(int32_t lodId);
  void ProcessLodResChangeQueue();
  /// The main-thread queue's hand-off: one waiting resource-change point.
  void LodLoomAction() { ProcessLodResChangeQueue(); }
  void OnDiveLod(IMessage* message);
  static void HandToDecorations(const LodChangeAction& action, LodState state);
  void StartDive(float targetHeight);

  /// Map-actor actions per band id, one entry per decoration kind (empty for NONE). The scripts
  /// read and write these three tables.
  VELK_FIELD std::map<int32_t, std::vector<velk::Ref<LodChangeAction>>> _lodChangeEvents;
  /// Actor-kind actions per band id, a slot for each actor kind.
  VELK_FIELD std::map<int32_t, std::map<GameDefine::LodActorType, velk::Ref<LodChangeAction>>>
      _actorChangeEvent;
  /// Decoration kind id to its place in the catalogue.
  VELK_FIELD std::unordered_map<int32_t, int32_t> _idIdxDic;
  /// Height point id to the ids of the decoration kinds whose model level changes there.
  std::map<int32_t, std::vector<int32_t>> _runtimeLodChangeDic;
  std::map<GameDefine::LodActorType, ActionReslut> aRetDic;
  std::vector<std::optional<ActionReslut>> aRet;
  int32_t _globalId = INT32_MIN;
  float _evaluatedHeight = 0.0f;
  std::vector<velk::Ref<LodData>> _lodDatas;
  std::vector<velk::Ref<LodResLodData>> _lodResDatas;
  float _lastCamHeight = 0.0f;
  velk::Ref<LodData> _lastLodData;
  int32_t _lastLodID = 0;
  std::deque<velk::Ref<LodData>> _lodQueue;
  velk::Ref<LodResLodData> _lastLodHPData;
  std::deque<velk::Ref<LodResLodData>> _lodResChangeQueue;
  bool _isInit = false;
  bool _isIgnoreUpdateMsg = false;
  bool _isCameraDive = false;
  velk::Ref<LodData> _diveTargetLod;
  bool _isLockLodMsg = false;
  velk::Delegate<void()> _lodLoomAction;
  MessageListener _diveListener;
  LodIdChange idChangeMessage;
};
