/*
 * Keeps a logic and a render half for each live building in two maps under the same id. Spawning
 * fills both maps once the halves have started; deleting goes through Retire, which empties them
 * at once and queues the render half for DestroyRetired at the frame's end. Model records come
 * from a Lua function and are cached by model id. OnCast leads from a hit scene object back to the
 * logic half.
 */
#include "home/buildings/home_building_manager.h"

#include <utility>

#include "engine/base/error.h"
#include "engine/base/log.h"
#include "engine/lua/lua_value.h"
#include "engine/math/quaternion.h"
#include "engine/scene/frame_loop.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "home/buildings/l_home_building.h"
#include "home/buildings/r_home_building.h"
#include "script/lua_manager.h"
#include "world/scene/input/big_world_input_manager.h"

namespace {

constexpr const char* kModelInfoFunction = "GetModelCSharpInfo";
/// Buildings face the other way from their models.
constexpr float kSpawnYaw = 180.0f;

// Gives nothing when Lua is not running, the result is no table, or the table does not convert;
// only the last case is logged.
std::optional<ModelConfInfo> FetchModelConf(int32_t modelId) {
  LuaManager* lua = LuaManager::TryInstance();
  if (!lua || !lua->LuaEnvExist()) return std::nullopt;
  auto results = lua->CallLuaFunc(kModelInfoFunction, velk::LuaValueList{velk::LuaValue(modelId)});
  if (!results || results->empty() || results->front().GetKind() != velk::LuaValue::Kind::Table)
    return std::nullopt;
  try {
    return lua->ToNative<ModelConfInfo>(results->front());
  } catch (const std::exception& error) {
    velk::LogError("{}({}) gave a table that is no model record: {}", kModelInfoFunction, modelId,
                   error.what());
    return std::nullopt;
  }
}

}  // namespace

// The end-of-frame hook added here is what empties the retired list; Destroy takes it off again.
HomeBuildingManager::HomeBuildingManager() {
  BigWorldInputManager::Instance()->RegisterEventModule(this, kHomeCastSlot, -1);
  velk::FrameLoop::Hook(velk::FramePhase::EndOfFrame) +=
      velk::Delegate<void()>(this, &HomeBuildingManager::DestroyRetired);
}

HomeBuildingManager::~HomeBuildingManager() = default;

void HomeBuildingManager::SetRoot(velk::Transform* root) {
  _root = velk::Weak<velk::Transform>(root);
}

LHomeBuilding* HomeBuildingManager::SpawnHomeBuilding(int32_t configId, int32_t modelId,
                                                      velk::Vector3 pos, velk::Transform* tempRoot,
                                                      float duration) {
  // Both maps are checked before anything is made, so a refused spawn changes nothing.
  if (_aliveRHomeBuildings.Find(configId) || _aliveLHomeBuildings.Find(configId)) {
    throw velk::ArgumentError("HomeBuildingManager.SpawnHomeBuilding: building " +
                              std::to_string(configId) + " is live; delete it first");
  }
  auto logic = velk::MakeRef<LHomeBuilding>();
  logic->SetID(configId);
  // Position and rotation are in place before Start runs.
  logic->SetCurPosition(pos, false);
  logic->SetCurRotation(velk::Quaternion::AngleAxis(kSpawnYaw, velk::Vector3::Up()), false);
  logic->Start();
  // Cached before the render half is made, so that GetModelPath can already answer for this model
  // if the fetch succeeded.
  CacheModelConf(modelId);
  auto render = velk::MakeRef<RHomeBuilding>(configId, modelId);
  render->SetLogicActor(logic.Get());
  render->SetParent(_root.Get());
  render->SetMidParent(tempRoot);
  render->Start();
  // The halves enter the maps last: if a Start throws, no entry is left behind, and until here
  // lookups by this id find nothing.
  _aliveLHomeBuildings.Set(configId, logic);
  _aliveRHomeBuildings.Set(configId, render);
  return logic.Get();
}

void HomeBuildingManager::DeleteBuilding(int32_t configId) {
  velk::Ref<RHomeBuilding>* render = _aliveRHomeBuildings.Find(configId);
  if (!render) return;
  Retire(render->Get());
}

void HomeBuildingManager::DeleteAllBuilding() {
  // Retire removes entries from the map, so the buildings are gathered first rather than retired
  // while iterating over it.
  std::vector<RHomeBuilding*> live;
  for (auto& entry : _aliveRHomeBuildings)
    live.push_back(entry.value.Get());
  for (RHomeBuilding* building : live)
    Retire(building);
  _aliveRHomeBuildings.Clear();
  _aliveLHomeBuildings.Clear();
}

// The id is read and a reference taken before the maps let go, since theirs may be the last one.
// The manager drops its logic half here, while the render half lives on in the retired list.
void HomeBuildingManager::Retire(RHomeBuilding* building) {
  const int32_t id = building->GetID();
  velk::Ref<RHomeBuilding> keep(building);
  _aliveRHomeBuildings.Remove(id);
  _aliveLHomeBuildings.Remove(id);
  // Its own tick, touch or load callback may be on the stack: it goes at the frame's end.
  if (velk::Transform* node = building->GetTarget()) node->GetSceneObject()->SetActive(false);
  _retired.push_back(std::move(keep));
}

