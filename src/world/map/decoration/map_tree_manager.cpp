/*
 * Serves decorations from one pool per kind and paces how fast they appear. `PreLoadActors` spawns
 * plain ones early, parks each in its pool once its model is in, and counts down to a callback. In
 * play, bodies wait in one of two queues; a hand-off on the main thread runs a small batch of
 * their callbacks and queues the next. `Tick` moves waiting bodies between the queues as the view
 * changes and drops plain decorations idle too long. Plain ones in use are also listed by kind in
 * `_lodTreeDic`, the way band results reach them. `Start` must come before any spawning, as it
 * makes the parent object.
 */
#include "world/map/decoration/map_tree_manager.h"

#include <algorithm>
#include <limits>

#include "common/camera/camera_manager.h"
#include "core/defines/game_define.h"
#include "core/logging/logger.h"
#include "core/threading/loom.h"
#include "core/utility/game_utility.h"
#include "engine/base/clock.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "render/shadow/shadow_mananger.h"
#include "script/lua_manager.h"
#include "world/map/config/map_config_manager.h"
#include "world/map/data/map_actor.h"
#include "world/map/decoration/map_tree_actor.h"
#include "world/map/trees/map_quad_tree.h"

namespace {

constexpr const char* kRootName = "MapTreeManagerRoot";
constexpr int kPlainIdleCap = 500;
constexpr int kAnimIdleCap = 50;

// With no camera manager every body counts as out of view and goes through the slower queue.
bool InView(const MapSTreeBody& body) {
  const CameraManager* cameras = CameraManager::TryInstance();
  return cameras && cameras->IsInViewRect(body.Position);
}

}  // namespace

MapTreeManager::MapTreeManager() { MakeHandOffs(); }

MapTreeManager::~MapTreeManager() {
  // Serves a manager that ends without `Destroy`; after `Destroy` both pool maps are already
  // empty.
  DestroyPlainPools();
  for (auto& [kind, pool] : _animTreeActorPool)
    pool->Destroy();
}

void MapTreeManager::Start() {
  ModuleManager<MapTreeManager>::Start();
  _root = velk::SceneObject::Create(kRootName)->GetTransform();
  // Without the script side the factor keeps its earlier value, 0.8 at first.
  if (LuaManager* lua = LuaManager::TryInstance())
    _preloadFactor = lua->CallLuaFloatFunc("GlobalConfig.GetPreloadFactor", {});
  _isDestroy = false;
  _isRunSpawnQueue = false;
  // `Destroy` empties both delegates, so a manager started again needs new ones.
  MakeHandOffs();
}

void MapTreeManager::MakeHandOffs() {
  _spawnPrimeAction = velk::Delegate<void()>::Closure(this, [this] { RunBatch(true); });
  _spawnSlaveAction = velk::Delegate<void()>::Closure(this, [this] { RunBatch(false); });
}

// ---- pools ----

ActorPoolManager* MapTreeManager::PlainPool(int32_t kind) {
  auto found = _treeActorPool.find(kind);
  return found == _treeActorPool.end() ? nullptr : found->second.get();
}

ObjectPoolManager<MapAnimTreeActor>* MapTreeManager::AnimPool(int32_t kind) {
  auto found = _animTreeActorPool.find(kind);
  return found == _animTreeActorPool.end() ? nullptr : found->second.get();
}

void MapTreeManager::DestroyPlainPools() {
  // The map is emptied before the pools go, so code called back during their destruction finds no
  // pool rather than one half torn down.
  auto pools = std::move(_treeActorPool);
  _treeActorPool.clear();
  for (auto& [kind, pool] : pools)
    pool->Destroy();
}

velk::Transform* MapTreeManager::GetRoot() const { return _root.Get(); }

int32_t MapTreeManager::LodTreeCount(int32_t mapActorId) const {
  auto found = _lodTreeDic.find(mapActorId);
  return found == _lodTreeDic.end() ? 0 : int32_t(found->second.Count());
}

