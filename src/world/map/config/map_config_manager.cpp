/*
 * Holds the configuration of one entered world: it reads sizes and camera limits from Lua, loads
 * the world-wide assets, and keeps a counted record of assets per block. Init checks the sizes
 * before it starts a load; the completions store their objects and test whether the set is
 * complete, which runs the init callback. In a small world the sizes come from the block itself,
 * so its record loads first and the world-wide assets follow. Completions hold the manager weakly
 * and test _isDestroy, which Destroy sets before it releases anything. Actor-block and single-tree
 * loads bypass the records and end with their callbacks.
 */
#include "world/map/config/map_config_manager.h"

#include <fmt/format.h>

#include "assets/system/asset_reference.h"
#include "common/hooks/world_map_hooks.h"
#include "common/lod/map_lod.h"
#include "core/logging/logger.h"
#include "core/threading/loom.h"
#include "core/utility/game_utility.h"
#include "engine/base/convert.h"
#include "script/lua_data_interface.h"
#include "script/lua_manager.h"
#include "world/map/config/map_asset_load.h"
#include "world/map/data/map_actor.h"
#include "world/map/data/map_data.h"
#include "world/map/data/map_global.h"
#include "world/map/data/map_quad_tree_index_config.h"
#include "world/map/trees/map_actor_block.h"
#include "world/map/trees/map_quad_tree.h"
#include "world/map/vt/map_vt_config.h"

namespace {

// The camera registry and the shaders' levels of detail read the configuration through a hook of
// their own folder, below this one.
[[maybe_unused]] const bool kMapHooksInstalled = [] {
  // Each hook looks the manager up when it is called, because the manager comes and goes with
  // every world visit while the hooks are installed once, during static initialization.
  WorldMapHooks& hooks = WorldMap();
  hooks.mapLod = []() -> const MapLod* {
    const MapConfigManager* config = MapConfigManager::TryInstance();
    return config ? config->GetMapLod() : nullptr;
  };
  hooks.maxCameraFov = [] {
    const MapConfigManager* config = MapConfigManager::TryInstance();
    return config ? config->GetMaxCameraFov() : 0.0f;
  };
  // Without a manager the answer is 0, which differs from the -1 that a manager holds by default.
  hooks.smallWorldMapId = [] {
    const MapConfigManager* config = MapConfigManager::TryInstance();
    return config ? config->GetSmallWorldMapId() : 0;
  };
  return true;
}();

template <class T>
T Config(const char* function) {
  return LuaDataInterface::CallGlobalLuaFunction<T>(function, {});
}

template <class T>
T Config(const char* function, int32_t mapId) {
  return LuaDataInterface::CallGlobalLuaFunction<T>(function, {velk::LuaValue(mapId)});
}

// A NaN component fails too, since every comparison with NaN is false.
bool Positive(velk::Vector2 v) { return v.x > 0.0f && v.y > 0.0f; }

// Leaves the reference null, so a second call on the same slot does nothing.
void ReleaseReference(velk::Ref<Velk::Res::AssetReference>& reference) {
  if (reference) reference->Release();
  reference.Reset();
}

}  // namespace

// Constructor and destructor are defined here because the header only forward-declares the types
// that the record's Ref members hold.
MapConfigData::MapConfigData() = default;
MapConfigData::~MapConfigData() = default;

// Tests the objects, not their references: a record whose reference is no longer active still
// counts as ready, which is why GetMapData checks the reference separately.
bool MapConfigData::IsDataReady() const { return Data && QuadTree; }

void MapConfigData::DestroyRecord() {
  CallBack.clear();
  // The tree is torn down while its asset reference is still held; the references and then the
  // object pointers go afterwards.
  if (QuadTree) QuadTree->Destroy();
  if (MapDataAR) MapDataAR->Release();
  MapDataAR.Reset();
  if (MapQuadTreeAR) MapQuadTreeAR->Release();
  MapQuadTreeAR.Reset();
  Data.Reset();
  QuadTree.Reset();
  Id = -1;
  RefCount = 0;
}

MapConfigManager::MapConfigManager() = default;
MapConfigManager::~MapConfigManager() = default;