void HomeBuildingManager::DestroyRetired() {
  // The list is moved out first, so a building retired during a Destroy call lands in the emptied
  // member and waits for the next run instead of changing the list being walked.
  std::vector<velk::Ref<RHomeBuilding>> retired = std::move(_retired);
  _retired.clear();
  for (velk::Ref<RHomeBuilding>& building : retired)
    if (building && !building->GetIsDestroyed()) building->Destroy();
}

velk::Transform* HomeBuildingManager::GetHomeBuildingView(int32_t configId) const {
  const RHomeBuilding* building = GetRBuilding(configId);
  return building ? building->GetTarget() : nullptr;
}

RHomeBuilding* HomeBuildingManager::GetRBuilding(int32_t configId) const {
  auto* found = _aliveRHomeBuildings.Find(configId);
  return found ? found->Get() : nullptr;
}

LHomeBuilding* HomeBuildingManager::GetLBuilding(int32_t configId) const {
  auto* found = _aliveLHomeBuildings.Find(configId);
  return found ? found->Get() : nullptr;
}

// The record is cached even when no building with this id is live.
void HomeBuildingManager::ChangeHomeBuildingModel(int32_t configId, int32_t modelId) {
  CacheModelConf(modelId);
  if (RHomeBuilding* building = GetRBuilding(configId)) building->ChangeHomeBuildingModel(modelId);
}

void HomeBuildingManager::CacheModelConf(int32_t modelId) {
  // Model id 0 is never looked up. A failed fetch stores nothing, so the next call for that model
  // asks the scripts again.
  if (modelId == 0 || modelConf.Find(modelId)) return;
  if (auto conf = FetchModelConf(modelId)) modelConf.Set(modelId, std::move(*conf));
}

// No value means the model is not cached; a cached record with an empty skin gives an empty
// string.
std::optional<std::string> HomeBuildingManager::GetModelPath(int32_t modelId) const {
  auto* found = modelConf.Find(modelId);
  if (!found) return std::nullopt;
  return found->skin;
}

ModelConfInfo HomeBuildingManager::GetModelConfig(int32_t modelId) const {
  auto* found = modelConf.Find(modelId);
  return found ? *found : ModelConfInfo{};
}

bool HomeBuildingManager::CheckPointInBounds(velk::Vector3 pos) { return false; }

void HomeBuildingManager::ChangeSelect(int64_t uid) {}

// Applies to the buildings live now; one spawned later is not told of an earlier call.
void HomeBuildingManager::SetBuildingVisible(bool visible) {
  for (auto& entry : _aliveLHomeBuildings)
    if (LHomeBuilding* building = entry.value.Get()) building->SetVisible(visible);
}

// The hit object must be the building's own node; a hit on a child of it does not match. Buildings
// that are not castable or whose resources are not ready are passed over.
bool HomeBuildingManager::OnCast(velk::SceneObject* castObj, LActor*& outActor) const {
  outActor = nullptr;
  if (!castObj) return false;
  for (const auto& entry : _aliveRHomeBuildings) {
    RHomeBuilding* building = entry.value.Get();
    if (!building || !building->IsMarkCanCast() || !building->IsResReady()) continue;
    const velk::Transform* node = building->GetTarget();
    if (node && node->GetSceneObject() == castObj) {
      outActor = building->GetLogicActor();
      return outActor != nullptr;
    }
  }
  return false;
}

// Appends to outActorList without clearing it. In first-hit mode index is the position in castObj:
// for a null, a wall and a building it becomes 2. When all hits are wanted, index stays 0.
bool HomeBuildingManager::OnCastArrar(const std::vector<velk::SceneObject*>& castObj,
                                      std::vector<LActor*>& outActorList, int& index,
                                      velk::Vector3 worldPos, bool bRayCastAll) const {
  index = 0;
  if (castObj.empty()) return false;
  for (size_t i = 0; i < castObj.size(); ++i) {
    LActor* actor = nullptr;
    if (!castObj[i] || !OnCast(castObj[i], actor)) continue;
    outActorList.push_back(actor);
    if (!bRayCastAll) {
      index = int(i);
      return true;
    }
  }
  return bRayCastAll && !outActorList.empty();
}

void HomeBuildingManager::Start() {}

void HomeBuildingManager::Tick(float deltaTime) {
  ModuleManager<HomeBuildingManager>::Tick(deltaTime);
  for (auto& entry : _aliveRHomeBuildings) {
    // The copied reference keeps a building alive through its own Tick, even if that call deletes
    // it from the map.
    velk::Ref<RHomeBuilding> building = entry.value;
    if (building) building->Tick(deltaTime);
  }
}

// The retired list is emptied directly, because the hook that would do it is removed next. Left in
// place, the hook would still point to this manager after its end.
void HomeBuildingManager::Destroy() {
  DeleteAllBuilding();
  DestroyRetired();
  velk::FrameLoop::Hook(velk::FramePhase::EndOfFrame) -=
      velk::Delegate<void()>(this, &HomeBuildingManager::DestroyRetired);
}
