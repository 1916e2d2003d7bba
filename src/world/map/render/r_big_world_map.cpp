/*
 * Fills one block of the map with terrain and decorations and keeps them in step with the camera.
 * A config record is loaded first; its quad tree is opened at the current level and the terrain is
 * created from it. View and level messages then queue a pass on the main thread, which checks the
 * block, asks the tree for the bodies in view and compares them with _lastViewBodies: what left is
 * deleted, what is new is loaded directly or through a spawn list worked off in small batches.
 * Bodies on occupied tiles wait in _dismissedBodies until their tile is freed. Disable undoes the
 * listeners, lists and flags.
 */
#include "world/map/render/r_big_world_map.h"

#include <algorithm>
#include <cmath>

#include "assets/system/asset_reference.h"
#include "common/camera/camera_manager.h"
#include "common/lod/map_lod.h"
#include "core/defines/game_define.h"
#include "core/logging/logger.h"
#include "core/threading/loom.h"
#include "core/utility/game_utility.h"
#include "engine/gfx/material.h"
#include "engine/gfx/renderer.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "render/land/k_big_world_land_bake_render_feature.h"
#include "render/shadow/shadow_mananger.h"
#include "script/lua_event_key.h"
#include "world/actors/base/actor_asset_loads.h"
#include "world/actors/base/l_actor.h"
#include "world/map/area/map_area_manager.h"
#include "world/map/config/map_config_manager.h"
#include "world/map/data/map_actor.h"
#include "world/map/data/map_data.h"
#include "world/map/decoration/map_tree_actor.h"
#include "world/map/decoration/map_tree_manager.h"
#include "world/map/detail/lod_manager.h"
#include "world/map/streaming/map_manager.h"
#include "world/map/trees/map_quad_tree.h"
#include "world/map/vt/map_vt_terrain_manager.h"

namespace {

// Compared with squared lengths, so a vector shorter than 1e-5 counts as zero.
constexpr float kZeroSqr = 1e-10f;
// Upper limit of bodies handled by one ProcessSpawnPass; the remainder waits for the next pass.
constexpr int kSpawnPerPass = 5;
// Blocks per row of the big world: a block number modulo this is its column, divided by it its
// row.
constexpr int32_t kBigWorldColumns = 10;
constexpr const char* kBlockEffectLayer = "BlockEffectLayer";
constexpr const char* kBlockMeshName = "BlockMesh";

// The comparisons are strict, so rectangles that only share an edge do not overlap: x from 0 to 10
// against x from 10 to 20 fails on 10 > 10.
bool Overlaps(const velk::Rect& r, const velk::Rect& b) {
  return r.x + r.width > b.x && r.x < b.x + b.width && r.y + r.height > b.y && r.y < b.y + b.height;
}

// Takes out each occurrence and keeps the order of the others; a guid that is not in the list
// changes nothing.
void RemoveGuid(std::vector<uint32_t>& guids, uint32_t guid) {
  guids.erase(std::remove(guids.begin(), guids.end(), guid), guids.end());
}

bool HasDecoration(const MapSTreeBody& body) { return body.MTActor.Handle().Resolve() != nullptr; }

// The body's decoration kind in the world's catalogue, or null.
const MapActorInfo* KindOf(const MapSTreeBody& body) {
  const MapConfigManager* config = MapConfigManager::TryInstance();
  const MapActor* catalogue = config ? config->GetMapActor() : nullptr;
  return catalogue ? catalogue->GetMapActorInfoById(body.AData.MapActorIdx) : nullptr;
}

void RefreshShadowProxies() {
  // Blocks are torn down after the shadow module when a scene is left.
  if (ShadowMananger* shadows = ShadowMananger::TryInstance())
    shadows->ForceUpdateShadowProxy(true);
}

}  // namespace

RBigWorldMap::RBigWorldMap() = default;

RBigWorldMap::RBigWorldMap(int id, LActor* logic) : RMap(id, logic) {}

RBigWorldMap::~RBigWorldMap() = default;

void RBigWorldMap::Start() {
  RMap::Start();
  // A zero centre stands for "no view yet"; OnMapLoaded tests it to decide whether a view update
  // has to be caught up.
  _lastUpdateViewPort.SetCenter(velk::Vector2::Zero());
  if (MapVTTerrainManager* vt = MapVTTerrainManager::TryInstance()) {
    _vtListener = velk::Delegate<void()>(this, &RBigWorldMap::OnMapVtTerrrainChange);
    // Removing first keeps a single entry when Start runs again on the same object; two entries
    // would reload the terrain twice per change.
    vt->OnMapVtTerrainChange.Remove(_vtListener);
    vt->OnMapVtTerrainChange.Add(_vtListener);
  }
}