// ---- preloading ----

int32_t MapTreeManager::GetPreloadCount(float weight) const {
  // The limit itself counts as heavy: with a factor of 0.8, a weight of 0.8 gets the larger count
  // and 0.79 the smaller.
  return weight >= _preloadFactor ? GameDefine::MapTreeManagerDefaultPreloadCount_Max
                                  : GameDefine::MapTreeManagerDefaultPreloadCount_Min;
}

void MapTreeManager::PreLoadActors(velk::Delegate<void()> callback) {
  const MapConfigManager* config = MapConfigManager::TryInstance();
  const MapActor* catalogue = config ? config->GetMapActor() : nullptr;
  // Set before the loop, because a kind with a missing model counts down while the loop is still
  // running.
  _preloadCountdown = catalogue ? catalogue->PreloadActorCount : 0;
  _preloadCallback = std::move(callback);
  if (!catalogue || _preloadCountdown <= 0) {
    velk::Delegate<void()> done = std::move(_preloadCallback);
    _preloadCallback = nullptr;
    if (done) done();
    return;
  }
  for (const velk::Ref<MapActorInfo>& kind : catalogue->MapActorInfos) {
    if (!kind || !kind->IsNeedPreload) continue;
    // A model the content lacks never loads: the world would wait for it for ever.
    if (!GameUtility::CheckAssetExist(kind->PrefabName, ".prefab")) {
      Logger::LogError("MapTreeManager.PreLoadActors: the model " + kind->PrefabName +
                       " of decoration kind " + std::to_string(kind->Id) + " is missing");
      CountPreloaded();
      continue;
    }
    // At least one is made, so a marked kind with a model always has a load to wait for.
    const int count = std::max(1, GetPreloadCount(kind->PreloadWeight));
    for (int i = 0; i < count; ++i) {
      velk::Ref<MapTreeActor> actor;
      SpwanTree(kind->Id, kind->PrefabName, false, actor, true);
      if (!actor) continue;
      actor->DeadLine(-1.0f);
      // The handler is stored in the actor itself; a strong reference inside it would keep the
      // actor alive for good.
      velk::Weak<MapTreeActor> weak(actor.Get());
      actor->SetResLoadedHandler(velk::Delegate<void()>::Closure(this, [this, weak] {
        if (MapTreeActor* loaded = weak.Get()) OnPreloadedLoaded(loaded);
      }));
    }
  }
}

void MapTreeManager::OnPreloadedLoaded(MapTreeActor* actor) {
  // A decoration whose pool is gone is not parked, but it still counts, or the preload callback
  // would never come.
  if (ActorPoolManager* pool = PlainPool(actor->MapActorId)) {
    actor->SetPosition(GameDefine::InvalidatePosition, false);
    actor->Disable();
    pool->Close(actor);
  }
  CountPreloaded();
}

void MapTreeManager::CountPreloaded() {
  // Arrivals beyond the expected number stop here, so one preload calls back once. With 3
  // expected, the count runs 2, 1, 0, the third arrival calls back and a fourth is ignored.
  if (_preloadCountdown <= 0) return;
  if (--_preloadCountdown != 0) return;
  // Moved out of the field before the call, so a callback that starts another preload does not
  // have its new callback cleared.
  velk::Delegate<void()> done = std::move(_preloadCallback);
  _preloadCallback = nullptr;
  if (done) done();
}

// ---- spawning and removal ----

