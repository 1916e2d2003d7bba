/*
 * Keeps the blocks around the camera loaded. A camera event reaches `UpdateViewMap`, which has
 * `TryLoadMaps` load the blocks under the view and unload the others, and then turns their order
 * by distance into load priorities. Move and preview requests take the same path and afterwards
 * read `_tempHashSet`, the ids of the latest pass, which the next pass overwrites. The logic and
 * render halves of a block come from two pools and sit under the same id in `_logicMap` and
 * `_renderMap`. `Start` has to run before a block can be loaded.
 */
#include "world/map/streaming/map_manager.h"

#include <fmt/format.h>

#include <cmath>

#include "common/camera/camera_manager.h"
#include "common/camera/camera_messages.h"
#include "common/hooks/world_facade_hooks.h"
#include "common/lod/map_lod.h"
#include "core/events/event_manager.h"
#include "core/logging/logger.h"
#include "core/pool/pool_base.h"
#include "engine/base/convert.h"
#include "render/land/k_big_world_land_bake_render_feature.h"
#include "world/map/block/l_map.h"
#include "world/map/detail/lod_manager.h"
#include "world/map/render/r_big_world_map.h"
#include "world/map/vt/map_vt_terrain_manager.h"

namespace {

MapVTTerrainManager* Terrain() { return MapVTTerrainManager::Instance(); }

}  // namespace

MapManager::MapManager() = default;
MapManager::~MapManager() = default;

void MapManager::Start() {
  _isShowBlockMesh = false;
  _isBlockActorVisible = true;
  // The action holds only a weak handle, so a run that comes after the manager is gone does
  // nothing.
  velk::Weak<MapManager> self(this);
  _delayProcessActorBlockAction = [self] {
    if (MapManager* manager = self.Get()) {
      manager->_isActorBlockPassQueued = false;
      manager->DelayProcessActorBlock();
    }
  };
  // Pools and listeners are made only when absent, so `Start` can run again without a `Destroy` in
  // between; a second set of listeners would handle each event twice.
  if (!_mapLPool) _mapLPool = std::make_unique<ObjectPoolManager<LMap>>(kPoolIdleMax);
  if (!_mapRPool) _mapRPool = std::make_unique<ObjectPoolManager<RBigWorldMap>>(kPoolIdleMax);
  _recordMapLoadComplete = false;
  if (_isListening) return;
  _isListening = true;
  EventManager* events = EventManager::Instance();
  events->AddListener(EEventType::CameraPreviewChange,
                      MessageListener(this, &MapManager::UpdateViewMap));
  events->AddListener(EEventType::LodChange,
                      MessageListener(this, &MapManager::UpdateVTTerrainLod));
  events->AddListener(EEventType::CamDiveEvent, MessageListener(this, &MapManager::OnDiveLod));
}

// Takes effect with the next `TryLoadMaps`; blocks already loaded are not touched here.
void MapManager::SetSmallWorld(int32_t mapId) {
  _curWorldMode = WorldEnum::SmallWorld;
  _smallWorldMapId = mapId;
}

void MapManager::SetBigWorldMode() { _curWorldMode = WorldEnum::BigWorld; }

LMap* MapManager::GetLogicMap(int32_t id) const {
  auto found = _logicMap.find(id);
  return found == _logicMap.end() ? nullptr : found->second.Get();
}

// Null for a block without a list. The shared pointer keeps the list alive for its holder even
// after `Destroy` clears the map.
std::shared_ptr<ManualEmptyActorList> MapManager::GetManualEmptyActors(int32_t mapId) const {
  auto found = _manualActorsByMap.find(mapId);
  return found == _manualActorsByMap.end() ? nullptr : found->second;
}

// Keeps each side at least half a block long: with blocks of 200 x 200, a view of 60 x 300 becomes
// 100 x 300.
velk::Vector2 MapManager::CheckViewPort(velk::Vector2 size) const {
  const velk::Vector2 half = MapConfigManager::Instance()->GetMapSize() * 0.5f;
  return {std::max(size.x, half.x), std::max(size.y, half.y)};
}