// Registers for camera and level messages before the config is there, so messages can arrive
// early; CheckValidate turns them away while _mapConfigData is null. The listeners are kept in
// members because Disable must remove the same ones. A record already held for this id is used at
// once, otherwise CreateMap waits for OnRecordLoaded.
void RBigWorldMap::LoadRes() {
  _viewListener = MessageListener(this, &RBigWorldMap::UpdateViewMap);
  _lodListener = MessageListener(this, &RBigWorldMap::OnLodChangeMessage);
  EventManager::Instance()->AddListener(EEventType::CameraPreviewChange, _viewListener);
  EventManager::Instance()->AddListener(EEventType::LodChange, _lodListener);
  if (GetID() < 0) return;
  if (_mapConfigData && _mapConfigData->Id == GetID()) {
    CreateMap();
    return;
  }
  MapConfigManager::Instance()->LoadMapConfig(
      GetID(), MapConfigData::Callback(this, &RBigWorldMap::OnRecordLoaded));
}

void RBigWorldMap::OnRecordLoaded(MapConfigData* record) {
  LActor* logic = GetLogicActor();
  // The answer may come after the object was disabled or given another id, so a record is accepted
  // only if it still matches the logic actor.
  if (!logic || !record || logic->GetID() != record->Id || !isEnable) return;
  _mapConfigData = velk::Ref<MapConfigData>(record);
  // An incomplete record is logged but not refused here: CreateMap stops by itself without map
  // data, and LoadQuadTree and the water list cope with a missing tree.
  if (!record->Data || !record->QuadTree || !MapConfigManager::Instance()->GetMapData(GetID())) {
    Logger::LogError("LoadMapconfig some error happend mapId:" + std::to_string(GetID()) +
                     " logic ID:" + std::to_string(logic->GetID()));
  }
  CreateMap();
}

void RBigWorldMap::CreateMap() {
  MapConfigManager* config = MapConfigManager::Instance();
  if (!config->GetMapData(GetID())) {
    Logger::LogError("RBigWorldMap.CreateMap failed: mapData == null");
    return;
  }
  // AdjustView and CheckValidate measure the camera's view against this rectangle, so it is set
  // before the terrain is requested.
  _mapRect = GameUtility::GetMapRect(GetID());
  LoadQuadTree(_mapConfigData->QuadTree.Get());
  static const std::vector<ActorData> kNoWater;
  MapQuadTree* tree = _mapConfigData->QuadTree.Get();
  CreateGo(config->MapTerrainPrefabName(), tree ? tree->WaterActors : kNoWater);
}

// Opens the tree at the camera's present level. _lastStayLodId is left alone, so the next
// CheckValidate that finds a different id there opens the level once more through OpenLevel and
// records it.
void RBigWorldMap::LoadQuadTree(MapQuadTree* tree) {
  const LodManager* lods = LodManager::TryInstance();
  const LodData* level = lods ? lods->GetCurLod() : nullptr;
  if (!level) {
    // A block that loads before the camera's height has a band opens its tree when the first
    // band comes (OnLodChange): an ordinary order of events, not an error.
    Logger::Log("Map" + std::to_string(GetID()) +
                ".LoadQuadTree failed cur LodData is null  不用管");
    return;
  }
  if (!tree) {
    Logger::LogError(std::to_string(GetLogicActor() ? GetLogicActor()->GetID() : GetID()) +
                     "not find QuadTree");
    return;
  }
  _mapQuadTree = velk::Ref<MapQuadTree>(tree);
  tree->Deserialize(level->Id);
}

// Creates only the ground and water again; the quad tree, the view lists and _mapRect stay as they
// are. Without a matching record the work continues in OnTerrainRecordLoaded.
void RBigWorldMap::LoadTerrain() {
  LActor* logic = GetLogicActor();
  if (!logic) {
    Logger::LogError("LoadTerrain error LogicActor is null ID:" + std::to_string(GetID()));
    return;
  }
  if (logic->GetID() < 0) return;
  MapConfigManager* config = MapConfigManager::Instance();
  if (_mapConfigData && _mapConfigData->Id == GetID()) {
    if (!_mapConfigData->Data) return;
    static const std::vector<ActorData> kNoWater;
    MapQuadTree* tree = _mapConfigData->QuadTree.Get();
    CreateGo(config->GetSeasonFilePrefix() + "MapTerrain", tree ? tree->WaterActors : kNoWater);
    return;
  }
  config->LoadMapConfig(GetID(),
                        MapConfigData::Callback(this, &RBigWorldMap::OnTerrainRecordLoaded));
}

void RBigWorldMap::OnTerrainRecordLoaded(MapConfigData* record) {
  if (!isEnable || !record) return;
  _mapConfigData = velk::Ref<MapConfigData>(record);
  static const std::vector<ActorData> kNoWater;
  MapQuadTree* tree = record->QuadTree.Get();
  // The late road names the terrain with the season prefix too, like the other two.
  CreateGo(MapConfigManager::Instance()->GetSeasonFilePrefix() + "MapTerrain",
           tree ? tree->WaterActors : kNoWater);
}

