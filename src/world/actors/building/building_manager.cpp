/*
 * Keeps each building as a logic actor and a render actor filed under the same uid, both drawn
 * from pools. A spawn fills in the logic actor, caches the model's script record and uses the path
 * in that record as the key of the render pool, so the record has to come before the render.
 * Deletion takes the pair out of the live maps and hands both halves back. Tick and Update drive
 * only live renders, and Tick also has the pools checked for expired actors at intervals. Ray
 * casts are answered from the live renders but return the logic side.
 */
#include "world/actors/building/building_manager.h"

#include <algorithm>

#include "assets/system/asset_reference.h"
#include "common/camera/camera_manager.h"
#include "engine/base/clock.h"
#include "engine/base/log.h"
#include "engine/lua/lua_value.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "script/lua_manager.h"
#include "world/actors/base/actor_asset_loads.h"
#include "world/actors/building/l_city_building.h"
#include "world/actors/building/r_city_building.h"
#include "world/actors/building/script_values.h"
#include "world/map/config/map_config_manager.h"

namespace {

constexpr const char* kModelInfoFunction = "GetModelCSharpInfo";

/// The scripts' record of a model, or none when they give no table or one that does not fit.
std::optional<ModelConfInfo> FetchModelConf(int32_t modelId) {
  LuaManager* lua = LuaManager::TryInstance();
  if (!lua || !lua->LuaEnvExist()) return std::nullopt;
  auto results = lua->CallLuaFunc(kModelInfoFunction, velk::LuaValueList{velk::LuaValue(modelId)});
  if (!results || results->empty() || results->front().GetKind() != velk::LuaValue::Kind::Table)
    return std::nullopt;
  // The conversion can throw on a table of the wrong shape; turning that into an empty result lets
  // callers carry on with what they already have cached.
  try {
    return lua->ToNative<ModelConfInfo>(results->front());
  } catch (const std::exception& error) {
    velk::LogError("{}({}) gave a table that is no model record: {}", kModelInfoFunction, modelId,
                   error.what());
    return std::nullopt;
  }
}

float CallGlobalFloat(const std::string& name, const velk::LuaValueList& args) {
  return script_values::Float(name, args, 0.0f);
}

}  // namespace

// The pool node is parked far from the playable world and survives scene loads. It is held weakly
// because the scene owns it, which is why Destroy checks that it still exists.
BuildingManager::BuildingManager() {
  velk::SceneObject* pool = velk::SceneObject::Create("UnUserBuildingPool");
  pool->GetTransform()->SetPosition({99999.0f, 99999.0f, 99999.0f});
  pool->KeepAcrossSceneLoads();
  cacheUnUserPool = pool->GetTransform();

  velk::Object* node = nullptr;
  // The asset reference is kept beside the loaded object so that Destroy can release the load.
  _cacheCityRootNodeRef = actor_assets::LoadSync("models/prefabs/citybuild", node);
  CacheCityNodeAsset = velk::Ref<velk::Object>(node);
  ComputeReplaceModelLOD();
}

// Runs from the constructor, so the camera mode at that moment decides the value; in any mode but
// the big or small world it stays 0. The result is the switch height's place between the lowest
// and highest camera height: with heights 10 and 60, a switch at 35 gives 0.5, and one at 80 gives
// 1.4, clamped to 1.
void BuildingManager::ComputeReplaceModelLOD() {
  replaceModelLOD = 0.0f;
  float min = 0.0f;
  float max = 0.0f;
  float h = 0.0f;
  const CameraManager* cameras = CameraManager::TryInstance();
  const CamEnum mode = cameras ? cameras->GetCurCameraEnum() : CamEnum::NONE;
  const bool bigWorld = mode == CamEnum::BIGWORLD;
  const bool smallWorld = mode == CamEnum::SmallWorld;
  if (bigWorld) {
    min = CallGlobalFloat("GlobalConfig.GetBigWorldCameraMinHeight", {});
    max = CallGlobalFloat("GlobalConfig.GetBigWorldCameraMaxHeight", {});
    h = CallGlobalFloat("GlobalConfig.GetReplaceModelCameraHeight", {});
  } else if (smallWorld) {
    const int32_t mapId = MapConfigManager::Instance()->GetSmallWorldMapId();
    min = CallGlobalFloat("GlobalConfig.GetSmallWorldCameraMinHeight", {velk::LuaValue(mapId)});
    max = CallGlobalFloat("GlobalConfig.GetSmallWorldCameraMaxHeight", {velk::LuaValue(mapId)});
    h = CallGlobalFloat("GlobalConfig.GetSmallWorldReplaceModelCameraHeight",
                        {velk::LuaValue(mapId)});
  } else {
    return;
  }
  // Equal bounds, such as two zeros, would divide by zero here; the 0 set at the top stays.
  if (min == max) return;
  replaceModelLOD = std::clamp((h - min) / (max - min), 0.0f, 1.0f);
}

