/*
 * Requests a level's map data and decoration tree side by side and builds the terrain once both
 * have arrived. Each load callback stores its asset and calls `CheckComplete`, so the two may
 * finish in either order. `OnMapLoaded` then names the scene object and has `LoadActors` pass the
 * bodies of the tree to `LoadMapActor`, which spawns a decoration or announces an empty actor to
 * the scripts. `_lastViewBodies` records the bodies handled and `_emptyActorDatas` the announced
 * ones. `Disable` works back through the first record with `DeleteMapActor` before it lets go of
 * the assets.
 */
#include "home/modes/level/r_level_map.h"

#include "assets/facade/res_manager.h"
#include "assets/system/asset_reference.h"
#include "core/logging/logger.h"
#include "engine/content/data_asset.h"
#include "engine/gfx/renderer.h"
#include "engine/lua/lua_value.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "home/modes/level/level_manager.h"
#include "render/shadow/shadow_mananger.h"
#include "script/lua_event_key.h"
#include "script/lua_event_manager.h"
#include "world/actors/base/l_actor.h"
#include "world/map/config/map_config_manager.h"
#include "world/map/data/map_actor.h"
#include "world/map/data/map_data.h"
#include "world/map/decoration/map_tree_actor.h"
#include "world/map/decoration/map_tree_manager.h"
#include "world/map/trees/map_quad_tree.h"

namespace {

/// The record of a loaded data asset, or the object itself.
template <class T>
T* RecordOf(velk::Object* loaded) {
  if (auto* asset = velk::Cast<velk::DataAsset>(loaded)) return asset->ValueAs<T>();
  return velk::Cast<T>(loaded);
}

// Without a level manager the size is zero, which leaves `LoadActors` with a query rectangle of no
// area.
velk::Vector2 LevelMapSize() {
  const LevelManager* levels = LevelManager::TryInstance();
  return levels ? levels->MapWorldSize : velk::Vector2();
}

// Takes the member by reference so that it ends up empty, which makes a second call on the same
// member do nothing.
void ReleaseReference(velk::Ref<Velk::Res::AssetReference>& reference) {
  if (reference) reference->Release();
  reference.Reset();
}

}  // namespace

// The id and the logic actor have to be set before `Start`, because `LoadRes` builds the asset
// paths from the logic actor's id and requests nothing without one.
RLevelMap::RLevelMap(int32_t id, LActor* logic) {
  SetID(id);
  SetLogicActor(logic);
  // Started here rather than by a base constructor, so that the level's own loading runs.
  Start();
}

RLevelMap::~RLevelMap() = default;

void RLevelMap::Start() { RMap::Start(); }

// The logic actor's id takes precedence over the map's own. With a logic id of 12, the prefix
// `MapData` gives "Asset/LevelMapData12".
std::string RLevelMap::LevelPath(const char* prefix) const {
  const LActor* logic = GetLogicActor();
  return prefix + std::to_string(logic ? logic->GetID() : GetID());
}

void RLevelMap::LoadRes() {
  const LActor* logic = GetLogicActor();
  if (!logic || logic->GetID() < 0) return;
  ResManager* resources = ResManager::Instance();
  _dataAr = resources->AsyncLoad(LevelPath(MapData),
                                 ResManager::LoadCallback(this, &RLevelMap::OnDataLoaded));
  _quadTreeAr = resources->AsyncLoad(LevelPath(MapQuadTree),
                                     ResManager::LoadCallback(this, &RLevelMap::OnQuadTreeLoaded));
}

void RLevelMap::OnDataLoaded(velk::Object* asset) {
  // A load can finish after the map has been disabled. The reference is then given back and
  // nothing is stored, so that a late callback cannot start building terrain.
  if (!isEnable) {
    ReleaseReference(_dataAr);
    return;
  }
  // The leading `::` picks the global class, since inside `RLevelMap` the plain name `MapData` is
  // the path prefix.
  _lvMapData = velk::Ref<::MapData>(RecordOf<::MapData>(asset));
  if (!_lvMapData) Logger::LogError("RLevelMap: " + LevelPath(MapData) + " did not load");
  CheckComplete();
}