void RBigWorldMap::OnMapVtTerrrainChange() {
  const MapVTTerrainManager* vt = MapVTTerrainManager::TryInstance();
  // Reacts only to the terrain manager having become inactive; while it is active the block's own
  // terrain is not requested from here.
  if (vt && !vt->IsActive()) LoadTerrain();
}

// Applies again what was asked for before the map object existed: the view, the block mesh and the
// render state are each remembered in a member and replayed here. Then the terrain renderer gets
// the texture array index that belongs to the block's relative map id; an id without an entry is
// logged and the renderer left unchanged.
void RBigWorldMap::OnMapLoaded() {
  RMap::OnMapLoaded();
  if (_lastUpdateViewPort.GetCenter().SqrMagnitude() >= kZeroSqr) UpdateViewMap(nullptr);
  ShowBlockMesh(_isShowBlockMesh);
  SetRenderActive(_isTerrainRenderActive);
  velk::MeshRenderer* renderer = _terrainRender.Get();
  if (!renderer) return;
  const int place = GameUtility::GetMapRelativeMap(GetID());
  auto slot = GameDefine::LodMapTex2DArrayDic.find(place);
  if (slot == GameDefine::LodMapTex2DArrayDic.end()) {
    Logger::LogError("RBigWorldMap.OnMapLoaded mapId:" + std::to_string(GetID()) +
                     ", relativeMapId:" + std::to_string(place) +
                     " not find correct tex2DArrayIdx");
    return;
  }
  auto block = velk::MakeRef<velk::MaterialPropertyBlock>();
  // Read before writing, so that values already set on the renderer go back together with the new
  // index.
  renderer->GetPropertyBlock(*block);
  block->SetInt("_tex2DArrayIdx", slot->second);
  renderer->SetPropertyBlock(block.Get());
}

// ---- views ----

ViewPort RBigWorldMap::AdjustedView() const {
  const CameraManager* cameras = CameraManager::TryInstance();
  return AdjustView(cameras ? cameras->GetPreviewPort() : ViewPort(), _mapRect);
}

// Stretches a view that narrowly misses the block `b`, so that the block loads a little before it
// is seen. A gap under half the view's size widens that axis by half towards the block while the
// far edge stays put. With a view from x 0 to 100 and a block starting at 120, the gap 20 is below
// 50: centre 50 becomes 75, width 100 becomes 150, and the view now reaches 150. Views that
// overlap already, or are further off on both axes, come back unchanged.
ViewPort RBigWorldMap::AdjustView(ViewPort view, const velk::Rect& b) {
  const velk::Rect r = view.GetRectInfo();
  if (Overlaps(r, b)) return view;
  velk::Vector2 center = view.GetCenter();
  velk::Vector2 size = view.GetSize();
  const float w = size.x;
  const float d = size.y;
  if (std::abs(b.x - (r.x + r.width)) < w / 2) {
    center.x += w / 4;
    size.x = 1.5f * w;
  } else if (std::abs((b.x + b.width) - r.x) < w / 2) {
    center.x -= w / 4;
    size.x = 1.5f * w;
  }
  if (std::abs((b.y + b.height) - r.y) < d / 2) {
    center.y -= d / 4;
    size.y = 1.5f * d;
  } else if (std::abs(b.y - (r.y + r.height)) < d / 2) {
    center.y += d / 4;
    size.y = 1.5f * d;
  }
  view.SetCenter(center);
  view.SetSize(size);
  return view;
}

// Does more than test: it stores the adjusted view, empties the block when that view misses it,
// and opens the tree at the current level if that changed. True means there is a target, a record
// and an open tree, which CheckLoadPreivew relies on.
bool RBigWorldMap::CheckValidate() {
  // Stored before the checks, so a view that comes while the target is still loading is remembered
  // for OnMapLoaded.
  _lastUpdateViewPort = AdjustedView();
  if (!isEnable || isDestroyed || !GetTarget() || !_mapConfigData) return false;
  if (!Overlaps(_lastUpdateViewPort.GetRectInfo(), _mapRect)) {
    ClearView();
    return false;
  }
  const LodManager* lods = LodManager::TryInstance();
  const LodData* level = lods ? lods->GetCurLod() : nullptr;
  if (level && level->Id != _lastStayLodId) {
    _lastStayLodId = level->Id;
    OpenLevel(_lastStayLodId);
    if (!_mapQuadTree || _mapQuadTree->IsMapTreeRootNull()) return false;
  }
  return _mapQuadTree && !_mapQuadTree->IsMapTreeRootNull();
}

void RBigWorldMap::ClearView() {
  for (auto& entry : _lastViewBodies)
    DeleteMapActor(entry.value.Get());
  _lastViewBodies.Clear();
  _blockActorBodies.Clear();
  _lastViewTileIdToMSTBodyId.clear();
  // Otherwise CheckLoadPreivew would take the emptied block for fully loaded and skip it.
  IsAllMapActorLoaded = false;
}

