/*
 * Swaps the detailed terrain of the loaded blocks for baked quads when the camera is far, and back
 * again when it is near. `Init` loads the shader and then builds the whole-world quad and the
 * boundaries. A detail change at or above the first baked level is deferred to `Tick`, which picks
 * the level in each block record and starts the loads; the detailed terrain is hidden once the
 * last pending block reports. Going below the first level works in reverse: the baked models are
 * dropped after the detailed terrain of the blocks has loaded.
 */
#include "world/map/vt/map_vt_terrain_manager.h"

#include "assets/facade/res_manager.h"
#include "assets/system/asset_reference.h"
#include "common/camera/camera_manager.h"
#include "common/camera/scene_camera_helper.h"
#include "common/lod/map_lod.h"
#include "core/defines/game_define.h"
#include "core/events/event_manager.h"
#include "core/utility/game_utility.h"
#include "engine/anim/template_instance.h"
#include "engine/content/texture_asset.h"
#include "engine/gfx/content_bridge.h"
#include "engine/gfx/material.h"
#include "engine/gfx/mesh.h"
#include "engine/gfx/renderer.h"
#include "engine/gfx/shader.h"
#include "engine/physics/collider.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "script/lua_manager.h"
#include "world/map/config/map_asset_load.h"
#include "world/map/config/map_config_manager.h"
#include "world/map/detail/lod_manager.h"
#include "world/map/render/r_big_world_map.h"
#include "world/map/streaming/map_manager.h"
#include "world/map/vt/map_vt_config.h"
#include "world/map/vt/map_vt_table.h"
#include "world/map/vt/vt_table.h"

namespace {

std::string ConfigString(const char* function) {
  LuaManager* lua = LuaManager::TryInstance();
  return lua ? lua->CallLuaStringFunc(function, {}) : std::string();
}

// Without a script manager the result is 0; as the boundary switch level, that makes every band
// from 0 up count as far.
int32_t ConfigInt(const char* function) {
  LuaManager* lua = LuaManager::TryInstance();
  return lua ? lua->CallLuaIntFunc(function, {}) : 0;
}

// The object may already be gone, as the handle is weak; resetting it makes a second call
// harmless.
void DestroyObjectOf(velk::Weak<velk::Transform>& tran) {
  if (velk::Transform* t = tran.Get()) t->GetSceneObject()->Destroy();
  tran.Reset();
}

void ReleaseReference(velk::Ref<Velk::Res::AssetReference>& reference) {
  if (reference) reference->Release();
  reference.Reset();
}

// Null when the configuration manager does not exist, so callers check the result before use.
MapVTConfig* VTConfig() {
  MapConfigManager* config = MapConfigManager::TryInstance();
  return config ? config->GetMapVTConfig() : nullptr;
}

}  // namespace

MapVTTerrainManager::MapVTTerrainManager() = default;
MapVTTerrainManager::~MapVTTerrainManager() = default;

velk::Transform* MapVTTerrainManager::WorldBoundTran() const { return _worldBoundTran.Get(); }
velk::Transform* MapVTTerrainManager::WorldBoundLodTran() const { return _worldBoundLodTran.Get(); }
velk::Transform* MapVTTerrainManager::WorldBoundBlockTran() const {
  return _worldBoundBlockTran.Get();
}
velk::Transform* MapVTTerrainManager::TerrainTran() const { return _terrainTran.Get(); }
velk::Material* MapVTTerrainManager::BlockMat() const { return _blockMat.Get(); }

void MapVTTerrainManager::Init() {
  if (_isInit) return;
  // Made before the shader is requested, because the completion stores the material in it.
  // `Destroy` drops it, and a shader that arrives later then finds nothing to fill.
  if (!_vtTerrainRData) {
    _vtTerrainRData = std::make_unique<RenderData>();
    _vtTerrainRData->RenderMesh = GameUtility::CreateQuadeMesh(1.0f, true);
  }
  velk::Weak<MapVTTerrainManager> self(this);
  ResManager::Instance()->AsynLoadShader(
      kLandShader, ResManager::LoadCallback::Closure(nullptr, [self](velk::Object* loaded) {
        MapVTTerrainManager* manager = self.Get();
        velk::Shader* shader = velk::ShaderOf(loaded);
        if (!manager || !manager->_vtTerrainRData || !shader) return;
        manager->_vtTerrainRData->RenderMat = velk::MakeRef<velk::Material>(shader);
        // The terrain is built from here because its quad needs the material made just above.
        if (MapConfigManager::Instance()->GetCurWorldMode() == WorldEnum::BigWorld)
          manager->InitTerrain();
      }));
  if (!_isListening) {
    _isListening = true;
    EventManager::Instance()->AddListener(EEventType::LodChange,
                                          MessageListener(this, &MapVTTerrainManager::OnLodChange));
  }
  MapConfigManager* config = MapConfigManager::Instance();
  const MapLod* lod = config->GetMapLod();
  const MapVTConfig* vt = config->GetMapVTConfig();
  // Finds the lowest camera height at which baked terrain applies: if the first level is 4 and
  // band 4 starts at 200, `_validCameraHeight` becomes 200. Without a matching band it keeps its
  // value.
  if (lod && vt && !vt->VTTables.empty() && vt->VTTables.front()) {
    const int32_t firstLevel = vt->VTTables.front()->LodId;
    for (const auto& band : lod->LodDatas) {
      if (band && band->Id == firstLevel) {
        _validCameraHeight = band->Min;
        break;
      }
    }
  }
  _isInit = true;
}