// Puts the id before the first entry that is not nearer: with 10 and 30 in the list, 20 goes
// between them, and another 30 goes before the existing one. Entries without a stored distance are
// passed over.
void MapManager::InsertByDistance(int32_t id, float distance) {
  auto at = _sortDistanceList.begin();
  for (; at != _sortDistanceList.end(); ++at) {
    auto stored = _viewCenterDistance.find(*at);
    if (stored != _viewCenterDistance.end() && !(stored->second < distance)) break;
  }
  _sortDistanceList.insert(at, id);
}

// False means that no block was loaded and `_tempHashSet` still holds the ids of an earlier pass.
// On success the set holds the focus block and, in the big world, the blocks under the view.
bool MapManager::TryLoadMaps(const ViewPort& viewPort, bool isUnloadImmediately,
                             bool isIgnoreVTTerrain, bool isPreivew) {
  const bool big = _curWorldMode == WorldEnum::BigWorld;
  // Without the world's sizes (no world entered, or one whose sizes were refused) there are no
  // blocks to find.
  if (big && !GameUtility::TryWorldMapMetrics()) return false;
  _curFocusMapId = big ? GameUtility::CalMapId(viewPort.GetCenter()) : _smallWorldMapId;
  if (_curFocusMapId < 0) return false;
  Terrain()->SetWholeWorldTerrainVisible(true);
  _recordMapLoadComplete = false;
  _tempHashSet.Clear();
  // The focus block comes first, ahead of the rest of the view. The grid below meets it again,
  // which costs little, since `LoadMap` returns a loaded block and the set keeps one entry per id.
  LoadMap(_curFocusMapId, isIgnoreVTTerrain);
  _tempHashSet.Add(_curFocusMapId);
  if (big) {
    int lb = 0;
    int rt = 0;
    int lt = 0;
    int rb = 0;
    GameUtility::CalRectOverLapMapIds(viewPort, lb, rt, lt, rb);
    MapConfigManager* config = MapConfigManager::Instance();
    const int cellsX = velk::TruncToInt(config->GetMapCellCount().x);
    const int maxId = config->GetClientMapMaxId();
    if (cellsX > 0) {
      // Ids run along a row and grow by `cellsX` from row to row. With 10 blocks in a row, `lb`
      // 23, `rb` 25 and `lt` 43 give (43 - 23) / 10 + 1 = 3 rows and 3 columns: 23 to 25, 33 to 35
      // and 43 to 45.
      const int rows = (lt - lb) / cellsX + 1;
      const int columns = rb - lb + 1;
      for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
          const int id = lb + r * cellsX + c;
          if (id < 0 || id > maxId) continue;
          LoadMap(id, isIgnoreVTTerrain);
          _tempHashSet.Add(id);
          const velk::Vector3 center = GameUtility::GetMapCenter(id);
          const float dx = center.x - viewPort.GetCenter().x;
          // The view is two-dimensional, and its y is the world's z.
          const float dz = center.z - viewPort.GetCenter().y;
          const float distance = std::sqrt(dx * dx + dz * dz);
          // Stored before the insertion because later insertions compare themselves with this
          // value.
          _viewCenterDistance[id] = distance;
          // `LoadMap` can refuse a block, so the entry may be absent.
          if (auto render = _renderMap.find(id); render != _renderMap.end())
            render->second->ViewCenterDistance = distance;
          InsertByDistance(id, distance);
        }
      }
    }
  }
  // A preview pass only adds blocks: it unloads nothing, even though `LoadPreviewMap` passes
  // `isUnloadImmediately` as true, and leaves the terrain's view tables alone.
  if (isPreivew) return true;
  if (isUnloadImmediately) {
    // `UnLoadMap` erases from this list, so the walk goes backwards to keep the lower indices
    // valid. The size check covers an unload that shortens the list by more than one.
    for (size_t i = _logicMapList.size(); i-- > 0;) {
      if (i >= _logicMapList.size()) continue;
      const int32_t id = _logicMapList[i];
      if (!_tempHashSet.Contains(id)) UnLoadMap(id);
    }
  }
  UpdateVTTerrainView();
  return true;
}

