/*
 * Supplies soldier figures and, separately, the body models they wear, so that both are reused
 * instead of being made anew. SpwanSoldier takes a figure from a pool and may queue it, Tick asks
 * queued figures to load at a limited pace, and LoadModel then hands out an idle body or starts a
 * SoldierLoader request. A SoldierCounter for the role ties these together: it holds the bodies in
 * use, the cap, the idle queue and the role's one asset reference. Bodies come back hidden to the
 * idle queue, from which ClearAllUnused and ImmediateRecover destroy them. Start has to run before
 * figures are spawned, because it makes the roots that figures and idle bodies hang under.
 */
#include "world/troops/soldier/soldier_manager.h"

#include <algorithm>
#include <cmath>

#include "assets/facade/res_manager.h"
#include "assets/system/asset_reference.h"
#include "battle/effects/effect_mngr.h"
#include "core/defines/game_define.h"
#include "core/pool/actor_pool.h"
#include "core/utility/game_utility.h"
#include "engine/base/log.h"
#include "engine/content/prefab_asset.h"
#include "engine/lua/lua_runtime.h"
#include "engine/lua/lua_value.h"
#include "engine/scene/frame_loop.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "script/lua_data_interface.h"
#include "script/lua_manager.h"
#include "world/troops/arm/arm_config.h"
#include "world/troops/arm/arm_config_manager.h"
#include "world/troops/bake/bake_role_controller.h"
#include "world/troops/bake/l_action_node.h"
#include "world/troops/soldier/soldier.h"
#include "world/troops/soldier/soldier_kinds.h"

namespace {

constexpr float kEffectStepShare = 0.75f;
constexpr int32_t kEffectSteps = 6;
constexpr int32_t kMaxEffectLevel = 2;
constexpr float kTenth = 0.1f;
constexpr float kDeleteAllFactor = 10.0f;
constexpr size_t kRecoverSettings = 3;
constexpr int32_t kPreloadArmId = 1;
constexpr size_t kCounterCapacity = 10;
constexpr size_t kRenderQueueCapacity = 20;
constexpr size_t kScratchCapacity = 100;
// The number of entries the constructor gives _lodBlocks.
constexpr size_t kLodBlocks = 3;
/// The load queue's index keeps up to this many buckets while the queue is empty.
constexpr size_t kIdleIndexBuckets = 64;

/// The pools are keyed by role id and kind, so a role that shows as two kinds never hands out
/// an actor of the wrong one.
enum class Kind : int64_t { Body, Fly, HalfBody, Engin, Fort, Effect };
// Three bits hold the values 0 to 7, enough for the six kinds. A kind with a value above 7 would
// spill into the role id part of the pool key.
constexpr int64_t kKindBits = 3;

// A soldier type without a case of its own falls to Kind::Effect. SpwanSoldier and DeleteSoldier
// both derive the pool key through this mapping, so it has to give the same answer at both ends of
// a figure's use.
Kind KindOf(int32_t soldierType) {
  switch (static_cast<SoldierType>(soldierType)) {
    case SoldierType::Infantry:
    case SoldierType::Hero:
    case SoldierType::BigBattleInfantry:
    case SoldierType::BigBattleAircraft:
    case SoldierType::BigBattleArmor:
    case SoldierType::BigBattleTruck:
    case SoldierType::Zombie:
      return Kind::Body;
    case SoldierType::Aircraft:
      return Kind::Fly;
    case SoldierType::Armor:
      return Kind::HalfBody;
    case SoldierType::Truck:
      return Kind::Engin;
    case SoldierType::MonsterCamp:
      return Kind::Fort;
    default:
      return Kind::Effect;
  }
}

// Packs the role id above the kind bits. Role 5 as Engin, whose value is 3, gives 5 * 8 + 3 = 43.
// The id is widened before the shift, so a large id does not overflow 32 bits.
int64_t PoolKey(int32_t roleId, Kind kind) {
  return (int64_t(roleId) << kKindBits) | static_cast<int64_t>(kind);
}

template <class T>
bool SpawnKind(ActorPoolKeyManager<int64_t>& pool, int64_t key, Soldier*& soldier) {
  // The pool needs the concrete type, while the caller works with the base. The pointer handed out
  // owns nothing, as this reference ends with the function.
  velk::Ref<T> made;
  const bool fresh = pool.Spwan<T>(key, made);
  soldier = made.Get();
  return fresh;
}

bool IsOneOf(AnimType type, std::initializer_list<AnimType> set) {
  return std::find(set.begin(), set.end(), type) != set.end();
}

/// Hides a body: every object of it on the invisible layer.
void Hide(velk::Transform* body) {
  GameUtility::SetAllLayer(body->GetSceneObject(), GameDefine::INT_INVISIBLE_LAYER());
}

// Gives nothing when there is no script environment, when the call fails and when it returns no
// values. Callers treat these alike and leave their current state as it was.
std::optional<velk::LuaValue> FirstResult(const std::string& name, velk::LuaValueList args) {
  LuaManager* scripts = LuaManager::TryInstance();
  if (!scripts || !scripts->LuaEnvExist()) return std::nullopt;
  auto results = scripts->CallLuaFunc(name, args);
  if (!results || results->empty()) return std::nullopt;
  return results->front();
}

}  // namespace

