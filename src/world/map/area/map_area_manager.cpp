/*
 * Shows the territory areas of the big world in one of two ways, chosen by the scripts' season
 * number. MapAreaManager only forwards: season 0 streams one scene object per area id, found
 * through a quadtree over the camera's view, while later seasons draw instanced meshes grouped by
 * asset path. Both load a configuration asset first, follow the detail band through LodChange and
 * take one colour request per Tick from a queue. Requests made before the areas are known wait in
 * that queue.
 */
#include "world/map/area/map_area_manager.h"

#include <algorithm>

#include "assets/system/asset_reference.h"
#include "common/camera/camera_manager.h"
#include "common/hooks/world_facade_hooks.h"
#include "common/lod/map_lod.h"
#include "engine/anim/template_instance.h"
#include "engine/base/clock.h"
#include "engine/gfx/command_buffer.h"
#include "engine/gfx/material.h"
#include "engine/gfx/mesh.h"
#include "engine/gfx/renderer.h"
#include "engine/math/quaternion.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "script/lua_manager.h"
#include "world/map/area/map_area_quadtree.h"
#include "world/map/config/map_asset_load.h"
#include "world/map/config/map_config_manager.h"
#include "world/map/detail/lod_manager.h"

namespace {

// Sum of squared differences over all four channels, with no square root. Against kSameColour, a
// single channel must differ by about 0.00001 to count as a change.
float ColourDistance(const velk::Color& a, const velk::Color& b) {
  const float r = a.r - b.r;
  const float g = a.g - b.g;
  const float bl = a.b - b.b;
  const float al = a.a - b.a;
  return r * r + g * g + bl * bl + al * al;
}

float ColourDistance(const velk::Vector4& a, const velk::Color& b) {
  return ColourDistance(velk::Color(a.x, a.y, a.z, a.w), b);
}

velk::Color ColourOf(const MapAreaQueueData& request) {
  return {request.r, request.g, request.b, request.a};
}

// A request for an id up to 999 also colours its pair id + 1000.
template <class Apply>
void ApplyWithPair(const MapAreaQueueData& request, Apply&& apply) {
  // A request for 12 colours 12 and 1012, one for 999 also colours 1999, and one for 1000 or above
  // stands alone. Receivers skip ids they don't know, so a missing pair does no harm.
  apply(request.id);
  if (request.id <= map_area::kPairedIdLimit) apply(request.id + map_area::kPairedIdOffset);
}

// Empties the reference after releasing it, so a second call on the same one does nothing.
void ReleaseReference(velk::Ref<Velk::Res::AssetReference>& reference) {
  if (reference) reference->Release();
  reference.Reset();
}

}  // namespace

// ---- records ----

const MapAreaData* MapAreaConfig::Find(int32_t id) const {
  for (const MapAreaData& record : mapAreaDataList) {
    // Ids may repeat and the first in list order wins. The pointer refers into the list, so it
    // lasts no longer than the configuration and its list do.
    if (record.id == id) return &record;
  }
  return nullptr;
}

std::string map_area::ConfigPath(const char* name) {
  MapConfigManager* config = MapConfigManager::Instance();
  return "Asset/" + config->GetSeasonFilePrefix() + name;
}

int32_t map_area::SeasonNum() {
  LuaManager* lua = LuaManager::TryInstance();
  // Without a Lua manager the answer is -1, which the Start methods take as a reason to load
  // nothing.
  return lua ? lua->CallLuaIntFunc("GlobalConfig.GetSeasonNum", {}) : -1;
}

int32_t map_area::CurrentBand() {
  const LodManager* lods = LodManager::TryInstance();
  const LodData* band = lods ? lods->GetCurLod() : nullptr;
  return band ? band->Id : 0;
}

// ---- the entry ----

void MapAreaManager::Start() {
  ModuleManager<MapAreaManager>::Start();
  // Stored once per Start, and the other methods branch on the stored value, so a season change
  // shows only after the next Start. Anything but 0 is forwarded to the later-season manager
  // there, -1 included.
  mapAreaVersion = map_area::SeasonNum();
  if (mapAreaVersion == -1) return;
  if (mapAreaVersion == 0) {
    MapAreaManagerS0::Instance()->Start();
  } else {
    MapAreaManagerOtherSeason::Instance()->Start();
  }
}

