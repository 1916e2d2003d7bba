// The world map that is currently entered: its geometry, the world camera's limits and speeds, the
// world mode and season, and the data assets that the other map parts read. A manager singleton
// without per-frame work: a world scene manager calls `Init` on entering a world and ends the
// singleton on leaving it, so every visit starts from a fresh instance. It owns the world-wide
// assets and the per-block records, each kept loaded by its asset reference.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/framework/manager_base.h"
#include "core/utility/world_map_metrics.h"
#include "engine/base/delegate.h"
#include "engine/math/vector2.h"
#include "engine/reflect/macros.h"

namespace Velk::Res {
class AssetReference;
}  // namespace Velk::Res

class MapActor;
class MapActorBlock;
struct MapActorBlockLoad;
class MapData;
class MapGlobal;
class MapLod;
class MapQuadTree;
class MapQuadTreeIndexConfig;
class MapVTConfig;

/// The kind of world: the shared map of many blocks, or an instance map of one block.
enum class VELK_REFLECT WorldEnum : int32_t {
  BigWorld = 0,
  SmallWorld = 1,
};

class MapConfigData;

/// The loaded assets of one block, shared by reference count by every holder of the block.
class VELK_REFLECT MapConfigData : public velk::Object {
 public:
  using Callback = velk::Delegate<void(MapConfigData*)>;

  VELK_NATIVE MapConfigData();
  VELK_NATIVE ~MapConfigData() override;

  /// The block's data and its decoration tree are both present.
  VELK_NATIVE bool IsDataReady() const;
  /// Clears the waiting callbacks, releases both references, drops the assets, and resets the id
  /// to -1 and the count to 0.
  VELK_NATIVE void DestroyRecord();

  /// Block id; -1 when empty.
  VELK_NATIVE int32_t Id = -1;
  VELK_NATIVE velk::Ref<MapData> Data;
  /// The block's decoration tree; null until loaded.
  VELK_NATIVE velk::Ref<MapQuadTree> QuadTree;
  /// The callers waiting for the record, in the order they asked.
  VELK_NATIVE std::vector<Callback> CallBack;
  VELK_NATIVE velk::Ref<Velk::Res::AssetReference> MapDataAR;
  VELK_NATIVE velk::Ref<Velk::Res::AssetReference> MapQuadTreeAR;
  /// Number of holders.
  VELK_NATIVE int32_t RefCount = 0;
};

class VELK_REFLECT MapConfigManager : public ManagerBase<MapConfigManager> {
 public:
  using InitCallback = velk::Delegate<void()>;
  using ActorBlockCallback = velk::Delegate<void(MapActorBlock*)>;
  using QuadTreeCallback = velk::Delegate<void(MapQuadTree*)>;

  /// Name parts of the map's content.
  static constexpr const char* kAssetFolder = "Asset/";
  static constexpr const char* kSmallWorldPrefix = "S";
  /// The empty-actor priority of ids that the scripts' table does not list.
  static constexpr int32_t kDefaultEmptyActorPriority = 3;

  /// Reads the values from the scripts and starts loading the world's assets; `callBack` runs once
  /// when they are all present. A small world with map id -1 reads the values and loads nothing.
  VELK_NATIVE void Init(InitCallback callBack, WorldEnum worldEnum, int32_t smallWorldMapId);

  /// Empty without a season, else "s" + the season in at least two digits + "_".
  VELK_NATIVE const std::string& GetSeasonFilePrefix();
  /// The terrain model name of the current world; empty in any other mode.
  VELK_NATIVE std::string MapTerrainPrefabName();

  /// Holds the block's record and loads its assets when they are not loaded; `callBack` runs when
  /// the record is ready (at once when it is). Null, with no callback, for a big-world id outside
  /// the world.
  VELK_NATIVE MapConfigData* LoadMapConfig(int32_t id, MapConfigData::Callback callBack);
  /// Drops one hold; the last one destroys the record.
  VELK_NATIVE void ReleaseMapConfig(int32_t id);
  VELK_NATIVE const std::unordered_map<int32_t, velk::Ref<MapConfigData>>& MapConfigs() const {
    return _mapConfigs;
  }
  /// The block's data while its reference is active, else null.
  VELK_NATIVE MapData* GetMapData(int32_t id);

