/*
 * Builds one block in steps: `Start` prepares two deferred actions and calls the subclass's
 * `LoadRes`, and `CreateGo` then either loads a terrain model or places an empty object. Both
 * routes meet in `PlaceTarget` and `OnMapLoaded`. Two lists of one-shot listeners follow the
 * progress, one for the ground object and one for the end of the terrain load. Bodies of the
 * decoration tree go through `LoadMapActor` into a shared spawn queue and leave through
 * `DeleteMapActor`. `Disable` takes everything down again so that the pooled object can serve
 * another block.
 */
#include "world/map/render/r_map.h"

#include <exception>
#include <optional>

#include "assets/facade/res_manager.h"
#include "assets/system/asset_operation_handle.h"
#include "assets/system/asset_reference.h"
#include "core/logging/logger.h"
#include "core/pool/scene_object_manager.h"
#include "core/threading/loom.h"
#include "core/utility/game_utility.h"
#include "engine/base/format.h"
#include "engine/gfx/renderer.h"
#include "engine/lua/lua_convert.h"
#include "engine/lua/lua_runtime.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "script/lua_event_key.h"
#include "script/lua_event_manager.h"
#include "script/lua_manager.h"
#include "world/actors/base/actor_asset_loads.h"
#include "world/actors/base/l_actor.h"
#include "world/map/config/map_config_manager.h"
#include "world/map/data/map_actor.h"
#include "world/map/decoration/map_tree_actor.h"
#include "world/map/decoration/map_tree_manager.h"
#include "world/map/streaming/map_manager.h"
#include "world/map/trees/map_quad_tree.h"
#include "world/map/vt/map_vt_terrain_manager.h"

namespace {
// Slots whose id has a load priority below this are announced at once.
constexpr int32_t kHighPriorityBelow = 3;

// Event 9133: the user data and the world position.
void SendHighPriorityShown(const GameDefine::EmptyActorData& data) {
  // Without a running script environment the event is dropped, although the caller has already
  // recorded the slot.
  LuaManager* lua = LuaManager::TryInstance();
  velk::LuaRuntime* env = lua ? lua->Env() : nullptr;
  if (!env || !lua->LuaEnvExist()) return;
  lua_State* state = env->State();
  // The position has to pass over the Lua stack: it is pushed, taken from the top (-1) into a
  // `LuaValue`, and popped again so that the stack keeps its height.
  velk::LuaConvert<velk::Vector3>::Push(state, data.Position);
  velk::LuaValueList args{velk::LuaValue(data.UserData), velk::LuaValue::FromStack(state, -1)};
  velk::lua_detail::Pop(state, 1);
  LuaEventManager::Instance()->SendEventToLua(LuaEventKey::EmptyActorSpwan, args);
}

}  // namespace

RMap::RMap() = default;

RMap::RMap(int id, LActor* logic) : RActor(id, logic) {}

RMap::~RMap() = default;

// Both delegates must exist before `LoadRes`, because a load that completes inside the call can
// already reach the code that uses them.
void RMap::Start() {
  RActor::Start();
  _delayCreateWaterAction = velk::Delegate<void()>(this, &RMap::CreateWater);
  // The member is virtual, so the queue ends up in the subclass's override where there is one.
  _delaySpawnAction = velk::Delegate<bool(MapSTreeBody*)>(this, &RMap::DelayLoadMapActor);
  LoadRes();
}

void RMap::LoadQuadTree(MapQuadTree* tree) {
  if (!tree) {
    Logger::LogError(std::to_string(GetLogicActor() ? GetLogicActor()->GetID() : GetID()) +
                     "not find QuadTree");
    return;
  }
  // After a null tree `_mapQuadTree` stays unset, so its users have to check it.
  tree->Deserialize(0);
  _mapQuadTree = velk::Ref<MapQuadTree>(tree);
}