namespace {

// The object whose life a holder of a body lasts: the holder itself, or for a fade-out's handle the
// controller of the model that fades.
velk::Object* LifeOf(IModelRecovery* unit) {
  // A fade-out handle is tied to the controller of its node, so a handle without a node has no
  // life. The null that results makes BodyHolder::Get treat the entry as dead.
  if (auto* collect = dynamic_cast<Velk::Anim::LFadeOutNodeCollect*>(unit)) {
    return collect->node ? collect->node->roleController.Get() : nullptr;
  }
  return dynamic_cast<velk::Object*>(unit);
}

}  // namespace

// The life is tested before the unit is called, because the unit pointer alone does not show
// whether its object still exists. The uid test rejects a unit that has since moved on to another
// body, so a stale entry never yields the wrong one.
IModelRecovery* BodyHolder::Get(int32_t modelUid) const {
  if (!unit || !life.Get()) return nullptr;
  return unit->GetModelUID() == modelUid ? unit : nullptr;
}

// The cap bounds the bodies in use, not the requests kept: a high cap reserves nothing.
SoldierCounter::SoldierCounter(int32_t maxCount) : MAX_COUNT(maxCount) {}

int32_t SoldierCounter::UpdateEffectLOD() {
  const int32_t step = int32_t(std::floor(float(MAX_COUNT) * kEffectStepShare / kEffectSteps));
  EffectLOD = step == 0 ? 0 : (useCount + step) / step - 1;
  return EffectLOD;
}

// StartLoad raises useCount before the asset arrives, so a pending request keeps the asset held
// just as a visible or idle body does. However high assetRefCount has climbed, there is one stored
// reference to release, and the count then drops straight to 0.
void SoldierCounter::ReleaseAssetWhenEmpty() {
  if (useCount + int32_t(_queue.size()) != 0) return;
  if (assetRefCount > 0) {
    if (assetRef) assetRef->Release();
    assetRef.Reset();
    origin.Reset();
  }
  assetRefCount = 0;
}

// Queue entries whose body has already died are dropped on the way and do not count as a destroyed
// body. False therefore means that the queue is now empty and nothing was destroyed. useCount
// stays as it is, since idle bodies are not part of it.
bool SoldierCounter::DestroyOldestIdle() {
  while (!_queue.empty()) {
    velk::Weak<velk::Transform> body = _queue.front();
    _queue.pop_front();
    if (velk::Transform* alive = body.Get()) {
      alive->GetSceneObject()->Destroy();
      return true;
    }
  }
  return false;
}

namespace {

// Stale entries are passed over while a live one can be found. They are removed only when the
// whole walk finds none, so the common case changes nothing in the map.
template <class Map>
IModelRecovery* FirstLive(Map& map) {
  for (auto& entry : map) {
    if (IModelRecovery* unit = entry.value.Get(entry.key)) return unit;
  }
  map.RemoveIf([](int32_t uid, const auto& holder) { return !holder.Get(uid); });
  return nullptr;
}

}  // namespace

IModelRecovery* SoldierBodyHolder::Get(int32_t modelUid) const {
  Soldier* held = soldier.Get();
  if (!held) return nullptr;
  return held->GetModelUID() == modelUid ? held : nullptr;
}

IModelRecovery* SoldierCounter::First(BodyMap& map) { return FirstLive(map); }

IModelRecovery* SoldierCounter::First(SoldierBodyMap& map) { return FirstLive(map); }

// A caller need not know which of the four maps holds the uid, so it is removed from all of them.
void SoldierCounter::RemoveUid(int32_t uid) {
  _hideDict.Remove(uid);
  _freeDict.Remove(uid);
  _selfDict.Remove(uid);
  _selfFreeDict.Remove(uid);
}

void SoldierLodBlock::Add(int32_t id, IModelRecovery* hide) {
  _hides.Set(id, {hide, velk::Weak<velk::Object>(LifeOf(hide))});
}

void SoldierLodBlock::Remove(int32_t id) { _hides.Remove(id); }

// The entries are moved out first, so that AutoRecovery may lead back to Add or Remove without
// disturbing the walk. The life is tested right before each call, because recovering one unit can
// end another.
void SoldierLodBlock::HideAll() {
  auto hides = std::move(_hides);
  _hides.Clear();
  for (const auto& entry : hides) {
    if (entry.value.hide && entry.value.life.Get()) entry.value.hide->AutoRecovery();
  }
}

// With the role's asset already held, the body is made and bound before this returns. Otherwise
// the asset is loaded asynchronously and __LoadRes goes on from there. Callers must be ready for
// both timings.
void SoldierLoader::LoadRes() {
  SoldierCounter* counter = Counter.Get();
  if (!counter) return;
  if (counter->assetRefCount > 0 && counter->origin) {
    auto* prefab = velk::Cast<velk::PrefabAsset>(counter->origin.Get());
    velk::SceneObject* body = prefab ? prefab->Instantiate(nullptr) : nullptr;
    OnBindHolder(body ? body->GetTransform() : nullptr, body != nullptr, false);
    return;
  }
  SoldierManager* soldiers = SoldierManager::Instance();
  // The callback holds the request weakly, so a request let go before the asset arrives is
  // skipped, not kept alive.
  velk::Weak<SoldierLoader> self(this);
  assetRef = ResManager::Instance()->AsyncLoad(
      soldiers->GetSoldierPath(modelID),
      ResManager::LoadCallback::Closure(this, [self](velk::Object* asset) {
        if (SoldierLoader* request = self.Get()) request->__LoadRes(asset);
      }));
}

