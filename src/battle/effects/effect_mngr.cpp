/*
 * Owns the world's effects: hubs and effects with their data records, and pooled actors showing
 * loaded assets. The Spawn methods enter an object in its list, Tick and Update drive what is
 * listed, and the Retrieve overloads take it out and return its record or pool slot. Loaded
 * prefabs and actor starts pass through two queues that Tick works off a few at a time. Level and
 * quality settings limit how often and how richly effects show, with a lock that can override the
 * level's values. Start must run before the rest has any effect, and Destroy ends it again;
 * _started guards the calls between.
 */
#include "battle/effects/effect_mngr.h"

#include <algorithm>

#include "assets/system/asset_system.h"
#include "battle/audio/effect_audio_manager.h"
#include "battle/effects/actors/effect_actor.h"
#include "battle/effects/hub/p_city_effect_hub.h"
#include "battle/effects/hub/p_effect_hub.h"
#include "battle/effects/kinds/p_effect_kinds.h"
#include "common/effects/effect_player_hooks.h"
#include "core/defines/game_define.h"
#include "core/logging/logger.h"
#include "engine/base/clock.h"
#include "engine/base/error.h"
#include "engine/base/log.h"
#include "engine/content/asset.h"
#include "engine/lua/lua_delegate.h"
#include "engine/lua/lua_runtime.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "script/lua_manager.h"
#include "shell/world_hooks.h"
#include "world/actors/base/actor_asset_loads.h"
#include "world/troops/soldier/soldier_manager.h"

using Parallal::HubDataPtr;
using Parallal::PEffect;
using Parallal::PEffectHub;

namespace {

// Each of the first two numbers sizes both a record array and the matching instance list.
constexpr int kHubRecords = 128;
constexpr int kEffectRecords = 512;
constexpr int kActorSlots = 512;

// Gives every kind a factory of one signature, so that the table can hold plain function pointers.
// The caller takes ownership of the new object.
template <class Kind>
Parallal::PEffect* Make(velk::Ref<Parallal::EffectDataPtr> ptr) {
  return new Kind(std::move(ptr));
}

// Constant-time membership test through the index the item carries. The pointer is compared as
// well, because a slot may meanwhile hold another item.
template <class T>
bool Listed(const com::VELK::FastGeneric::FastList<T>& list, const T* item) {
  return item && item->index() >= 0 && list[item->index()] == item;
}

/// The template's file name without folders and extension.
std::string InstanceName(const velk::Object* prefab) {
  const auto* asset = velk::Cast<velk::Asset>(const_cast<velk::Object*>(prefab));
  if (!asset) return "Effect";
  std::string name = asset->GetName();
  // The folders go first so that a dot in a folder name does no harm: "fx.v2/fire.prefab" becomes
  // "fire.prefab", then "fire". The other way round, "fx.v2/fire" would end up as "fx".
  if (size_t slash = name.find_last_of('/'); slash != std::string::npos) name.erase(0, slash + 1);
  if (size_t dot = name.find_last_of('.'); dot != std::string::npos) name.erase(dot);
  return name;
}

/// Ends a parallel object: its own teardown, then its life.
void EndObject(Parallal::PObject& object) {
  object.Destroy();
  // The qualified name calls the base class version directly, which the object's own Destroy
  // hides.
  object.velk::Object::Destroy();
}

// Effect players everywhere play world effects at the level of the registered manager.
[[maybe_unused]] const bool kWorldQualityInstalled = [] {
  // The manager is looked up at each call, not captured, because this is installed at static
  // initialisation, before one exists.
  EffectPlayer().worldQuality = [] {
    const EffectMngr* effects = EffectMngr::TryInstance();
    return static_cast<int32_t>(effects ? effects->GetNArtEffectQuality()
                                        : NArtToolkit::GFXQuality::High);
  };
  return true;
}();

/// The world's effect manager while a world scene has it registered.
EffectMngr* RegisteredEffects() {
  // An index below 0 means the manager exists but is not registered. The level hooks then do
  // nothing or answer -1.
  EffectMngr* effects = EffectMngr::TryInstance();
  return effects && effects->index() >= 0 ? effects : nullptr;
}

// The shell's memory monitor and quality settings reach the effect manager through hooks of their
// own folder, below this one.
[[maybe_unused]] const bool kShellHooksInstalled = [] {
  ShellWorldHooks& hooks = WorldHooks();
  // Works on any existing manager, registered or not; CloseAllUnusedEffects itself copes with a
  // missing pool.
  hooks.closeUnusedEffects = [] {
    if (EffectMngr* effects = EffectMngr::TryInstance()) effects->CloseAllUnusedEffects();
  };
  hooks.lockWorldEffectLv = [](int32_t count, float freq) {
    if (EffectMngr* effects = RegisteredEffects()) effects->LockEffectLv(count, freq);
  };
  hooks.cancelLockWorldEffectLv = [] {
    if (EffectMngr* effects = RegisteredEffects()) effects->CancelLockEffectLv();
  };
  hooks.worldEffectLvCount = []() -> int32_t {
    const EffectMngr* effects = RegisteredEffects();
    return effects ? effects->GetEffectAnimCountByEffectLv() : -1;
  };
  hooks.worldEffectLvFreq = []() -> float {
    const EffectMngr* effects = RegisteredEffects();
    return effects ? effects->GetCurWorldEffectFreq() : -1.0f;
  };
  hooks.worldEffectLv = []() -> int32_t {
    const EffectMngr* effects = RegisteredEffects();
    return effects ? static_cast<int32_t>(effects->GetCurEffectLevel()) : -1;
  };
  return true;
}();

}  // namespace