void MapManager::UpdateViewMap(IMessage*) {
  // `TryLoadMaps` only inserts into this list, so without clearing it the ids of the last camera
  // position would count again in the priorities.
  _sortDistanceList.clear();
  CameraManager* cameras = CameraManager::TryInstance();
  if (!cameras) return;
  ViewPort port = cameras->GetPreviewPort();
  port.SetSize(CheckViewPort(port.GetSize()));
  if (TryLoadMaps(port, true, false, false)) ProcessPriority();
}

// Runs after the whole pass, when the number of blocks is known: four blocks get 0, 0.25, 0.5 and
// 0.75.
void MapManager::ProcessPriority() {
  const size_t count = _sortDistanceList.size();
  for (size_t i = 0; i < count; ++i) {
    auto render = _renderMap.find(_sortDistanceList[i]);
    if (render != _renderMap.end())
      render->second->LoadPriority = static_cast<float>(i) / static_cast<float>(count);
  }
}

LMap* MapManager::LoadMap(int32_t id, bool isIgnoreVTTerrain) {
  if (id < 0) {
    Logger::LogError(fmt::format("MapManager.LoadMap failed mapId:{}", id));
    return nullptr;
  }
  // A block that is already loaded is returned as it is, and `isIgnoreVTTerrain` has no effect on
  // it.
  if (LMap* loaded = GetLogicMap(id)) return loaded;
  if (!_mapLPool || !_mapRPool) {
    Logger::LogError(
        fmt::format("MapManager.LoadMap failed mapId:{}: the module has not started", id));
    return nullptr;
  }
  velk::Ref<LMap> logic;
  _mapLPool->Spwan(logic);
  logic->SetID(id);
  logic->Start();
  velk::Ref<RBigWorldMap> render;
  _mapRPool->Spwan(render);
  // The id, the logic actor and the terrain flag must be set before `Start`, because loading
  // begins inside it and `RMap::CreateGo` picks the kind of ground by that flag.
  render->SetID(id);
  render->SetLogicActor(logic.Get());
  render->SetIsIgnoreVTTerrain(isIgnoreVTTerrain);
  render->Start();
  // `UnLoadMap` leaves this list in place, so a block that is loaded again finds the same one. The
  // render half gets a raw pointer, while the map here owns the list.
  auto& manual = _manualActorsByMap[id];
  if (!manual) manual = std::make_shared<ManualEmptyActorList>();
  render->SetManualEmptyActor(manual.get());
  _logicMap[id] = logic;
  _renderMap[id] = render;
  _logicMapList.push_back(id);
  if (_curWorldMode == WorldEnum::BigWorld) {
    logic->SetCurPosition(GameUtility::GetMapCenter(id), false);
  } else {
    const velk::Vector2 size = MapConfigManager::Instance()->GetMapSize();
    // The single block of a small world has its corner at the world origin, so a block of 400 x
    // 400 is centred at (200, 0, 200).
    logic->SetCurPosition({size.x * 0.5f, 0.0f, size.y * 0.5f}, false);
  }
  Terrain()->LoadMapVTTable(id);
  // `LodChange` reports changes only, so the table just loaded has to be brought to the current
  // detail level here.
  if (LodManager* lod = LodManager::TryInstance()) {
    if (const LodData* band = lod->GetCurLod()) OnLodChange(band->Id);
  }
  // `SetBlockMeshVisible` reaches only the blocks loaded at that moment; later ones pick up the
  // state here.
  render->ShowBlockMesh(_isShowBlockMesh);
  return logic.Get();
}

void MapManager::UnLoadMap(int32_t id) {
  auto logic = _logicMap.find(id);
  if (logic != _logicMap.end()) {
    // These references keep both halves alive after their map entries are gone, so a lookup made
    // while they close no longer finds the block.
    velk::Ref<LMap> logicMap = logic->second;
    velk::Ref<RBigWorldMap> renderMap = _renderMap[id];
    _logicMap.erase(logic);
    _renderMap.erase(id);
    _viewCenterDistance.erase(id);
    std::erase(_logicMapList, id);
    _mapLPool->Close(logicMap.Get());
    if (renderMap) _mapRPool->Close(renderMap.Get());
    // A pool past its idle cap destroys what it takes back, which disables it on the way.
    if (!velk::IsNull(logicMap.Get())) logicMap->Disable();
    if (!velk::IsNull(renderMap.Get())) renderMap->Disable();
  }
  // Runs for an id without a loaded block too.
  Terrain()->DestroyVTTable(id);
}