velk::Transform* BuildingManager::CacheUnUserPool() const { return cacheUnUserPool.Get(); }

velk::Object* BuildingManager::CacheCityNode() const { return CacheCityNodeAsset.Get(); }

// A model without a cached record yields an empty key, so CacheModelConf has to run first.
std::string BuildingManager::PoolKeyOf(int32_t modelId) const {
  return GetModelPath(modelId, true).value_or(std::string());
}

LCityBuilding* BuildingManager::SpwanCityBuilding(
    CityBakeDelegate* cityBakeDelegate, int64_t cityUid, int64_t uid, int32_t configId,
    bool isMainBuild, int32_t model_id, velk::Vector2Int buildsize, bool isMyCity,
    velk::Transform* CityRoot, CityBuildingDelegate* builder, velk::Object* builderOwner,
    int32_t buildIndex, int32_t buildType, bool isPlaceFinish, bool formatGrid, bool autoPlace,
    bool onlyHD) {
  if (velk::Ref<LCityBuilding>* live = _aliveLBuilding.Find(uid)) return live->Get();

  velk::Ref<LCityBuilding> logic;
  // The result tells a newly made actor, which gets Start, from a reused one, which gets Enable.
  // The fields are assigned in both cases because a reused actor still carries those of its former
  // building.
  const bool madeLogic = _lBuildingPool.Spwan(logic);
  logic->uniqueId = uid;
  logic->cityUid = cityUid;
  logic->modelId = model_id;
  logic->SetCityBuilderDelegate(builder, builderOwner);
  logic->confId = configId;
  logic->worldCityTrans = CityRoot;
  logic->buildingSize = buildsize;
  logic->isMainBuilding = isMainBuild;
  logic->isMySelf = isMyCity;
  logic->buildType = buildType;
  logic->SetBuildingIndex(buildIndex);
  CacheModelConf(model_id);
  if (madeLogic) {
    logic->Start();
  } else {
    logic->Enable();
  }

  velk::Ref<RCityBuilding> render;
  const std::string key = PoolKeyOf(model_id);
  // A missing path is only reported; the render is still taken, from the pool entry with the empty
  // key.
  if (key.empty())
    velk::LogWarning("BuildingManager: model {} of building {} has no path", model_id, uid);
  // Only a newly made render is given the city node template; one from the pool had this done when
  // it was first made.
  if (_rBuildingPool.Spwan(key, render)) render->CreateCityNode(CacheCityNode());
  render->SetLogicActor(logic.Get());
  render->Enable();

  logic->SetBoxColliderVisible(isMyCity);
  // The pair is registered last, so a lookup of this uid made while the actors start or enable
  // finds nothing yet.
  _aliveLBuilding.Set(uid, logic);
  _aliveRBuilding.Set(uid, render);
  return logic.Get();
}

