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
#include <vector>

#include "core/events/event_manager.h"
#include "core/framework/manager_base.h"
#include "engine/base/delegate.h"
#include "engine/base/object.h"
#include "engine/reflect/macros.h"
#include "world/map/data/map_lod.h"

class IMessage;

/// The phase of a band that an action runs in.
enum class VELK_REFLECT LodState : int32_t { Enter = 0, In = 1, Leave = 2 };

class VELK_REFLECT LodManager : public ModuleManager<LodManager> {
 public:
  /// Builds the tables, then evaluates once.
  void Start() override;
  /// Reads the bands from the map data and starts listening to camera dives; without map data it
  /// logs and stays idle.
  void InitalLodActions();
  /// The same from the given map data.
  VELK_NATIVE void InitalLodActions(const MapLod& lod);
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

  /// The evaluation for a camera at height `y` (what `Tick` runs with the world camera's height).
  VELK_NATIVE void Evaluate(float y);
  /// The band of a camera height: the last band with Min <= h < Max, the height clamped below the
  /// last band's top; none below the first band.
  LodData* GetLodDataByHeight(float height) const;

 private:
  friend class ManagerBase<LodManager>;
  LodManager() = default;

  static bool PassesBandTest(const LodData& band, float y, float stored);
  void ProcessLodQueue();
  void FlushAllLods();
  void OnEnterLod(LodData* band);
  void OnChangeLod(LodData* from, LodData* to);
  void OnInLod(LodData* band);
  void UpdateLodShadowOp();
  void SendLodChangeEvent(int32_t lodId);
  void ProcessLodResChangeQueue();
  void OnDiveLod(IMessage* message);
  void StartDive(float targetHeight);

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