// Ends a request, with or without a body. The soldier is read into a local and the fields are
// cleared before the request rejoins _loaders, because from then on StartLoad may take it for
// another soldier, even from within BindModel.
void SoldierLoader::OnBindHolder(velk::Transform* body, bool ok, bool) {
  velk::Ref<SoldierLoader> keep(this);
  SoldierCounter* counter = Counter.Get();
  Soldier* waiting = holderValid ? holder.Get() : nullptr;
  holder.Reset();
  holderValid = false;
  busy = false;
  if (counter) {
    counter->_loaders.emplace_back(this);
    --counter->_loadingCount;
  }
  if (!ok || !body) {
    // Nothing came: the place this request held under the cap is free again.
    if (counter) --counter->useCount;
    if (SoldierManager* soldiers = SoldierManager::TryInstance()) soldiers->GiveBackShow();
    if (waiting) waiting->BindModel(nullptr, false, counter, false);
    return;
  }
  // useCount is not touched here: StartLoad already counted this body when the request began.
  if (waiting) {
    waiting->BindModel(body, true, counter, false);
    return;
  }
  // No soldier waits any more, for example after CancelLoadModel. The finished body is switched
  // off and put in the idle queue for the next soldier of the role, and DeleteSoldierBodyOnly
  // gives back the place that StartLoad took.
  if (auto* controller = body->GetSceneObject()->GetComponent<BakeRoleController>()) {
    controller->Disable();
    controller->SetLayer(GameDefine::INT_INVISIBLE_LAYER());
  }
  if (SoldierManager* soldiers = SoldierManager::TryInstance()) {
    soldiers->DeleteSoldierBodyOnly(modelID, body);
  } else {
    body->GetSceneObject()->Destroy();
  }
}

void SoldierLoader::__LoadRes(velk::Object* asset) {
  velk::Ref<SoldierLoader> keep(this);
  // The reference moves into a local so that each way out settles it once: it is released, or it
  // passes to the counter.
  velk::Ref<Velk::Res::AssetReference> reference = std::move(assetRef);
  assetRef.Reset();
  auto* prefab = velk::Cast<velk::PrefabAsset>(asset);
  if (!prefab) {
    velk::LogError("士兵模型加载失败：{0}", modelID);
    if (reference) reference->Release();
    // A failed load gives back its request and its place under the cap, so the role can try
    // again later instead of staying counted full.
    OnBindHolder(nullptr, false, true);
    return;
  }
  SoldierCounter* counter = Counter.Get();
  // After SoldierManager::Destroy the request must not bind or count anything. Destroy has
  // released and reset assetRef itself, so the local reference is then null and is not released a
  // second time.
  if (bDistory || !counter) {
    if (reference) reference->Release();
    return;
  }
  velk::SceneObject* body = prefab->Instantiate(nullptr);
  // Several requests of a role can be under way before the first asset arrives. If three finish,
  // assetRefCount reaches 3, but only the first hands its reference to the counter and the other
  // two release theirs. That matches the single release in ReleaseAssetWhenEmpty.
  ++counter->assetRefCount;
  if (counter->assetRefCount == 1) {
    counter->assetRef = reference;
    counter->origin = velk::Ref<velk::Object>(asset);
  } else if (reference) {
    reference->Release();
  }
  OnBindHolder(body ? body->GetTransform() : nullptr, body != nullptr, true);
}

SoldierManager::SoldierManager()
    : _soldierPool(std::make_unique<ActorPoolKeyManager<int64_t>>(kSoldierIdleCap)) {
  _soldierBodyCached.Clear();
  idStringDic.reserve(kCounterCapacity);
  _renderQueueDict.reserve(kRenderQueueCapacity);
  tempHides.reserve(kScratchCapacity);
  _lodBlocks.resize(kLodBlocks);
}

SoldierManager::~SoldierManager() = default;

velk::Transform* SoldierManager::Get_root() const { return _root.Get(); }

velk::Transform* SoldierManager::Get_cachedSoldierBody() const { return _cachedSoldierBody.Get(); }

void SoldierManager::Set_cachedSoldierBody(velk::Transform* value) { _cachedSoldierBody = value; }

std::vector<SoldierLodBlock*> SoldierManager::Get_lodBlocks() const {
  std::vector<SoldierLodBlock*> blocks;
  for (const auto& block : _lodBlocks)
    blocks.push_back(block.Get());
  return blocks;
}

void SoldierManager::Set_lodBlocks(std::vector<SoldierLodBlock*> value) {
  _lodBlocks.clear();
  for (SoldierLodBlock* block : value)
    _lodBlocks.emplace_back(block);
}

SoldierCounter* SoldierManager::FindCounter(int32_t roleId) const {
  const velk::Ref<SoldierCounter>* found = _soldierBodyCached.Find(roleId);
  return found ? found->Get() : nullptr;
}