void MapManager::CheckMapLoadComplete() {
  // Reports once per pass, since `TryLoadMaps` clears the flag. With no block loaded there is
  // nothing to report.
  if (_recordMapLoadComplete || _logicMap.empty()) return;
  for (const auto& [id, render] : _renderMap)
    if (render && render->GetIsValidMap() && !render->IsResReady()) return;
  _recordMapLoadComplete = true;
  const WorldFacadeHooks& world = WorldFacade();
  if (world.sendMsgToSceneMgr) world.sendMsgToSceneMgr(kMapLoadedSceneMsg, {velk::LuaValue(true)});
}

void MapManager::Tick(float deltaTime) {
  Terrain()->Tick(deltaTime);
  CheckMapLoadComplete();
  _lastProcessEmptyEventTime += deltaTime;
  if (_lastProcessEmptyEventTime >= kEmptyEventInterval) {
    ProcessEmptyPriorityQueue();
    // The remainder is dropped, so a long frame leads to one pass and not to several in a row.
    _lastProcessEmptyEventTime = 0.0f;
  }
  DelayProcessActorBlock();
}

// Loads the blocks around the target and calls `callBack` once all of them have their ground
// object, which may be within this call if they already do. Nothing is unloaded, so the blocks at
// the present camera position stay. The blocks loaded here use their own terrain models.
void MapManager::WillMoveTo(velk::Vector2 position, velk::Delegate<void()> callBack) {
  CameraManager* cameras = CameraManager::TryInstance();
  ViewPort port = cameras ? cameras->GetPreviewPort() : ViewPort{};
  // The camera supplies only the size of the view; its centre is replaced by the target.
  port.SetCenter(position);
  port.SetSize(CheckViewPort(port.GetSize()));
  if (Terrain()->IsActive()) Terrain()->ForceValidate(true);
  if (!TryLoadMaps(port, false, true, false)) return;
  // Shared, because the handlers outlive this function, and set before the first is registered,
  // because one may answer at once. With three blocks it goes 3, 2, 1, 0 and the third answer
  // finishes the move. A block unloaded in the meantime still answers, through `RMap::Disable`.
  auto count = std::make_shared<int>(static_cast<int>(_tempHashSet.Count()));
  // A handler may run at once and start another pass that rewrites the set.
  std::vector<int32_t> ids(_tempHashSet.begin(), _tempHashSet.end());
  auto handler = velk::Delegate<void(int32_t)>::Closure(nullptr, [count, callBack](int32_t) {
    if (--*count != 0) return;
    MapVTTerrainManager::Instance()->ForceValidate(false);
    if (callBack) callBack();
  });
  for (int32_t id : ids) {
    auto render = _renderMap.find(id);
    if (render != _renderMap.end()) render->second->RegisterLoadedHandler(handler);
  }
}

void MapManager::LoadPreviewMap(const ViewPort& viewPort) {
  if (!TryLoadMaps(viewPort, true, false, true) || _tempHashSet.Empty()) return;
  std::vector<int32_t> ids(_tempHashSet.begin(), _tempHashSet.end());
  for (int32_t id : ids) {
    auto render = _renderMap.find(id);
    if (render != _renderMap.end()) render->second->LoadPreivewMap(viewPort);
  }
}

void MapManager::CancelPreviewMap() {
  if (_tempHashSet.Empty()) return;
  // Goes to every loaded block, since the set may have been rewritten since the preview began.
  for (const auto& [id, render] : _renderMap)
    render->CancelPreviewMap();
}

void MapManager::OnLodChange(int32_t lodId) { Terrain()->UpdateLodVTTables(lodId); }

void MapManager::UpdateVTTerrainView() { Terrain()->UpdateMapsViewVTTables(false); }

void MapManager::UpdateVTTerrainLod(IMessage* message) {
  auto* change = dynamic_cast<LodIdChange*>(message);
  if (!change) return;
  // During a dive only the latest level is remembered: changes to 3, 4 and then 2 lead to a single
  // update to 2 when the dive ends.
  if (_isDive) {
    _lastDiveLastLodId = change->lodId;
    return;
  }
  OnLodChange(change->lodId);
}