void MapAreaManager::SetMapAreaColor(int32_t id, bool occupy, float r, float g, float b, float a) {
  // The fields are filled by position: occupy comes last in the record although it is the second
  // parameter.
  const MapAreaQueueData request{id, r, g, b, a, occupy};
  if (mapAreaVersion == 0) {
    MapAreaManagerS0::Instance()->SetMapAreaColor(request);
  } else {
    MapAreaManagerOtherSeason::Instance()->SetMapAreaColor(request);
  }
}

void MapAreaManager::Tick(float deltaTime) {
  if (mapAreaVersion == 0) {
    MapAreaManagerS0::Instance()->Tick(deltaTime);
  } else {
    MapAreaManagerOtherSeason::Instance()->Tick(deltaTime);
  }
}

void MapAreaManager::UpdateMapAreaVisible(const ViewPort& viewPort) {
  // Later seasons have no objects to stream; their Tick checks only the band and whether the
  // player is at home.
  if (mapAreaVersion == 0) MapAreaManagerS0::Instance()->UpdateMapAreaVisible(viewPort);
}

std::optional<MapAreaData> MapAreaManager::GetMapAreaData(int32_t mapAreaId) {
  const MapAreaData* record =
      mapAreaVersion == 0 ? MapAreaManagerS0::Instance()->GetMapAreaData(mapAreaId)
                          : MapAreaManagerOtherSeason::Instance()->GetMapAreaData(mapAreaId);
  if (!record) return std::nullopt;
  // Returns a copy, so the caller's record stays valid after the configuration is released.
  return *record;
}

void MapAreaManager::Destroy() {
  ModuleManager<MapAreaManager>::Destroy();
  if (mapAreaVersion == 0) {
    if (auto* season = MapAreaManagerS0::TryInstance()) season->Destroy();
  } else if (auto* season = MapAreaManagerOtherSeason::TryInstance()) {
    season->Destroy();
  }
}

// ---- one season-0 area ----

void MapAreaGameObject::SetVisible(bool visible) {
  // A repeated call must not pass, or hiding an already hidden area would renew hideTime and put
  // off its unloading.
  if (visible == isVisible) return;
  isVisible = visible;
  if (velk::SceneObject* instance = asset.Get()) instance->SetActive(visible);
  // The stamp is real time since startup, and 0 means that no unloading is due.
  hideTime = visible ? 0.0f : velk::Time::RealtimeSinceStartup();
}

void MapAreaGameObject::LoadAsset(const MapAreaData& record, velk::Transform* parent) {
  // The view update calls this for each area it finds, so a loaded, loading, hidden or destroyed
  // area has to be turned away here.
  if (asset || reference || !isVisible || isDestroy) return;
  // The parent can disappear while the asset loads, hence the weak reference.
  velk::Weak<velk::Transform> under(parent);
  const velk::Vector3 position = record.worldPos;
  // The object lives in the manager's table for as long as it can be loaded.
  reference = world_map::AsyncLoad(record.assetPath, [this, under, position](velk::Object* loaded) {
    // The area may have been hidden while loading. Dropping the reference lets a later LoadAsset
    // try again, which a reference left in place would block.
    if (!velk::IsTemplateAsset(loaded) || !isVisible || isDestroy) {
      ReleaseReference(reference);
      return;
    }
    velk::SceneObject* instance = velk::InstantiateTemplate(loaded, under.Get());
    if (!instance) {
      ReleaseReference(reference);
      return;
    }
    velk::Transform* transform = instance->GetTransform();
    transform->SetPosition(position);
    transform->SetLocalScale(velk::Vector3::One());
    transform->SetRotation(velk::Quaternion::Identity());
    instance->SetActive(true);
    asset = instance;
    auto* renderer = instance->GetComponentInChildren<velk::Renderer>(true);
    // The renderer's shared material is taken, so colours are written to that material and not to
    // a copy made for this instance.
    shaderMaterial = renderer ? renderer->GetSharedMaterial() : nullptr;
    // Applies the colour and occupation that arrived while there was no material to write to.
    UpdateMaterial();
  });
}

void MapAreaGameObject::UpdateMaterial() {
  velk::Material* material = shaderMaterial.Get();
  if (!material) return;
  material->SetColor("_MainColor", color);
  material->SetInt("_Occupy", occupy ? 1 : 0);
}

// Gives back the asset and destroys the instance, but leaves color and occupy alone, so a reloaded
// area looks as it did before.
void MapAreaGameObject::Unload() {
  ReleaseReference(reference);
  if (velk::SceneObject* instance = asset.Get()) instance->Destroy();
  asset.Reset();
  shaderMaterial.Reset();
}

