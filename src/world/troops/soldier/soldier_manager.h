// Owns every soldier figure of the world map and every body (instantiated baked model) that one
// shows. Soldier actors are pooled per role id; bodies are pooled per role id in one counter per
// role, which also caps the bodies in use, keeps the one asset reference of the role's model and
// reuses load requests. Bodies load from a queue under a per-tick budget; idle bodies are trimmed
// under memory pressure; the number of bodies in use sets the effect detail level; render-queue
// offsets are handed out per role. A world module; the render groups of arms spawn through it.
#pragma once

#include <cstdint>
#include <deque>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/framework/manager_base.h"
#include "core/pool/slot_map.h"
#include "engine/base/delegate.h"
#include "engine/base/object.h"
#include "engine/base/ordered_map.h"
#include "engine/reflect/macros.h"
#include "world/actors/base/anim_type.h"
#include "world/troops/bake/anim_interfaces.h"

template <class TKey>
class ActorPoolKeyManager;
class Soldier;
class SoldierCounter;

namespace Velk::Res {
class AssetReference;
}  // namespace Velk::Res

namespace velk {
class SceneObject;
class Transform;
}  // namespace velk

/// The model path of one role id.
struct VELK_REFLECT SoliderPath {
  VELK_FIELD std::string path;
};

/// A holder of a body, kept with the life of the object behind it: an entry whose holder is gone,
/// or that now holds another body, is skipped.
struct BodyHolder {
  IModelRecovery* unit = nullptr;
  velk::Weak<velk::Object> life;

  /// The holder while it is alive and still holds the body of `modelUid`.
  IModelRecovery* Get(int32_t modelUid) const;
};
/// A role's fading bodies, by model uid.
using BodyMap = velk::SlotMap<int32_t, BodyHolder>;

/// A soldier that holds a body: the soldier is its own life, so a weak handle to it is the entry.
struct SoldierBodyHolder {
  velk::Weak<Soldier> soldier;

  /// The soldier while it is alive and still holds the body of `modelUid`.
  IModelRecovery* Get(int32_t modelUid) const;
};
/// A role's bodies bound to soldiers, by model uid: a crowd keeps an entry for every soldier.
using SoldierBodyMap = velk::SlotMap<int32_t, SoldierBodyHolder>;

/// A reusable load request for one body of a role. Scripts read a soldier's pending request; only
/// the manager makes and runs them.
class VELK_REFLECT SoldierLoader : public velk::Object {
 public:
  VELK_NATIVE SoldierLoader() = default;

  VELK_NATIVE void LoadRes();
  /// Gives the body to the holder, or to the idle queue when the request was cancelled.
  VELK_NATIVE void OnBindHolder(velk::Transform* body, bool ok, bool isLoading);
  VELK_NATIVE void __LoadRes(velk::Object* asset);

  velk::Weak<Soldier> holder;
  bool holderValid = false;
  VELK_NATIVE velk::Ref<Velk::Res::AssetReference> assetRef;
  velk::Weak<SoldierCounter> Counter;
  int32_t ID = 0;
  int32_t modelID = 0;
  bool bDistory = false;
  /// The request is out (between its hand-out and its return to the counter).
  VELK_NATIVE bool busy = false;
};

/// The body pool of one role id. Scripts reach a role's counter through a load request and hand
/// it to `Soldier.BindModel`, and read its numbers; its bodies, requests and holders stay with the
/// manager, which alone makes counters.
class VELK_REFLECT SoldierCounter : public velk::Object {
 public:
  static constexpr int32_t kDefaultCap = 4;

  VELK_NATIVE explicit SoldierCounter(int32_t maxCount);

  /// Recomputes `EffectLOD` from the bodies in use.
  VELK_NATIVE int32_t UpdateEffectLOD();
  /// Gives the asset reference back when the role has no body at all.
  VELK_NATIVE void ReleaseAssetWhenEmpty();
  /// Destroys the oldest idle body; false when there is none.
  VELK_NATIVE bool DestroyOldestIdle();
  /// The first live holder of a map, dropping stale entries on the way.
  VELK_NATIVE static IModelRecovery* First(BodyMap& map);
  VELK_NATIVE static IModelRecovery* First(SoldierBodyMap& map);
  VELK_NATIVE void RemoveUid(int32_t uid);