// Makes a boundary object from a loaded template, raised by `kBoundaryLift` above its authored
// height. The result is null when the template gives no instance, which leaves the caller's handle
// empty.
velk::Transform* MapVTTerrainManager::InstantiateBoundary(velk::Object* loaded, bool active) {
  velk::SceneObject* instance = velk::InstantiateTemplate(loaded);
  if (!instance) return nullptr;
  velk::Transform* tran = instance->GetTransform();
  tran->SetLocalPosition(tran->GetLocalPosition() + velk::Vector3(0.0f, kBoundaryLift, 0.0f));
  instance->SetActive(active);
  return tran;
}

void MapVTTerrainManager::InitTerrain() {
  if (_worldBoundTran) return;
  MapConfigManager* config = MapConfigManager::Instance();
  const velk::Vector2 world = config->GetWorldRealSize();
  if (!_terrainTran) {
    velk::SceneObject* quad = velk::SceneObject::Create(kWholeWorldName);
    // The object is kept across scene loads, so `Destroy` has to remove it explicitly.
    quad->KeepAcrossSceneLoads();
    velk::Transform* tran = quad->GetTransform();
    // The unit mesh is stretched to the world and placed at half its size: a world of 1000 by 800
    // gets scale (1000, 1, 800), with x at 500 and z at 400. The second component of the world
    // size runs along z.
    tran->SetLocalScale({world.x, 1.0f, world.y});
    tran->SetLocalPosition({world.x * 0.5f, GameDefine::WholeWorldTerrainHeight, world.y * 0.5f});
    quad->SetLayer(velk::Layers::NameToLayer(kTerrainLayer));
    quad->AddComponent<velk::BoxCollider>();
    quad->AddComponent<velk::MeshFilter>()->SetSharedMesh(_vtTerrainRData->RenderMesh.Get());
    quad->AddComponent<velk::MeshRenderer>()->SetSharedMaterial(_vtTerrainRData->RenderMat.Get());
    _terrainTran = tran;
  }
  velk::Weak<MapVTTerrainManager> self(this);
  // An empty path names no content: that part stays absent, as when its load reports null.
  const std::string bakePath = ConfigString("GlobalConfig.GetWorldBakeTexPath");
  if (!bakePath.empty())
    _worldBakeTexAr = world_map::AsyncLoadAsset(bakePath, [self](velk::Object* loaded) {
      MapVTTerrainManager* manager = self.Get();
      auto* texture = velk::Cast<velk::TextureAsset>(loaded);
      if (!manager || !texture) return;
      // The quad may have been destroyed while the texture loaded, so each step down to its
      // material is checked.
      velk::Transform* quad = manager->_terrainTran.Get();
      auto* renderer = quad ? quad->GetSceneObject()->GetComponent<velk::MeshRenderer>() : nullptr;
      velk::Material* material = renderer ? renderer->GetSharedMaterial() : nullptr;
      if (material) material->SetTexture("_MainTex", velk::AssetTexture::For(texture));
    });
  const std::string boundary = ConfigString("GlobalConfig.GetWorldBoundaryResPath");
  if (!boundary.empty()) {
    _worldBoundAr = world_map::AsyncLoad(boundary, [self](velk::Object* loaded) {
      MapVTTerrainManager* manager = self.Get();
      if (manager && loaded) manager->_worldBoundTran = manager->InstantiateBoundary(loaded, true);
    });
    // The far version starts hidden and the near one shown; `OnLodChange` swaps them from then on.
    _worldBoundLodAr = world_map::AsyncLoad(boundary + "_lod1", [self](velk::Object* loaded) {
      MapVTTerrainManager* manager = self.Get();
      if (manager && loaded)
        manager->_worldBoundLodTran = manager->InstantiateBoundary(loaded, false);
    });
  }
  _waterBoundSwitchLod = ConfigInt("GlobalConfig.WaterBoundarySwitchLod");
  const std::string blockMatPath = ConfigString("GlobalConfig.GetBlockMatPath");
  // `SetBlockLayerVisible` draws its copy of the boundary with this material and makes no copy
  // without it.
  if (!blockMatPath.empty()) _blockMat = ResManager::Instance()->LoadBuiltinMaterial(blockMatPath);
}

