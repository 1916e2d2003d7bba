// The world module that owns every battle effect of the world map: the effect hubs, the effects,
// their drawn effect objects and the two record arrays that the once-a-frame effect job reads.
// Each frame it instantiates loaded effect templates and starts effect objects within budgets,
// ticks hubs and effects, runs the job and hands its results back, compacts its lists and purges
// idle effect objects. It also holds the effect level and quality and throttles effect sounds.
// Registered by the world scenes; its end destroys every hub, effect and effect object.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>

#include "battle/effects/actors/effect_actor.h"
#include "battle/effects/bullet_type.h"
#include "battle/effects/hub/p_effect_hub.h"
#include "battle/effects/parallel/effect_data_ptr.h"
#include "battle/effects/parallel/effect_jobs_light.h"
#include "common/effects/n_art_gfx_player.h"
#include "core/containers/fast_list.h"
#include "core/framework/manager_base.h"
#include "core/pool/actor_pool.h"
#include "engine/base/delegate.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"

namespace velk {
class SceneObject;
class Transform;
}  // namespace velk

namespace Parallal {
class PCityEffectHub;
}  // namespace Parallal

enum class VELK_REFLECT EffectLevel : int32_t { None = -1, High = 0, Medium = 1, Low = 2 };
enum class VELK_REFLECT EffectQuality : int32_t { High = 0, Medium = 1, Low = 2, Max = 3 };

class VELK_REFLECT EffectMngr : public ModuleManager<EffectMngr> {
 public:
  /// Seconds between two purges of idle effect objects.
  VELK_NATIVE static constexpr float CHECK_DEADLINE_DELTIME = 5.0f;
  /// Seconds of real time between two compactions of the lists.
  VELK_NATIVE static constexpr float kTightSeconds = 5.0f;
  VELK_NATIVE static constexpr int kInstantiatePerFrame = 10;
  VELK_NATIVE static constexpr int kStartPerFrame = 20;
  /// Idle effect objects a path keeps; one more is taken before the next is destroyed.
  VELK_NATIVE static constexpr int kIdlePerPath = 64;

  using GetEffectCountByLevel = velk::Delegate<int32_t(int32_t)>;
  using GetWorldEffectSpwanFreq = velk::Delegate<float(int32_t)>;

  void Start() override;
  void Tick(float deltaTime) override;
  void Update() override;
  void Destroy() override;

  Parallal::PEffectHub* SpawnEffectHub();
  Parallal::PCityEffectHub* SpawnCityHub();
  /// A fresh hub record handle, or null when the array gives none.
  VELK_NATIVE velk::Ref<Parallal::HubDataPtr> SpawnHubDataPtr();
  /// A new effect of the type on a fresh record; null for a type without a class.
  Parallal::PEffect* SpawnEffect(BulletType type);
  /// An effect object for the template path; null while the spawn interval holds for the path.
  EffectActor* SpawnEffectActor(const std::string& effectResPath);
  /// Each thing is given back once; later calls for it do nothing.
  void Retrieve(Parallal::PEffectHub* hub);
  void Retrieve(Parallal::PEffect* effect);
  void Retrieve(EffectActor* actor);
  VELK_NATIVE void Retrieve(Parallal::HubDataPtr* ptr);
  /// Queues the instantiation of a loaded template for `actor`; a null template is refused.
  void PushInstQueue(ResActor* actor, velk::Object* prefab);
  void PushStartQueue(EffectActor* actor);
  velk::Transform* GetRoot() const;
  VELK_PROPERTY VELK_NAME("rootTrans") velk::Transform* GetrootTrans() const { return GetRoot(); }

  VELK_PROPERTY EffectLevel GetCurEffectLevel() const { return _curEffectLevel; }
  /// Refreshes the allowed count and spawn interval from the scripts.
  VELK_PROPERTY void SetCurEffectLevel(EffectLevel level);
  VELK_PROPERTY EffectQuality GetCurEffectQuality() const { return _curEffectQuality; }
  VELK_PROPERTY void SetCurEffectQuality(EffectQuality quality);
  /// The level effect players are asked to play: 2 minus the effect quality.
  VELK_PROPERTY NArtToolkit::GFXQuality GetNArtEffectQuality() const;
  VELK_PROPERTY float GetCurWorldEffectFreq() const;
  int32_t GetEffectAnimCountByEffectLv() const;
  /// Per-pass count of one effect path for a hub of that role kind; the lock does not apply.
  int32_t GetEffectAnimCountByEffectLv(int32_t roleID) const;
  /// -1 leaves that value to the level.
  void LockEffectLv(int32_t count, float freq);
  void CancelLockEffectLv();
  /// A battle sound; at most `soundMaxCount` + 1 start per window of `soundTimeSpace` seconds.
  void PlaySound(const std::string& path, bool isLoop, float delay, velk::Vector3 position);
  /// Destroys every idle pooled effect object.
  void CloseAllUnusedEffects();

