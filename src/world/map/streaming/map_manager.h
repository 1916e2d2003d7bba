// The world's block streaming: keeps the map blocks loaded that the camera's preview port is about
// to see, as pairs of a logic block and a render block keyed by block id, ranks them by distance to
// the view centre, tells the world's scene manager when a pass is ready, relays detail-level
// changes to the virtual-texture terrain (held back while the camera dives), and fans visibility
// switches out to every loaded block. Its second half queues the empty-actor events for the
// scripts, applies castle blocking to the decorations and answers blocked-tile queries. A module
// that the world scene managers register; it owns the loaded blocks and their pools.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/defines/game_define.h"
#include "core/events/event_type.h"
#include "core/framework/manager_base.h"
#include "core/utility/game_utility.h"
#include "engine/base/delegate.h"
#include "engine/base/ordered_map.h"
#include "engine/math/rect.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"
#include "world/map/config/map_config_manager.h"

template <class T>
class ObjectPoolManager;
class LMap;
class RBigWorldMap;

/// The script-placed empty actors of one block; the list object is shared between the streaming
/// and the block's render map.
using ManualEmptyActorList = std::vector<GameDefine::EmptyActorData>;

class VELK_REFLECT MapManager : public ModuleManager<MapManager> {
 public:
  /// Scene-manager message: the initial map is loaded.
  static constexpr int32_t kMapLoadedSceneMsg = 1;
  /// Idle blocks kept by each pool.
  static constexpr int32_t kPoolIdleMax = 20;
  /// Seconds between empty-event passes.
  static constexpr float kEmptyEventInterval = 0.1f;
  /// Most spawns of a level-0 queue, and most deletes of any queue, per empty-event pass.
  static constexpr int32_t kEmptyEventBatch = 20;
  /// Most blocking requests applied per actor-block pass.
  static constexpr int32_t kActorBlockBatch = 20;
  /// Delay of the actor-block pass after a request.
  static constexpr float kActorBlockDelay = 0.1f;

  /// Pending spawns and deletes of one priority level, in arrival order.
  class VELK_REFLECT EmptyEvtQueue : public velk::Object {
   public:
    VELK_NATIVE velk::OrderedMap<std::string, EmptyEventParam> EmptySpwanEventDic;
    VELK_NATIVE velk::OrderedMap<std::string, EmptyEventParam> EmptyDeleteEventDic;
    float EvtSendPriority = 0.0f;
  };

  /// One pending blocking request.
  struct SetBlockInfo {
    int32_t TileId = 0;
    float Radius = 0.0f;
    bool IsBlock = false;
  };

  void Start() override;
  void Tick(float deltaTime) override;
  void Destroy() override;

  /// Loads one block (or returns the loaded one); null for a negative id.
  LMap* LoadMap(int32_t id, bool isIgnoreVTTerrain);
  void UnLoadMap(int32_t id);
  /// Loads the blocks at a far target without unloading any, and calls back once all are loaded.
  void WillMoveTo(velk::Vector2 position, velk::Delegate<void()> callBack);
  void WillMoveTo(float x, float z, velk::Delegate<void()> callBack) {
    WillMoveTo(velk::Vector2(x, z), std::move(callBack));
  }
  /// Loads and previews the blocks under a preview port.
  void LoadPreviewMap(const ViewPort& viewPort);
  void CancelPreviewMap();
  void SetSmallWorld(int32_t mapId);
  void SetBigWorldMode();
  void SetBlockMeshVisible(bool isVisible);
  void SetMapBlockVisible(bool isVisible);
  bool IsMapBlockVisible() const { return _isBlockActorVisible; }
  void SetMapRectVisble(velk::Vector2 viewCenter, const velk::Rect& rect, bool isVisible);
  void SetMapTerrainsVisible(bool isVisible);
  void SetMapTerrainVisible(int32_t mapId, bool isVisible);
  /// The loaded render blocks by block id (the live table).
  const std::map<int32_t, velk::Ref<RBigWorldMap>>& GetAllRenderMaps() const { return _renderMap; }
  VELK_NATIVE void OnLodChange(int32_t lodId);
  VELK_NATIVE void UpdateVTTerrainView();

  // Empty actors.
  /// Queues a spawn (9130) or delete (9131) of an empty actor whose user data is a 64-bit id.
  void AppendEmptyEvent(int32_t emptyEventId, const std::string& userData, velk::Vector3 pos);
  /// Places a script empty actor at a ground position (x, z); a registered one is ignored.
  void SetManualEmptyActor(const std::string& userData, velk::Vector2 pos);
  void DelManualEmptyActor(const std::string& userData);
  /// The data-driven empty actor of that user data on a loaded block, or none.
  std::optional<GameDefine::EmptyActorData> FindEmptyActorData(const std::string& userData);
  /// Collects the user data of the empty actors inside a ground rectangle; calls back once every
  /// block's tree has answered (never when the rectangle touches no block).
  void GetMapRectEmptyMapActor(const velk::Rect& viewRect,
                               velk::Delegate<void(std::vector<std::string>)> callBack);
  /// One pass of the empty events: each queue sends up to its share of spawns and deletes.
  void ProcessEmptyPriorityQueue();
  void FillAllUnExploreActorIds(const std::vector<int32_t>& pointid);
  void RemoveFindExploreActor(int32_t pointId);
  bool IsUnExploreActor(int32_t mapActorId) const {
    return _unExploreActorIds.contains(mapActorId);
  }
  bool IsExistExploreActor() const { return !_unExploreActorIds.empty(); }

