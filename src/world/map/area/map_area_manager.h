// The big world's seasonal territory areas. `MapAreaManager` is the entry the scripts and the map
// call; it asks the scripts for the season and forwards to one of two schemes: in season 0 every
// area is an object of its own, loaded while it overlaps the preview view within its detail range
// and unloaded a few seconds after it was hidden (`MapAreaManagerS0`); in later seasons all areas
// of one asset are drawn each frame with one instanced call (`MapAreaManagerOtherSeason`). Colour
// requests queue and apply one a frame. The big world registers the entry as a module; the season
// managers are singletons that survive their `Destroy` and serve the next visit. Main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "core/events/event_manager.h"
#include "core/framework/manager_base.h"
#include "core/utility/view_port.h"
#include "engine/base/object.h"
#include "engine/math/color.h"
#include "engine/math/matrix4x4.h"
#include "engine/reflect/macros.h"
#include "world/map/area/map_area_data.h"

namespace velk {
class Material;
class MaterialPropertyBlock;
class Mesh;
class SceneObject;
class Transform;
}  // namespace velk
namespace Velk::Res {
class AssetReference;
}  // namespace Velk::Res

class MapAreaQuadtree;

class VELK_REFLECT MapAreaManager : public ModuleManager<MapAreaManager> {
 public:
  /// Reads the season and starts its manager; nothing for season -1.
  void Start() override;
  /// Queues a colour request for the area id (and, up to id 999, for id + 1000).
  void SetMapAreaColor(int32_t id, bool occupy, float r, float g, float b, float a);
  void Tick(float deltaTime) override;
  /// Season 0 only: shows the areas in that view and hides the others.
  void UpdateMapAreaVisible(const ViewPort& viewPort);
  /// The first record with the id, or none.
  std::optional<MapAreaData> GetMapAreaData(int32_t mapAreaId);
  void Destroy() override;

  VELK_PROPERTY int32_t GetMapAreaVersion() const { return mapAreaVersion; }

 private:
  friend class ManagerBase<MapAreaManager>;
  MapAreaManager() = default;

  int32_t mapAreaVersion = -1;
};

/// One season-0 area id's object.
struct MapAreaGameObject {
  velk::Weak<velk::SceneObject> asset;
  velk::Ref<Velk::Res::AssetReference> reference;
  bool isVisible = false;
  bool isDestroy = false;
  /// Real seconds since start-up when hidden; 0 when shown or never hidden.
  float hideTime = 0.0f;
  velk::Weak<velk::Material> shaderMaterial;
  bool occupy = false;
  velk::Color color{1, 1, 1, 1};

  void SetVisible(bool visible);
  void LoadAsset(const MapAreaData& record, velk::Transform* parent);
  void UpdateMaterial();
  void Unload();
  void Destroy();
};

class VELK_REFLECT MapAreaManagerS0 : public ModuleManager<MapAreaManagerS0> {
 public:
  /// The configuration asset, below the season's prefix.
  VELK_NATIVE static constexpr const char* _configPath = "MapAreaConfig";
  /// Seconds between the sweeps that unload areas hidden that long.
  VELK_NATIVE static constexpr float _collectionInterval = 5.0f;

  ~MapAreaManagerS0() override;

  void Start() override;
  void Tick(float deltaTime) override;
  void Destroy() override;
  void SetMapAreaColor(const MapAreaQueueData& request) { _mapAreaQueue.push_back(request); }
  void UpdateMapAreaVisible(const ViewPort& viewPort);
  VELK_NATIVE const MapAreaData* GetMapAreaData(int32_t id) const;

  /// The area object of an id, or null.
  VELK_NATIVE const MapAreaGameObject* GetAreaObject(int32_t id) const;
  VELK_NATIVE const std::vector<int32_t>& LastVisible() const { return _lastVisibleMapArea; }
  VELK_NATIVE size_t QueuedRequests() const { return _mapAreaQueue.size(); }

 private:
  friend class ManagerBase<MapAreaManagerS0>;
  MapAreaManagerS0();

  void OnConfigLoaded(velk::Object* asset);
  void InitQuadTree();
  void UpdateViewMap(IMessage* message);
  void OnLodChange(IMessage* message);
  void Apply(const MapAreaQueueData& request, int32_t id);
  velk::Transform* ParentRoot();

  velk::Ref<Velk::Res::AssetReference> _assetRef;
  velk::Ref<MapAreaConfig> _mapAreaConfig;
  std::unique_ptr<MapAreaQuadtree> _mapAreaQuadtree;
  int32_t _curLod = 0;
  std::vector<int32_t> _lastVisibleMapArea;
  std::vector<int32_t> _found;
  velk::Weak<velk::Transform> _parentRoot;
  float _collectionTime = 0.0f;
  std::map<int32_t, std::unique_ptr<MapAreaGameObject>> _mapAreaDict;
  std::deque<MapAreaQueueData> _mapAreaQueue;
  MessageListener _previewListener;
  MessageListener _lodListener;
};

/// The areas that share one asset, drawn with one instanced call.
struct MapAreaDrawData {
  std::vector<int32_t> mapAreaIdList;
  std::vector<velk::Matrix4x4> uploadMatrixs;
  std::vector<velk::Vector4> mapAreaColorList;
  std::vector<float> mapAreaOccupyStateList;
  velk::Ref<velk::Mesh> mesh;
  velk::Ref<velk::Material> material;
  velk::Ref<velk::MaterialPropertyBlock> materialPropertyBlock;
  int32_t minLod = 0;
  int32_t maxLod = 0;
  velk::Ref<Velk::Res::AssetReference> assetReference;

  void UpdateMaterial();
};

class VELK_REFLECT MapAreaManagerOtherSeason : public ModuleManager<MapAreaManagerOtherSeason> {
 public:
  /// The configuration asset, below the season's prefix.
  VELK_NATIVE static constexpr const char* _configPath = "MapAreaConfig";

  ~MapAreaManagerOtherSeason() override;

  void Start() override;
  /// One queued request, then the draws (none while the player is at home).
  void Tick(float deltaTime) override;
  void Destroy() override;
  void SetMapAreaColor(const MapAreaQueueData& request) { _mapAreaQueue.push_back(request); }
  VELK_NATIVE const MapAreaData* GetMapAreaData(int32_t id) const;

  VELK_NATIVE const MapAreaDrawData* GetDrawData(int32_t id) const;
  VELK_NATIVE size_t DrawDataCount() const { return _mapAreaDrawDataList.size(); }
  /// The detail band the areas are drawn for.
  VELK_NATIVE int32_t CurLod() const { return _curLod; }

 private:
  friend class ManagerBase<MapAreaManagerOtherSeason>;
  MapAreaManagerOtherSeason();

  void OnConfigLoaded(velk::Object* asset);
  void InitRenderData();
  void ClearData();
  void OnLodChange(IMessage* message);
  void Apply(const MapAreaQueueData& request, int32_t id);

  velk::Ref<Velk::Res::AssetReference> _assetRef;
  velk::Ref<MapAreaConfig> _mapAreaConfig;
  int32_t _curLod = 0;
  std::vector<std::shared_ptr<MapAreaDrawData>> _mapAreaDrawDataList;
  std::map<int32_t, std::shared_ptr<MapAreaDrawData>> _mapAreaDrawDict;
  std::deque<MapAreaQueueData> _mapAreaQueue;
  MessageListener _lodListener;
};