  /// Loads the block's actor blocks afresh, builds their lookup off the main thread and calls back
  /// with them (null once the world was left); they are valid during the callback only. A call
  /// made while a load of the same block is under way waits for that load instead of starting
  /// another one; callers are called back in the order they asked.
  VELK_NATIVE void GetMapActorBlock(int32_t id, ActorBlockCallback callBack);

  /// The block's decoration tree while it is held (at once), else a single load of
  /// "Asset/MapQuadTree" + id whose tree is valid during the callback only.
  VELK_NATIVE void GetMapQuadTree(int32_t id, QuadTreeCallback callBack);
  /// The base tree whose bodies the block takes (out `base`); true when the block shares that
  /// tree's whole structure. False, with no base, without the index or for an id it does not list.
  VELK_NATIVE bool CheckIsDependentBaseQuadTree(int32_t id, VELK_OUT MapQuadTree*& base);
  /// One of the four base trees by its base index; null (logged) for another index.
  VELK_NATIVE MapQuadTree* GetBaseMapQuadTree(int32_t index) const;

  VELK_NATIVE MapActor* GetMapActor() const;
  VELK_NATIVE MapLod* GetMapLod() const;
  VELK_NATIVE MapVTConfig* GetMapVTConfig() const;
  VELK_NATIVE MapQuadTreeIndexConfig* MapQuadTreeIndexData() const;

  /// The big world's tile bitmap; null in a small world.
  VELK_NATIVE MapGlobal* GetMapGlobal() const;
  /// The tile bitmap's answer; false without a bitmap (small world).
  VELK_NATIVE bool IsBlock(int32_t tileId) const;
  /// The camera height of that height point; -1 for a missing point or without detail bands.
  VELK_NATIVE float GetResLodHeightPoint(int32_t id) const;
  /// The load priority of an empty actor by its id; 3 when the table does not list it.
  VELK_NATIVE int32_t GetEmptyActorLoadPriority(int64_t id) const;

  // Values of the table below, with setters where the world cameras and tools change them.
  VELK_NATIVE float GetLogicSize() const { return _metrics.LogicSize; }
  VELK_NATIVE void SetLogicSize(float value) { _metrics.LogicSize = value; }
  VELK_NATIVE velk::Vector2 GetWorldSize() const { return _metrics.WorldSize; }
  VELK_NATIVE void SetWorldSize(velk::Vector2 value) { _metrics.WorldSize = value; }
  VELK_NATIVE velk::Vector2 GetMapSize() const { return _metrics.MapSize; }
  VELK_NATIVE void SetMapSize(velk::Vector2 value) { _metrics.MapSize = value; }
  VELK_NATIVE velk::Vector2 GetMapCellCount() const { return _metrics.MapCellCount; }
  VELK_PROPERTY velk::Vector2 GetWorldRealSize() const { return _metrics.WorldRealSize; }
  VELK_NATIVE velk::Vector2 GetMapCellLogicSize() const { return _metrics.MapCellLogicSize; }
  VELK_NATIVE int32_t GetMaxTileId() const { return _maxTileId; }
  VELK_NATIVE int32_t GetClientMapMaxId() const { return _clientMapMaxId; }
  VELK_NATIVE velk::Vector2 GetClientFogWorldRealSize() const { return _clientFogWorldRealSize; }
  VELK_NATIVE velk::Vector2 GetClientWorldBeginPos() const { return _metrics.ClientWorldBeginPos; }
  VELK_NATIVE velk::Vector2 GetClientFogMapLogicSize() const { return _clientFogMapLogicSize; }
  VELK_NATIVE WorldEnum GetCurWorldMode() const { return _curWorldMode; }
  VELK_NATIVE void SetCurWorldMode(WorldEnum value);
  VELK_NATIVE int32_t GetSmallWorldMapId() const { return _smallWorldMapId; }
  VELK_NATIVE int32_t GetMaxLodIdAllLoad() const { return _maxLodIdAllLoad; }
  VELK_NATIVE void SetMaxLodIdAllLoad(int32_t value) { _maxLodIdAllLoad = value; }
  VELK_NATIVE float GetCaslteRadius() const { return _caslteRadius; }
  VELK_NATIVE void SetCaslteRadius(float value) { _caslteRadius = value; }
  VELK_NATIVE float GetYRotation() const { return _yRotation; }
  VELK_NATIVE void SetYRotation(float value) { _yRotation = value; }