SoldierCounter* SoldierManager::Counter(int32_t roleId) const { return FindCounter(roleId); }

// Can run again without harm to what exists: roots are made only when absent, and the flag keeps
// the low memory handler from being added twice. Both roots outlive scene changes, and with them
// the figures and idle bodies below them.
void SoldierManager::Start() {
  ModuleManager::Start();
  if (!_root) {
    velk::SceneObject* root = velk::SceneObject::Create("SoldierRoot");
    root->KeepAcrossSceneLoads();
    _root = root->GetTransform();
  }
  if (!_cachedSoldierBody) {
    velk::SceneObject* cached = velk::SceneObject::Create("SoldierBodyCachedRoot");
    cached->KeepAcrossSceneLoads();
    _cachedSoldierBody = cached->GetTransform();
  }
  ReadScriptSettings();
  if (!_listeningLowMemory) {
    _listeningLowMemory = true;
    velk::FrameLoop::LowMemory() += velk::Delegate<void()>(this, &SoldierManager::OnLowMemory);
  }
}

void SoldierManager::OnLowMemory() { ClearAllUnused(); }

// Each setting is read on its own, and one that is absent or of the wrong kind leaves the present
// value in place. Without a script environment nothing changes.
void SoldierManager::ReadScriptSettings() {
  LuaManager* scripts = LuaManager::TryInstance();
  if (!scripts || !scripts->LuaEnvExist()) return;
  const velk::LuaValue quality = scripts->Env()->Find("QualityConfig");
  if (quality.GetKind() == velk::LuaValue::Kind::Table) {
    const velk::LuaTable table = quality.AsTable();
    const velk::LuaValue cap = table.Get("GetSordierMaxCount");
    if (cap.GetKind() == velk::LuaValue::Kind::Function) {
      velk::LuaFunction function = cap.AsFunction();
      // The script function is captured here but called later, when LoadModel makes the counter of
      // a role. An answer that is not an integer falls back to the default cap.
      _getSordierMaxCount = GetSordierMaxCount::Closure(this, [function](int32_t roleID) {
        const velk::LuaValue value[] = {velk::LuaValue(roleID)};
        const velk::LuaValueList results = function.CallList(value);
        if (results.empty() || results.front().GetKind() != velk::LuaValue::Kind::Integer) {
          velk::LogError("SoldierManager: QualityConfig.GetSordierMaxCount({}) gave no integer",
                         roleID);
          return SoldierCounter::kDefaultCap;
        }
        // Script integers have 64 bits. Clamping before the cast keeps a huge value from wrapping
        // into a negative cap, and turns a negative one into 0.
        return int32_t(std::clamp<int64_t>(results.front().AsInteger(), 0, INT32_MAX));
      });
    }
    const velk::LuaValue recover = table.Get("GetSoldierRecoverMaxCount");
    if (recover.GetKind() == velk::LuaValue::Kind::Function) {
      velk::LuaFunction function = recover.AsFunction();
      _getSoldierRecoverMaxCount = GetSoldierRecoverMaxCount::Closure(this, [function] {
        std::vector<int32_t> settings;
        const velk::LuaValueList results = function.CallList({});
        if (results.empty() || results.front().GetKind() != velk::LuaValue::Kind::Table)
          return settings;
        const velk::LuaTable list = results.front().AsTable();
        for (int64_t i = 1; i <= list.Length(); ++i) {
          const velk::LuaValue item = list.Get(i);
          // One item of the wrong kind discards the whole list. The size check below then fails
          // and all three settings keep their values, so a partly read list is never applied.
          if (item.GetKind() != velk::LuaValue::Kind::Integer) return std::vector<int32_t>();
          settings.push_back(int32_t(std::clamp<int64_t>(item.AsInteger(), 0, INT32_MAX)));
        }
        return settings;
      });
      try {
        const std::vector<int32_t> settings = _getSoldierRecoverMaxCount();
        if (settings.size() != kRecoverSettings) {
          velk::LogError(
              "SoldierManager: QualityConfig.GetSoldierRecoverMaxCount did not give 3 integers "
              "({} read)",
              settings.size());
        } else {
          // The first and third settings are given in tenths, the second is a plain count. A list
          // of 5, 10, 3 gives a factor of 0.5, a minimum of 10 and a factor of 0.3.
          ImmediateRecoverFactor = float(settings[0]) * kTenth;
          CheckRecoverMinCount = settings[1];
          CheckRecoverFactorCount = float(settings[2]) * kTenth;
        }
      } catch (const std::exception& error) {
        velk::LogError("SoldierManager: QualityConfig.GetSoldierRecoverMaxCount: {}", error.what());
      }
    }
  }
  const std::optional<velk::LuaValue> open = FirstResult("IsOpenSoldierReceive", {});
  if (open && open->GetKind() == velk::LuaValue::Kind::Boolean) {
    isOpenReceive = open->AsBool();
  } else if (open) {
    velk::LogError("SoldierManager: IsOpenSoldierReceive gave a {}, not a boolean",
                   open->KindName());
  }
}