void MapConfigManager::Init(InitCallback callBack, WorldEnum worldEnum, int32_t smallWorldMapId) {
  _initCallBack = std::move(callBack);
  _curWorldMode = worldEnum;
  // Must be set before ReadSmallWorldValues, which passes the id to the scripts.
  _smallWorldMapId = smallWorldMapId;
  _metrics.CurWorldMode = static_cast<int>(worldEnum);
  ReadCommonValues();
  if (worldEnum == WorldEnum::SmallWorld) {
    ReadSmallWorldValues();
    // The init callback does not run on this path, nor on the error paths below.
    if (smallWorldMapId == -1) return;
    // Written as a negated comparison so that NaN is rejected along with zero and negative sizes.
    // OnSmallWorldBlockReady later divides by this value.
    if (!(_metrics.LogicSize > 0.0f)) {
      Logger::LogError(fmt::format(
          "MapConfigManager.Init: the logic tile size {} is not positive; nothing is loaded",
          _metrics.LogicSize));
      return;
    }
    // Only the logic size is known so far; the block's data supplies the rest in
    // OnSmallWorldBlockReady. The hold taken here is not dropped by that callback, so the block
    // stays loaded after it.
    LoadMapConfig(smallWorldMapId,
                  MapConfigData::Callback::Closure(
                      this, [this](MapConfigData* record) { OnSmallWorldBlockReady(record); }));
    return;
  }
  if (worldEnum != WorldEnum::BigWorld) return;
  ReadBigWorldValues();
  // Runs ahead of the size checks, so it has to cope with a logic size of zero.
  UpdateDerivedValues();
  if (!(_metrics.LogicSize > 0.0f) || !Positive(_metrics.WorldSize) ||
      !Positive(_metrics.MapSize) || !Positive(_metrics.MapCellCount)) {
    Logger::LogError(fmt::format(
        "MapConfigManager.Init: the world's sizes are not positive (tile {}, world {}x{}, block "
        "{}x{}, blocks {}x{}); nothing is loaded",
        _metrics.LogicSize, _metrics.WorldSize.x, _metrics.WorldSize.y, _metrics.MapSize.x,
        _metrics.MapSize.y, _metrics.MapCellCount.x, _metrics.MapCellCount.y));
    return;
  }
  // Publishes a pointer to this object's own member, not a copy: later setter calls show through
  // it, and Destroy has to withdraw it.
  GameUtility::SetWorldMapMetrics(&_metrics);
  LoadWorldBaseConfig();
}

void MapConfigManager::ReadCommonValues() {
  // The scripts give a whole number; it is kept as float for the size arithmetic.
  _metrics.LogicSize = static_cast<float>(Config<int32_t>("GetLogicSize"));
  _maxLodIdAllLoad = Config<int32_t>("GetMapLoadAllByLod");
  _minCameraFov = Config<float>("GetMinCameraFov");
  _maxCameraFov = Config<float>("GetMaxCameraFov");
  _yRotation = Config<float>("GetBuildRotation");
  _caslteRadius = Config<float>("GetCastleRadius");
  _outCityCamHeight = Config<float>("GetOutWorldCityHeight");
  _camMaxScaleSpeed = Config<float>("MaxShrinkMagnifySpeed");
  _camMinScaleSpeed = Config<float>("MinShrinkMagnifySpeed");
  // Script names and fields cross over here: GetDefaultCameraHeight fills the control height,
  // while GetEnterCameraHeight fills the default height.
  _cameraCtrlHeight = Config<float>("GetDefaultCameraHeight");
  _defaultCameraHeight = Config<float>("GetEnterCameraHeight");
  _camStaticScaleSpeed = Config<float>("StaticShrinkMagnifySpeed");
  _camBottomSpringSpeed = Config<float>("CamBottomSpringSpeed");
}

void MapConfigManager::ReadSmallWorldValues() {
  _minCameraHeight = Config<float>("GetSmallWorldCameraMinHeight", _smallWorldMapId);
  _maxCameraHeight = Config<float>("GetSmallWorldCameraMaxHeight", _smallWorldMapId);
  _clientFogWorldRealSize = Config<velk::Vector2>("GetSmallWorldFogSize", _smallWorldMapId);
  _metrics.ClientWorldBeginPos = Config<velk::Vector2>("GetSmallWorldBeginPos", _smallWorldMapId);
  _minCameraRotationX = Config<float>("GetSmallWorldMinCameraRotationX");
  _maxCameraRotationX = Config<float>("GetSmallWorldMaxCameraRotationX");
  // A small world is a single block, so UpdateDerivedValues gives it a highest block id of 0.
  _metrics.MapCellCount = velk::Vector2(1.0f, 1.0f);
}