bool MapTreeManager::SpwanTree(int32_t actorIdx, const std::string& name, bool isAnimActor,
                               velk::Ref<MapTreeActor>& mTActor, bool isPreload) {
  // At the last id the plain pools and the band lists are dropped together and numbering restarts
  // at 0, so no list keeps entries of a destroyed pool.
  if (_globalMapTreeId == std::numeric_limits<uint64_t>::max()) {
    DestroyPlainPools();
    _lodTreeDic.clear();
    _globalMapTreeId = 0;
  }
  bool made = false;
  if (isAnimActor) {
    auto& pool = _animTreeActorPool[actorIdx];
    if (!pool) pool = std::make_unique<ObjectPoolManager<MapAnimTreeActor>>(kAnimIdleCap);
    velk::Ref<MapAnimTreeActor> animated;
    made = pool->Spwan(animated);
    mTActor = velk::Ref<MapTreeActor>(animated.Get());
  } else {
    auto& pool = _treeActorPool[actorIdx];
    if (!pool) pool = std::make_unique<ActorPoolManager>(kPlainIdleCap);
    made = pool->Spwan(mTActor);
    // Listed under the pool id, by which `DeleteTree` takes it out again. Preloaded decorations
    // stay off the list until they are spawned for use, and animated ones are not entered at all.
    if (!isPreload) _lodTreeDic[actorIdx].Set(mTActor->PoolId(), velk::Weak<MapTreeActor>(mTActor));
  }
  MapTreeActor& actor = *mTActor;
  // Written on every spawn, reused decorations included, since `Destroy` clears both values and
  // the model choice reads them.
  actor.TargetName = name;
  actor.MapActorId = actorIdx;
  actor.Start();
  // A reused decoration keeps the parent and the `GlobalId` it got when it was made.
  if (!made) return false;
  actor.SetTargetRoot(_root.Get());
  actor.GlobalId = _globalMapTreeId++;
  // Other spawns get their model later, for instance when `LodUpdateVisible` shows them.
  if (isPreload) actor.LoadRes();
  return true;
}

bool MapTreeManager::SpwanTree(int32_t actorIdx, const std::string& name, bool isAnimActor,
                               MapTreeActor*& mTActor, bool isPreload) {
  // The pool holds the decoration while it is in use.
  velk::Ref<MapTreeActor> actor;
  const bool made = SpwanTree(actorIdx, name, isAnimActor, actor, isPreload);
  mTActor = actor.Get();
  return made;
}

void MapTreeManager::DeleteTree(int32_t actorIdx, MapTreeActor* mTActor) {
  if (!mTActor) return;
  // The same kind number may have a pool in both maps, so the decoration's own type picks the map.
  auto* animated = dynamic_cast<MapAnimTreeActor*>(mTActor);
  ObjectPoolManager<MapAnimTreeActor>* animPool = animated ? AnimPool(actorIdx) : nullptr;
  ActorPoolManager* plainPool = animated ? nullptr : PlainPool(actorIdx);
  if (!animPool && !plainPool) {
    Logger::LogError("MapTreeManager.DeleteTree failed");
    return;
  }
  // Keeps the decoration alive across a close that discards it.
  velk::Ref<MapTreeActor> keep(mTActor);
  // Read before the close, while it is still the id the band list was given at spawning.
  const uint64_t poolId = mTActor->PoolId();
  mTActor->SetPosition(GameDefine::InvalidatePosition, false);
  mTActor->Disable();
  // A decoration that is no longer in use must not be handed to the pool a second time.
  if (!mTActor->IsInUse()) return;
  if (animPool) {
    animPool->Close(animated);
    return;
  }
  plainPool->Close(mTActor);
  if (auto kind = _lodTreeDic.find(actorIdx); kind != _lodTreeDic.end())
    kind->second.Remove(poolId);
}

// ---- spawn queue ----

void MapTreeManager::EnqueueSpawnMapActorList(MapSTreeBody* mapSTreeBody, SpawnCallback callBack) {
  if (!mapSTreeBody) return;
  auto& queue = InView(*mapSTreeBody) ? SpwanTreeBodyList : sub_SpwanTreeBodyList;
  queue.TryAdd(mapSTreeBody->GUIDHash, velk::Ref<MapSTreeBody>(mapSTreeBody));
  // Has to be in place before the batch runs: `RunBatch` takes it from the body, and a body
  // without one leaves the queue with nothing spawned.
  mapSTreeBody->SpawnQueueCallBack = std::move(callBack);
  StartBatch();
}