void MapManager::OnDiveLod(IMessage* message) {
  auto* dive = dynamic_cast<LodDiveMsg*>(message);
  if (!dive) return;
  _isDive = dive->IsDive;
  // -1 means that the level did not change during the dive, so there is nothing to catch up on.
  if (!_isDive && _lastDiveLastLodId != -1) {
    OnLodChange(_lastDiveLastLodId);
    _lastDiveLastLodId = -1;
  }
}

void MapManager::SetBlockMeshVisible(bool isVisible) {
  _isShowBlockMesh = isVisible;
  for (const auto& [id, render] : _renderMap)
    render->ShowBlockMesh(isVisible);
  Terrain()->SetBlockLayerVisible(isVisible);
}

void MapManager::SetMapBlockVisible(bool isVisible) {
  _isBlockActorVisible = isVisible;
  for (const auto& [id, render] : _renderMap)
    render->SetBlockActorVisible(isVisible);
}

void MapManager::SetMapRectVisble(velk::Vector2, const velk::Rect& rect, bool isVisible) {
  if (!GameUtility::TryWorldMapMetrics()) return;
  // The rectangle may span several blocks; each loaded one gets it whole, in world units.
  for (int32_t id : GameUtility::CalRectOverLapMapIds(rect)) {
    auto render = _renderMap.find(id);
    if (render != _renderMap.end()) render->second->SetRectVisible(rect, isVisible);
  }
}

void MapManager::SetMapTerrainsVisible(bool isVisible) {
  for (const auto& [id, render] : _renderMap)
    render->SetRenderActive(isVisible);
}

void MapManager::SetMapTerrainVisible(int32_t mapId, bool isVisible) {
  auto render = _renderMap.find(mapId);
  if (render != _renderMap.end()) render->second->SetRenderActive(isVisible);
}

void MapManager::Destroy() {
  _delayProcessActorBlockAction = nullptr;
  // The maps are emptied before any block is destroyed, so code reached from a block's `Destroy`
  // finds no half-destroyed neighbours through this manager.
  auto logicMaps = std::move(_logicMap);
  auto renderMaps = std::move(_renderMap);
  _logicMap.clear();
  _renderMap.clear();
  _viewCenterDistance.clear();
  _logicMapList.clear();
  for (auto& [id, logic] : logicMaps) {
    if (logic) logic->Destroy();
    if (auto render = renderMaps.find(id); render != renderMaps.end() && render->second)
      render->second->Destroy();
    // The terrain manager may already be gone at shutdown, so it is looked up with `TryInstance`,
    // unlike in `UnLoadMap`.
    if (auto* terrain = MapVTTerrainManager::TryInstance()) terrain->DestroyVTTable(id);
  }
  // The pools go after the blocks in use, which were destroyed directly above and not returned to
  // them.
  if (_mapLPool) _mapLPool->Destroy();
  if (_mapRPool) _mapRPool->Destroy();
  _mapLPool.reset();
  _mapRPool.reset();
  _tempHashSet.Clear();
  _actorBlockFlags.clear();
  _manualActorsByMap.clear();
  _manualActorsFlags.clear();
  _actorBlockHolder.clear();
  _spwanParamsObjList.clear();
  _deleteParamsObjList.clear();
  _emptyPriorityDic.Clear();
  _tempBlockTileIds.clear();
  _isShowBlockMesh = false;
  _isDive = false;
  _lastDiveLastLodId = -1;
  if (_isListening) {
    _isListening = false;
    if (EventManager* events = EventManager::TryInstance()) {
      // Each listener is built anew and has to name the same object and method as in `Start`.
      events->RemoveListener(EEventType::CameraPreviewChange,
                             MessageListener(this, &MapManager::UpdateViewMap));
      events->RemoveListener(EEventType::LodChange,
                             MessageListener(this, &MapManager::UpdateVTTerrainLod));
      events->RemoveListener(EEventType::CamDiveEvent,
                             MessageListener(this, &MapManager::OnDiveLod));
    }
  }
  KBigWorldLandBakeRenderFeature::Clear();
}