void MapVTTerrainManager::OnLodChange(IMessage* message) {
  auto* change = dynamic_cast<LodIdChange*>(message);
  if (!_isInit || !change) return;
  // With a switch level of 5, band 4 shows the near boundary and band 5 the far one.
  const bool near = change->lodId < _waterBoundSwitchLod;
  // Either boundary may be absent, because its load is still running or gave nothing, so each is
  // checked by itself.
  if (velk::Transform* bound = _worldBoundTran.Get()) bound->GetSceneObject()->SetActive(near);
  if (velk::Transform* bound = _worldBoundLodTran.Get()) bound->GetSceneObject()->SetActive(!near);
}

// Applies at most one detail change per tick: several requests in between collapse into the last
// one stored in `_lastUpdateLod`.
void MapVTTerrainManager::Tick(float) {
  if (!_isDirty) return;
  // Lowered before the update, so a request made while it runs is kept for the next tick.
  _isDirty = false;
  InnerUpdateLodVTTables(_lastUpdateLod);
}

void MapVTTerrainManager::LoadMapVTTable(int32_t mapId) {
  MapVTConfig* config = VTConfig();
  if (!config) return;
  MapVTTable* record = config->LoadVtTables(mapId);
  // A second reference beside the configuration's own; the view updates walk this map, not the
  // configuration.
  if (!_lastMapVt.contains(mapId)) _lastMapVt[mapId] = velk::Ref<MapVTTable>(record);
  // A value of -1 means that no band has been applied yet; the record then gets its level in a
  // later update.
  if (_lastLodId >= 0) record->UpdateVtTable(_lastLodId);
  // While baked terrain is active, a newly loaded block must not show its detailed ground.
  if (_isActive) MapManager::Instance()->SetMapTerrainVisible(mapId, false);
}

void MapVTTerrainManager::DestroyVTTable(int32_t mapId) {
  // Destroyed before the entry is erased, so the reference held here keeps the record alive
  // through its own destruction. Without a configuration only the entry goes.
  if (MapVTConfig* config = VTConfig()) config->DestroyVtTables(mapId);
  _lastMapVt.erase(mapId);
}

void MapVTTerrainManager::UpdateLodVTTables(int32_t curLodId) {
  if (!_isInit) return;
  const MapVTConfig* config = VTConfig();
  if (!config || config->VTTables.empty() || !config->VTTables.front()) {
    SetVTTerrainValidate(false);
    return;
  }
  // With a first level of 4, band 3 returns to the detailed terrain at once, while band 4 or
  // higher waits for `Tick`.
  if (curLodId < config->VTTables.front()->LodId) {
    SetDetailMapTerrainVisible();
    _lastLodId = curLodId;
    return;
  }
  _lastUpdateLod = curLodId;
  _isDirty = true;
}

// Repeats the checks of `UpdateLodVTTables`, because it runs later, from `Tick`, when the
// configuration may have changed.
void MapVTTerrainManager::InnerUpdateLodVTTables(int32_t curLodId) {
  const MapVTConfig* config = VTConfig();
  if (!_isInit || !config || config->VTTables.empty() || !config->VTTables.front() ||
      curLodId < config->VTTables.front()->LodId)
    return;
  // Has to come before the view update below, which does nothing while the baked terrain is
  // inactive.
  SetVTTerrainValidate(true);
  if (curLodId != _lastLodId) {
    _lastLodId = curLodId;
    _curTerrainMode = TerrainMode::StaticQuad;
    // Every record picks its level first, so that the view update finds the new tables and loads
    // those.
    for (auto& [id, record] : _lastMapVt)
      record->UpdateVtTable(_lastLodId);
    UpdateMapsViewVTTables(true);
    return;
  }
  // The band is unchanged, so nothing is loaded; the detailed terrain is hidden only if no block
  // is still pending.
  if (_isActive && _lastLoadPageMaps.Empty()) MapManager::Instance()->SetMapTerrainsVisible(false);
}