void MapConfigManager::ReadBigWorldValues() {
  _metrics.WorldSize = Config<velk::Vector2>("GetWorldLogicSize");
  _metrics.MapSize = Config<velk::Vector2>("GetMapTileSize");
  _metrics.MapCellCount = Config<velk::Vector2>("GetClientMapCellCount");
  _minCameraHeight = Config<float>("GetBigWorldCameraMinHeight");
  _maxCameraHeight = Config<float>("GetBigWorldCameraMaxHeight");
  _minCameraRotationX = Config<float>("GetBigWorldMinCameraRotationX");
  _maxCameraRotationX = Config<float>("GetBigWorldMaxCameraRotationX");
  _bigWorldCityHeight = Config<float>("GetBigWorldCityHeight");
  _clientFogWorldRealSize = Config<velk::Vector2>("GetWorldFogSize");
  _clientFogMapLogicSize = Config<velk::Vector2>("GetWorldFogLogicSize");
  _metrics.ClientWorldBeginPos = Config<velk::Vector2>("GetClientMapBeginPos");
  _emptyPriority = LuaDataInterface::CallGlobalLuaFunction<std::unordered_map<int64_t, int32_t>>(
      "GetExploreBuildPriorityTab", {});
  if (LuaManager* lua = LuaManager::TryInstance())
    PriorityLvCount = lua->GetLuaGlobalTable<int32_t>("explore_buildConfig_Len");
  // Has to be read before the first GetSeasonFilePrefix call, which fixes the prefix for this
  // instance.
  SeasonNum = Config<int32_t>("GetSeasonNum");
}

// Recomputes what follows from the base sizes and must be called again when they change; the plain
// setters do not do so. Example: a logic size of 2, a world of 1000x1000 tiles, blocks of 200x200
// and 10x10 blocks give a real size of 2000x2000, a highest block id of 99, 100x100 tiles per
// block and a highest tile id of 999999.
void MapConfigManager::UpdateDerivedValues() {
  _metrics.WorldRealSize = _metrics.WorldSize * _metrics.LogicSize;
  _clientMapMaxId = velk::TruncToInt(_metrics.MapCellCount.x * _metrics.MapCellCount.y) - 1;
  if (_metrics.LogicSize != 0.0f) _metrics.MapCellLogicSize = _metrics.MapSize / _metrics.LogicSize;
  _maxTileId = velk::TruncToInt(_metrics.WorldSize.x * _metrics.WorldSize.y) - 1;
}

// Second half of Init for a small world. The block's size stands for the whole world: with a logic
// size of 2, a 100x60 block gives a world of 50x30 tiles and a highest tile id of 1499.
void MapConfigManager::OnSmallWorldBlockReady(MapConfigData* record) {
  // Data can be null here if an earlier callback of the same batch dropped the record's last hold.
  if (_isDestroy || !record || !record->Data) return;
  const velk::Vector2Int size = record->Data->SmallWorldSize;
  if (size.x <= 0 || size.y <= 0) {
    Logger::LogError(fmt::format(
        "MapConfigManager.Init: small world {} has a block size {}x{} that is not positive; "
        "nothing more is loaded",
        _smallWorldMapId, size.x, size.y));
    return;
  }
  _metrics.MapSize = velk::Vector2(static_cast<float>(size.x), static_cast<float>(size.y));
  _metrics.WorldSize = _metrics.MapSize / _metrics.LogicSize;
  // Replaces the begin position that ReadSmallWorldValues took from the scripts.
  _metrics.ClientWorldBeginPos = velk::Vector2();
  UpdateDerivedValues();
  // Published only now, so readers never see a small world's metrics before its sizes are filled
  // in.
  GameUtility::SetWorldMapMetrics(&_metrics);
  LoadWorldBaseConfig();
}

const std::string& MapConfigManager::GetSeasonFilePrefix() {
  // Built once: a change of SeasonNum after the first call has no effect on the prefix. Season 3
  // gives "s03_", season 0 gives "s00_", season 123 gives "s123_", and a negative season gives an
  // empty prefix.
  if (!_seasonPrefixBuilt) {
    _seasonPrefix = SeasonNum < 0 ? std::string() : fmt::format("s{:02}_", SeasonNum);
    _seasonPrefixBuilt = true;
  }
  return _seasonPrefix;
}

// Season 3 of the big world gives "s03_MapTerrain"; small world 7 gives "S7MapTerrain", with the
// id before the kind, unlike the block asset names.
std::string MapConfigManager::MapTerrainPrefabName() {
  switch (_curWorldMode) {
    case WorldEnum::BigWorld:
      return GetSeasonFilePrefix() + "MapTerrain";
    case WorldEnum::SmallWorld:
      return fmt::format("{}{}MapTerrain", kSmallWorldPrefix, _smallWorldMapId);
  }
  return {};
}

// Keeps the copy in the shared metrics in step with the field. Nothing is reloaded, but asset
// names built afterwards follow the new mode.
void MapConfigManager::SetCurWorldMode(WorldEnum value) {
  _curWorldMode = value;
  _metrics.CurWorldMode = static_cast<int>(value);
}