  // The world camera's values.
  VELK_NATIVE float GetMinCameraFov() const { return _minCameraFov; }
  VELK_NATIVE void SetMinCameraFov(float value) { _minCameraFov = value; }
  VELK_NATIVE float GetMaxCameraFov() const { return _maxCameraFov; }
  VELK_NATIVE void SetMaxCameraFov(float value) { _maxCameraFov = value; }
  VELK_NATIVE float GetMinCameraHeight() const { return _minCameraHeight; }
  VELK_NATIVE void SetMinCameraHeight(float value) { _minCameraHeight = value; }
  VELK_NATIVE float GetMaxCameraHeight() const { return _maxCameraHeight; }
  VELK_NATIVE void SetMaxCameraHeight(float value) { _maxCameraHeight = value; }
  VELK_NATIVE float GetMinCameraRotationX() const { return _minCameraRotationX; }
  VELK_NATIVE void SetMinCameraRotationX(float value) { _minCameraRotationX = value; }
  VELK_NATIVE float GetMaxCameraRotationX() const { return _maxCameraRotationX; }
  VELK_NATIVE void SetMaxCameraRotationX(float value) { _maxCameraRotationX = value; }
  VELK_NATIVE float GetDefaultCameraHeight() const { return _defaultCameraHeight; }
  VELK_NATIVE void SetDefaultCameraHeight(float value) { _defaultCameraHeight = value; }
  VELK_NATIVE float GetCameraCtrlHeight() const { return _cameraCtrlHeight; }
  VELK_NATIVE void SetCameraCtrlHeight(float value) { _cameraCtrlHeight = value; }
  VELK_NATIVE float GetOutCityCamHeight() const { return _outCityCamHeight; }
  VELK_NATIVE void SetOutCityCamHeight(float value) { _outCityCamHeight = value; }
  VELK_NATIVE float GetBigWorldCityHeight() const { return _bigWorldCityHeight; }
  VELK_NATIVE void SetBigWorldCityHeight(float value) { _bigWorldCityHeight = value; }
  VELK_NATIVE float GetCamMaxScaleSpeed() const { return _camMaxScaleSpeed; }
  VELK_NATIVE void SetCamMaxScaleSpeed(float value) { _camMaxScaleSpeed = value; }
  VELK_NATIVE float GetCamMinScaleSpeed() const { return _camMinScaleSpeed; }
  VELK_NATIVE void SetCamMinScaleSpeed(float value) { _camMinScaleSpeed = value; }
  VELK_NATIVE float GetCamStaticScaleSpeed() const { return _camStaticScaleSpeed; }
  VELK_NATIVE void SetCamStaticScaleSpeed(float value) { _camStaticScaleSpeed = value; }
  VELK_NATIVE float GetCamBottomSpringSpeed() const { return _camBottomSpringSpeed; }
  VELK_NATIVE void SetCamBottomSpringSpeed(float value) { _camBottomSpringSpeed = value; }

  /// Season number; -1 for none.
  VELK_NATIVE int32_t SeasonNum = -1;
  /// Number of empty-actor priority levels.
  VELK_NATIVE int32_t PriorityLvCount = 0;

  /// Releases every asset and record; loads that arrive later release their own references.
  VELK_NATIVE void Destroy() override;
  /// Actor-block loads under way (for inspection).
  VELK_NATIVE size_t PendingActorBlockLoads() const { return _actorBlockLoads.size(); }
  VELK_NATIVE bool IsDestroyed() const { return _isDestroy; }