EffectMngr::EffectMngr() {
  using namespace Parallal;
  // SpawnEffect looks kinds up here and returns null for a type without an entry, so a new kind
  // has to be added to this table.
  typeDefDict[BulletType::showEffect] = {&Make<PEffectShow>};
  typeDefDict[BulletType::levelBullet] = {&Make<PEffectLevel>};
  typeDefDict[BulletType::missileBullet] = {&Make<PEffectMissile>};
  typeDefDict[BulletType::laserBullet] = {&Make<PEffectLaser>};
  typeDefDict[BulletType::tailBullet] = {&Make<PEffectTile>};
  typeDefDict[BulletType::lastingEffect] = {&Make<PEffectLast>};
}

EffectMngr::~EffectMngr() = default;

void EffectMngr::Start() {
  ModuleManager::Start();
  velk::SceneObject* root = velk::SceneObject::Create("EffectRoot");
  // The root and the instances below it outlive a scene change; Destroy removes them.
  root->KeepAcrossSceneLoads();
  rootObject = velk::Weak<velk::SceneObject>(root);
  hubDataSet = std::make_unique<Parallal::HubDataPtrArray>(kHubRecords);
  eftDataSet = std::make_unique<Parallal::EffectDataPtrArray>(kEffectRecords);
  hubInstList = std::make_unique<com::VELK::FastGeneric::FastList<PEffectHub>>(kHubRecords);
  eftInstList = std::make_unique<com::VELK::FastGeneric::FastList<PEffect>>(kEffectRecords);
  actorList = std::make_unique<com::VELK::FastGeneric::FastList<EffectActor>>(kActorSlots);
  actorPool = std::make_unique<ActorPoolKeyManager<std::string>>(kIdlePerPath);
  jobs = std::make_unique<Parallal::EffectJobsLight>();
  _effectActorCacheRecoder.clear();
  ReadLevelHandlers();
  if (IsLowResQuality()) _curEffectLevel = EffectLevel::Medium;
  _curEffectQuality = Velk::Res::AssetSystem::ResQuality() == ResDefine::ResQuality::Default_HD
                          ? EffectQuality::High
                          : EffectQuality::Low;
  // Set last: the other methods test it before they touch the lists created above.
  _started = true;
}

bool EffectMngr::IsLowResQuality() const {
  return Velk::Res::AssetSystem::ResQuality() == ResDefine::ResQuality::Low;
}