void MapAreaGameObject::Destroy() {
  Unload();
  // From here on LoadAsset refuses, and a load still under way drops its result.
  isDestroy = true;
}

// ---- season 0 ----

MapAreaManagerS0::MapAreaManagerS0() {
  // The listeners are kept as members because removal in Destroy needs the same ones that Start
  // added.
  _previewListener = MessageListener(this, &MapAreaManagerS0::UpdateViewMap);
  _lodListener = MessageListener(this, &MapAreaManagerS0::OnLodChange);
}

MapAreaManagerS0::~MapAreaManagerS0() {
  // Pending loads complete into the area objects: cancel them before the objects go.
  for (auto& [id, object] : _mapAreaDict)
    object->Unload();
}

void MapAreaManagerS0::Start() {
  if (map_area::SeasonNum() == -1) return;
  EventManager* events = EventManager::Instance();
  events->AddListener(EEventType::CameraPreviewChange, _previewListener);
  events->AddListener(EEventType::LodChange, _lodListener);
  // The manager outlives a visit, and the band manager enters a visit's first band without
  // announcing it: the band of the last visit (high above, where areas show) must not carry over.
  _curLod = map_area::CurrentBand();
  _mapAreaDict.clear();
  _mapAreaQueue.clear();
  // Gives up the configuration request of an earlier Start before a new one is made.
  ReleaseReference(_assetRef);
  velk::Weak<MapAreaManagerS0> self(this);
  _assetRef = world_map::AsyncLoad(map_area::ConfigPath(_configPath), [self](velk::Object* loaded) {
    if (MapAreaManagerS0* manager = self.Get()) manager->OnConfigLoaded(loaded);
  });
}

void MapAreaManagerS0::OnConfigLoaded(velk::Object* asset) {
  auto* config = velk::Cast<MapAreaConfig>(asset);
  if (!config) return;
  _mapAreaConfig = velk::Ref<MapAreaConfig>(config);
  // The tree can only be built now, since it is filled from the records of the loaded
  // configuration.
  InitQuadTree();
}

void MapAreaManagerS0::InitQuadTree() {
  const velk::Vector2 size = MapConfigManager::Instance()->GetWorldRealSize();
  // The tree covers the ground from the world's origin to its full size, x across and z as the
  // rectangle's second axis.
  _mapAreaQuadtree = std::make_unique<MapAreaQuadtree>(0, velk::Rect{0, 0, size.x, size.y});
  std::vector<MapAreaData>& records = _mapAreaConfig->mapAreaDataList;
  for (size_t i = 0; i < records.size(); ++i) {
    // Written before Insert because the tree answers queries with these indexes, which are then
    // used to address the list.
    records[i].index = int32_t(i);
    _mapAreaQuadtree->Insert(records[i]);
    auto& object = _mapAreaDict[records[i].id];
    // Records that share an id share one object, so the table can be smaller than the list.
    if (!object) object = std::make_unique<MapAreaGameObject>();
  }
  // Shows what is in view at once; otherwise the areas would wait for the next camera or band
  // event.
  UpdateViewMap(nullptr);
}

velk::Transform* MapAreaManagerS0::ParentRoot() {
  // Searched by name only while nothing is held, so a root that was destroyed is looked up again.
  if (!_parentRoot) {
    velk::SceneObject* found = velk::SceneObject::Find(map_area::kParentName);
    _parentRoot = found ? found->GetTransform() : nullptr;
  }
  return _parentRoot.Get();
}

void MapAreaManagerS0::UpdateMapAreaVisible(const ViewPort& viewPort) {
  // Camera events can arrive before the configuration has loaded.
  if (!_mapAreaQuadtree || !_mapAreaConfig) return;
  const std::vector<MapAreaData>& records = _mapAreaConfig->mapAreaDataList;
  const std::vector<int32_t>& retrieved = _mapAreaQuadtree->Retrieve(viewPort.GetRectInfo());
  _found.assign(retrieved.begin(), retrieved.end());
  // Hides what has left the view. If the last pass held 3 and 5 and this one finds 5 and 8, only 3
  // is hidden here. This must run before the loop that shows areas, so that an id shared by a
  // leaving and a staying record ends as the staying one decides.
  for (int32_t index : _lastVisibleMapArea) {
    if (std::find(_found.begin(), _found.end(), index) != _found.end()) continue;
    // The remembered indexes are kept across visits and may come from a longer list than the
    // present one.
    if (index < 0 || size_t(index) >= records.size()) continue;
    if (auto found = _mapAreaDict.find(records[size_t(index)].id); found != _mapAreaDict.end())
      found->second->SetVisible(false);
  }
  _lastVisibleMapArea.clear();
  velk::Transform* parent = ParentRoot();
  for (int32_t index : _found) {
    const MapAreaData& record = records[size_t(index)];
    auto found = _mapAreaDict.find(record.id);
    if (found == _mapAreaDict.end()) continue;
    MapAreaGameObject& object = *found->second;
    // Both ends count: a range of 3 to 5 shows the area in band 5 and hides it in band 6.
    object.SetVisible(record.lodVisibleMin <= _curLod && _curLod <= record.lodVisibleMax);
    // Has to follow SetVisible, because it loads nothing for a hidden area.
    object.LoadAsset(record, parent);
    // Remembered even when the band hides the area, as the list holds what is in view and not what
    // is shown.
    _lastVisibleMapArea.push_back(index);
  }
}