  /// Installs the script functions (the test seam of the "QualityConfig" table).
  VELK_NATIVE void SetLevelHandlers(GetEffectCountByLevel count, GetWorldEffectSpwanFreq freq);
  VELK_NATIVE const com::VELK::FastGeneric::FastList<Parallal::PEffectHub>& Hubs() const {
    return *hubInstList;
  }
  VELK_NATIVE const com::VELK::FastGeneric::FastList<Parallal::PEffect>& Effects() const {
    return *eftInstList;
  }
  VELK_NATIVE const com::VELK::FastGeneric::FastList<EffectActor>& Actors() const {
    return *actorList;
  }
  VELK_NATIVE Parallal::HubDataPtrArray& HubRecords() { return *hubDataSet; }
  VELK_NATIVE Parallal::EffectDataPtrArray& EffectRecords() { return *eftDataSet; }
  VELK_NATIVE const Parallal::EffectJobsLight& Jobs() const { return *jobs; }
  VELK_NATIVE size_t PendingInstantiations() const { return wailInstQueue.size(); }
  VELK_NATIVE size_t PendingStarts() const { return wailStartQueue.size(); }
  VELK_NATIVE int32_t SoundsInWindow() const { return currSoundCount; }
  /// Idle effect objects kept under a path.
  VELK_NATIVE int IdleCount(const std::string& path) const;
  VELK_NATIVE bool IsStarted() const { return _started; }

  VELK_NATIVE float soundTimeSpace = 0.1f;
  VELK_NATIVE int32_t soundMaxCount = 2;

 private:
  friend class ManagerBase<EffectMngr>;
  EffectMngr();
  ~EffectMngr() override;

  /// Which effect class serves a bullet type; `maxShow` is carried and not read.
  struct EffectTypeDef {
    Parallal::PEffect* (*classType)(velk::Ref<Parallal::EffectDataPtr> ptr) = nullptr;
    int32_t maxShow = 20;
  };

  struct InstUnit {
    velk::Weak<ResActor> actor;
    velk::Ref<velk::Object> prefab;
  };

  void TickInstQueue();
  void TickStartQueue();
  void TickSoldier(float deltaTime);
  void ReadLevelHandlers();
  void RefreshLevelValues();
  bool IsLowResQuality() const;
  template <class Hub>
  Hub* SpawnHub();

  std::unique_ptr<Parallal::HubDataPtrArray> hubDataSet;
  std::unique_ptr<Parallal::EffectDataPtrArray> eftDataSet;
  std::unique_ptr<com::VELK::FastGeneric::FastList<Parallal::PEffectHub>> hubInstList;
  std::unique_ptr<com::VELK::FastGeneric::FastList<Parallal::PEffect>> eftInstList;
  std::unique_ptr<com::VELK::FastGeneric::FastList<EffectActor>> actorList;
  std::unique_ptr<Parallal::EffectJobsLight> jobs;
  std::unique_ptr<ActorPoolKeyManager<std::string>> actorPool;
  float lastTight = 0.0f;
  float _lastCheckDeadlineTime = 0.0f;
  EffectLevel _curEffectLevel = EffectLevel::High;
  EffectQuality _curEffectQuality = EffectQuality::High;
  GetEffectCountByLevel _getEffectCountByLevelHandler;
  GetWorldEffectSpwanFreq _getWorldEffectSpwanFreqHandler;
  std::map<std::string, float> _effectActorCacheRecoder;
  velk::Weak<velk::SceneObject> rootObject;
  int32_t _curEffectLvCount = 10;
  float _curWorldEffectFreq = -1.0f;
  int32_t _curEffectLvCount_Lock = -1;
  float _curWorldEffectFreq_lock = -1.0f;
  std::map<BulletType, EffectTypeDef> typeDefDict;
  std::deque<InstUnit> wailInstQueue;
  std::deque<velk::Weak<EffectActor>> wailStartQueue;
  float currSoundTime = 0.0f;
  int32_t currSoundCount = 0;
  bool _started = false;
};