void EffectMngr::ReadLevelHandlers() {
  LuaManager* scripts = LuaManager::TryInstance();
  velk::LuaRuntime* env = scripts && scripts->LuaEnvExist() ? scripts->Env() : nullptr;
  // Without an environment or the QualityConfig table the handlers stay as they are. Each function
  // is optional by itself.
  if (!env || env->Find("QualityConfig").GetKind() != velk::LuaValue::Kind::Table) return;
  velk::LuaValue count = env->Find("QualityConfig.GetEffectCountByLevel");
  if (count.GetKind() == velk::LuaValue::Kind::Function) {
    _getEffectCountByLevelHandler = velk::MakeLuaDelegate<int32_t(int32_t)>(count.AsFunction());
  }
  velk::LuaValue freq = env->Find("QualityConfig.GetWorldEffectTotalFreq");
  if (freq.GetKind() == velk::LuaValue::Kind::Function) {
    _getWorldEffectSpwanFreqHandler = velk::MakeLuaDelegate<float(int32_t)>(freq.AsFunction());
  }
}

void EffectMngr::SetLevelHandlers(GetEffectCountByLevel count, GetWorldEffectSpwanFreq freq) {
  _getEffectCountByLevelHandler = std::move(count);
  _getWorldEffectSpwanFreqHandler = std::move(freq);
}

void EffectMngr::Tick(float deltaTime) {
  ModuleManager::Tick(deltaTime);
  if (!_started) return;
  // Instances are made before the start queue runs, so an actor that queues its start on receiving
  // its instance can start in the same tick.
  TickInstQueue();
  TickStartQueue();
  // Lists have empty slots after removals, hence the null test. The count is read again on each
  // pass because a tick may add or remove entries.
  for (int i = 0; i < hubInstList->ArrayCount(); ++i)
    if (PEffectHub* hub = (*hubInstList)[i]) hub->Tick(deltaTime);
  for (int i = 0; i < eftInstList->ArrayCount(); ++i)
    if (PEffect* effect = (*eftInstList)[i]) effect->Tick(deltaTime);
  // The jobs work on the raw record arrays, so they run after the hubs and effects have ticked.
  // AfterJob then goes over the effect instances.
  jobs->StartJob(hubDataSet->GetDataArray(), eftDataSet->GetDataArray(), deltaTime, false);
  jobs->AfterJob(*eftInstList, true);
  const float now = velk::Time::RealtimeSinceStartup();
  // Measured in real time, not in deltaTime, and done once the loops over these lists have ended.
  if (now - lastTight > kTightSeconds) {
    lastTight = now;
    hubInstList->Tight();
    eftInstList->Tight();
  }
  if (_lastCheckDeadlineTime >= CHECK_DEADLINE_DELTIME) {
    // The pool is given a point in game time, MAX_EFFECT_LIFE_TIME before now, and not a length of
    // time.
    actorPool->CheckDeadLineElement(velk::Time::GameTime() - GameDefine::MAX_EFFECT_LIFE_TIME);
    _lastCheckDeadlineTime = 0.0f;
  } else {
    _lastCheckDeadlineTime += deltaTime;
  }
  TickSoldier(deltaTime);
}

void EffectMngr::TickInstQueue() {
  // The number is fixed before the loop, so units queued while an instance is being set up wait
  // for a later tick. Dropped units count against the limit too.
  const size_t count = std::min<size_t>(wailInstQueue.size(), kInstantiatePerFrame);
  for (size_t i = 0; i < count; ++i) {
    InstUnit unit = std::move(wailInstQueue.front());
    wailInstQueue.pop_front();
    velk::Object* prefab = unit.prefab.Get();
    if (!prefab) {
      Logger::LogError("EffectMngr.TickInstQueue unit.prefab is null");
      continue;
    }
    ResActor* actor = unit.actor.Get();
    // The actor was destroyed while it waited; no instance is made for it.
    if (!actor) continue;
    const std::string name = InstanceName(prefab);
    velk::SceneObject* instance = actor_assets::Instantiate(prefab, GetRoot(), name);
    if (!instance) continue;
    instance->SetName(name);
    actor->OnInstance(instance);
  }
}

void EffectMngr::TickStartQueue() {
  const size_t count = std::min<size_t>(wailStartQueue.size(), kStartPerFrame);
  for (size_t i = 0; i < count; ++i) {
    velk::Weak<EffectActor> actor = wailStartQueue.front();
    wailStartQueue.pop_front();
    // An actor given back since it was queued is no longer in use and must not be started.
    if (EffectActor* live = actor.Get(); live && live->IsInUse()) live->Start();
  }
}