void MapAreaManagerS0::UpdateViewMap(IMessage*) {
  const CameraManager* cameras = CameraManager::TryInstance();
  // Without a camera manager an empty default view port is used. The message itself is not read,
  // which is why other methods can pass null.
  UpdateMapAreaVisible(cameras ? cameras->GetPreviewPort() : ViewPort());
}

void MapAreaManagerS0::OnLodChange(IMessage* message) {
  auto* change = dynamic_cast<LodIdChange*>(message);
  // A message for the current band would only repeat the same view query.
  if (!change || change->lodId == _curLod) return;
  _curLod = change->lodId;
  UpdateViewMap(nullptr);
}

void MapAreaManagerS0::Tick(float deltaTime) {
  if (!_mapAreaQuadtree || !_mapAreaConfig) return;
  _collectionTime += deltaTime;
  // Sweeps once per interval and unloads areas hidden for at least that long, so an area goes
  // roughly one to two intervals after it left. A quick return within that time finds it still
  // loaded.
  if (_collectionTime >= _collectionInterval) {
    _collectionTime = 0.0f;
    const float now = velk::Time::RealtimeSinceStartup();
    for (const MapAreaData& record : _mapAreaConfig->mapAreaDataList) {
      auto found = _mapAreaDict.find(record.id);
      if (found == _mapAreaDict.end()) continue;
      MapAreaGameObject& object = *found->second;
      if (object.hideTime > 0.0f && now - object.hideTime >= _collectionInterval) {
        object.Unload();
        // Resetting the stamp keeps later sweeps from unloading the same area again.
        object.hideTime = 0.0f;
      }
    }
  }
  if (_mapAreaQueue.empty() || _mapAreaDict.empty()) return;
  // Copied before the pop, which destroys the queued element. One request per Tick spreads a burst
  // over several frames.
  const MapAreaQueueData request = _mapAreaQueue.front();
  _mapAreaQueue.pop_front();
  ApplyWithPair(request, [&](int32_t id) { Apply(request, id); });
}

void MapAreaManagerS0::Apply(const MapAreaQueueData& request, int32_t id) {
  auto found = _mapAreaDict.find(id);
  if (found == _mapAreaDict.end()) return;
  MapAreaGameObject& object = *found->second;
  const velk::Color colour = ColourOf(request);
  // Skips the material only when colour and occupation both match. A request that changes just the
  // occupation still goes through.
  if (ColourDistance(object.color, colour) < map_area::kSameColour &&
      object.occupy == request.occupy) {
    return;
  }
  object.color = colour;
  object.occupy = request.occupy;
  // With no instance loaded this writes nothing, but the fields above keep the request until
  // LoadAsset finishes.
  object.UpdateMaterial();
}

const MapAreaData* MapAreaManagerS0::GetMapAreaData(int32_t id) const {
  return _mapAreaConfig ? _mapAreaConfig->Find(id) : nullptr;
}

const MapAreaGameObject* MapAreaManagerS0::GetAreaObject(int32_t id) const {
  auto found = _mapAreaDict.find(id);
  return found == _mapAreaDict.end() ? nullptr : found->second.get();
}

void MapAreaManagerS0::Destroy() {
  ModuleManager<MapAreaManagerS0>::Destroy();
  // The event manager may already be gone when the world is torn down.
  if (EventManager* events = EventManager::TryInstance()) {
    events->RemoveListener(EEventType::CameraPreviewChange, _previewListener);
    events->RemoveListener(EEventType::LodChange, _lodListener);
  }
  ReleaseReference(_assetRef);
  // Objects are destroyed before the table is cleared, because their pending loads call back into
  // them through a plain pointer.
  for (auto& [id, object] : _mapAreaDict)
    object->Destroy();
  _mapAreaDict.clear();
  _mapAreaConfig.Reset();
  // With tree and configuration gone, Tick and UpdateMapAreaVisible return at once until the next
  // load.
  _mapAreaQuadtree.reset();
}

