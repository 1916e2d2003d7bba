/*
 * Turns a request for a configured id into a placed, playing instance and takes the instance back
 * when it is done. The CreateEffect overloads fill in a Request, Create checks its id, and
 * SpawnEffect either reuses an idle instance or leaves it to LoadEffect to bring in a new one.
 * Both ways end in Run, which attaches the instance to its target and enters it in _runEffectList.
 * Update ages that list and passes finished entries to CloseEffect, which moves them to
 * _effectPool for the next request. EffectConfig has to be called before _effectConfig is used
 * directly, because it triggers the read from Lua.
 */
#include "battle/effects/common_effect_pool.h"

#include <algorithm>
#include <exception>

#include "assets/system/asset_reference.h"
#include "battle/effects/effect_mngr.h"
#include "battle/scene_search.h"
#include "common/effects/n_art_gfx_player.h"
#include "engine/base/clock.h"
#include "engine/base/log.h"
#include "engine/lua/lua_ref.h"
#include "engine/lua/lua_value.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "script/lua_manager.h"
#include "world/actors/base/actor_asset_loads.h"

namespace {

constexpr const char* kConfigFunction = "GlobalConfig.GetAllEffectConfig";

bool IsNumber(const velk::LuaValue& value) {
  return value.GetKind() == velk::LuaValue::Kind::Integer ||
         value.GetKind() == velk::LuaValue::Kind::Number;
}

/// A field of a configuration row of the expected kind, else `fallback` (logged when present).
template <class T>
T Field(const velk::LuaTable& row, const char* name, int64_t key, T fallback) {
  // An absent field takes the fallback silently; only a field of the wrong kind is logged.
  // Integers and floats are both accepted for a numeric T, so a duration written as 2 reads as
  // 2.0.
  const velk::LuaValue value = row.Get(name);
  if (value.IsNil()) return fallback;
  bool fits = false;
  if constexpr (std::is_same_v<T, std::string>) {
    fits = value.GetKind() == velk::LuaValue::Kind::String;
    if (fits) return value.AsString();
  } else if constexpr (std::is_same_v<T, bool>) {
    fits = value.GetKind() == velk::LuaValue::Kind::Boolean;
    if (fits) return value.AsBool();
  } else {
    fits = IsNumber(value);
    if (fits) return T(value.ToNumber());
  }
  velk::LogError("CommonEffectPool: effect {} field {} is a {}", key, name, value.KindName());
  return fallback;
}

}  // namespace

CommonEffectPool::CommonEffectPool() = default;
CommonEffectPool::~CommonEffectPool() = default;

const std::map<int32_t, CommonEffectConfigData>& CommonEffectPool::EffectConfig() {
  // Until a read succeeds each call tries again, so asking before the Lua environment exists
  // yields an empty map but does not fix it that way.
  if (!_configRead) ReadConfig();
  return _effectConfig;
}

void CommonEffectPool::ReadConfig() {
  LuaManager* lua = LuaManager::TryInstance();
  if (!lua || !lua->LuaEnvExist()) return;
  std::optional<velk::LuaValueList> results;
  try {
    results = lua->CallLuaFunc(kConfigFunction, {});
  } catch (const std::exception& error) {
    velk::LogError("{} failed: {}", kConfigFunction, error.what());
    return;
  }
  if (!results || results->empty() || (*results)[0].GetKind() != velk::LuaValue::Kind::Table) {
    velk::LogError("{} returned no table", kConfigFunction);
    return;
  }
  // Set only once a table has arrived. Bad entries in it are skipped one by one below and do not
  // cause another read.
  _configRead = true;
  for (const auto& [key, value] : (*results)[0].AsTable().Entries()) {
    if (key.GetKind() != velk::LuaValue::Kind::Integer ||
        value.GetKind() != velk::LuaValue::Kind::Table) {
      velk::LogError("CommonEffectPool: skipped a configuration entry keyed {} holding a {}",
                     key.KindName(), value.KindName());
      continue;
    }
    const int64_t id = key.AsInteger();
    const velk::LuaTable row = value.AsTable();
    CommonEffectConfigData data;
    // The table key is the fallback for a missing id field, and it is also the map key whatever
    // that field says.
    data.id = Field<int32_t>(row, "id", id, int32_t(id));
    data.path = Field<std::string>(row, "path", id, {});
    data.duration = Field<float>(row, "duration", id, 0.0f);
    data.loop = Field<bool>(row, "loop", id, false);
    data.bind_point = Field<std::string>(row, "bind_point", id, {});
    _effectConfig.insert_or_assign(int32_t(id), std::move(data));
  }
}