void EffectMngr::TickSoldier(float deltaTime) {
  currSoundTime += deltaTime;
  // Opens a new sound window: once more than soundTimeSpace has passed, the count that PlaySound
  // tests goes back to 0.
  if (currSoundTime <= soundTimeSpace) return;
  currSoundTime = 0.0f;
  currSoundCount = 0;
}

void EffectMngr::Update() {
  ModuleManager::Update();
  if (!_started) return;
  // Only actors are driven from here; hubs and effects move in Tick.
  for (int i = 0; i < actorList->ArrayCount(); ++i)
    if (EffectActor* actor = (*actorList)[i]) actor->Update();
}

velk::Ref<HubDataPtr> EffectMngr::SpawnHubDataPtr() {
  if (!_started) return nullptr;
  try {
    return velk::Ref<HubDataPtr>(velk::Cast<HubDataPtr>(hubDataSet->SpawnDataPtr().Get()));
  } catch (const velk::StateError& error) {
    Logger::LogError(std::string("EffectMngr.SpawnHubDataPtr: ") + error.what());
    return nullptr;
  }
}

template <class Hub>
Hub* EffectMngr::SpawnHub() {
  velk::Ref<HubDataPtr> ptr = SpawnHubDataPtr();
  if (!ptr) return nullptr;
  auto hub = velk::MakeRef<Hub>(std::move(ptr));
  hubInstList->Add(hub.Get());
  // Enabled only after it is listed, because Retrieve ignores a hub that is not in the list and
  // Enable may already lead there.
  hub->Enable();
  return hub.Get();
}

PEffectHub* EffectMngr::SpawnEffectHub() { return SpawnHub<PEffectHub>(); }

Parallal::PCityEffectHub* EffectMngr::SpawnCityHub() {
  return SpawnHub<Parallal::PCityEffectHub>();
}

PEffect* EffectMngr::SpawnEffect(BulletType type) {
  auto def = typeDefDict.find(type);
  if (!_started || def == typeDefDict.end() || !def->second.classType) return nullptr;
  velk::Ref<Parallal::EffectDataPtr> ptr;
  try {
    ptr = velk::Ref<Parallal::EffectDataPtr>(
        velk::Cast<Parallal::EffectDataPtr>(eftDataSet->SpawnDataPtr().Get()));
  } catch (const velk::StateError& error) {
    Logger::LogError(std::string("EffectMngr.SpawnEffect: ") + error.what());
    return nullptr;
  }
  velk::Ref<PEffect> effect(def->second.classType(std::move(ptr)));
  eftInstList->Add(effect.Get());
  // Unlike a new hub, the effect is returned without being enabled; that is left to the caller.
  return effect.Get();
}

EffectActor* EffectMngr::SpawnEffectActor(const std::string& effectResPath) {
  if (!_started) return nullptr;
  const float now = velk::Time::GameTime();
  // A path's first request always passes: measuring it from time 0 would refuse every new path
  // during the first interval of a session.
  auto [recorded, isNew] = _effectActorCacheRecoder.try_emplace(effectResPath, now);
  const float freq = GetCurWorldEffectFreq();
  // With an interval of 0.5, a first request at 10.0 passes, one at 10.3 is refused and one at
  // 10.6 passes and becomes the new mark. Refused requests do not move the mark, so steady demand
  // still gets through. An interval of -1 means no limit and leaves the mark alone.
  if (freq != -1.0f && !isNew) {
    if (now - recorded->second < freq) return nullptr;
    recorded->second = now;
  }
  velk::Ref<EffectActor> actor;
  const bool made = actorPool->Spwan<EffectActor>(effectResPath, actor);
  // A reused actor that is still valid keeps what it has and skips the load.
  if (made && !actor->IsValid()) actor->LoadRes(effectResPath);
  actorList->Add(actor.Get());
  return actor.Get();
}