// Serves the load queue first, then works out the effect levels from the bodies in use. Figures
// that died, were destroyed or already have what they need are dropped without using up the
// frame's budget.
void SoldierManager::Tick(float deltaTime) {
  int32_t served = 0;
  while (served < SpwanCountEveryFrame && !_linkedList.empty()) {
    velk::Weak<Soldier> head = _linkedList.front();
    _linkedList.pop_front();
    Soldier* soldier = head.Get();
    if (!soldier) continue;
    // The list node is gone, so the index entry pointing at it has to go before LoadRes runs, as
    // that call may queue or cancel this soldier again.
    _spwanSoldierDict.erase(soldier->BodyUID);
    if (soldier->GetIsDestroyed() || soldier->CheckReady()) continue;
    // The budget paces the making of bodies. A body that an arm's rebuild (each battle volley of
    // the scripts) has just given back is taken at once: counted, it would leave a whole crowd
    // without bodies for frames, and the troop would blink out.
    const bool idleBody = HasIdleBody(soldier->GetID());
    // The idle body was looked for beforehand, because this call may take it out of the queue and
    // the answer would then be wrong.
    soldier->LoadRes(false);
    if (!idleBody) ++served;
  }
  // A spawn wave leaves the index's buckets behind it, a pointer a soldier of the wave: they go
  // once the queue is empty, and the next wave makes its own.
  if (_linkedList.empty() && _spwanSoldierDict.bucket_count() > kIdleIndexBuckets) {
    // Erasing entries leaves the bucket array at its full size, so the map is swapped with a new
    // one to free it.
    decltype(_spwanSoldierDict)().swap(_spwanSoldierDict);
  }
  int32_t maximum = 0;
  for (auto& entry : _soldierBodyCached)
    maximum = std::max(maximum, entry.value->UpdateEffectLOD());
  // The most crowded role decides for all. Quality trails the level by one step: a maximum of 1
  // gives level 1 and quality 0, 2 gives 2 and 1, and 3 or more gives 2 and 2.
  _effectLevel = std::min(maximum, kMaxEffectLevel);
  _effectQuality = std::min(std::max(maximum - 1, 0), kMaxEffectLevel);
  if (EffectMngr* effects = EffectMngr::TryInstance()) {
    effects->SetCurEffectLevel(static_cast<::EffectLevel>(_effectLevel));
    effects->SetCurEffectQuality(static_cast<::EffectQuality>(_effectQuality));
  }
}

// Returns what the pool reports about the actor being fresh, and hands the figure out through
// soldier. With loadAsy false the figure is not queued, and the caller has to ask for its body
// itself, as PreLodSoldier does.
bool SoldierManager::SpwanSoldier(int32_t roleId, int32_t soldierType, int64_t armID, bool ismyself,
                                  Soldier*& soldier, bool loadAsy) {
  GetRolePath(roleId);
  const Kind kind = KindOf(soldierType);
  const int64_t key = PoolKey(roleId, kind);
  bool fresh = false;
  switch (kind) {
    case Kind::Body:
      fresh = SpawnKind<BodySoldier>(*_soldierPool, key, soldier);
      break;
    case Kind::Fly:
      fresh = SpawnKind<FlySoldier>(*_soldierPool, key, soldier);
      break;
    case Kind::HalfBody:
      fresh = SpawnKind<HalfBodySoldier>(*_soldierPool, key, soldier);
      break;
    case Kind::Engin:
      fresh = SpawnKind<EnginSoldier>(*_soldierPool, key, soldier);
      break;
    case Kind::Fort:
      fresh = SpawnKind<FortSoldier>(*_soldierPool, key, soldier);
      break;
    case Kind::Effect:
      fresh = SpawnKind<EffectSoldier>(*_soldierPool, key, soldier);
      break;
  }
  // A reused actor still carries the values of its last use, so its identity is set before Start
  // runs. The id and Type must then stay unchanged while the figure is in use, because
  // DeleteSoldier rebuilds the pool key from them.
  soldier->SetID(roleId);
  soldier->SetUid(armID);
  soldier->isMyself = ismyself;
  soldier->Type = soldierType;
  soldier->Start();
  soldier->SetParent(_root.Get());
  if (loadAsy) AddSpwanSoldier(soldier);
  return fresh;
}

// Any earlier place in the queue is cancelled first, so a soldier waits there at most once and a
// repeated request moves it to the back.
void SoldierManager::AddSpwanSoldier(Soldier* soldier) {
  if (!soldier || !soldier->NeedLoadRes()) return;
  CancelSpwanSoldier(soldier);
  _linkedList.emplace_back(soldier);
  // Keeping the position lets CancelSpwanSoldier remove an entry without walking the queue. This
  // relies on a list whose iterators survive changes elsewhere in it, and on BodyUID staying the
  // same while the soldier waits.
  _spwanSoldierDict[soldier->BodyUID] = std::prev(_linkedList.end());
}

void SoldierManager::CancelSpwanSoldier(Soldier* soldier) {
  if (!soldier) return;
  auto found = _spwanSoldierDict.find(soldier->BodyUID);
  if (found == _spwanSoldierDict.end()) return;
  _linkedList.erase(found->second);
  _spwanSoldierDict.erase(found);
}