// Takes the tree from the record again and reads it at the given level. _lastStayLodId is not
// changed here; callers that switch level for good set it themselves, while StartPreview leaves it
// for the way back.
void RBigWorldMap::OpenLevel(int lodId) {
  _mapQuadTree = _mapConfigData ? _mapConfigData->QuadTree : velk::Ref<MapQuadTree>();
  if (_mapQuadTree) _mapQuadTree->Deserialize(lodId);
}

// Merges bursts of camera messages: while one pass is queued, further calls only refresh
// _lastUpdateViewPort through CheckValidate. The message itself is not read, so null is fine.
void RBigWorldMap::UpdateViewMap(IMessage* message) {
  if (!CheckValidate() || _isDelayUpdateView) return;
  _isDelayUpdateView = true;
  Loom::QueueOnMainThread(
      [action = velk::Delegate<void()>(this, &RBigWorldMap::RunQueuedViewUpdate)] { action(); },
      GetPriorityDelay());
}

void RBigWorldMap::RunQueuedViewUpdate() {
  // Cleared before any return; a flag left set would block all later updates. The checks are
  // repeated because the block may have been disabled or left the view during the delay.
  _isDelayUpdateView = false;
  if (!isEnable || !CheckValidate()) return;
  CheckLoadPreivew();
}

void RBigWorldMap::OnLodChangeMessage(IMessage* message) {
  // A null message or one of another type gives null from the cast and is ignored.
  if (const auto* change = dynamic_cast<const LodIdChange*>(message)) OnLodChange(change->lodId);
}

void RBigWorldMap::OnLodChange(int lodId) {
  // Noted even when a check is already queued, so the queued check sees the latest level. Going
  // from 2 to 3 and back to 2 before it runs ends with nothing to do.
  _lastProcessLodId = lodId;
  if (_isDelayCheckLodChange) return;
  _isDelayCheckLodChange = true;
  Loom::QueueOnMainThread(
      [action = velk::Delegate<void()>(this, &RBigWorldMap::RunQueuedLodCheck)] { action(); },
      GetPriorityDelay());
}

void RBigWorldMap::RunQueuedLodCheck() {
  _isDelayCheckLodChange = false;
  if (!isEnable || _lastProcessLodId == _lastStayLodId) return;
  _lastStayLodId = _lastProcessLodId;
  if (!_mapConfigData) return;
  OpenLevel(_lastStayLodId);
  if (_mapQuadTree && !_mapQuadTree->IsMapTreeRootNull() && isEnable && CheckValidate()) {
    CheckLoadPreivew();
  }
}

// Chooses between two ways of loading. Below the all-load level the bodies follow the camera view
// and its preview filter. From that level on the whole block, centred on the logic actor, is
// loaded once without a filter, and IsAllMapActorLoaded makes later camera moves return early.
void RBigWorldMap::CheckLoadPreivew() {
  const MapConfigManager* config = MapConfigManager::TryInstance();
  const int allLoad = config ? config->GetMaxLodIdAllLoad() : 0;
  if (_lastStayLodId < allLoad) {
    IsAllMapActorLoaded = false;
    UpdateViewActors(_lastUpdateViewPort, true);
    return;
  }
  if (IsAllMapActorLoaded) return;
  ViewPort whole;
  LActor* logic = GetLogicActor();
  const velk::Vector3 center = logic ? logic->GetCurPosition() : velk::Vector3();
  whole.SetSize(config ? config->GetMapSize() : velk::Vector2());
  whole.SetCenter({center.x, center.z});
  UpdateViewActors(whole, false);
  IsAllMapActorLoaded = true;
}

// The body goes into the view list and into the index by tile; both must change together, since
// CheckDismissMapActors looks up in one what it finds in the other.
void RBigWorldMap::AddToView(MapSTreeBody* body) {
  _lastViewBodies.Set(body->GUIDHash, velk::Ref<MapSTreeBody>(body));
  _lastViewTileIdToMSTBodyId[body->TileId].push_back(body->GUIDHash);
}