void MapTreeManager::DequeueSpawnMapActorList(MapSTreeBody* mapSTreeBody) {
  if (!mapSTreeBody) return;
  SpwanTreeBodyList.Remove(mapSTreeBody->GUIDHash);
  // `Resort` may have moved the body since it was queued, so both queues are tried.
  sub_SpwanTreeBodyList.Remove(mapSTreeBody->GUIDHash);
  mapSTreeBody->SpawnQueueCallBack = nullptr;
}

void MapTreeManager::StartBatch() {
  // One hand-off is pending at a time; `RunBatch` clears the flag.
  if (_isRunSpawnQueue) return;
  // The out-of-view queue gets a turn only when nothing waits in view. With 12 bodies in view and
  // 3 out of it, and no changes meanwhile, the batches are 5, 5, 2, then 2, 1.
  bool inView = !SpwanTreeBodyList.Empty();
  if (!inView && sub_SpwanTreeBodyList.Empty()) return;
  const velk::Delegate<void()>& handOff = inView ? _spawnPrimeAction : _spawnSlaveAction;
  // Leaves before the flag is set; a flag raised without a hand-off would block every later batch.
  if (!handOff) return;
  _isRunSpawnQueue = true;
  // The delegate holds the manager weakly: a batch queued before the manager ended does nothing.
  Loom::QueueOnMainThread([handOff] { handOff(); });
}

void MapTreeManager::RunBatch(bool inView) {
  if (_isDestroy) return;
  // Cleared before the callbacks, so a body enqueued by one of them can request the next batch
  // itself. The `StartBatch` at the end then finds the flag set and does nothing more.
  _isRunSpawnQueue = false;
  auto& bodies = inView ? SpwanTreeBodyList : sub_SpwanTreeBodyList;
  if (bodies.Empty()) return;
  const int batch = inView ? kInViewBatch : kOutOfViewBatch;
  // The keys are copied first, because the removals and the callbacks below change the queue and
  // would disturb a walk over it.
  _batchKeys.clear();
  for (auto& entry : bodies) {
    if (int(_batchKeys.size()) >= batch) break;
    _batchKeys.push_back(entry.key);
  }
  for (uint32_t key : _batchKeys) {
    velk::Ref<MapSTreeBody>* found = bodies.Find(key);
    // An earlier callback in this batch may have withdrawn the body.
    if (!found) continue;
    velk::Ref<MapSTreeBody> body = *found;
    // Removing it after the callback would undo a re-queue made inside it.
    bodies.Remove(key);
    // The callback may withdraw, re-queue or pool the body: it runs on a held copy.
    if (SpawnCallback callback = body->SpawnQueueCallBack) callback(body.Get());
  }
  // One redraw serves the whole batch.
  if (ShadowMananger* shadows = ShadowMananger::TryInstance())
    shadows->ForceUpdateShadowProxy(true);
  StartBatch();
}

void MapTreeManager::Resort() {
  // Keys are gathered before anything moves, since moving changes the map being walked. The second
  // pass also meets the bodies just moved out, but they are still out of view and stay.
  _moved.clear();
  for (auto& entry : SpwanTreeBodyList) {
    if (entry.value && !InView(*entry.value)) _moved.push_back(entry.key);
  }
  for (uint32_t key : _moved) {
    // This reference keeps the body alive between leaving one queue and entering the other.
    velk::Ref<MapSTreeBody> body = SpwanTreeBodyList.At(key);
    SpwanTreeBodyList.Remove(key);
    sub_SpwanTreeBodyList.TryAdd(key, std::move(body));
  }
  _moved.clear();
  for (auto& entry : sub_SpwanTreeBodyList) {
    if (entry.value && InView(*entry.value)) _moved.push_back(entry.key);
  }
  for (uint32_t key : _moved) {
    velk::Ref<MapSTreeBody> body = sub_SpwanTreeBodyList.At(key);
    sub_SpwanTreeBodyList.Remove(key);
    SpwanTreeBodyList.TryAdd(key, std::move(body));
  }
}