 private:
  friend class ManagerBase<MapConfigManager>;
  MapConfigManager();
  ~MapConfigManager() override;

  void ReadCommonValues();
  void ReadSmallWorldValues();
  void ReadBigWorldValues();
  void UpdateDerivedValues();
  void OnSmallWorldBlockReady(MapConfigData* record);
  void LoadWorldBaseConfig();
  void LoadWorldAsset(const std::string& name, void (MapConfigManager::*store)(velk::Object*));
  void StoreMapActor(velk::Object* loaded);
  void StoreMapLod(velk::Object* loaded);
  void StoreMapVTConfig(velk::Object* loaded);
  void StoreIndexConfig(velk::Object* loaded);
  void CheckWorldComplete();
  void OnBlockAssetLoaded(int32_t id, velk::Object* loaded);
  std::string BlockAssetName(const char* kind, int32_t id);
  MapConfigData* FindRecord(int32_t id) const;
  void LoadBaseQuadTree(int32_t index);
  void ReleaseBaseTrees();
  void LoadBlockTree(MapConfigData* record);
  void LoadMapActorBlock(int32_t id, ActorBlockCallback callBack);
  void LoadMapQuadTree(int32_t id, QuadTreeCallback callBack);

  WorldMapMetrics _metrics;
  int32_t _maxTileId = 0;
  int32_t _clientMapMaxId = 0;
  velk::Vector2 _clientFogWorldRealSize;
  velk::Vector2 _clientFogMapLogicSize;
  WorldEnum _curWorldMode = WorldEnum::BigWorld;
  int32_t _smallWorldMapId = -1;
  int32_t _maxLodIdAllLoad = 0;
  float _caslteRadius = 0.0f;
  float _yRotation = 0.0f;
  float _minCameraFov = 0.0f;
  float _maxCameraFov = 0.0f;
  float _minCameraHeight = 0.0f;
  float _maxCameraHeight = 0.0f;
  float _minCameraRotationX = 0.0f;
  float _maxCameraRotationX = 0.0f;
  float _defaultCameraHeight = 0.0f;
  float _cameraCtrlHeight = 0.0f;
  float _outCityCamHeight = 0.0f;
  float _bigWorldCityHeight = 0.0f;
  float _camMaxScaleSpeed = 0.0f;
  float _camMinScaleSpeed = 0.0f;
  float _camStaticScaleSpeed = 0.0f;
  float _camBottomSpringSpeed = 0.0f;
  std::unordered_map<int64_t, int32_t> _emptyPriority;
  std::string _seasonPrefix;
  bool _seasonPrefixBuilt = false;
  std::string _nameBuilder;

  InitCallback _initCallBack;
  velk::Ref<MapActor> _mapActor;
  velk::Ref<MapLod> _mapLod;
  velk::Ref<MapVTConfig> _mapVTConfig;
  velk::Ref<MapQuadTreeIndexConfig> _indexConfig;
  velk::Ref<MapGlobal> _mapGlobal;
  velk::Ref<Velk::Res::AssetReference> _mapActorAR;
  velk::Ref<Velk::Res::AssetReference> _mapLodAR;
  velk::Ref<Velk::Res::AssetReference> _mapVTConfigAR;
  velk::Ref<Velk::Res::AssetReference> _indexConfigAR;
  std::unordered_map<int32_t, velk::Ref<MapConfigData>> _mapConfigs;
  // The actor-block loads under way, one per block, shared with their completions.
  std::unordered_map<int32_t, std::shared_ptr<MapActorBlockLoad>> _actorBlockLoads;
  std::map<int32_t, velk::Ref<MapQuadTree>> _baseQuadTrees;
  std::vector<velk::Ref<Velk::Res::AssetReference>> _baseQuadTreeRefs;
  std::vector<velk::Ref<Velk::Res::AssetReference>> _singleTreeRefs;
  bool _isDestroy = false;
};