void EffectMngr::Retrieve(PEffectHub* hub) {
  if (!_started || !Listed(*hubInstList, hub)) return;
  // Holds the hub until the end of the method, past its removal from the list.
  velk::Ref<PEffectHub> keep(hub);
  hub->Disable();
  // Disable can lead back into this method. The inner call has then done all the work, and going
  // on would return the record twice.
  if (!Listed(*hubInstList, hub)) return;
  hubInstList->Remove(hub);
  // The record is returned before EndObject, while the hub still has it.
  if (HubDataPtr* ptr = hub->dataptr()) hubDataSet->RestorDataPtr(*ptr);
  EndObject(*hub);
}

void EffectMngr::Retrieve(PEffect* effect) {
  if (!_started || !Listed(*eftInstList, effect)) return;
  velk::Ref<PEffect> keep(effect);
  // Disabling gives the effect back through its own retrieval, which ends here again.
  effect->Disable();
  if (!Listed(*eftInstList, effect)) return;
  eftInstList->Remove(effect);
  if (Parallal::EffectDataPtr* ptr = effect->dataptr()) eftDataSet->RestorDataPtr(*ptr);
  EndObject(*effect);
}

void EffectMngr::Retrieve(EffectActor* actor) {
  if (!_started || !Listed(*actorList, actor)) return;
  velk::Ref<EffectActor> keep(actor);
  actor->Disable();
  actorList->Remove(actor);
  // Actors are not ended like hubs and effects; they go back to the pool under the path they
  // loaded, ready for the next request.
  actorPool->Close(actor->LoadedPath(), actor);
}

void EffectMngr::Retrieve(HubDataPtr* ptr) {
  // A record without references has already been returned; a second return would offer it twice.
  if (!_started || !ptr || ptr->nRef() <= 0) return;
  hubDataSet->RestorDataPtr(*ptr);
}

void EffectMngr::PushInstQueue(ResActor* actor, velk::Object* prefab) {
  if (!prefab) {
    if (actor) {
      Logger::LogError("EffectMngr.PushInstQueue prefab is null, actor.resPath:" +
                       actor->LoadedPath());
    } else {
      Logger::LogError("EffectMngr.PushInstQueue prefab is null, actor is null");
    }
    return;
  }
  // The actor is held weakly so that waiting does not prolong its life, the prefab strongly so
  // that it stays until its turn.
  wailInstQueue.push_back({velk::Weak<ResActor>(actor), velk::Ref<velk::Object>(prefab)});
}

void EffectMngr::PushStartQueue(EffectActor* actor) {
  if (actor) wailStartQueue.emplace_back(actor);
}

velk::Transform* EffectMngr::GetRoot() const {
  velk::SceneObject* root = rootObject.Get();
  return root ? root->GetTransform() : nullptr;
}

void EffectMngr::SetCurEffectLevel(EffectLevel level) {
  // At low resource quality Medium and Low both become Medium; other levels pass unchanged.
  if (IsLowResQuality() && (level == EffectLevel::Medium || level == EffectLevel::Low)) {
    level = EffectLevel::Medium;
  }
  // The script functions are asked only when the level really changes.
  if (level == _curEffectLevel) return;
  _curEffectLevel = level;
  RefreshLevelValues();
}

void EffectMngr::RefreshLevelValues() {
  // Without the scripts' functions the count and interval keep their last values.
  const int32_t level = static_cast<int32_t>(_curEffectLevel);
  // If the count function throws, the interval is not asked for either and both keep their values;
  // if only the interval function throws, the new count stays.
  try {
    if (_getEffectCountByLevelHandler) _curEffectLvCount = _getEffectCountByLevelHandler(level);
    if (_getWorldEffectSpwanFreqHandler) {
      _curWorldEffectFreq = _getWorldEffectSpwanFreqHandler(level);
    }
  } catch (const velk::Error& error) {
    Logger::LogError(std::string("EffectMngr: QualityConfig effect level values: ") + error.what());
  }
}

void EffectMngr::SetCurEffectQuality(EffectQuality quality) {
  if (IsLowResQuality()) quality = EffectQuality::Low;
  _curEffectQuality = quality;
}