// ---- per frame, band results, ending ----

void MapTreeManager::Tick(float deltaTime) {
  // Tests first and adds otherwise, so the check comes one frame after the limit is reached: at
  // 0.25 s a frame, 40 frames make 10 s and the 41st checks. It counts engine time, not the
  // `deltaTime` argument.
  if (_lastCheckDeadlineTime >= CHECK_DEADLINE_DELTIME) {
    CheckDeadLineActors();
    _lastCheckDeadlineTime = 0.0f;
  } else {
    _lastCheckDeadlineTime += velk::Time::DeltaTime();
  }
  _lastCheckSpwanTime += deltaTime;
  // Adds first, then tests: at 0.25 s a frame, the sum reaches 0.75 on the third frame and the
  // queues are re-sorted then. The excess of 0.15 is dropped.
  if (_lastCheckSpwanTime >= CHECK_SPAWN_DELAY) {
    Resort();
    _lastCheckSpwanTime = 0.0f;
  }
}

void MapTreeManager::CheckDeadLineActors() {
  // The limit is a point in time: with a lifetime of 10 s and a game time of 100, it is 90. Only
  // plain pools are checked; idle animated decorations wait for `CloseAllUnused`.
  const float deadLine = velk::Time::GameTime() - GameDefine::MAX_TREEACTOR_LIFE_TIME;
  for (auto& [kind, pool] : _treeActorPool)
    pool->CheckDeadLineElement(deadLine);
}

void MapTreeManager::OnProcesssLodAction(LodChangeBehaviourEnum lodBEnum, LodState lodState,
                                         int32_t mapActorId, const ActionReslut& aResult) {
  const bool scale = lodBEnum == LodChangeBehaviourEnum::SCALE;
  const bool replace = lodBEnum == LodChangeBehaviourEnum::REPLACE && lodState != LodState::In;
  if (!scale && !replace) return;
  auto kind = _lodTreeDic.find(mapActorId);
  if (kind == _lodTreeDic.end()) return;
  // This walks the list itself, so nothing that `ProcessLodRet` sets off may spawn or delete a
  // plain decoration of this kind.
  for (auto& entry : kind->second) {
    if (MapTreeActor* actor = entry.value.Get()) actor->ProcessLodRet(aResult);
  }
}

void MapTreeManager::CloseAllUnused() {
  for (auto& [kind, pool] : _treeActorPool)
    pool->CloseAllUnused();
  for (auto& [kind, pool] : _animTreeActorPool)
    pool->CloseAllUnused();
}

void MapTreeManager::Destroy() {
  // Raised first, so a batch already handed to the main thread returns at once.
  _isDestroy = true;
  SpwanTreeBodyList.Clear();
  sub_SpwanTreeBodyList.Clear();
  _lodTreeDic.clear();
  DestroyPlainPools();
  auto animated = std::move(_animTreeActorPool);
  _animTreeActorPool.clear();
  for (auto& [kind, pool] : animated)
    pool->Destroy();
  _globalMapTreeId = 0;
  // The decorations hang below this object, so the pools are emptied first; otherwise it would
  // take their roots down with it.
  if (velk::Transform* root = _root.Get()) root->GetSceneObject()->Destroy();
  _root.Reset();
  _isRunSpawnQueue = false;
  _lastCheckSpwanTime = 0.0f;
  // With these empty `StartBatch` queues nothing until `Start` makes new ones.
  _spawnPrimeAction = nullptr;
  _spawnSlaveAction = nullptr;
  _preloadCallback = nullptr;
  ModuleManager<MapTreeManager>::Destroy();
}