// Brings the loaded bodies in line with `view`, given in world coordinates. The tree is asked in
// the block's own coordinates; bodies it no longer names are deleted, new ones are listed and
// loaded. A view of zero size leaves the bodies alone, but the manual actors are still compared
// with it.
void RBigWorldMap::UpdateViewActors(const ViewPort& view, bool filter) {
  bool deleted = false;
  if (view.GetSize().SqrMagnitude() >= kZeroSqr && _mapQuadTree) {
    const velk::Rect local = ToLocal(view.GetRectInfo());
    const std::vector<int32_t>* indices = nullptr;
    auto inPreview = [this](const velk::Rect& rect) { return CheckInPreviewRect(rect); };
    const MapSTree::RectFilter predicate = inPreview;
    const MapSTree::GuidSet& guids =
        _mapQuadTree->GetBodiesAndGuids(local, indices, filter ? &predicate : nullptr);
    // Keys are collected and removed afterwards, because the list must not change while it is
    // walked. Until then its references also keep the bodies alive for the TileId read after
    // DeleteMapActor.
    std::vector<uint32_t> gone;
    for (auto& entry : _lastViewBodies) {
      if (guids.Contains(entry.key)) continue;
      MapSTreeBody* body = entry.value.Get();
      DeleteMapActor(body);
      if (body) RemoveGuid(_lastViewTileIdToMSTBodyId[body->TileId], entry.key);
      gone.push_back(entry.key);
      deleted = true;
    }
    for (uint32_t guid : gone) {
      _lastViewBodies.Remove(guid);
      _blockActorBodies.Remove(guid);
    }
    for (int32_t index : *indices) {
      MapSTreeBody* body = _mapQuadTree->GetBodyByIndex(index);
      if (!body) continue;
      if (!_lastViewBodies.Contains(body->GUIDHash)) {
        AddToView(body);
        if (!HasDecoration(*body)) LoadMapActor(body);
        const MapTreeActor* decoration = body->MTActor.Get();
        if (decoration && decoration->MapActorId != body->AData.MapActorIdx) {
          Logger::LogError("-->UpdateViewMap should not come here: orgin:" +
                           std::to_string(decoration->MapActorId) +
                           ", but now:" + std::to_string(body->AData.MapActorIdx));
        }
      }
      CheckInBlockDic(body);
    }
  }
  if (_manualEmptyActorData) {
    // IsShow remembers the last state reported, so a spawn or delete event goes out only when the
    // position crosses the edge of the view, not on each update.
    for (GameDefine::EmptyActorData& manual : *_manualEmptyActorData) {
      const bool inside = view.Contain(manual.Position);
      if (inside && !manual.IsShow) {
        MapManager::Instance()->AppendEmptyEvent(LuaEventKey::EmptyActorSpwans, manual.UserData,
                                                 manual.Position);
        manual.IsShow = true;
      } else if (!inside && manual.IsShow) {
        MapManager::Instance()->AppendEmptyEvent(LuaEventKey::EmptyActorDeletes, manual.UserData,
                                                 manual.Position);
        manual.IsShow = false;
      }
    }
  }
  if (deleted) RefreshShadowProxies();
}

// ---- spawning ----

bool RBigWorldMap::LoadMapActor(MapSTreeBody* body) {
  // Three routes: high-priority empty actors load at once, bodies that use bounds join the spawn
  // list, and the rest go to the base class. The first test wins, so a high-priority empty body
  // never reaches the list even if it uses bounds.
  if (IsHighProrityEmptyMapActor(body)) {
    LoadEmptyMapActorDirectly(body);
  } else if (body->AData.IsUseBounds) {
    if (!SpwanTreeBodyList.Contains(body->GUIDHash)) {
      SpwanTreeBodyList.Set(body->GUIDHash, velk::Ref<MapSTreeBody>(body));
    }
    CheckSpawnMapActor();
  } else {
    RMap::LoadMapActor(body);
  }
  return true;
}

void RBigWorldMap::CheckSpawnMapActor() {
  if (SpwanTreeBodyList.Count() == 0) return;
  Loom::QueueOnMainThread(
      [action = velk::Delegate<void()>(this, &RBigWorldMap::ProcessSpawnPass)] { action(); });
}

// Works off at most kSpawnPerPass bodies and queues itself again while some remain: 12 waiting
// bodies go as 5, 5 and 2. LoadMapActor may have queued several passes at once; one that finds the
// list empty simply returns.
void RBigWorldMap::ProcessSpawnPass() {
  if (!isEnable || SpwanTreeBodyList.Count() == 0) return;
  // The batch holds its own references, so the list can shrink in the second loop without breaking
  // an iteration or freeing a body in use.
  std::vector<velk::Ref<MapSTreeBody>> batch;
  for (auto& entry : SpwanTreeBodyList) {
    if (int(batch.size()) >= kSpawnPerPass) break;
    batch.push_back(entry.value);
  }
  for (auto& body : batch) {
    DelayLoadMapActor(body.Get());
    // Removed whether or not the spawn worked; a body that failed is not tried again from this
    // list.
    SpwanTreeBodyList.Remove(body->GUIDHash);
  }
  RefreshShadowProxies();
  CheckSpawnMapActor();
}