// ---- later seasons ----

void MapAreaDrawData::UpdateMaterial() {
  // Colours may change before the model has loaded; the lists keep them and the load callback
  // calls this again.
  if (!material) return;
  if (!materialPropertyBlock) materialPropertyBlock = velk::MakeRef<velk::MaterialPropertyBlock>();
  // The block is rebuilt whole from both lists. Slot i in them belongs to matrix i of the
  // instanced draw, so their order must not drift apart.
  materialPropertyBlock->Clear();
  materialPropertyBlock->SetVectorArray("_MainColor", mapAreaColorList);
  materialPropertyBlock->SetFloatArray("_Occupy", mapAreaOccupyStateList);
}

MapAreaManagerOtherSeason::MapAreaManagerOtherSeason() {
  _lodListener = MessageListener(this, &MapAreaManagerOtherSeason::OnLodChange);
}

MapAreaManagerOtherSeason::~MapAreaManagerOtherSeason() { ClearData(); }

void MapAreaManagerOtherSeason::Start() {
  if (map_area::SeasonNum() == -1) return;
  EventManager::Instance()->AddListener(EEventType::LodChange, _lodListener);
  // As in season 0: the band of the last visit does not carry over.
  _curLod = map_area::CurrentBand();
  ReleaseReference(_assetRef);
  // Held weakly so that a configuration arriving after the manager is gone is ignored.
  velk::Weak<MapAreaManagerOtherSeason> self(this);
  _assetRef = world_map::AsyncLoad(map_area::ConfigPath(_configPath), [self](velk::Object* loaded) {
    if (MapAreaManagerOtherSeason* manager = self.Get()) manager->OnConfigLoaded(loaded);
  });
}

void MapAreaManagerOtherSeason::OnConfigLoaded(velk::Object* asset) {
  auto* config = velk::Cast<MapAreaConfig>(asset);
  if (!config) return;
  _mapAreaConfig = velk::Ref<MapAreaConfig>(config);
  InitRenderData();
}

// Releasing the lists and the table drops the last lasting owners of the draw data, so a mesh load
// still pending finds its weak pointer expired and stops.
void MapAreaManagerOtherSeason::ClearData() {
  for (auto& data : _mapAreaDrawDataList)
    ReleaseReference(data->assetReference);
  _mapAreaDrawDataList.clear();
  _mapAreaDrawDict.clear();
}

void MapAreaManagerOtherSeason::InitRenderData() {
  ClearData();
  // Lives only during this build and finds the group for a path: three records over two paths give
  // two groups, two loads and two instanced draws.
  std::map<std::string, std::shared_ptr<MapAreaDrawData>> byPath;
  for (const MapAreaData& record : _mapAreaConfig->mapAreaDataList) {
    auto& data = byPath[record.assetPath];
    if (!data) {
      data = std::make_shared<MapAreaDrawData>();
      // Only a starting capacity; a group can grow past it.
      data->mapAreaIdList.reserve(64);
      data->uploadMatrixs.reserve(64);
      _mapAreaDrawDataList.push_back(data);
      // The callback must not own the group, or a pending load would keep it alive after
      // ClearData.
      std::weak_ptr<MapAreaDrawData> weak = data;
      data->assetReference = world_map::AsyncLoad(record.assetPath, [weak](velk::Object* loaded) {
        std::shared_ptr<MapAreaDrawData> target = weak.lock();
        if (!target) return;
        // The mesh and material are read off a throw-away instance of the model.
        velk::SceneObject* instance = velk::InstantiateTemplate(loaded);
        if (!instance) return;
        if (auto* filter = instance->GetComponentInChildren<velk::MeshFilter>(true))
          target->mesh = velk::Ref<velk::Mesh>(filter->GetSharedMesh());
        if (auto* renderer = instance->GetComponentInChildren<velk::Renderer>(true))
          target->material = velk::Ref<velk::Material>(renderer->GetSharedMaterial());
        // The group now holds its own references to mesh and material, so the instance is no
        // longer needed.
        instance->Destroy();
        target->UpdateMaterial();
      });
    }
    // Several ids can point to the same group; Apply then finds the right slots through
    // mapAreaIdList.
    _mapAreaDrawDict[record.id] = data;
    data->mapAreaIdList.push_back(record.id);
    // Each record adds one entry to the id, colour, occupation and matrix lists, which keeps them
    // the same length. Areas begin white and unoccupied.
    data->mapAreaColorList.emplace_back(1.0f, 1.0f, 1.0f, 1.0f);
    data->mapAreaOccupyStateList.push_back(0.0f);
    // The band range belongs to the whole group and the last record read sets it, so records with
    // one asset path need equal ranges.
    data->minLod = record.lodVisibleMin;
    data->maxLod = record.lodVisibleMax;
    data->uploadMatrixs.push_back(velk::Matrix4x4::TRS(
        record.worldPos, velk::Quaternion::Euler(0, record.rotate, 0), velk::Vector3::One()));
  }
}