int32_t CommonEffectPool::GetEffectPathId(const std::string& path) {
  return GetEffectPathId(path, 0.0f, true, "");
}

// The search is linear over all rows and the lowest matching id wins. For a known path the
// duration, loop and bind point passed here are ignored in favour of the stored row.
int32_t CommonEffectPool::GetEffectPathId(const std::string& path, float duration, bool loop,
                                          const std::string& bindPoint) {
  for (const auto& [id, data] : EffectConfig())
    if (data.path == path) return id;
  const int32_t id = GetNextId();
  _effectConfig.insert_or_assign(id, CommonEffectConfigData{id, path, duration, loop, bindPoint});
  return id;
}

int32_t CommonEffectPool::GetNextId() {
  // The first call starts from the largest configured id: with rows 3, 7 and 40 the new path gets
  // 41, the next one 42. With no rows the first id is 0. The counter is static, so numbering
  // carries on if the pool is made anew.
  if (_id == -1) {
    for (const auto& [key, data] : EffectConfig())
      _id = std::max(_id, data.id);
  }
  return ++_id;
}

// Passes no parent and a loop flag of false whatever the row says, so the row's duration decides
// when the effect closes.
void CommonEffectPool::CreateEffect(int32_t id, EffectAction action) {
  Create({id,
          velk::Vector3::Zero(),
          velk::Quaternion::Identity(),
          {},
          false,
          {},
          false,
          std::move(action)});
}

void CommonEffectPool::CreateEffect(int32_t id, velk::Vector3 localPosition,
                                    velk::Quaternion localRotation, velk::Transform* parent,
                                    EffectAction action) {
  // EffectConfig runs first so that the rows are loaded before the direct lookup. An unknown id is
  // not refused here: it goes on with an empty bind point and no loop, and Create rejects it.
  const auto* data = EffectConfig().count(id) ? &_effectConfig.at(id) : nullptr;
  CreateEffect(id, localPosition, localRotation, parent, data ? data->bind_point : "",
               data && data->loop, std::move(action));
}

void CommonEffectPool::CreateEffect(int32_t id, velk::Vector3 localPosition,
                                    velk::Quaternion localRotation, velk::Transform* parent,
                                    const std::string& bindPoint, EffectAction action) {
  const auto* data = EffectConfig().count(id) ? &_effectConfig.at(id) : nullptr;
  CreateEffect(id, localPosition, localRotation, parent, bindPoint, data && data->loop,
               std::move(action));
}

void CommonEffectPool::CreateEffect(int32_t id, velk::Vector3 localPosition,
                                    velk::Quaternion localRotation, velk::Transform* parent,
                                    bool loop, EffectAction action) {
  const auto* data = EffectConfig().count(id) ? &_effectConfig.at(id) : nullptr;
  CreateEffect(id, localPosition, localRotation, parent, data ? data->bind_point : "", loop,
               std::move(action));
}

void CommonEffectPool::CreateEffect(int32_t id, velk::Vector3 localPosition,
                                    velk::Quaternion localRotation, velk::Transform* parent,
                                    const std::string& bindPoint, bool loop, EffectAction action) {
  // Whether a parent was given is stored apart from the weak pointer. Run needs it to tell a
  // target destroyed during loading from a request that never had one.
  Create({id, localPosition, localRotation, velk::Weak<velk::Transform>(parent), parent != nullptr,
          bindPoint, loop, std::move(action)});
}