void BuildingManager::DeleteCityBuilding(int64_t uid) {
  velk::Ref<LCityBuilding>* found = _aliveLBuilding.Find(uid);
  if (!found) return;
  // Strong references are copied out because removing the map entries below drops the ones held
  // there, while both actors are still needed for disabling and pooling.
  velk::Ref<LCityBuilding> logic = *found;
  velk::Ref<RCityBuilding> render;
  if (velk::Ref<RCityBuilding>* r = _aliveRBuilding.Find(uid)) render = *r;
  // Worked out while the logic actor still holds its model id, before it is disabled and pooled.
  const std::string key = PoolKeyOf(logic->modelId);
  if (render) {
    // The target is only touched once the resource is ready; a building may be deleted while its
    // model is still loading.
    if (render->IsResReady()) render->GetTarget()->GetSceneObject()->SetName("UnUsed cityBuilding");
    render->ClearHandlers();
    render->Disable();
  }
  _aliveLBuilding.Remove(uid);
  _aliveRBuilding.Remove(uid);
  logic->Disable();
  _lBuildingPool.Close(logic.Get());
  if (render) _rBuildingPool.Close(key, render.Get());
}

// Moves a live pair to a new key without respawning it. The references are held locally because
// removing the old entries would otherwise release the actors; an unknown originId changes
// nothing.
void BuildingManager::ChangeBuildingUniquieId(int64_t originId, int64_t newUid) {
  velk::Ref<LCityBuilding>* logic = _aliveLBuilding.Find(originId);
  if (!logic) return;
  velk::Ref<LCityBuilding> keepLogic = *logic;
  velk::Ref<RCityBuilding> keepRender;
  if (velk::Ref<RCityBuilding>* r = _aliveRBuilding.Find(originId)) keepRender = *r;
  _aliveLBuilding.Remove(originId);
  _aliveRBuilding.Remove(originId);
  _aliveLBuilding.Set(newUid, keepLogic);
  if (keepRender) _aliveRBuilding.Set(newUid, keepRender);
}

RCityBuilding* BuildingManager::GetRBuilding(int64_t uid) const {
  auto* found = const_cast<decltype(_aliveRBuilding)&>(_aliveRBuilding).Find(uid);
  return found ? found->Get() : nullptr;
}

LCityBuilding* BuildingManager::GetLBuilding(int64_t uid) const {
  auto* found = const_cast<decltype(_aliveLBuilding)&>(_aliveLBuilding).Find(uid);
  return found ? found->Get() : nullptr;
}

// DeleteCityBuilding returns a render under the path of its logic's current model, so a building
// that changes skin needs its render moved to the matching key.
void BuildingManager::MoveRCityBuildingPool(const std::string& oldModelSkin, RCityBuilding* ractor,
                                            const std::string& newModelSkin) {
  _rBuildingPool.MoveActorPool(oldModelSkin, ractor, newModelSkin);
}

// Id 0 means no model. A failed fetch stores nothing, so the next call for that id asks the
// scripts again.
void BuildingManager::CacheModelConf(int32_t modelId) {
  if (modelId == 0 || modelConf.Find(modelId)) return;
  if (auto conf = FetchModelConf(modelId)) modelConf.Set(modelId, std::move(*conf));
}

// Returns a copy, or a default record when the model is not cached, so callers cannot tell the two
// apart from this call alone.
ModelConfInfo BuildingManager::GetModelConf(int32_t modelId) const {
  auto* found = const_cast<decltype(modelConf)&>(modelConf).Find(modelId);
  return found ? *found : ModelConfInfo{};
}

std::optional<std::string> BuildingManager::GetModelPath(int32_t modelId, bool bHDModel) const {
  auto* found = const_cast<decltype(modelConf)&>(modelConf).Find(modelId);
  if (!found) return std::nullopt;
  return found->skin;
}