void RMap::CreateGo(const std::string& name, const std::vector<ActorData>& waterDatas) {
  try {
    // Copied because `CreateWater` reads the list on a later main-thread pass, when the caller's
    // vector may be gone.
    _waterDatas = waterDatas;
    const MapVTTerrainManager* vt = MapVTTerrainManager::TryInstance();
    if (_isIgnoreVTTerrain || !vt || !vt->IsActive()) {
      // One terrain load per block life.
      if (_mapAR) return;
      _terrainPath = std::string(GameDefine::PREFAB_PATH) + name;
      // Not through the paced deliveries of the resource facade: a move to a far place waits for
      // these blocks, and the decorations and buildings that stream in queue there by thousands.
      velk::Ref<Velk::Res::AssetReference> reference = ResManager::Instance()->AsyncLoadAsset(
          _terrainPath, ResManager::LoadCallback(this, &RMap::OnTerrainAsset));
      // A load that has finished already completes inside the call, before the reference is
      // kept; a missing model then gives its reference back at once, as a later answer does.
      const Velk::Res::AssetOperationHandle* handle =
          reference ? reference->OperationHandle() : nullptr;
      // `OnTerrainAsset` has then already run while `_mapAR` was still empty and had nothing to
      // release, so the local reference is given back here.
      if (reference && reference->isLoadFinish() && !(handle && handle->IsAssetVaild())) {
        reference->Release();
        return;
      }
      _mapAR = std::move(reference);
      return;
    }
    PlaceTarget(SceneObjectManager::Instance()->Spawn());
    GenerateFullMapWater();
    OnMapLoaded();
  } catch (const std::exception& error) {
    _isValidMap = false;
    Logger::LogError("RMap.CreateGo " + name + ": " + error.what());
  }
}

void RMap::OnTerrainAsset(velk::Object* asset) {
  _isValidMap = true;
  // A load can end after the block was disabled. Nothing is instantiated then and no placeholder
  // is made, but the reference is given back and the terrain listeners are still called.
  velk::SceneObject* instance =
      isEnable && asset ? actor_assets::Instantiate(asset, nullptr, _terrainPath) : nullptr;
  if (!instance) {
    actor_assets::Release(_mapAR);
    // A block whose terrain model the content lacks stands as an empty placeholder, so that the
    // world still becomes ready.
    if (isEnable) {
      Logger::LogError("RMap.CreateGo: the terrain model " + _terrainPath + " is missing");
      PlaceTarget(SceneObjectManager::Instance()->Spawn());
      OnMapLoaded();
    }
    OnMapTerrainLoaded();
    return;
  }
  PlaceTarget(instance);
  auto* renderer = instance->GetComponentInChildren<velk::MeshRenderer>(true);
  // A model without a mesh renderer still counts as loaded; only `_terrainRender` and
  // `DefaultLayer` are left untouched.
  if (renderer) {
    _terrainRender = renderer;
    DefaultLayer = renderer->GetLayer();
  } else {
    Logger::LogError("RMap.CreateGo load " + _terrainPath + " not find meshRender");
  }
  GenerateFullMapWater();
  OnMapLoaded();
  OnMapTerrainLoaded();
}

// Makes `go` the block's ground object and closes the one it replaces, so that a block holds one
// at a time.
void RMap::PlaceTarget(velk::SceneObject* go) {
  velk::Transform* transform = go->GetTransform();
  if (LActor* logic = GetLogicActor()) transform->SetPosition(logic->GetCurPosition());
  if (velk::Transform* previous = GetTarget()) {
    SceneObjectManager::Instance()->Close(previous->GetSceneObject());
  }
  SetTarget(transform);
  transform->SetLocalScale(velk::Vector3::One());
  transform->SetRotation(velk::Quaternion::Identity());
  transform->SetParent(GetParent());
  const int layer = velk::Layers::NameToLayer(GameDefine::TERRIAN_LAYER);
  // With a negative layer index the object keeps the layer it came with.
  if (layer >= 0) go->SetLayer(layer);
}

void RMap::GenerateFullMapWater() {
  if (_isWaterAllLoaded) return;
  if (!GetTarget()) {
    Logger::LogError("Map" + std::to_string(GetID()) +
                     ", GenerateFullMapWater error Target is null");
  }
  // The lambda holds its own copy of the delegate, so clearing the member in `Disable` does not
  // cancel a queued run. `CreateWater` must therefore check the block's state itself.
  Loom::QueueOnMainThread([action = _delayCreateWaterAction] { action(); },
                          LoadPriority * GameDefine::WaterSpwanDelayDelta);
  _isWaterAllLoaded = true;
}