void CommonEffectPool::Create(Request request) {
  const auto& config = EffectConfig();
  // Once the counter has started, an id above it is refused without a lookup; otherwise the map
  // decides. Everything after this point relies on the row being there.
  if ((_id > 0 && request.id > _id) || !config.count(request.id)) {
    velk::LogError("CommonEffectPool SpawnEffect无效id {}", request.id);
    return;
  }
  SpawnEffect(std::move(request));
}

void CommonEffectPool::SpawnEffect(Request request) {
  auto idle = _effectPool.find(request.id);
  // Takes the most recently returned instance first and drops entries until one with a living
  // object turns up. Only when none is left does the request go to a load.
  while (idle != _effectPool.end() && !idle->second.empty()) {
    velk::Ref<EffectRunData> runData = std::move(idle->second.back());
    idle->second.pop_back();
    // An idle instance is destroyed only with the pool's object; skip one that is gone anyway.
    if (!runData->GetInstance()) continue;
    runData->GetInstance()->SetActive(true);
    Run(runData.Get(), request);
    return;
  }
  LoadEffect(std::move(request));
}

void CommonEffectPool::LoadEffect(Request request) {
  const int32_t id = request.id;
  // at() would throw for an unknown id; Create has already ruled that out. The path is copied
  // because the callback uses it after this call has returned.
  const std::string path = _effectConfig.at(id).path;
  auto pending = std::make_shared<Request>(std::move(request));
  // The load can finish after the pool is gone, so the callback goes through a weak pointer and
  // makes an instance only if the pool still exists.
  velk::Weak<CommonEffectPool> self(this);
  auto ref = actor_assets::AsyncLoad(
      path, actor_assets::LoadCallback::Closure(this, [self, pending, path](velk::Object* asset) {
        CommonEffectPool* pool = self.Get();
        if (!asset) {
          velk::LogWarning("CommonEffectPool: the effect {} did not load", path);
          return;
        }
        if (!pool) return;
        velk::SceneObject* instance = actor_assets::Instantiate(asset, pool->GetTransform(), path);
        if (!instance) return;
        auto runData = velk::MakeRef<EffectRunData>();
        runData->_instance = velk::Weak<velk::SceneObject>(instance);
        runData->player = velk::Weak<NArtToolkit::NArtGFXPlayer>(
            instance->GetComponent<NArtToolkit::NArtGFXPlayer>());
        pool->Run(runData.Get(), *pending);
      }));
  // One reference is kept per load, not per id, and is held until Dispose. Closing an effect does
  // not release it, since its instance stays for reuse.
  if (ref) _assetReferences[id].push_back(std::move(ref));
}

// Shared end of the reuse and load paths. The state left from an earlier run is reset first,
// because a reused entry still carries its old time and retrieve flag.
void CommonEffectPool::Run(EffectRunData* runData, const Request& request) {
  velk::SceneObject* instance = runData->GetInstance();
  if (!instance) return;
  runData->id = request.id;
  runData->retrieve = false;
  runData->currTime = 0.0f;
  runData->loop = request.loop;
  // A target that went away while its effect loaded gets no effect.
  if (request.hasParent && !request.parent) {
    // _running is still false here, so CloseEffect skips the running list and files the instance
    // as idle. The action is not called in this case.
    CloseEffect(request.id, runData);
    return;
  }
  if (NArtToolkit::NArtGFXPlayer* effect = runData->player.Get())
    effect->Play(EffectMngr::Instance()->GetNArtEffectQuality(), false);
  runData->_running = true;
  _runEffectList.emplace_back(runData);
  velk::Transform* trans = instance->GetTransform();
  // The parent is set before the local position and rotation, which are relative to it. Without a
  // target the parent is null and the instance sits at the top level.
  trans->SetParent(GetBindPointTRS(request.parent.Get(), request.bindPoint), true);
  trans->SetLocalPosition(request.localPosition);
  trans->SetLocalRotation(request.localRotation);
  // Called last, when the entry is listed and placed, so the action can change the transform or
  // close the effect without being overwritten.
  if (request.action) request.action(runData);
}