// Fetches every cached record again, then applies the new scale and rotation to the live
// buildings. A model whose fetch fails keeps its old record.
void BuildingManager::SetCacheModelConfDirty() {
  for (int32_t modelId : modelConf.Keys()) {
    if (modelId == 0) continue;
    auto fresh = FetchModelConf(modelId);
    if (!fresh) continue;
    // Only these three values are carried over; whatever else the record type holds goes back to
    // its default.
    ModelConfInfo refreshed;
    refreshed.skin = fresh->skin;
    refreshed.rotate = fresh->rotate;
    refreshed.scale = fresh->scale;
    modelConf.Set(modelId, std::move(refreshed));
  }
  for (const velk::Ref<LCityBuilding>& building : _aliveLBuilding.Values()) {
    if (!building) continue;
    // Gives a model whose record could not be fetched at spawn another chance.
    CacheModelConf(building->modelId);
    const ModelConfInfo conf = GetModelConf(building->modelId);
    building->SetBuildingScale(conf.scale);
    building->SetBuildingRotate(conf.rotate);
  }
}

// Matches the render target's own scene object by identity, so a hit on a child object does not
// count. Renders still loading are passed over before their target is read.
bool BuildingManager::OnCast(velk::SceneObject* go, LActor*& castLCityBuild) const {
  castLCityBuild = nullptr;
  if (!go) return false;
  for (auto& entry : _aliveRBuilding) {
    RCityBuilding* render = entry.value.Get();
    if (!render || !render->isBuildingCanCast() || !render->IsResReady()) continue;
    velk::SceneObject* node = render->GetTarget()->GetSceneObject();
    if (node && node == go) {
      castLCityBuild = render->LogicBuilding();
      return true;
    }
  }
  return false;
}

// With bRayCastAll each hit is appended and index stays 0; otherwise only the first hit in input
// order is, and index is its position. For {null, ground, A, B}, where A and B are buildings, the
// single mode gives A with index 2, the other gives A and B.
bool BuildingManager::OnCastArrar(const std::vector<velk::SceneObject*>& go,
                                  std::vector<LActor*>& outActorList, int& index,
                                  velk::Vector3 worldPos, bool bRayCastAll) const {
  index = 0;
  if (go.empty()) return false;
  LActor* first = nullptr;
  for (size_t i = 0; i < go.size(); ++i) {
    if (!go[i]) continue;
    LActor* hit = nullptr;
    if (!OnCast(go[i], hit)) continue;
    if (bRayCastAll) {
      outActorList.push_back(hit);
    } else if (!first) {
      first = hit;
      index = int(i);
    }
  }
  if (!bRayCastAll) {
    if (!first) return false;
    outActorList.push_back(first);
    return true;
  }
  return !outActorList.empty();
}

void BuildingManager::Tick(float deltaTime) {
  ModuleManager<BuildingManager>::Tick(deltaTime);
  for (const velk::Ref<RCityBuilding>& render : _aliveRBuilding.Values())
    if (render) render->Tick(deltaTime);
  // The check runs on the tick after the sum reaches the interval: with steps of 0.5 seconds,
  // twenty ticks add up to 10 and the twenty-first checks and resets.
  if (_lastCheckDeadlineTime >= CHECK_DEADLINE_DELTIME) {
    CheckDeadLineActors();
    _lastCheckDeadlineTime = 0.0f;
  } else {
    _lastCheckDeadlineTime += velk::Time::DeltaTime();
  }
}

// Both pools get the same mark, 60 seconds back: at game time 100 it is 40.
void BuildingManager::CheckDeadLineActors() {
  const float deadLine = velk::Time::GameTime() - MAX_TREEACTOR_LIFE_TIME;
  _rBuildingPool.CheckDeadLineElement(deadLine);
  _lBuildingPool.CheckDeadLineElement(deadLine);
}

void BuildingManager::Update() {
  ModuleManager<BuildingManager>::Update();
  for (const velk::Ref<RCityBuilding>& render : _aliveRBuilding.Values())
    if (render) render->Update();
}

// The pools go first, while the node and the city template that their actors may use still exist;
// the base class comes last.
void BuildingManager::Destroy() {
  _rBuildingPool.Destroy();
  _lBuildingPool.Destroy();
  if (velk::Transform* pool = cacheUnUserPool.Get()) pool->GetSceneObject()->Destroy();
  actor_assets::Release(_cacheCityRootNodeRef);
  CacheCityNodeAsset.Reset();
  ModuleManager<BuildingManager>::Destroy();
}