// Block 12 in season 3 of the big world gives "Asset/s03_MapData12" for the kind "MapData"; small
// world 7 gives "Asset/SMapData7".
std::string MapConfigManager::BlockAssetName(const char* kind, int32_t id) {
  const bool small = _curWorldMode == WorldEnum::SmallWorld;
  const bool big = _curWorldMode == WorldEnum::BigWorld;
  _nameBuilder.clear();
  fmt::format_to(std::back_inserter(_nameBuilder), "{}{}{}{}{}", kAssetFolder,
                 small ? kSmallWorldPrefix : "", big ? GetSeasonFilePrefix() : std::string(), kind,
                 id);
  // Returned as a copy, since the next name built overwrites the shared buffer.
  return _nameBuilder;
}

// Needs the season, the mode and the cell count to be final. Each load started here reports to
// CheckWorldComplete, so their order of arrival does not matter.
void MapConfigManager::LoadWorldBaseConfig() {
  const bool big = _curWorldMode == WorldEnum::BigWorld;
  const std::string prefix = big ? GetSeasonFilePrefix() : std::string(kSmallWorldPrefix);
  const std::string folder = std::string(kAssetFolder) + prefix;
  if (big) {
    LoadWorldAsset(folder + "MapQuadTreeIndexConfigs", &MapConfigManager::StoreIndexConfig);
    // The 2 x 2 blocks at the world's origin corner.
    const int32_t cellsX = velk::TruncToInt(_metrics.MapCellCount.x);
    // With ten blocks a row these are 0, 1, 10 and 11. CheckWorldComplete counts four distinct
    // trees, so a row needs at least two blocks.
    for (int32_t index : {0, 1, cellsX, cellsX + 1})
      LoadBaseQuadTree(index);
  }
  LoadWorldAsset(folder + "MapActor", &MapConfigManager::StoreMapActor);
  LoadWorldAsset(folder + "MapLod", &MapConfigManager::StoreMapLod);
  LoadWorldAsset(folder + "MapVTConfig", &MapConfigManager::StoreMapVTConfig);
  if (big) {
    _mapGlobal = velk::MakeRef<MapGlobal>();
    _mapGlobal->Load();
  }
}

// The store member plays two parts: it selects the slot that keeps the reference until Destroy,
// and it is the function that takes the loaded object.
void MapConfigManager::LoadWorldAsset(const std::string& name,
                                      void (MapConfigManager::*store)(velk::Object*)) {
  velk::Ref<Velk::Res::AssetReference>* slot = nullptr;
  if (store == &MapConfigManager::StoreIndexConfig) slot = &_indexConfigAR;
  if (store == &MapConfigManager::StoreMapActor) slot = &_mapActorAR;
  if (store == &MapConfigManager::StoreMapLod) slot = &_mapLodAR;
  if (store == &MapConfigManager::StoreMapVTConfig) slot = &_mapVTConfigAR;
  velk::Weak<MapConfigManager> self(this);
  // The completion must not own its reference: the reference owns the completion.
  auto reference = std::make_shared<velk::Weak<Velk::Res::AssetReference>>();
  *slot = world_map::AsyncLoadAsset(name, [self, store, reference](velk::Object* loaded) {
    // A failed load stores nothing, so the world does not become complete through it.
    if (!loaded) return;
    MapConfigManager* manager = self.Get();
    if (!manager || manager->_isDestroy) {
      // The world was left while the asset was loading. The reference is reached through the weak
      // handle because the manager, and its slot with it, may be gone.
      if (auto* own = reference->Get()) own->Release();
      return;
    }
    (manager->*store)(loaded);
    manager->CheckWorldComplete();
  });
  *reference = slot->Get();
}

void MapConfigManager::LoadBaseQuadTree(int32_t index) {
  velk::Weak<MapConfigManager> self(this);
  const std::string name =
      fmt::format("{}{}BaseMapQuadTree{}", kAssetFolder, GetSeasonFilePrefix(), index);
  auto reference = world_map::AsyncLoadAsset(name, [self, index](velk::Object* loaded) {
    if (!loaded) return;
    MapConfigManager* manager = self.Get();
    if (!manager) return;
    if (manager->_isDestroy) {
      // Releases the whole list, since a completion does not know which entry of the list is its
      // own.
      manager->ReleaseBaseTrees();
      return;
    }
    manager->_baseQuadTrees[index] = velk::Ref<MapQuadTree>(velk::Cast<MapQuadTree>(loaded));
    // The subscript above has already inserted an entry; a null one is removed so that the count
    // in CheckWorldComplete covers real trees only.
    if (!manager->_baseQuadTrees[index]) manager->_baseQuadTrees.erase(index);
    manager->CheckWorldComplete();
  });
  if (reference) _baseQuadTreeRefs.push_back(std::move(reference));
}