void SoldierManager::DeleteSoldier(Soldier* soldier) {
  if (!soldier || !soldier->IsInUse()) return;
  // Disable and the steps after it may drop other references, so the figure is held until the pool
  // has taken it back.
  velk::Ref<Soldier> keep(soldier);
  soldier->Disable();
  soldier->NextLife();
  soldier->LeaveWalk();
  const int64_t key = PoolKey(soldier->GetID(), KindOf(soldier->Type));
  _soldierPool->Close(key, soldier);
}

// Makes a figure for each stand of the formation so that the roles' assets and bodies are
// requested ahead of use. The figures bypass the queue and its budget per frame, and are disabled
// in a second pass after all requests have been made.
void SoldierManager::PreLodSoldier(int32_t formatID) {
  ArmConfigManager* config = ArmConfigManager::Instance();
  FormationGroupData* group = config->GetStandGroup(formatID);
  if (!group) return;
  std::vector<Soldier*> made;
  for (int32_t dataId : group->formatDataID) {
    FormationNewData* data = config->GetFormatData(dataId, int32_t(group->formatDataID.size()));
    if (!data) continue;
    for (const PositionNewParam& stand : data->PositionLod) {
      Soldier* soldier = nullptr;
      SpwanSoldier(stand.soldierData.RoleId, stand.soldierData.TypeId, kPreloadArmId, false,
                   soldier, false);
      soldier->PlayAnimation(AnimType::Idle, true, true, true);
      soldier->LoadRes(false);
      made.push_back(soldier);
    }
  }
  for (Soldier* soldier : made)
    soldier->Disable();
}

void SoldierManager::DeleteAllSoldier() {
  const float factor = ImmediateRecoverFactor;
  // A factor of 10 asks for ten times the bodies there are, so the counts in the maps become the
  // only limit.
  ImmediateRecoverFactor = kDeleteAllFactor;
  ImmediateRecover();
  // The first pass recovers _selfDict after its destroying loop has ended. Bodies that reach the
  // idle queue that late can only be destroyed by a second pass.
  ImmediateRecover();
  _soldierPool->Destroy();
  _soldierPool = std::make_unique<ActorPoolKeyManager<int64_t>>(kSoldierIdleCap);
  ImmediateRecoverFactor = factor;
}

// Only a successful answer is cached. After a missing or malformed one the role is asked for again
// on the next call, so scripts that become ready later are still picked up.
void SoldierManager::GetRolePath(int32_t id) {
  if (idStringDic.count(id)) return;
  const std::optional<velk::LuaValue> result = FirstResult(
      std::string(LuaDataInterface::GLOBALCONFIG) + ".GetRoleResPath", {velk::LuaValue(id)});
  if (!result || result->GetKind() != velk::LuaValue::Kind::Table) return;
  const velk::LuaValue path = result->AsTable().Get("path");
  if (path.GetKind() != velk::LuaValue::Kind::String) {
    velk::LogError("SoldierManager: GetRoleResPath({}) gave no path", id);
    return;
  }
  idStringDic[id] = SoliderPath{path.AsString()};
}

std::string SoldierManager::GetSoldierPath(int32_t id) {
  if (id < 1) return {};
  GetRolePath(id);
  auto found = idStringDic.find(id);
  return found == idStringDic.end() ? std::string() : found->second.path;
}

// Takes a finished request from _loaders or makes one. _allLoaders keeps every request, including
// those under way, so that Destroy can reach them. The soldier must not be null.
void SoldierManager::StartLoad(SoldierCounter* counter, Soldier* soldier) {
  velk::Ref<SoldierLoader> request;
  if (!counter->_loaders.empty()) {
    request = std::move(counter->_loaders.back());
    counter->_loaders.pop_back();
  } else {
    request = velk::MakeRef<SoldierLoader>();
    counter->_allLoaders.push_back(request);
  }
  request->ID = counter->baseLoaderID++;
  ++counter->_loadingCount;
  soldier->loaderID = request->ID;
  // The place under the cap is taken when the request starts, not when the body arrives. Otherwise
  // a burst of requests could all pass the cap check in LoadModel.
  ++counter->useCount;
  request->Counter = counter;
  request->holder = soldier;
  request->holderValid = soldier != nullptr;
  request->modelID = soldier->GetID();
  request->bDistory = false;
  request->busy = true;
  soldier->Loader(request.Get());
  // This comes last because a held asset makes it bind the body and recycle the request before it
  // returns. A field set afterwards could overwrite the next use.
  request->LoadRes();
}

// Matches the case in LoadModel where a body is taken without loading: the role is below its cap
// and the queue has a body that is still alive. At the cap it answers no, even with idle bodies.
bool SoldierManager::HasIdleBody(int32_t roleId) const {
  const SoldierCounter* counter = FindCounter(roleId);
  if (!counter || counter->useCount >= counter->MAX_COUNT) return false;
  for (const auto& body : counter->_queue)
    if (body) return true;
  return false;
}