// Recomputes which blocks are covered and reloads their quads when something changed: the detail
// level, a record without a current level, a cleared current level, or the rectangle around all
// blocks.
void MapVTTerrainManager::UpdateMapsViewVTTables(bool isLodChange) {
  if (!_isInit || !_isActive) return;
  // No band has been applied yet, so the current one is requested. At or above the first level
  // that request only marks the state dirty, so `_lastLodId` is still -1 and the method returns
  // below; `Tick` does the rest.
  if (_lastLodId == -1) {
    LodManager* lod = LodManager::TryInstance();
    if (const LodData* band = lod ? lod->GetCurLod() : nullptr) UpdateLodVTTables(band->Id);
  }
  if (_lastMapVt.empty() || _lastLodId == -1) return;
  _lastLoadPageMaps.Clear();
  bool needRefresh = isLodChange;
  const velk::Vector2 blockSize = MapConfigManager::Instance()->GetMapSize();
  velk::Vector2 minCorner;
  velk::Vector2 maxCorner;
  bool first = true;
  for (auto& [id, record] : _lastMapVt) {
    const velk::Vector2 origin = GameUtility::GetMapOrigin2D(id);
    const velk::Vector2 far = origin + blockSize;
    // The first block sets both corners, so the zero start values never widen the rectangle.
    // Blocks of 100 by 100 at (0, 0) and (100, 0) give corners (0, 0) and (200, 100).
    if (first) {
      minCorner = origin;
      maxCorner = far;
      first = false;
    } else {
      minCorner = {std::min(minCorner.x, origin.x), std::min(minCorner.y, origin.y)};
      maxCorner = {std::max(maxCorner.x, far.x), std::max(maxCorner.y, far.y)};
    }
    if (!record->GetCurVtTable()) {
      record->UpdateVtTable(_lastLodId);
      needRefresh = true;
    }
    if (VTTable* current = record->GetCurVtTable(); current && current->GetIsClear())
      needRefresh = true;
    // All ids are entered before the first load starts below; otherwise a load that completes at
    // once could empty the set and hide the detailed terrain too early.
    _lastLoadPageMaps.Add(id);
  }
  const velk::Rect covering =
      velk::Rect::MinMaxRect(minCorner.x, minCorner.y, maxCorner.x, maxCorner.y);
  // Catches blocks that came or went at the edge since the last refresh.
  if (covering.Min() != _vtTerrainRect.Min() || covering.Max() != _vtTerrainRect.Max())
    needRefresh = true;
  if (!needRefresh) return;
  SetWholeWorldTerrainVisible(true);
  _vtTerrainRect = covering;
  if (_curTerrainMode != TerrainMode::StaticQuad) return;
  // A completion may run at once and change the table: walk a copy.
  std::vector<velk::Ref<MapVTTable>> records;
  for (auto& [id, record] : _lastMapVt)
    records.push_back(record);
  auto done = MapVTTable::QuadCallback(this, &MapVTTerrainManager::OnQuadDone);
  for (auto& record : records)
    record->SetStaticQuadMode(done);
}

// Counts the blocks down. With three pending, the first two reports only remove their ids, and the
// third hides the detailed terrain. An id that is not pending, such as the -1 of a destroyed
// record, is ignored.
void MapVTTerrainManager::OnQuadDone(int32_t mapId) {
  if (!_lastLoadPageMaps.Remove(mapId) || !_lastLoadPageMaps.Empty()) return;
  // The current world's camera: the small world's own in a small world.
  CameraManager* cameras = CameraManager::TryInstance();
  const SceneCameraHelper* helper = cameras && cameras->GetWorldCamHelper()
                                        ? cameras->GetSceneCameraInfo(cameras->GetCurCameraEnum())
                                        : nullptr;
  // The detailed terrain stays visible during a quick camera move, or when the baked mode was left
  // before the last quad arrived.
  if (!helper || !_isActive || helper->IsCameraQuickMove) return;
  MapManager::Instance()->SetMapTerrainsVisible(false);
  SetWholeWorldTerrainVisible(false);
}

// Leaves the baked mode but keeps its quads until the detailed terrain can replace them. The
// second call in a row returns at the first check, so the handlers are registered once per switch.
void MapVTTerrainManager::SetDetailMapTerrainVisible() {
  if (!_isActive) return;
  _isActive = false;
  OnMapVtTerrainChange();
  const auto& renderMaps = MapManager::Instance()->GetAllRenderMaps();
  if (renderMaps.empty()) return;
  // Shared by all copies of the handler and set to the full number before any is registered: three
  // blocks count 3, 2, 1, 0 even if some report at once.
  auto count = std::make_shared<int>(static_cast<int>(renderMaps.size()));
  velk::Weak<MapVTTerrainManager> self(this);
  auto handler = velk::Delegate<void(int32_t)>::Closure(nullptr, [count, self](int32_t) {
    if (--*count != 0) return;
    // Shown before the quads are cleared, so the ground has no gap, and done even if this manager
    // no longer exists.
    MapManager::Instance()->SetMapTerrainsVisible(true);
    if (MapVTTerrainManager* manager = self.Get()) {
      for (auto& [id, record] : manager->_lastMapVt)
        record->ClearTerrain();
    }
  });
  // A handler may run at once: walk a copy.
  std::vector<velk::Ref<RBigWorldMap>> blocks;
  for (const auto& [id, render] : renderMaps)
    blocks.push_back(render);
  for (auto& render : blocks)
    render->RegisterTerrainLoadedHandler(handler);
}