void MapConfigManager::ReleaseBaseTrees() {
  // The list is detached first, so a nested call during a release finds it empty and the loop is
  // not disturbed.
  auto references = std::move(_baseQuadTreeRefs);
  _baseQuadTreeRefs.clear();
  for (auto& reference : references)
    ReleaseReference(reference);
  _baseQuadTrees.clear();
}

// If the cast gives null, the member stays null and CheckWorldComplete keeps waiting; the other
// store methods follow the same rule. The runtime data is built here, before the init callback can
// expose the asset.
void MapConfigManager::StoreMapActor(velk::Object* loaded) {
  _mapActor = velk::Ref<MapActor>(velk::Cast<MapActor>(loaded));
  if (_mapActor) _mapActor->InitRunTimeData();
}

void MapConfigManager::StoreMapLod(velk::Object* loaded) {
  _mapLod = velk::Ref<MapLod>(velk::Cast<MapLod>(loaded));
  if (_mapLod) _mapLod->InitRunTimeData();
}

void MapConfigManager::StoreMapVTConfig(velk::Object* loaded) {
  _mapVTConfig = velk::Ref<MapVTConfig>(velk::Cast<MapVTConfig>(loaded));
  if (_mapVTConfig) _mapVTConfig->Init();
}

void MapConfigManager::StoreIndexConfig(velk::Object* loaded) {
  _indexConfig = velk::Ref<MapQuadTreeIndexConfig>(velk::Cast<MapQuadTreeIndexConfig>(loaded));
}

// Called after each world-wide asset is stored; the call that finds the set complete runs the init
// callback. A small world needs three assets, the big world also the index and its four base
// trees.
void MapConfigManager::CheckWorldComplete() {
  if (!_mapActor || !_mapLod || !_mapVTConfig) return;
  if (_curWorldMode == WorldEnum::BigWorld) {
    if (!_indexConfig || _baseQuadTrees.size() < 4) return;
  }
  _initCallBack();
}

MapConfigData* MapConfigManager::FindRecord(int32_t id) const {
  auto found = _mapConfigs.find(id);
  return found == _mapConfigs.end() ? nullptr : found->second.Get();
}

// Every call that returns a record adds one hold, to be matched by one ReleaseMapConfig, even
// while the assets are still loading. Two calls for a block in flight share the same two loads and
// leave a count of 2.
MapConfigData* MapConfigManager::LoadMapConfig(int32_t id, MapConfigData::Callback callBack) {
  // With 10x10 blocks the ids 0 to 99 pass. Small-world ids are not checked against the cell
  // count, as they name a map and not a position.
  if (_curWorldMode == WorldEnum::BigWorld &&
      (id < 0 || !(float(id) < _metrics.MapCellCount.x * _metrics.MapCellCount.y)))
    return nullptr;
  MapConfigData* record = FindRecord(id);
  if (!record) {
    auto made = velk::MakeRef<MapConfigData>();
    record = made.Get();
    _mapConfigs[id] = std::move(made);
  }
  record->Id = id;
  if (record->IsDataReady()) {
    ++record->RefCount;
    // The hold is counted before the call, so a callback that releases the block ends only its own
    // hold.
    if (callBack) callBack(record);
    return record;
  }
  if (callBack) record->CallBack.push_back(std::move(callBack));
  ++record->RefCount;
  if (!record->MapDataAR) {
    velk::Weak<MapConfigManager> self(this);
    // The record owns the reference and the reference owns this completion; a strong pointer back
    // would keep all three alive.
    velk::Weak<MapConfigData> weakRecord(record);
    record->MapDataAR = world_map::AsyncLoad(
        BlockAssetName("MapData", id), [self, weakRecord, id](velk::Object* loaded) {
          MapConfigManager* manager = self.Get();
          MapConfigData* target = weakRecord.Get();
          if (!target) return;
          if (!manager || manager->_isDestroy) {
            // The record outlived the manager's visit, so it gives its reference back itself.
            if (target->MapDataAR) target->MapDataAR->Release();
            target->MapDataAR.Reset();
            return;
          }
          target->Data = velk::Ref<MapData>(velk::Cast<MapData>(loaded));
          manager->OnBlockAssetLoaded(id, loaded);
        });
  }
  if (!record->MapQuadTreeAR) LoadBlockTree(record);
  return record;
}