void RMap::CreateWater() {
  // A run that was queued before the block was disabled stops here. A list that is not empty means
  // the water already stands, and a second run would double it.
  if (!isEnable || !_mapConfigData || !_waterMapTreeActorList.empty()) return;
  const MapConfigManager* config = MapConfigManager::TryInstance();
  const MapActor* catalogue = config ? config->GetMapActor() : nullptr;
  if (!catalogue) return;
  MapTreeManager* decorations = MapTreeManager::TryInstance();
  if (!decorations) return;
  const velk::Vector3 origin = GameUtility::GetMapOrigin(GetID());
  for (const ActorData& water : _waterDatas) {
    const MapActorInfo* kind = catalogue->GetMapActorInfoById(water.MapActorIdx);
    if (!kind) continue;
    velk::Ref<MapTreeActor> tree;
    decorations->SpwanTree(kind->Id, kind->PrefabName, false, tree, false);
    if (!tree) continue;
    tree->SetTargetName("Map" + std::to_string(GetID()) + "FullWater");
    // The stored x and z are offsets from the block origin and the stored height is dropped: with
    // the origin at (1000, 0, 500), water at (20, 3, 40) stands at (1020, 0, 540).
    tree->SetPosition(origin + velk::Vector3(water.Position.x, 0.0f, water.Position.z), false);
    tree->SetRotation(water.Rotation);
    tree->SetLocalScale(water.Scale);
    tree->AdjustCurLod();
    // Kept as a weak handle, so a tree that is destroyed elsewhere is simply skipped in `Disable`.
    _waterMapTreeActorList.emplace_back(tree.Get());
  }
}

void RMap::OnMapLoaded() {
  std::vector<MapCallback> listeners;
  // The list is emptied before the calls, so a listener that registers another one while it runs
  // cannot disturb the loop, and each is called once.
  listeners.swap(OnMapLoadedListener);
  for (const MapCallback& listener : listeners)
    listener(GetID());
}

void RMap::OnMapTerrainLoaded() {
  // Set before the calls, so that a handler registered from within a listener is answered at once
  // instead of being stored in a list nobody will call.
  _isTerrainLoaded = true;
  std::vector<MapCallback> listeners;
  listeners.swap(OnMapTerrainLoadedListener);
  for (const MapCallback& listener : listeners)
    listener(GetID());
}

// The callback may run inside this call. A caller that counts answers has to set its counter
// first, as `MapManager::WillMoveTo` does.
void RMap::RegisterLoadedHandler(MapCallback callback) {
  if (IsResReady()) {
    callback(GetID());
    return;
  }
  OnMapLoadedListener.push_back(std::move(callback));
}

void RMap::RegisterTerrainLoadedHandler(MapCallback callback) {
  if (_isTerrainLoaded) {
    callback(GetID());
    return;
  }
  OnMapTerrainLoadedListener.push_back(std::move(callback));
}

// Returns a copy, which stays valid after the slot is deleted.
std::optional<GameDefine::EmptyActorData> RMap::GetEmptyActorData(
    const std::string& userData) const {
  auto found = _emptyActorDatas.find(userData);
  if (found == _emptyActorDatas.end()) return std::nullopt;
  return found->second;
}

// With four blocks in the distance order, the third nearest has priority 2/4 = 0.5 and so waits
// 0.1 s.
float RMap::GetPriorityDelay() const { return LoadPriority * GameDefine::MapUpdateViewDelayDelta; }

bool RMap::IsHighProrityEmptyMapActor(const MapSTreeBody* body) const {
  // A null body and user data that is not a number both count as normal priority.
  const std::optional<int64_t> id = body ? velk::TryParseInt64(body->AData.UserData) : std::nullopt;
  if (!id) return false;
  const MapConfigManager* config = MapConfigManager::TryInstance();
  return config && config->GetEmptyActorLoadPriority(*id) < kHighPriorityBelow;
}

// Asked when a body is about to be announced, not when it is queued, because the block may have
// been disabled while the body waited.
bool RMap::CanAnnounce(const MapSTreeBody* body) const {
  return isEnable && body && !body->isUnUse && body->AData.IsEmpty;
}

GameDefine::EmptyActorData& RMap::Announce(const MapSTreeBody& body) {
  GameDefine::EmptyActorData data;
  data.UserData = body.AData.UserData;
  data.Position = GameUtility::GetMapOrigin(GetID()) + body.AData.Position;
  // The returned reference points into the map: it survives later insertions but not the erasure
  // of its entry.
  return _emptyActorDatas[data.UserData] = data;
}

bool RMap::DelayLoadMapActor(MapSTreeBody* body) {
  if (!CanAnnounce(body)) return false;
  // Already announced counts as success, and the scripts are not told a second time.
  if (_emptyActorDatas.contains(body->AData.UserData)) return true;
  const GameDefine::EmptyActorData& data = Announce(*body);
  MapManager::Instance()->AppendEmptyEvent(LuaEventKey::EmptyActorSpwans, data.UserData,
                                           data.Position);
  return true;
}