// Turns the baked mode on or off, unless `_forceValidate` pins it. Turning it off drops the models
// immediately, unlike `SetDetailMapTerrainVisible`, which waits for the detailed terrain.
void MapVTTerrainManager::SetVTTerrainValidate(bool isValidate) {
  if (_forceValidate || _isActive == isValidate) return;
  _isActive = isValidate;
  if (_isActive) return;
  for (auto& [id, record] : _lastMapVt)
    record->ClearTerrain();
}

// Answers from the camera height alone, without waiting for a detail change; the height found in
// `Init` itself counts as valid.
bool MapVTTerrainManager::CheckValidateDirect() const {
  if (!_isInit) return false;
  CameraManager* cameras = CameraManager::TryInstance();
  if (!cameras || !cameras->GetCurCamera()) return false;
  return cameras->GetCurCameraHeight() >= _validCameraHeight;
}

void MapVTTerrainManager::SetWholeWorldTerrainVisible(bool isVisible) {
  if (_terrainTran) _isLastWholeTerrainVisible = isVisible;
}

// Shows the block layer as a second copy of the near boundary, drawn with the block material;
// hiding destroys the copy instead of deactivating it.
void MapVTTerrainManager::SetBlockLayerVisible(bool isVisible) {
  if (isVisible == _isBlockLayerVisible) return;
  _isBlockLayerVisible = isVisible;
  if (!isVisible) {
    DestroyObjectOf(_worldBoundBlockTran);
    return;
  }
  velk::Transform* bound = _worldBoundTran.Get();
  if (!bound || !_blockMat) return;
  velk::SceneObject* copy =
      velk::SceneObject::Instantiate(*bound->GetSceneObject(), bound->GetParent());
  if (!copy) return;
  velk::Transform* tran = copy->GetTransform();
  // Lifted above the original so that the two surfaces do not coincide. Local scale and rotation
  // can be copied as they are because both objects have the same parent.
  tran->SetPosition(bound->GetPosition() + velk::Vector3(0.0f, kBlockLayerLift, 0.0f));
  tran->SetLocalScale(bound->GetLocalScale());
  tran->SetLocalRotation(bound->GetLocalRotation());
  for (auto* renderer : copy->GetComponentsInChildren<velk::MeshRenderer>(true))
    renderer->SetSharedMaterial(_blockMat.Get());
  _worldBoundBlockTran = tran;
}

void MapVTTerrainManager::ReleaseAllPageTexs() {
  // Goes through every level of each record, not just the current one; the records and their
  // tables stay in place.
  for (auto& [id, record] : _lastMapVt)
    for (auto& table : record->VTTables)
      table->Clear();
}

void MapVTTerrainManager::Destroy() {
  // The mesh was created in `Init`, so it is destroyed here, while the render data still refers to
  // it.
  if (_vtTerrainRData && _vtTerrainRData->RenderMesh) _vtTerrainRData->RenderMesh->Destroy();
  _vtTerrainRData.reset();
  // The scene objects go before the asset references below, so nothing built from a loaded asset
  // remains when its reference is released.
  DestroyObjectOf(_terrainTran);
  DestroyObjectOf(_worldBoundTran);
  DestroyObjectOf(_worldBoundLodTran);
  DestroyObjectOf(_worldBoundBlockTran);
  ReleaseReference(_worldBakeTexAr);
  ReleaseReference(_worldBoundAr);
  ReleaseReference(_worldBoundLodAr);
  _blockMat.Reset();
  _isBlockLayerVisible = false;
  _isDirty = false;
  _lastLoadPageMaps.Clear();
  // The listener must name the same object and method as in `Init`. The event manager may no
  // longer exist, hence `TryInstance`.
  if (_isListening) {
    _isListening = false;
    if (EventManager* events = EventManager::TryInstance())
      events->RemoveListener(EEventType::LodChange,
                             MessageListener(this, &MapVTTerrainManager::OnLodChange));
  }
}