// Loads the second half of a record on the same terms as the block data; whichever half arrives
// last makes the record ready.
void MapConfigManager::LoadBlockTree(MapConfigData* record) {
  velk::Weak<MapConfigManager> self(this);
  velk::Weak<MapConfigData> weakRecord(record);
  const int32_t id = record->Id;
  record->MapQuadTreeAR = world_map::AsyncLoad(
      BlockAssetName("MapQuadTree", id), [self, weakRecord, id](velk::Object* loaded) {
        MapConfigManager* manager = self.Get();
        MapConfigData* target = weakRecord.Get();
        if (!target) return;
        if (!manager || manager->_isDestroy) {
          if (target->MapQuadTreeAR) target->MapQuadTreeAR->Release();
          target->MapQuadTreeAR.Reset();
          return;
        }
        target->QuadTree = velk::Ref<MapQuadTree>(velk::Cast<MapQuadTree>(loaded));
        manager->OnBlockAssetLoaded(id, loaded);
      });
}

void MapConfigManager::OnBlockAssetLoaded(int32_t id, velk::Object* loaded) {
  MapConfigData* record = FindRecord(id);
  // Runs once per asset. The first arrival stops here because the other half is missing, and the
  // second goes on to the callbacks.
  if (!record || !record->IsDataReady() || record->CallBack.empty()) return;
  // A callback may release the record or load more blocks: call a copy.
  velk::Ref<MapConfigData> keep(record);
  std::vector<MapConfigData::Callback> waiting;
  // Swapping empties the record's list, so no caller can be called twice.
  waiting.swap(record->CallBack);
  for (auto& callback : waiting)
    callback(record);
}

void MapConfigManager::ReleaseMapConfig(int32_t id) {
  auto found = _mapConfigs.find(id);
  if (found == _mapConfigs.end()) return;
  // A reference of its own keeps the record alive until the method returns, after the map entry is
  // gone.
  velk::Ref<MapConfigData> record = found->second;
  // Never falls below zero. A count of 3 becomes 2 and the block stays; a count of 1 becomes 0 and
  // the record is destroyed, along with any callbacks still waiting.
  record->RefCount = std::max(record->RefCount - 1, 0);
  if (record->RefCount > 0) return;
  record->DestroyRecord();
  _mapConfigs.erase(found);
}

MapData* MapConfigManager::GetMapData(int32_t id) {
  MapConfigData* record = FindRecord(id);
  if (!record) return nullptr;
  if (!world_map::IsActive(record->MapDataAR.Get())) {
    Logger::LogError(fmt::format("MapConfigManager.GetMapData failed id:{}", id));
    return nullptr;
  }
  // Still null, without a log entry, while the reference is active but the data has not arrived.
  return record->Data.Get();
}

/// One load of a block's actor blocks and the callers waiting for it.
struct MapActorBlockLoad {
  // Empty until the load call has returned, and again once the load has ended.
  velk::Ref<Velk::Res::AssetReference> reference;
  // The first entry belongs to the caller that started the load.
  std::vector<MapConfigManager::ActorBlockCallback> callbacks;
};

namespace {

void CallEach(const std::vector<MapConfigManager::ActorBlockCallback>& callbacks,
              MapActorBlock* block) {
  // An empty callback is allowed and skipped.
  for (const auto& callback : callbacks)
    if (callback) callback(block);
}

}  // namespace

void MapConfigManager::GetMapActorBlock(int32_t id, ActorBlockCallback callBack) {
  // A castle asks once for every tile that it covers: a load of its own for each would swamp the
  // resource facade's paced deliveries, and with them every other load of the world.
  if (auto running = _actorBlockLoads.find(id); running != _actorBlockLoads.end()) {
    running->second->callbacks.push_back(std::move(callBack));
    return;
  }
  LoadMapActorBlock(id, std::move(callBack));
}