void SoldierManager::LoadModel(Soldier* soldier) {
  if (!soldier) return;
  const int32_t key = soldier->GetID();
  SoldierCounter* counter = FindCounter(key);
  if (!counter) {
    ++_totalShow;
    // The cap is asked for once and kept in the counter, so a later change in the scripts does not
    // reach a role that already has one.
    const int32_t cap =
        _getSordierMaxCount ? _getSordierMaxCount(key) : SoldierCounter::kDefaultCap;
    auto made = velk::MakeRef<SoldierCounter>(cap);
    made->roleId = key;
    counter = made.Get();
    _soldierBodyCached.Set(key, made);
    StartLoad(counter, soldier);
    return;
  }
  if (counter->useCount < counter->MAX_COUNT) {
    ++_totalShow;
    if (counter->_queue.empty()) {
      StartLoad(counter, soldier);
      return;
    }
  } else {
    // At the cap, other players' soldiers go without a body. One's own soldier may take over a
    // body: a unit of _hideDict is recovered first, and one of _freeDict if there was none. If
    // that puts nothing in the idle queue, this soldier gets no body either.
    if (!soldier->isMyself) return;
    IModelRecovery* freed = SoldierCounter::First(counter->_hideDict);
    if (!freed) freed = SoldierCounter::First(counter->_freeDict);
    if (freed) freed->AutoRecovery();
    if (counter->_queue.empty()) return;
  }
  velk::Transform* body = nullptr;
  // Idle bodies are held weakly and may have died in the queue. If none is left alive, a load is
  // started instead.
  while (!body && !counter->_queue.empty()) {
    body = counter->_queue.front().Get();
    counter->_queue.pop_front();
  }
  if (!body) {
    StartLoad(counter, soldier);
    return;
  }
  AddLodItem(soldier->LOD(), soldier->BodyUID, soldier);
  // The last argument is true for a body out of the idle queue and false in OnBindHolder. A queued
  // body did not pass through StartLoad, so nothing here has raised useCount for it.
  soldier->BindModel(body, true, counter, true);
}

void SoldierManager::CancelLoadModel(Soldier* soldier, bool) {
  if (!soldier) return;
  SoldierLoader* request = soldier->Loader();
  if (!request) return;
  // The load itself goes on, and its body ends up in the idle queue. The holder is compared first
  // because the request may have been recycled for another soldier, who must not lose the body.
  if (request->holder.Get() == soldier) {
    request->holderValid = false;
    request->holder.Reset();
  }
  soldier->Loader(nullptr);
}

// Moves a unit from the maps of bodies in use to those of bodies that may be reclaimed. useCount
// stays as it is, since the body holds its place under the cap until DeleteSoldierBody takes it
// back.
void SoldierManager::MarkFree(int32_t id, IModelRecovery* unit, bool isMyself) {
  --_totalShow;
  SoldierCounter* counter = FindCounter(id);
  if (!counter || !unit) return;
  const int32_t uid = unit->GetModelUID();
  BodyHolder holder{unit, velk::Weak<velk::Object>(LifeOf(unit))};
  (isMyself ? counter->_selfFreeDict : counter->_freeDict).TryAdd(uid, holder);
  counter->_hideDict.Remove(uid);
  counter->_selfDict.Remove(uid);
}

// Returns a body in use to the idle queue, where LoadModel can find it again. The place under the
// cap and the map entries go with it, so the uid cannot lead to a body that now waits for someone
// else.
void SoldierManager::DeleteSoldierBody(int32_t modelID, int32_t modelloaderiD,
                                       velk::Transform* go) {
  --_totalShow;
  if (!go) return;
  Hide(go);
  SoldierCounter* counter = FindCounter(modelID);
  if (!counter) return;
  go->SetParent(_cachedSoldierBody.Get());
  counter->_queue.emplace_back(go);
  --counter->useCount;
  counter->RemoveUid(modelloaderiD);
}

// For a body that was loaded but never bound, so it has no uid to remove from the maps. Apart from
// that and _totalShow, which it leaves alone, it works like DeleteSoldierBody.
void SoldierManager::DeleteSoldierBodyOnly(int32_t id, velk::Transform* go) {
  if (!go) return;
  Hide(go);
  SoldierCounter* counter = FindCounter(id);
  if (!counter) return;
  go->SetParent(_cachedSoldierBody.Get());
  counter->_queue.emplace_back(go);
  --counter->useCount;
}

void SoldierManager::ClearAllUnused() {
  if (!isOpenReceive) return;
  for (auto& entry : _soldierBodyCached) {
    SoldierCounter& counter = *entry.value;
    const int32_t size = int32_t(counter._queue.size());
    if (size > CheckRecoverMinCount) {
      const int32_t most = int32_t(std::ceil(CheckRecoverFactorCount * float(size)));
      // At least CheckRecoverMinCount idle bodies stay. With a minimum of 10 and a factor of 0.3,
      // 25 idle bodies lose ceil(7.5) = 8, while 12 would lose 4 but are held to 2.
      const int32_t allowed = std::min(most, size - CheckRecoverMinCount);
      for (int32_t i = 0; i < allowed; ++i)
        counter.DestroyOldestIdle();
    }
    counter.ReleaseAssetWhenEmpty();
  }
}

void SoldierManager::CheckRecover(float deltaTime) {
  __checkRecoverTime += deltaTime;
  if (__checkRecoverTime <= __checkRecoverDuration) return;
  __checkRecoverTime = 0.0f;
  ClearAllUnused();
}