  VELK_NATIVE std::deque<velk::Weak<velk::Transform>> _queue;
  VELK_NATIVE std::vector<velk::Ref<SoldierLoader>> _loaders;
  /// Every request the counter made, idle or out; a request out is held only here.
  VELK_NATIVE std::vector<velk::Ref<SoldierLoader>> _allLoaders;
  VELK_NATIVE SoldierBodyMap _hideDict;
  VELK_NATIVE BodyMap _freeDict;
  VELK_NATIVE SoldierBodyMap _selfDict;
  VELK_NATIVE BodyMap _selfFreeDict;
  int32_t _loadingCount = 0;
  VELK_NATIVE velk::Ref<Velk::Res::AssetReference> assetRef;
  VELK_NATIVE velk::Ref<velk::Object> origin;
  int32_t assetRefCount = 0;
  int32_t MAX_COUNT = kDefaultCap;
  int32_t useCount = 0;
  int32_t baseModelLoaderID = 0;
  int32_t baseLoaderID = 0;
  int32_t EffectLOD = 0;
  int32_t roleId = 0;
};

/// Bodies of one detail level that can be sent back together. A holder is kept while the object
/// behind it lives.
class VELK_REFLECT SoldierLodBlock : public velk::Object {
 public:
  void Add(int32_t id, IModelRecovery* hide);
  void Remove(int32_t id);
  /// Gives every held body back, in the order the holders were added.
  void HideAll();
  /// Holders added and not yet removed, gone ones included.
  VELK_NATIVE size_t Count() const { return _hides.Count(); }

 private:
  struct Entry {
    IModelRecovery* hide = nullptr;
    velk::Weak<velk::Object> life;
  };
  velk::OrderedMap<int32_t, Entry> _hides;
};

class VELK_REFLECT SoldierManager : public ModuleManager<SoldierManager> {
 public:
  using GetSordierMaxCount = velk::Delegate<int32_t(int32_t roleID)>;
  using GetSoldierRecoverMaxCount = velk::Delegate<std::vector<int32_t>()>;

  static constexpr int32_t SpwanCountEveryFrame = 12;
  VELK_NATIVE static constexpr int32_t kSoldierIdleCap = 5000;

  ~SoldierManager() override;

  void Start() override;
  void Tick(float deltaTime) override;
  void Destroy() override;

  /// Takes a soldier of the kind of `soldierType`; true when the actor was newly made.
  bool SpwanSoldier(int32_t roleId, int32_t soldierType, int64_t armID, bool ismyself,
                    VELK_OUT Soldier*& soldier, bool loadAsy);
  void AddSpwanSoldier(Soldier* soldier);
  void CancelSpwanSoldier(Soldier* soldier);
  void DeleteSoldier(Soldier* soldier);
  void PreLodSoldier(int32_t formatID);
  void DeleteAllSoldier();
  std::string GetSoldierPath(int32_t id);
  VELK_NATIVE void GetRolePath(int32_t id);
  void LoadModel(Soldier* soldier);
  void CancelLoadModel(Soldier* soldier, bool decrease);
  void MarkFree(int32_t id, IModelRecovery* unit, bool isMyself);
  void DeleteSoldierBody(int32_t modelID, int32_t modelloaderiD, velk::Transform* go);
  void DeleteSoldierBodyOnly(int32_t id, velk::Transform* go);
  void ClearAllUnused();
  void ImmediateRecover();
  VELK_NATIVE void CheckRecover(float deltaTime);
  bool IsDreathAnimType(AnimType animType) const;
  bool IsIdleAnimType(AnimType animType) const;
  bool IsAttackAnimType(AnimType animType) const;
  int32_t GetCurrEffectLOD(int32_t roleID) const;
  int32_t GetCurrSoldierRenderQueue(int32_t roleID);
  void AddSoldierRefrence(Soldier* soldier) {}
  void RemoveSoldierRefrence(int32_t BodyUID) {}
  void AddLodItem(int32_t lod, int32_t uid, Soldier* hide) {}
  void RemoveLodItem(int32_t lod, int32_t uid, Soldier* hide) {}