// Builds the decoration of one body unless the base class already did so. A body on an occupied
// tile is set aside by Dismiss instead, so occupancy is judged at the moment of spawning, not when
// the body was queued. The result is false when no decoration came out, otherwise what SpwanTree
// reported.
bool RBigWorldMap::DelayLoadMapActor(MapSTreeBody* body) {
  if (!isEnable || !body || body->isUnUse) return false;
  if (RMap::DelayLoadMapActor(body)) return true;
  const MapActorInfo* kind = KindOf(*body);
  if (!kind) {
    Logger::LogError("Map" + std::to_string(GetID()) + "can't find actor:" +
                     std::to_string(body->AData.MapActorIdx) + " from MapActor");
    return false;
  }
  const velk::Vector3 position =
      GameUtility::ConvertMapLocalPosToWorldPos(GetID(), body->AData.Position);
  if (MapManager::Instance()->IsTileOccupied(body->TileId)) {
    Dismiss(body);
    return false;
  }
  body->SetQuadTreeIgnore(false);
  MapTreeManager* decorations = MapTreeManager::TryInstance();
  if (!decorations) return false;
  velk::Ref<MapTreeActor> tree;
  const bool made =
      decorations->SpwanTree(kind->Id, kind->PrefabName, kind->IsAnimActor, tree, false);
  if (!tree) return false;
  body->MTActor = tree.Get();
  tree->MapActorTypeName = kind->ATypeName;
  tree->MapActorId = kind->Id;
  // Animated decorations get their spawn position before they are placed, and the body's rotation
  // is not applied to them.
  if (auto* animated = dynamic_cast<MapAnimTreeActor*>(tree.Get())) {
    animated->SetSpwanPosition(position);
    animated->SetPosition(position, false);
  } else {
    tree->SetPosition(position, false);
    tree->SetRotation(body->AData.Rotation);
  }
  tree->SetLocalScale(body->AData.Scale);
  tree->AdjustCurLod();
  CheckBlockActorVisible(body);
  return made;
}

// ---- block actors and visibility ----

bool RBigWorldMap::IsBlockLevel(const MapSTreeBody& body) const {
  if (body.AData.IsUseBounds) return true;
  const MapActorInfo* kind = KindOf(body);
  return kind && kind->IsBlockActor;
}

// Lists a block actor once and, while the block mesh is shown, moves its decoration to the effect
// layer. Called for known bodies too, which return at the Contains test.
void RBigWorldMap::CheckInBlockDic(MapSTreeBody* body) {
  if (body->AData.IsEmpty || _blockActorBodies.Contains(body->GUIDHash)) return;
  const MapActorInfo* kind = KindOf(*body);
  if (!kind || !kind->IsBlockActor) return;
  _blockActorBodies.Set(body->GUIDHash, velk::Ref<MapSTreeBody>(body));
  if (MapTreeActor* decoration = body->MTActor.Get(); decoration && _isShowBlockMesh)
    decoration->SetLayer(velk::Layers::NameToLayer(kBlockEffectLayer));
}

void RBigWorldMap::ShowBlockMesh(bool show) {
  // Kept even if nothing can be shown yet: a request before the record has arrived takes the
  // hiding path below, and OnMapLoaded repeats it from this flag.
  _isShowBlockMesh = show;
  if (show && _mapConfigData) {
    // The handle marks a load already requested, so repeated calls only set the layers again.
    if (!_blockAR) {
      const MapData* data = MapConfigManager::Instance()->GetMapData(GetID());
      if (!data) {
        Logger::LogError("Can't find MapData" + std::to_string(GetID()));
        return;
      }
      _blockAR = actor_assets::AsyncLoad(
          std::string(GameDefine::PREFAB_PATH) + data->BlockMeshName,
          actor_assets::LoadCallback(this, &RBigWorldMap::OnBlockMeshAsset));
    }
    const int layer = velk::Layers::NameToLayer(kBlockEffectLayer);
    for (auto& entry : _blockActorBodies) {
      if (MapTreeActor* decoration = entry.value ? entry.value->MTActor.Get() : nullptr)
        decoration->SetLayer(layer);
    }
    return;
  }
  for (auto& entry : _blockActorBodies) {
    if (MapTreeActor* decoration = entry.value ? entry.value->MTActor.Get() : nullptr)
      decoration->RecoveryLayer();
  }
  ReleaseBlockMesh();
}

void RBigWorldMap::ReleaseBlockMesh() {
  actor_assets::Release(_blockAR);
  if (velk::SceneObject* mesh = _blockMeshGo.Get()) mesh->Destroy();
  _blockMeshGo.Reset();
}

void RBigWorldMap::OnBlockMeshAsset(velk::Object* asset) {
  // The asset can arrive after the block was disabled; its handle is then given back and nothing
  // is created.
  if (!isEnable) {
    actor_assets::Release(_blockAR);
    return;
  }
  const MapData* data = MapConfigManager::Instance()->GetMapData(GetID());
  const std::string name = data ? data->BlockMeshName : std::string();
  if (!asset) {
    Logger::LogError("ShowBlockMesh Path:models/prefabs/" + name + " Can't find");
    return;
  }
  velk::SceneObject* mesh =
      actor_assets::Instantiate(asset, GetTarget(), std::string(GameDefine::PREFAB_PATH) + name);
  if (!mesh) return;
  mesh->SetName(kBlockMeshName);
  mesh->GetTransform()->SetLocalPosition(velk::Vector3::Zero());
  _blockMeshGo = mesh;
}