void RLevelMap::OnQuadTreeLoaded(velk::Object* asset) {
  if (!isEnable) {
    ReleaseReference(_quadTreeAr);
    return;
  }
  _lvMapQuadTree = velk::Ref<::MapQuadTree>(RecordOf<::MapQuadTree>(asset));
  if (!_lvMapQuadTree) Logger::LogError("RLevelMap: " + LevelPath(MapQuadTree) + " did not load");
  CheckComplete();
}

void RLevelMap::CheckComplete() {
  // The first callback to arrive stops here because the other asset is still null, and the second
  // one passes. Map data without a terrain prefab name also stops here, so neither terrain nor
  // decorations are made.
  if (!_lvMapData || !_lvMapQuadTree || _lvMapData->TerrainPrefabName.empty()) return;
  // The tree is handed over before the terrain is requested, because `LoadActors` runs from
  // `OnMapLoaded` and gives up when `_mapQuadTree` is null.
  LoadQuadTree(_lvMapQuadTree.Get());
  CreateGo(_lvMapData->TerrainPrefabName, _lvMapQuadTree->WaterActors);
}

void RLevelMap::OnMapLoaded() {
  const int32_t id = GetLogicActor() ? GetLogicActor()->GetID() : GetID();
  if (velk::Transform* node = GetTarget()) {
    node->GetSceneObject()->SetName("Level" + std::to_string(id));
  }
  // Just the renderer is switched off. The map's node stays, and `ToWorld` needs it to place the
  // decorations.
  if (_lvMapData && _lvMapData->IsHideTerrain) {
    if (velk::MeshRenderer* terrain = _terrainRender.Get()) terrain->SetEnabled(false);
  }
  LoadActors();
  IsAllMapActorLoaded = true;
  RMap::OnMapLoaded();
}

// Before the map has a node the point comes back unchanged, as if the level lay at the origin.
velk::Vector3 RLevelMap::ToWorld(velk::Vector3 local) const {
  const velk::Transform* node = GetTarget();
  return node ? node->TransformPoint(local) : local;
}

void RLevelMap::LoadActors() {
  if (!_mapQuadTree) return;
  // The whole map: the tree's rectangles run from their lowest corner.
  const velk::Vector2 size = LevelMapSize();
  const velk::Rect whole(0.0f, 0.0f, size.x, size.y);
  const std::vector<int32_t>* indices = nullptr;
  _mapQuadTree->GetBodiesAndGuids(whole, indices, nullptr);
  // The query hands back a pointer to a list held elsewhere. Copying it keeps the loop independent
  // of that list while actors are being spawned.
  const std::vector<int32_t> found = indices ? *indices : std::vector<int32_t>();
  for (int32_t index : found) {
    MapSTreeBody* body = _mapQuadTree->GetBodyByIndex(index);
    if (!body) continue;
    // A body that already has its decoration is not spawned again. A differing actor id is logged,
    // and the existing decoration stays.
    if (const MapTreeActor* decoration = body->MTActor.Get()) {
      if (decoration->MapActorId != body->AData.MapActorIdx) {
        Logger::LogError("-->UpdateViewMap should not come here: orgin:" +
                         std::to_string(decoration->MapActorId) +
                         ", but now:" + std::to_string(body->AData.MapActorIdx));
      }
      continue;
    }
    if (body->isUnUse) continue;
    LoadMapActor(body);
    // Keyed by the body's GUID hash. `Disable` relies on this record to find what has to be
    // deleted.
    _lastViewBodies.Set(body->GUIDHash, velk::Ref<MapSTreeBody>(body));
  }
  if (ShadowMananger* shadows = ShadowMananger::TryInstance())
    shadows->ForceUpdateShadowProxy(true);
}