void RMap::LoadEmptyMapActorDirectly(MapSTreeBody* body) {
  // Shares `_emptyActorDatas` with the paced route, so whichever announces a slot first silences
  // the other.
  if (!CanAnnounce(body) || _emptyActorDatas.contains(body->AData.UserData)) return;
  SendHighPriorityShown(Announce(*body));
}

bool RMap::LoadMapActor(MapSTreeBody* body) {
  if (MapTreeManager* decorations = MapTreeManager::TryInstance())
    decorations->EnqueueSpawnMapActorList(body, _delaySpawnAction);
  return true;
}

void RMap::DeleteMapActor(MapSTreeBody* body) {
  if (!body) return;
  // A body found in `SpwanTreeBodyList` needs no more than its removal there; the queue, the slots
  // and the decoration are not touched.
  if (SpwanTreeBodyList.Remove(body->GUIDHash)) return;
  MapTreeManager* decorations = MapTreeManager::TryInstance();
  // Taken out of the queue first, so that a body still waiting is not spawned after its deletion.
  if (decorations) decorations->DequeueSpawnMapActorList(body);
  if (body->AData.IsEmpty) {
    auto found = _emptyActorDatas.find(body->AData.UserData);
    // A slot that was never announced sends no delete event.
    if (found == _emptyActorDatas.end()) return;
    // Copied before the erase, because the events below still need its contents.
    const GameDefine::EmptyActorData data = found->second;
    _emptyActorDatas.erase(found);
    if (IsHighProrityEmptyMapActor(body)) {
      LuaEventManager::Instance()->SendEventToLua(LuaEventKey::EmptyActorDelete,
                                                  std::vector<std::string>{data.UserData});
    } else {
      MapManager::Instance()->AppendEmptyEvent(LuaEventKey::EmptyActorDeletes, data.UserData,
                                               data.Position);
    }
    return;
  }
  if (MapTreeActor* decoration = body->MTActor.Get()) {
    if (decorations) decorations->DeleteTree(decoration->MapActorId, decoration);
    // The body must drop its handle, or it would go on pointing at a decoration that was handed
    // back.
    body->MTActor.Reset();
  }
}

void RMap::WorldTransformPositionChange(velk::Vector3 position) {
  RActor::WorldTransformPositionChange(position);
  velk::Transform* target = GetTarget();
  LActor* logic = GetLogicActor();
  if (target && logic) target->SetPosition(logic->GetCurPosition());
}

void RMap::CallLoadedListeners() {
  std::vector<MapCallback> listeners;
  listeners.swap(OnMapLoadedListener);
  // Read now and captured by value: when the queued call runs, this pooled object may already
  // carry another block's id.
  const int id = GetID();
  // A waiter on a block unloaded before it finished loading is still called back.
  Loom::QueueOnMainThread([listeners = std::move(listeners), id] {
    for (const MapCallback& listener : listeners)
      listener(id);
  });
}

void RMap::Disable() {
  if (!isEnable) return;
  if (velk::Transform* target = GetTarget()) {
    SceneObjectManager::Instance()->Close(target->GetSceneObject());
    SetTarget(nullptr);
  }
  if (MapTreeManager* decorations = MapTreeManager::TryInstance()) {
    for (const velk::Weak<MapTreeActor>& water : _waterMapTreeActorList) {
      if (MapTreeActor* tree = water.Get()) decorations->DeleteTree(tree->MapActorId, tree);
    }
  }
  _waterMapTreeActorList.clear();
  if (_mapAR) {
    // Releasing the reference ends the wait for a load still under way, so its terrain listeners
    // are called back before that.
    if (!_mapAR->isLoadFinish()) OnMapTerrainLoaded();
    actor_assets::Release(_mapAR);
  }
  if (MapConfigManager* config = MapConfigManager::TryInstance()) config->ReleaseMapConfig(GetID());
  _isWaterAllLoaded = false;
  // Must come after the possible `OnMapTerrainLoaded` above, which sets this flag; otherwise the
  // next block to use the object would start as already loaded.
  _isTerrainLoaded = false;
  _mapConfigData.Reset();
  _mapQuadTree.Reset();
  _isIgnoreVTTerrain = false;
  _delayCreateWaterAction = nullptr;
  LoadPriority = 0.0f;
  SpwanTreeBodyList.Clear();
  CallLoadedListeners();
  RActor::Disable();
}