void RBigWorldMap::SetBlockActorVisible(bool visible) {
  for (auto& entry : _lastViewBodies) {
    const MapSTreeBody* body = entry.value.Get();
    if (!body || !IsBlockLevel(*body) || !HasDecoration(*body)) continue;
    body->MTActor.Get()->SetVisible(visible);
  }
}

// Takes a world rectangle and asks the tree without a preview filter. Only bodies also found in
// _lastViewBodies are switched, since others have no decoration managed by this view.
void RBigWorldMap::SetRectVisible(const velk::Rect& rect, bool visible) {
  if (!_mapQuadTree) return;
  const std::vector<int32_t>* indices = nullptr;
  const MapSTree::GuidSet& guids = _mapQuadTree->GetBodiesAndGuids(ToLocal(rect), indices, nullptr);
  for (uint32_t guid : guids.Items()) {
    const velk::Ref<MapSTreeBody>* body = _lastViewBodies.Find(guid);
    if (!body || !*body || !IsBlockLevel(**body) || !HasDecoration(**body)) continue;
    (*body)->MTActor.Get()->SetVisible(visible);
  }
}

// Catches decorations spawned while blocks are hidden; SetBlockActorVisible reaches only those
// that exist when it is called.
void RBigWorldMap::CheckBlockActorVisible(MapSTreeBody* body) {
  if (!body || MapManager::Instance()->IsMapBlockVisible() || !IsBlockLevel(*body)) return;
  if (MapTreeActor* decoration = body->MTActor.Get()) decoration->SetVisible(false);
}

// Marks the body as ignored and keeps a reference under its tile, so it can be restored even after
// it has left the view. A body already held for the tile is not added twice.
void RBigWorldMap::Dismiss(MapSTreeBody* body) {
  body->SetQuadTreeIgnore(true);
  auto& dismissed = _dismissedBodies[body->TileId];
  for (const auto& held : dismissed) {
    if (held.Get() == body) return;
  }
  dismissed.push_back(velk::Ref<MapSTreeBody>(body));
}

void RBigWorldMap::ReleaseDismissed() {
  for (auto& [tile, bodies] : _dismissedBodies) {
    for (auto& body : bodies) {
      if (body) body->SetQuadTreeIgnore(false);
    }
  }
  _dismissedBodies.clear();
}

// Hides or restores the decorations of one tile. Hidden bodies stay in _lastViewBodies, which is
// how the restoring half knows which of them are still in view and need loading now. Empty bodies
// are passed over when hiding.
void RBigWorldMap::CheckDismissMapActors(int tileId, bool hide) {
  bool deleted = false;
  auto tile = _lastViewTileIdToMSTBodyId.find(tileId);
  if (tile != _lastViewTileIdToMSTBodyId.end()) {
    for (uint32_t guid : tile->second) {
      const velk::Ref<MapSTreeBody>* found = _lastViewBodies.Find(guid);
      if (!found || !*found) {
        Logger::LogError("---->RMap.CheckDismissMapActors error:_lastViewBodies not contain:" +
                         std::to_string(guid) + ", dimissTileId:" + std::to_string(tileId));
        continue;
      }
      MapSTreeBody* body = found->Get();
      if (body->AData.IsEmpty) continue;
      // A body already ignored was deleted or never spawned, so it is not deleted a second time.
      if (hide && !body->GetQuadTreeIgnore()) {
        DeleteMapActor(body);
        deleted = true;
      }
      if (hide) Dismiss(body);
    }
  }
  if (!hide) {
    // Every body kept out for this tile is answered again, also one that left the view while the
    // tile was occupied; those still in view come back now rather than when they re-enter it.
    auto dismissed = _dismissedBodies.find(tileId);
    if (dismissed != _dismissedBodies.end()) {
      // Moved out and erased before the loop: LoadMapActor can lead back to Dismiss if the tile is
      // occupied again, and that would add to the very list being walked.
      std::vector<velk::Ref<MapSTreeBody>> bodies = std::move(dismissed->second);
      _dismissedBodies.erase(dismissed);
      for (auto& body : bodies) {
        if (!body || body->isUnUse) continue;
        body->SetQuadTreeIgnore(false);
        if (_lastViewBodies.Contains(body->GUIDHash) && !HasDecoration(*body)) {
          LoadMapActor(body.Get());
        }
      }
    }
  }
  if (deleted) RefreshShadowProxies();
}

// Switches the target's layer and the terrain's entry in the land bake. Without a target the wish
// is still stored and OnMapLoaded applies it.
void RBigWorldMap::SetRenderActive(bool active) {
  if (velk::Transform* target = GetTarget()) {
    const int hidden = velk::Layers::NameToLayer(GameDefine::INVISIBLE_LAYER);
    // The lower bound of 0 keeps a negative lookup result from being used as a layer.
    target->GetSceneObject()->SetLayer(active ? DefaultLayer : std::max(hidden, 0));
  }
  _isTerrainRenderActive = active;
  // Taken out first so that repeated activations keep one entry.
  if (velk::MeshRenderer* terrain = _terrainRender.Get()) {
    KBigWorldLandBakeRenderFeature::RemoveLand(terrain);
    if (active) KBigWorldLandBakeRenderFeature::AddLand(terrain);
  }
}