void MapConfigManager::LoadMapActorBlock(int32_t id, ActorBlockCallback callBack) {
  const bool small = _curWorldMode == WorldEnum::SmallWorld;
  // Any mode but the small world gets the season prefix: season 3 and block 12 give
  // "Asset/s03_MapActorBlock12", and small world 7 gives "Asset/SMapActorBlock7".
  _nameBuilder.clear();
  if (small) {
    fmt::format_to(std::back_inserter(_nameBuilder), "{}S{}{}", kAssetFolder, "MapActorBlock", id);
  } else {
    fmt::format_to(std::back_inserter(_nameBuilder), "{}{}{}{}", kAssetFolder,
                   GetSeasonFilePrefix(), "MapActorBlock", id);
  }
  auto load = std::make_shared<MapActorBlockLoad>();
  load->callbacks.push_back(std::move(callBack));
  // Listed before the load starts: a failure can be reported inside the load call.
  _actorBlockLoads[id] = load;
  velk::Weak<MapConfigManager> self(this);
  // Ends the load: forgets it, calls its callers with `block` (none when `call` is false) and
  // releases its reference afterwards, so that the data stays valid during the calls.
  auto finish = [self, id, load](MapActorBlock* block, bool call) {
    if (MapConfigManager* manager = self.Get()) {
      auto listed = manager->_actorBlockLoads.find(id);
      // Comparing the load itself, not just the id, keeps a newer load of the same block listed.
      // Removal comes before the callbacks, so one that asks for the block again starts a new load
      // instead of joining a finished one.
      if (listed != manager->_actorBlockLoads.end() && listed->second == load)
        manager->_actorBlockLoads.erase(listed);
    }
    const std::vector<ActorBlockCallback> waiting = std::move(load->callbacks);
    if (call) CallEach(waiting, block);
    // Moving the reference out also breaks the circle between the load, its reference and the
    // completion that holds the load.
    velk::Ref<Velk::Res::AssetReference> reference = std::move(load->reference);
    if (reference) reference->Release();
  };
  auto arrived = [self, load, finish](velk::Object* loaded) {
    MapConfigManager* manager = self.Get();
    if (!manager || manager->_isDestroy) {
      finish(nullptr, true);
      return;
    }
    // Everything about the reference and the manager is decided here, on the main thread: the
    // worker is given the asset alone, and the answer comes back to the main thread.
    velk::Ref<MapActorBlock> block(velk::Cast<MapActorBlock>(loaded));
    if (!block) {
      finish(nullptr, true);
      return;
    }
    // The object arrived but its reference is no longer active, so the load ends without calling
    // anyone.
    if (!world_map::IsActive(load->reference.Get())) {
      finish(nullptr, false);
      return;
    }
    // The manager is looked up again here because the world can be left while the worker runs. The
    // captured block keeps the object alive until this has run on the main thread.
    auto deliver = [self, finish, block] {
      MapConfigManager* owner = self.Get();
      finish(block.Get(), owner && !owner->_isDestroy);
    };
    Loom::RunAsync([block, deliver] {
      block->InitialRunTimeData();
      Loom::QueueOnMainThread(deliver);
    });
  };
  velk::Ref<Velk::Res::AssetReference> reference = world_map::AsyncLoad(_nameBuilder, arrived);
  if (!reference) return;
  // Still listed means still running, and the load takes the reference over. Otherwise finish has
  // already run without a reference to release, so it is released below.
  auto listed = _actorBlockLoads.find(id);
  if (listed == _actorBlockLoads.end() || listed->second != load) {
    // The load ended inside the call.
    reference->Release();
    return;
  }
  load->reference = std::move(reference);
}

void MapConfigManager::GetMapQuadTree(int32_t id, QuadTreeCallback callBack) {
  // Uses the tree of a held record when there is one; a record whose tree is still loading does
  // not count, and the request then gets a load of its own.
  if (MapConfigData* record = FindRecord(id); record && record->QuadTree) {
    if (!callBack) return;
    if (world_map::IsActive(record->MapQuadTreeAR.Get())) {
      callBack(record->QuadTree.Get());
      return;
    }
    Logger::LogError(fmt::format("MapConfigManager.GetMapQuadTree failed id:{}", id));
    // The caller gets its answer even on failure, as null.
    callBack(nullptr);
    return;
  }
  LoadMapQuadTree(id, std::move(callBack));
}

void MapConfigManager::LoadMapQuadTree(int32_t id, QuadTreeCallback callBack) {
  velk::Weak<MapConfigManager> self(this);
  auto weakReference = std::make_shared<velk::Weak<Velk::Res::AssetReference>>();
  // Tells the code after the load call that the completion has already run inside it, when no
  // reference was known yet to release.
  auto early = std::make_shared<bool>(false);
  auto arrived = [self, weakReference, early, callBack](velk::Object* loaded) {
    MapConfigManager* manager = self.Get();
    if (!weakReference->Get()) *early = true;
    const bool live = manager && !manager->_isDestroy;
    // A caller still gets called after the world was left, but with null.
    if (callBack) callBack(live ? velk::Cast<MapQuadTree>(loaded) : nullptr);
    // The tree is valid during the callback only.
    Velk::Res::AssetReference* reference = weakReference->Get();
    if (!reference) return;
    // Erasing the manager's entry could free the reference, and with it this running completion;
    // the extra hold delays that to the end of the call.
    velk::Ref<Velk::Res::AssetReference> keep(reference);
    reference->Release();
    if (manager)
      std::erase_if(manager->_singleTreeRefs,
                    [reference](const auto& held) { return held.Get() == reference; });
  };
  velk::Ref<Velk::Res::AssetReference> reference =
      world_map::AsyncLoad(fmt::format("Asset/MapQuadTree{}", id), arrived);
  if (!reference) return;
  if (*early) {
    reference->Release();
    return;
  }
  *weakReference = reference.Get();
  _singleTreeRefs.push_back(std::move(reference));
}