velk::Transform* CommonEffectPool::GetBindPointTRS(velk::Transform* trs,
                                                   const std::string& bindPoint) {
  // A bind point that is not found falls back to the target itself, so a wrong name moves the
  // effect rather than losing it.
  if (bindPoint.empty() || !trs) return trs;
  velk::Transform* found = battle::FindChild(bindPoint, trs);
  return found ? found : trs;
}

void CommonEffectPool::CloseEffect(int32_t id) {
  // Only sets a flag, which leaves the list unchanged during the loop. Update closes the entries,
  // looping ones included.
  for (auto& runData : _runEffectList)
    if (runData && runData->id == id) runData->Retrieve();
}

// The id must be the one the instance was made from: it picks the idle list, and the next request
// for that id gets this instance.
void CommonEffectPool::CloseEffect(int32_t id, EffectRunData* runData) {
  if (!runData || !runData->GetInstance()) return;
  // Closing an instance twice would hand it out twice.
  if (runData->_running) {
    runData->_running = false;
    auto it = std::find_if(_runEffectList.begin(), _runEffectList.end(),
                           [&](const auto& entry) { return entry.Raw() == runData; });
    if (it != _runEffectList.end()) {
      *it = std::move(_runEffectList.back());
      // Removal fills the gap with the last entry instead of shifting, so the list keeps no order.
      _runEffectList.pop_back();
    }
  } else {
    auto& idle = _effectPool[id];
    if (std::find_if(idle.begin(), idle.end(),
                     [&](const auto& entry) { return entry.Raw() == runData; }) != idle.end())
      return;
  }
  if (NArtToolkit::NArtGFXPlayer* effect = runData->player.Get()) effect->Stop();
  _effectPool[id].emplace_back(runData);
  velk::SceneObject* instance = runData->GetInstance();
  instance->SetActive(false);
  // Back under the pool's object, so that the idle instance does not go down with its former
  // target.
  instance->GetTransform()->SetParent(GetTransform(), true);
}

void CommonEffectPool::Update() {
  const float step = velk::Time::DeltaTime();
  // Runs backwards because removal moves the last entry into the gap. With A, B, C, closing A at
  // index 0 puts C there, and C was already handled at index 2. The bounds test covers closings
  // that shorten the list by more than one.
  for (size_t i = _runEffectList.size(); i-- > 0;) {
    if (i >= _runEffectList.size()) continue;
    // This reference keeps the entry alive while CloseEffect overwrites the list's own.
    velk::Ref<EffectRunData> runData = _runEffectList[i];
    if (!runData) continue;
    if (runData->loop && !runData->retrieve) continue;
    runData->currTime += step;
    auto config = _effectConfig.find(runData->id);
    const float duration = config == _effectConfig.end() ? 0.0f : config->second.duration;
    // With a duration of 0.5 and frames of 0.2 the time reads 0.2, 0.4, 0.6 and the effect closes
    // on the third. A duration of 0 closes it at its first update.
    if (!runData->retrieve && runData->currTime < duration) continue;
    if (runData->GetInstance()) {
      CloseEffect(runData->id, runData.Get());
      continue;
    }
    // Destroyed with its target: only leaves the running list.
    runData->_running = false;
    _runEffectList[i] = std::move(_runEffectList.back());
    _runEffectList.pop_back();
  }
}

size_t CommonEffectPool::IdleCount(int32_t id) const {
  auto idle = _effectPool.find(id);
  return idle == _effectPool.end() ? 0 : idle->second.size();
}

// The configuration and the id counter are kept, so ids already handed out still name their paths.
void CommonEffectPool::Dispose() {
  for (auto& [id, refs] : _assetReferences)
    for (auto& ref : refs)
      actor_assets::Release(ref);
  _assetReferences.clear();
  _runEffectList.clear();
  _effectPool.clear();
}

void CommonEffectPool::Destroy() {
  // Ending the singleton destroys its component through this name once more.
  if (_destroying) {
    velk::Component::Destroy();
    return;
  }
  // Set before DestroySelf, so that the call coming back takes the branch above instead of
  // starting over.
  _destroying = true;
  DestroySelf();
}