// Units are collected before any is recovered, because AutoRecovery can change the map being
// walked. tempHides is shared by all calls, so a recovery must not lead back into this function.
template <class Map>
void SoldierManager::RecoverEntries(Map& map, int32_t count) {
  tempHides.clear();
  for (auto& entry : map) {
    if (int32_t(tempHides.size()) >= count) break;
    if (IModelRecovery* unit = entry.value.Get(entry.key)) tempHides.push_back(unit);
  }
  map.RemoveIf([](int32_t uid, const auto& holder) { return !holder.Get(uid); });
  for (IModelRecovery* unit : tempHides)
    unit->AutoRecovery();
  tempHides.clear();
}

// Destroys a share of the role's bodies, idle ones first. With a factor of 0.5 and 2 idle, 1 free,
// 4 hide and 1 self, the total is 8 and 4 must go. The queue has 2, so 1 comes from free and 1
// from hide. Both have to reach the idle queue before the loop below can destroy them.
void SoldierManager::ImmediateRecover(SoldierCounter& counter) {
  const int32_t idle = int32_t(counter._queue.size());
  const int32_t total = idle + int32_t(counter._freeDict.Count() + counter._hideDict.Count() +
                                       counter._selfDict.Count());
  int32_t remaining = int32_t(std::ceil(ImmediateRecoverFactor * float(total)));
  const int32_t need = std::max(remaining - idle, 0);
  const int32_t fromFree = std::min(need, int32_t(counter._freeDict.Count()));
  const int32_t fromHide =
      std::min(std::max(need - fromFree, 0), int32_t(counter._hideDict.Count()));
  if (fromHide > 0) RecoverEntries(counter._hideDict, fromHide);
  if (fromFree > 0) RecoverEntries(counter._freeDict, fromFree);
  while (remaining > 0 && counter.DestroyOldestIdle())
    --remaining;
  // One's own bodies are touched last, for what the others could not cover. They are recovered
  // here but not destroyed in this pass.
  if (remaining > 0) RecoverEntries(counter._selfDict, remaining);
  counter.ReleaseAssetWhenEmpty();
}

void SoldierManager::ImmediateRecover() {
  for (auto& entry : _soldierBodyCached)
    ImmediateRecover(*entry.value);
}

bool SoldierManager::IsDreathAnimType(AnimType animType) const {
  return IsOneOf(animType, {AnimType::Death, AnimType::DownDeath, AnimType::BendDeath});
}

bool SoldierManager::IsIdleAnimType(AnimType animType) const {
  return IsOneOf(animType, {AnimType::Idle, AnimType::IdleA, AnimType::IdleB});
}

bool SoldierManager::IsAttackAnimType(AnimType animType) const {
  return IsOneOf(animType, {AnimType::Attack, AnimType::AttackUp, AnimType::FollowAttackUp});
}

int32_t SoldierManager::GetCurrEffectLOD(int32_t roleID) const {
  const SoldierCounter* counter = FindCounter(roleID);
  return counter ? counter->EffectLOD : 0;
}

// Gives each role its own number, in the order in which roles first ask, and keeps it until
// Destroy. The first role asked for after Destroy gets 1, the next one 2.
int32_t SoldierManager::GetCurrSoldierRenderQueue(int32_t roleID) {
  auto found = _renderQueueDict.find(roleID);
  if (found != _renderQueueDict.end()) return found->second;
  ++baseRenderQueue;
  _renderQueueDict[roleID] = baseRenderQueue;
  return baseRenderQueue;
}

// Undoes Start and empties the caches. Requests are flagged and their references released before
// the counters go, so a late load callback finds bDistory set and stops. The roots are reset at
// the end, which lets a later Start make new ones.
void SoldierManager::Destroy() {
  baseRenderQueue = 0;
  if (_listeningLowMemory) {
    _listeningLowMemory = false;
    velk::FrameLoop::LowMemory() -= velk::Delegate<void()>(this, &SoldierManager::OnLowMemory);
  }
  for (auto& entry : _soldierBodyCached) {
    SoldierCounter& counter = *entry.value;
    // Pending loads are let go too: their bodies would have nowhere to go.
    for (const velk::Ref<SoldierLoader>& request : counter._allLoaders) {
      request->bDistory = true;
      if (request->assetRef) request->assetRef->Release();
      request->assetRef.Reset();
    }
    while (counter.DestroyOldestIdle()) {
    }
    counter.origin.Reset();
    if (counter.assetRef) counter.assetRef->Release();
    counter.assetRef.Reset();
    counter.assetRefCount = 0;
    counter._hideDict.Clear();
    counter._freeDict.Clear();
    counter._selfDict.Clear();
    counter._selfFreeDict.Clear();
    counter._loaders.clear();
    counter._allLoaders.clear();
  }
  _soldierBodyCached.Clear();
  idStringDic.clear();
  _linkedList.clear();
  _spwanSoldierDict.clear();
  _soldierPool->Destroy();
  _renderQueueDict.clear();
  if (velk::Transform* root = _root.Get()) root->GetSceneObject()->Destroy();
  if (velk::Transform* cached = _cachedSoldierBody.Get()) cached->GetSceneObject()->Destroy();
  _root.Reset();
  _cachedSoldierBody.Reset();
}