bool MapConfigManager::CheckIsDependentBaseQuadTree(int32_t id, MapQuadTree*& base) {
  base = nullptr;
  if (!_indexConfig || id < 0 || size_t(id) >= _indexConfig->IndexConfig.size()) return false;
  // An entry at or above the offset names its base directly: offset + 11 gives base 11 and true. A
  // lower entry gives false and a base by parity: 23 gives 1, 34 gives 10, 37 gives 11. These keys
  // match the trees that LoadWorldBaseConfig loads for a world ten blocks wide.
  const int32_t entry = _indexConfig->IndexConfig[size_t(id)];
  if (entry >= MapQuadTreeIndexConfig::kSharedBaseOffset) {
    base = GetBaseMapQuadTree(entry - MapQuadTreeIndexConfig::kSharedBaseOffset);
    return true;
  }
  // The row and column parities of the entry pick one of the 2 x 2 bases (ten blocks a row).
  base = GetBaseMapQuadTree(((entry / 10) % 2) * 10 + ((entry % 10) % 2));
  return false;
}

MapQuadTree* MapConfigManager::GetBaseMapQuadTree(int32_t index) const {
  auto found = _baseQuadTrees.find(index);
  if (found == _baseQuadTrees.end()) {
    Logger::LogError(fmt::format("MapConfigManager.GetBaseMapQuadTree: no base tree {}", index));
    return nullptr;
  }
  return found->second.Get();
}

MapActor* MapConfigManager::GetMapActor() const { return _mapActor.Get(); }
MapLod* MapConfigManager::GetMapLod() const { return _mapLod.Get(); }
MapVTConfig* MapConfigManager::GetMapVTConfig() const { return _mapVTConfig.Get(); }
MapQuadTreeIndexConfig* MapConfigManager::MapQuadTreeIndexData() const {
  return _indexConfig.Get();
}

MapGlobal* MapConfigManager::GetMapGlobal() const { return _mapGlobal.Get(); }

bool MapConfigManager::IsBlock(int32_t tileId) const {
  return _mapGlobal && _mapGlobal->IsBlock(tileId);
}

float MapConfigManager::GetResLodHeightPoint(int32_t id) const {
  if (!_mapLod) {
    Logger::LogError("MapConfigManager.GetResLodHeightPoint failed: _mapLod is null");
    return -1.0f;
  }
  // Called on every query, so a changed band table would show at once; an unknown id gives -1.
  const LodResLodData* point = _mapLod->GetLodResLData(id);
  return point ? point->HeightPoint : -1.0f;
}

// The table is read for the big world only, so in a small world each id gets the default.
int32_t MapConfigManager::GetEmptyActorLoadPriority(int64_t id) const {
  auto found = _emptyPriority.find(id);
  return found == _emptyPriority.end() ? kDefaultEmptyActorPriority : found->second;
}

void MapConfigManager::Destroy() {
  // Set first, so a completion that arrives during the teardown sees it and stores nothing.
  _isDestroy = true;
  // Records release their references; the map is emptied before a record's teardown can run
  // user code.
  auto records = std::move(_mapConfigs);
  _mapConfigs.clear();
  for (auto& [id, record] : records)
    record->DestroyRecord();
  // Loads under way end with their references; their callers are not called.
  auto actorBlockLoads = std::move(_actorBlockLoads);
  _actorBlockLoads.clear();
  for (auto& [id, load] : actorBlockLoads) {
    // Emptied before the release, so that a completion still to come finds nobody to call.
    load->callbacks.clear();
    ReleaseReference(load->reference);
  }
  ReleaseReference(_mapActorAR);
  ReleaseReference(_mapLodAR);
  ReleaseReference(_mapVTConfigAR);
  ReleaseReference(_indexConfigAR);
  if (_mapGlobal) _mapGlobal->Release();
  ReleaseBaseTrees();
  for (auto& reference : _singleTreeRefs)
    ReleaseReference(reference);
  _singleTreeRefs.clear();
  _mapActor.Reset();
  _mapLod.Reset();
  _mapVTConfig.Reset();
  _indexConfig.Reset();
  _mapGlobal.Reset();
  // Withdrawn only if it still points at this instance; metrics that another instance has
  // published since then stay in place.
  if (GameUtility::TryWorldMapMetrics() == &_metrics) GameUtility::SetWorldMapMetrics(nullptr);
}