NArtToolkit::GFXQuality EffectMngr::GetNArtEffectQuality() const {
  // The two scales run in opposite directions: 0 becomes 2, 1 stays 1 and 2 becomes 0.
  return static_cast<NArtToolkit::GFXQuality>(2 - static_cast<int32_t>(_curEffectQuality));
}

float EffectMngr::GetCurWorldEffectFreq() const {
  // -1 stands for no lock. The exact float comparison works because that very value is assigned
  // when the lock is lifted.
  return _curWorldEffectFreq_lock != -1.0f ? _curWorldEffectFreq_lock : _curWorldEffectFreq;
}

int32_t EffectMngr::GetEffectAnimCountByEffectLv() const {
  return _curEffectLvCount_Lock != -1 ? _curEffectLvCount_Lock : _curEffectLvCount;
}

// Asks for the level of detail of this role and falls back to the current level without a soldier
// manager. It works from the unlocked values, and a missing or failing script function gives the
// current level's count.
int32_t EffectMngr::GetEffectAnimCountByEffectLv(int32_t roleID) const {
  const SoldierManager* soldiers = SoldierManager::TryInstance();
  const int32_t level =
      soldiers ? soldiers->GetCurrEffectLOD(roleID) : static_cast<int32_t>(_curEffectLevel);
  if (!_getEffectCountByLevelHandler) return _curEffectLvCount;
  try {
    return _getEffectCountByLevelHandler(level);
  } catch (const velk::Error& error) {
    Logger::LogError(std::string("EffectMngr: QualityConfig.GetEffectCountByLevel: ") +
                     error.what());
    return _curEffectLvCount;
  }
}

void EffectMngr::LockEffectLv(int32_t count, float freq) {
  // Each value locks by itself: a count of -1 with an interval of 0.5 locks only the interval.
  // Level changes go on updating the values underneath, so lifting the lock shows those of the
  // level then set.
  _curEffectLvCount_Lock = count;
  _curWorldEffectFreq_lock = freq;
}

void EffectMngr::CancelLockEffectLv() {
  _curEffectLvCount_Lock = -1;
  _curWorldEffectFreq_lock = -1.0f;
}

void EffectMngr::PlaySound(const std::string& path, bool isLoop, float delay,
                           velk::Vector3 position) {
  // The count covers the current window, which TickSoldier resets; further sounds are dropped, not
  // delayed.
  if (currSoundCount > soundMaxCount) return;
  if (EffectAudioManager* effects = EffectAudioManager::TryInstance())
    effects->SpwanEffectAudio(AudioGroup::War, path, isLoop, delay, position);
  // Counted even when there is no audio manager to play it.
  currSoundCount += 1;
}

void EffectMngr::CloseAllUnusedEffects() {
  // The pool exists only between Start and Destroy, and the shell's hook may call at any time.
  if (actorPool) actorPool->CollectOwnIdle();
}

int EffectMngr::IdleCount(const std::string& path) const {
  const ActorPoolManager* pool = actorPool ? actorPool->FindPool(path) : nullptr;
  return pool ? pool->UnUseCount() : 0;
}

void EffectMngr::Destroy() {
  if (!_started) return;
  // Cleared first, so that a Retrieve call made during the teardown returns at once and the lists
  // do not change under the loops below. It also makes a second Destroy do nothing.
  _started = false;
  // The jobs use the record arrays, so they end before those are cleared.
  jobs->Destroy();
  for (int i = 0; i < eftInstList->ArrayCount(); ++i)
    if (PEffect* effect = (*eftInstList)[i]) EndObject(*effect);
  eftInstList->Clear();
  for (int i = 0; i < hubInstList->ArrayCount(); ++i)
    if (PEffectHub* hub = (*hubInstList)[i]) EndObject(*hub);
  hubInstList->Clear();
  hubDataSet->Clear();
  eftDataSet->Clear();
  if (velk::SceneObject* root = rootObject.Get()) root->Destroy();
  rootObject.Reset();
  actorPool->Destroy();
  actorList->Clear();
  _effectActorCacheRecoder.clear();
  // Drops the prefab references still held by waiting units.
  wailInstQueue.clear();
  wailStartQueue.clear();
  hubDataSet.reset();
  eftDataSet.reset();
  jobs.reset();
  actorPool.reset();
}