void MapAreaManagerOtherSeason::Tick(float deltaTime) {
  // Requests wait until the table has been filled; taken earlier, they would find no area and be
  // lost.
  if (!_mapAreaQueue.empty() && !_mapAreaDrawDict.empty()) {
    const MapAreaQueueData request = _mapAreaQueue.front();
    _mapAreaQueue.pop_front();
    ApplyWithPair(request, [&](int32_t id) { Apply(request, id); });
  }
  // Only the drawing stops at home. The colour queue above goes on, so the areas are up to date on
  // return.
  if (WorldFacade().IsInHome()) return;
  for (const auto& data : _mapAreaDrawDataList) {
    // Groups whose model is still loading, or lacks a mesh or material, are passed over.
    if (!data->mesh || !data->material) continue;
    if (_curLod < data->minLod || _curLod > data->maxLod) continue;
    // An instanced draw lasts for one frame, so it is issued again on each Tick; 0 selects the
    // first submesh.
    velk::Graphics::DrawMeshInstanced(data->mesh.Get(), 0, data->material.Get(),
                                      data->uploadMatrixs, data->materialPropertyBlock.Get());
  }
}

void MapAreaManagerOtherSeason::Apply(const MapAreaQueueData& request, int32_t id) {
  auto found = _mapAreaDrawDict.find(id);
  if (found == _mapAreaDrawDict.end()) return;
  MapAreaDrawData& data = *found->second;
  // An unoccupied area goes back to plain white whatever colour the request carries.
  const velk::Color target = request.occupy ? ColourOf(request) : velk::Color(1, 1, 1, 1);
  const float occupied = request.occupy ? 1.0f : 0.0f;
  // An id can fill several slots of the group. The flag gathers their changes into a single upload
  // after the loop.
  bool changed = false;
  for (size_t i = 0; i < data.mapAreaIdList.size(); ++i) {
    if (data.mapAreaIdList[i] != id) continue;
    // Compared with the target rather than the request, so clearing an already white, unoccupied
    // area uploads nothing.
    if (ColourDistance(data.mapAreaColorList[i], target) < map_area::kSameColour &&
        data.mapAreaOccupyStateList[i] == occupied) {
      continue;
    }
    data.mapAreaColorList[i] = {target.r, target.g, target.b, target.a};
    data.mapAreaOccupyStateList[i] = occupied;
    changed = true;
  }
  if (changed) data.UpdateMaterial();
}

void MapAreaManagerOtherSeason::OnLodChange(IMessage* message) {
  // Nothing is redrawn here; the next Tick compares the groups with the new band.
  if (auto* change = dynamic_cast<LodIdChange*>(message)) _curLod = change->lodId;
}

const MapAreaData* MapAreaManagerOtherSeason::GetMapAreaData(int32_t id) const {
  return _mapAreaConfig ? _mapAreaConfig->Find(id) : nullptr;
}

// The pointer is borrowed from the group's shared owner and ends with ClearData, which also runs
// when a configuration is loaded again.
const MapAreaDrawData* MapAreaManagerOtherSeason::GetDrawData(int32_t id) const {
  auto found = _mapAreaDrawDict.find(id);
  return found == _mapAreaDrawDict.end() ? nullptr : found->second.get();
}

void MapAreaManagerOtherSeason::Destroy() {
  ModuleManager<MapAreaManagerOtherSeason>::Destroy();
  if (EventManager* events = EventManager::TryInstance())
    events->RemoveListener(EEventType::LodChange, _lodListener);
  ReleaseReference(_assetRef);
  // Cancels the mesh loads and empties the draw list, so a later Tick has nothing to draw.
  ClearData();
  _mapAreaConfig.Reset();
}