  // Actor blocking and blocked tiles.
  /// Requests blocking (true) or its release (false) of the tile and, for a radius of two tiles
  /// or more, the tiles around it.
  void SetActorBlockFlag(int32_t tileId, float radius, bool flag);
  VELK_NATIVE void DelayProcessActorBlock();
  bool IsTileOccupied(int32_t tileId) const { return _actorBlockFlags.contains(tileId); }
  bool IsPosInBlock(velk::Vector2 worldPos) const;
  bool IsOverLayBlock(const velk::Rect& rect) const;
  bool IsInBlock(velk::Vector2 worldCenter, float radius) const;

  // For inspection.
  VELK_NATIVE int32_t GetCurFocusMapId() const { return _curFocusMapId; }
  VELK_NATIVE const std::vector<int32_t>& SortDistanceList() const { return _sortDistanceList; }
  VELK_NATIVE const std::vector<int32_t>& LoadedMapList() const { return _logicMapList; }
  VELK_NATIVE LMap* GetLogicMap(int32_t id) const;
  VELK_NATIVE size_t PendingBlockRequests() const { return _waitSetBlockDic.Count(); }
  VELK_NATIVE std::shared_ptr<ManualEmptyActorList> GetManualEmptyActors(int32_t mapId) const;

 private:
  friend class ManagerBase<MapManager>;
  MapManager();
  ~MapManager() override;

  bool TryLoadMaps(const ViewPort& viewPort, bool isUnloadImmediately, bool isIgnoreVTTerrain,
                   bool isPreivew);
  void UpdateViewMap(IMessage* message);
  void ProcessPriority();
  velk::Vector2 CheckViewPort(velk::Vector2 size) const;
  void UpdateVTTerrainLod(IMessage* message);
  void OnDiveLod(IMessage* message);
  void CheckMapLoadComplete();
  void InsertByDistance(int32_t id, float distance);

  EmptyEvtQueue* GetEmptyEvtQueue(int32_t priority);
  static bool CounteractEmtpyEvent(velk::OrderedMap<std::string, EmptyEventParam>& events,
                                   const std::string& userData);
  static void InnerInsertEmptyEvent(velk::OrderedMap<std::string, EmptyEventParam>& events,
                                    const std::string& userData, velk::Vector3 pos);
  void SendEmptyEvent(int32_t eventId, const std::vector<EmptyEventParam>& params);
  void CheckDelayProcessActorBlock();
  void InnerSetActorBlock(int32_t tileId, float radius, bool flag);
  /// Takes one holder off an occupied tile; true when no held tile lists it any more.
  bool ReleaseOccupiedTile(int32_t tile);

  WorldEnum _curWorldMode = WorldEnum::BigWorld;
  int32_t _smallWorldMapId = -1;
  std::map<int32_t, velk::Ref<LMap>> _logicMap;
  /// Distance of each loaded block's centre to the view centre in the latest pass.
  std::unordered_map<int32_t, float> _viewCenterDistance;
  std::map<int32_t, velk::Ref<RBigWorldMap>> _renderMap;
  std::unique_ptr<ObjectPoolManager<RBigWorldMap>> _mapRPool;
  std::vector<int32_t> _logicMapList;
  std::unique_ptr<ObjectPoolManager<LMap>> _mapLPool;
  velk::OrderedSet<int32_t> _tempHashSet;
  int32_t _curFocusMapId = -1;
  std::vector<int32_t> _sortDistanceList;
  bool _recordMapLoadComplete = false;
  bool _isShowBlockMesh = false;
  bool _isBlockActorVisible = true;
  bool _isDive = false;
  int32_t _lastDiveLastLodId = -1;

  /// Occupied tiles, each with the number of held blocking tiles that list it: neighbouring castle
  /// spots share tiles, and releasing one spot must not bring back what another still covers.
  std::unordered_map<int32_t, int32_t> _actorBlockFlags;
  std::unordered_set<int32_t> _actorBlockHolder;
  velk::OrderedMap<int32_t, SetBlockInfo> _waitSetBlockDic;
  std::vector<int32_t> _tempBlockTileIds;
  std::function<void()> _delayProcessActorBlockAction;
  bool _isActorBlockPassQueued = false;
  std::unordered_map<int32_t, std::shared_ptr<ManualEmptyActorList>> _manualActorsByMap;
  std::unordered_map<std::string, int32_t> _manualActorsFlags;
  std::unordered_set<int32_t> _unExploreActorIds;
  velk::OrderedMap<int32_t, velk::Ref<EmptyEvtQueue>> _emptyPriorityDic;
  float _lastProcessEmptyEventTime = 0.0f;
  std::vector<EmptyEventParam> _spwanParamsObjList;
  std::vector<EmptyEventParam> _deleteParamsObjList;
  bool _isListening = false;
};