  VELK_PROPERTY VELK_NAME("_root") velk::Transform* Get_root() const;
  VELK_PROPERTY VELK_NAME("_totalShow") int32_t Get_totalShow() const { return _totalShow; }
  VELK_PROPERTY VELK_NAME("_cachedSoldierBody") velk::Transform* Get_cachedSoldierBody() const;
  VELK_PROPERTY VELK_NAME("_cachedSoldierBody") void Set_cachedSoldierBody(velk::Transform* value);
  VELK_PROPERTY VELK_NAME("_lodBlocks") std::vector<SoldierLodBlock*> Get_lodBlocks() const;
  VELK_PROPERTY VELK_NAME("_lodBlocks") void Set_lodBlocks(std::vector<SoldierLodBlock*> value);

  /// The counter of a role, or null before its first body request.
  VELK_NATIVE SoldierCounter* Counter(int32_t roleId) const;
  /// Soldiers waiting in the load queue.
  VELK_NATIVE size_t QueuedCount() const { return _linkedList.size(); }
  /// The effect level and quality the last tick derived; the effect manager takes them.
  VELK_NATIVE int32_t DerivedEffectLevel() const { return _effectLevel; }
  VELK_NATIVE int32_t DerivedEffectQuality() const { return _effectQuality; }
  VELK_NATIVE float ImmediateRecoverFactorValue() const { return ImmediateRecoverFactor; }
  VELK_NATIVE int32_t CheckRecoverMinCountValue() const { return CheckRecoverMinCount; }
  VELK_NATIVE float CheckRecoverFactorCountValue() const { return CheckRecoverFactorCount; }
  VELK_NATIVE bool IsOpenReceive() const { return isOpenReceive; }
  /// Starts a load for `soldier` on the counter (a request out, one more in use).
  VELK_NATIVE void StartLoad(SoldierCounter* counter, Soldier* soldier);
  /// A body request that got nothing no longer counts as shown.
  VELK_NATIVE void GiveBackShow() { --_totalShow; }

 private:
  friend class ManagerBase<SoldierManager>;
  SoldierManager();

  SoldierCounter* FindCounter(int32_t roleId) const;
  /// Whether a soldier of that role would take a body given back earlier (no making).
  bool HasIdleBody(int32_t roleId) const;
  void ReadScriptSettings();
  /// `AutoRecovery` on the first `count` live holders of `map`, its stale entries dropped.
  template <class Map>
  void RecoverEntries(Map& map, int32_t count);
  void ImmediateRecover(SoldierCounter& counter);
  void OnLowMemory();

  std::unique_ptr<ActorPoolKeyManager<int64_t>> _soldierPool;
  velk::Weak<velk::Transform> _root;
  std::unordered_map<int32_t, SoliderPath> idStringDic;
  std::list<velk::Weak<Soldier>> _linkedList;
  std::unordered_map<int32_t, std::list<velk::Weak<Soldier>>::iterator> _spwanSoldierDict;
  float ImmediateRecoverFactor = 0.5f;
  int32_t CheckRecoverMinCount = 5;
  float CheckRecoverFactorCount = 0.5f;
  int32_t _totalShow = 0;
  velk::OrderedMap<int32_t, velk::Ref<SoldierCounter>> _soldierBodyCached;
  velk::Weak<velk::Transform> _cachedSoldierBody;
  std::vector<velk::Ref<SoldierLodBlock>> _lodBlocks;
  int32_t baseRenderQueue = 1;
  std::unordered_map<int32_t, int32_t> _renderQueueDict;
  GetSordierMaxCount _getSordierMaxCount;
  GetSoldierRecoverMaxCount _getSoldierRecoverMaxCount;
  bool isOpenReceive = false;
  float __checkRecoverDuration = 5.0f;
  float __checkRecoverTime = 0.0f;
  std::vector<IModelRecovery*> tempHides;
  int32_t _effectLevel = 0;
  int32_t _effectQuality = 0;
  bool _listeningLowMemory = false;
};