// Empty actors are dealt with first, as they go to the scripts and need no catalogue entry or
// prefab. For the others the catalogue supplies the prefab, and the result is false when the entry
// is absent, the body is marked as ignored or no decoration comes back.
bool RLevelMap::LoadMapActor(MapSTreeBody* body) {
  if (!body) return false;
  if (DelayLoadMapActor(body)) return true;
  const MapConfigManager* config = MapConfigManager::TryInstance();
  const MapActor* catalogue = config ? config->GetMapActor() : nullptr;
  const MapActorInfo* kind =
      catalogue ? catalogue->GetMapActorInfoById(body->AData.MapActorIdx) : nullptr;
  if (!kind) {
    const int32_t id = GetLogicActor() ? GetLogicActor()->GetID() : GetID();
    Logger::LogError("Map" + std::to_string(id) + "can't find actor:" +
                     std::to_string(body->AData.MapActorIdx) + " from MapActor");
    return false;
  }
  const velk::Vector3 position = ToWorld(body->AData.Position);
  if (body->GetQuadTreeIgnore()) return false;
  MapTreeManager* decorations = MapTreeManager::Instance();
  velk::Ref<MapTreeActor> tree;
  const bool made = decorations->SpwanTree(body->AData.MapActorIdx, kind->PrefabName,
                                           kind->IsAnimActor, tree, false);
  if (!tree) return false;
  tree->MapActorTypeName = kind->ATypeName;
  tree->MapActorId = body->AData.MapActorIdx;
  // This link is what `LoadActors` tests to avoid a second spawn and what `DeleteMapActor` follows
  // to find the decoration.
  body->MTActor = tree.Get();
  // Animated decorations are also told their spawn position, and the body's rotation is applied
  // just to the plain ones.
  if (auto* animated = dynamic_cast<MapAnimTreeActor*>(tree.Get())) {
    animated->SetSpwanPosition(position);
    animated->SetPosition(position, false);
  } else {
    tree->SetPosition(position, false);
    tree->SetRotation(body->AData.Rotation);
  }
  tree->SetLocalScale(body->AData.Scale);
  tree->AdjustCurLod();
  return made;
}

// True means the body was an empty actor and needs no decoration. `UserData` is the key, so if two
// bodies carry the same text the scripts hear of the first alone, while both calls return true.
bool RLevelMap::DelayLoadMapActor(MapSTreeBody* body) {
  if (!isEnable || !body || !body->AData.IsEmpty) return false;
  const std::string& userData = body->AData.UserData;
  if (_emptyActorDatas.contains(userData)) return true;
  GameDefine::EmptyActorData data;
  data.UserData = userData;
  data.Position = ToWorld(body->AData.Position);
  // Recorded before the event goes out, so a script that causes another call for the same user
  // data finds the entry and gets no second announcement.
  _emptyActorDatas[userData] = data;
  LuaEventManager::Instance()->SendEventToLua(
      LuaEventKey::EmptyActorSpwan,
      velk::LuaValueList{velk::LuaValue(userData), LuaEventManager::ScriptValue(data.Position)});
  return true;
}

void RLevelMap::DeleteMapActor(MapSTreeBody* body) {
  if (!body) return;
  if (body->AData.IsEmpty) {
    // Where several bodies share the same user data, the first deletion removes the entry and
    // tells the scripts, and the later ones find nothing and return.
    auto found = _emptyActorDatas.find(body->AData.UserData);
    if (found == _emptyActorDatas.end()) return;
    // Copied because `erase` destroys the string that `found` refers to, and the event still needs
    // it.
    const std::string userData = found->second.UserData;
    _emptyActorDatas.erase(found);
    LuaEventManager::Instance()->SendEventToLua(LuaEventKey::EmptyActorDelete,
                                                std::vector<std::string>{userData});
    return;
  }
  MapTreeActor* decoration = body->MTActor.Get();
  if (!decoration) return;
  if (MapTreeManager* decorations = MapTreeManager::TryInstance()) {
    decorations->DeleteTree(decoration->MapActorId, decoration);
  }
  body->MTActor.Reset();
}

void RLevelMap::Disable() {
  if (isEnable) {
    // The record is moved out before the loop, so script handlers triggered by `DeleteMapActor`
    // cannot change the container being walked. `Clear` then puts the moved-from member into a
    // known empty state.
    auto shown = std::move(_lastViewBodies);
    _lastViewBodies.Clear();
    for (auto& entry : shown)
      DeleteMapActor(entry.value.Get());
    ReleaseReference(_dataAr);
    ReleaseReference(_quadTreeAr);
    _mapConfigData.Reset();
    _lvMapData.Reset();
    _lvMapQuadTree.Reset();
  }
  RMap::Disable();
}