// ---- coordinates ----

velk::Rect RBigWorldMap::ToLocal(const velk::Rect& world) const {
  const MapConfigManager* config = MapConfigManager::TryInstance();
  if (!config || config->GetCurWorldMode() != WorldEnum::BigWorld || !_mapQuadTree) return world;
  const velk::Vector2 size = config->GetMapSize();
  const int32_t block = _mapQuadTree->MapNum;
  return {world.x - size.x * float(block % kBigWorldColumns),
          // NOLINTNEXTLINE(bugprone-integer-division): the block's row
          world.y - size.y * float(block / kBigWorldColumns), world.width, world.height};
}

velk::Rect RBigWorldMap::ToWorld(const velk::Rect& local) const {
  const MapConfigManager* config = MapConfigManager::TryInstance();
  if (!config || config->GetCurWorldMode() != WorldEnum::BigWorld || !_mapQuadTree) return local;
  const velk::Vector2 size = config->GetMapSize();
  const int32_t block = _mapQuadTree->MapNum;
  return {local.x + size.x * float(block % kBigWorldColumns),
          // NOLINTNEXTLINE(bugprone-integer-division): the block's row
          local.y + size.y * float(block / kBigWorldColumns), local.width, local.height};
}

// The tree passes rectangles in block coordinates while the camera compares in world ones, hence
// the conversion. Without a camera manager nothing passes the filter.
bool RBigWorldMap::CheckInPreviewRect(const velk::Rect& local) const {
  const CameraManager* cameras = CameraManager::TryInstance();
  return cameras && cameras->IsInPreviewRect(ToWorld(local));
}

// ---- preview around a move target ----

void RBigWorldMap::LoadPreivewMap(const ViewPort& view) {
  if (_lastUpdateViewPort.IsSurround(view)) return;
  _isPreviewing = true;
  // Kept in a member because StartPreview runs from the terrain handler, possibly long after this
  // call.
  _previewView = view;
  RegisterTerrainLoadedHandler(MapCallback::Closure(this, [this](int) { StartPreview(); }));
}

void RBigWorldMap::StartPreview() {
  if (!_mapConfigData) return;
  // The preview reads level 0 whatever the camera's level; _lastStayLodId still holds the level
  // that CancelPreviewMap goes back to.
  OpenLevel(0);
  MapAreaManager::Instance()->UpdateMapAreaVisible(_previewView);
  if (!_mapQuadTree || _mapQuadTree->IsMapTreeRootNull()) return;
  const std::vector<int32_t>* indices = nullptr;
  _mapQuadTree->GetBodiesAndGuids(ToLocal(_previewView.GetRectInfo()), indices, nullptr);
  // Only adds: bodies outside the previewed area stay until the next UpdateViewActors compares the
  // list with the real view. Bodies already listed are loaded too if their decoration is missing.
  for (int32_t index : *indices) {
    MapSTreeBody* body = _mapQuadTree->GetBodyByIndex(index);
    if (!body) continue;
    if (!_lastViewBodies.Contains(body->GUIDHash)) AddToView(body);
    if (!HasDecoration(*body)) LoadMapActor(body);
  }
  RefreshShadowProxies();
}

void RBigWorldMap::CancelPreviewMap() {
  if (!_isPreviewing) return;
  // Restores only the tree's level; decorations made for the preview are left to the next view
  // update.
  OpenLevel(_lastStayLodId);
  _isPreviewing = false;
}

// ---- lifecycle ----

void RBigWorldMap::Disable() {
  if (!isEnable) return;
  KBigWorldLandBakeRenderFeature::RemoveLand(_terrainRender.Get());
  for (auto& entry : _lastViewBodies)
    DeleteMapActor(entry.value.Get());
  EventManager::Instance()->RemoveListener(EEventType::CameraPreviewChange, _viewListener);
  _lastViewBodies.Clear();
  _lastViewTileIdToMSTBodyId.clear();
  _blockActorBodies.Clear();
  actor_assets::Release(_blockAR);
  if (MapVTTerrainManager* vt = MapVTTerrainManager::TryInstance()) {
    vt->OnMapVtTerrainChange.Remove(_vtListener);
  }
  EventManager::Instance()->RemoveListener(EEventType::LodChange, _lodListener);
  // If these stayed set, UpdateViewMap and OnLodChange would take a pass for queued and ignore
  // messages once the object is used again.
  _isDelayUpdateView = false;
  _isPreviewing = false;
  _isDelayCheckLodChange = false;
  IsAllMapActorLoaded = false;
  // The mesh goes with the target, which the object stock destroys since it has children.
  _blockMeshGo.Reset();
  _isTerrainRenderActive = true;
  // The next user of these bodies asks the occupancy again when it spawns them.
  ReleaseDismissed();
  RMap::Disable();
}
