// Owns the world map's decorations: one pool per decoration kind (plain and animated apart), the
// kinds marked for preloading made in advance, a spawn queue that serves the bodies in view before
// the others and spreads the spawning over frames, the destruction of decorations idle past their
// lifetime, and the hand-off of the detail band's results to every live decoration of a kind. The
// render map blocks decide which bodies exist and call it to spawn, place and delete them. A module
// of the world scenes; ending it destroys every decoration. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "core/framework/manager_base.h"
#include "core/pool/actor_pool.h"
#include "core/pool/pool_base.h"
#include "engine/base/delegate.h"
#include "engine/base/object.h"
#include "engine/base/ordered_map.h"
#include "engine/reflect/macros.h"
#include "world/map/detail/lod_change_action.h"
#include "world/map/detail/lod_manager.h"

namespace velk {
class Transform;
}  // namespace velk

class MapAnimTreeActor;
class MapSTreeBody;
class MapTreeActor;

class VELK_REFLECT MapTreeManager : public ModuleManager<MapTreeManager> {
 public:
  using SpawnCallback = velk::Delegate<bool(MapSTreeBody*)>;

  /// Seconds between the idle-lifetime checks and between the spawn-queue re-sorts.
  VELK_NATIVE static constexpr float CHECK_DEADLINE_DELTIME = 10.0f;
  VELK_NATIVE static constexpr float CHECK_SPAWN_DELAY = 0.6f;
  /// Bodies spawned per batch of the in-view and of the out-of-view queue.
  VELK_NATIVE static constexpr int kInViewBatch = 5;
  VELK_NATIVE static constexpr int kOutOfViewBatch = 2;

  ~MapTreeManager() override;

  /// Makes the decorations' parent object and reads the preload factor from the scripts.
  void Start() override;
  /// The lifetime check every ten seconds, then the queue re-sort.
  void Tick(float deltaTime) override;
  /// Destroys every decoration and the parent object.
  void Destroy() override;

  /// Decorations to preload for a kind of this weight.
  int32_t GetPreloadCount(float weight) const;
  /// Makes the preloaded kinds' decorations; `callback` runs once they have loaded (at once when
  /// no kind is marked).
  void PreLoadActors(velk::Delegate<void()> callback);
  /// Takes a decoration of the kind from its pool into `mTActor`; true when it was made now.
  VELK_NATIVE bool SpwanTree(int32_t actorIdx, const std::string& name, bool isAnimActor,
                             velk::Ref<MapTreeActor>& mTActor, bool isPreload);
  /// The script form: whether the decoration was made now, and the decoration.
  bool SpwanTree(int32_t actorIdx, const std::string& name, bool isAnimActor,
                 VELK_OUT MapTreeActor*& mTActor, bool isPreload);
  /// Queues a body for spawning, in view or out of it; `callBack` runs when its batch comes.
  void EnqueueSpawnMapActorList(MapSTreeBody* mapSTreeBody, SpawnCallback callBack);
  /// Withdraws the body from both queues.
  void DequeueSpawnMapActorList(MapSTreeBody* mapSTreeBody);
  /// Parks, disables and returns a decoration to its kind's pool.
  void DeleteTree(int32_t actorIdx, MapTreeActor* mTActor);
  /// Hands a band result to the kind's live plain decorations (scale in every phase, replace on
  /// entering and leaving).
  void OnProcesssLodAction(LodChangeBehaviourEnum lodBEnum, LodState lodState, int32_t mapActorId,
                           const ActionReslut& aResult);
  /// Destroys the idle plain decorations returned ten seconds ago or more.
  void CheckDeadLineActors();
  /// Trims the pools.
  void CloseAllUnused();

  /// Bodies waiting in view and out of view.
  VELK_NATIVE int32_t InViewQueueCount() const { return int32_t(SpwanTreeBodyList.Count()); }
  VELK_NATIVE int32_t OutOfViewQueueCount() const { return int32_t(sub_SpwanTreeBodyList.Count()); }
  /// Live plain decorations of a kind that receive band results.
  VELK_NATIVE int32_t LodTreeCount(int32_t mapActorId) const;
  VELK_NATIVE velk::Transform* GetRoot() const;

 private:
  friend class ManagerBase<MapTreeManager>;
  MapTreeManager();

  void MakeHandOffs();
  void StartBatch();
  void RunBatch(bool inView);
  void Resort();
  void OnPreloadedLoaded(MapTreeActor* actor);
  /// One preloaded kind more is in; the last one calls the preload callback.
  void CountPreloaded();
  void DestroyPlainPools();
  ActorPoolManager* PlainPool(int32_t kind);
  ObjectPoolManager<MapAnimTreeActor>* AnimPool(int32_t kind);

  std::map<int32_t, std::unique_ptr<ActorPoolManager>> _treeActorPool;
  std::map<int32_t, std::unique_ptr<ObjectPoolManager<MapAnimTreeActor>>> _animTreeActorPool;
  velk::Weak<velk::Transform> _root;
  velk::OrderedMap<uint32_t, velk::Ref<MapSTreeBody>> SpwanTreeBodyList;
  velk::OrderedMap<uint32_t, velk::Ref<MapSTreeBody>> sub_SpwanTreeBodyList;
  uint64_t _globalMapTreeId = 0;
  std::map<int32_t, velk::OrderedMap<uint64_t, velk::Weak<MapTreeActor>>> _lodTreeDic;
  float _preloadFactor = 0.8f;
  float _lastCheckDeadlineTime = 0.0f;
  float _lastCheckSpwanTime = 0.0f;
  bool _isDestroy = false;
  bool _isRunSpawnQueue = false;
  int32_t _preloadCountdown = 0;
  velk::Delegate<void()> _preloadCallback;
  /// The hand-offs that run one batch of the in-view and of the out-of-view queue.
  velk::Delegate<void()> _spawnPrimeAction;
  velk::Delegate<void()> _spawnSlaveAction;
  std::vector<uint32_t> _batchKeys;
  std::vector<uint32_t> _moved;
};
