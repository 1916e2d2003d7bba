// The world module of the classic attack effects: it owns the live effects, pools their bullets by
// kind and asset path, caps how many bullets exist and ticks both. Nothing registers it yet; a
// scene that uses classic effects registers it as a module.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>

#include "battle/effects/bullet_type.h"
#include "battle/effects/classic/role_anim_effect.h"
#include "battle/effects/classic/role_effect_base.h"
#include "core/containers/fast_list.h"
#include "core/framework/manager_base.h"

namespace velk {
class SceneObject;
class Transform;
}  // namespace velk

/// Whether bullets would come from the job-based kinds; never set.
struct RoleEffectJobsLight {
  inline static bool isUSE_JOBS = false;
};

class RoleAnimEffectManager : public ModuleManager<RoleAnimEffectManager> {
 public:
  static constexpr int kEffectSlots = 200;
  static constexpr int kBulletSlots = 8192;
  static constexpr int MAX_START_PREFRAME = 20;
  /// Seconds of real time between two compactions of the lists.
  static constexpr float kTightSeconds = 5.0f;

  RoleAnimEffect* SpwanEffectC();
  CityAnimEffect* SpwanCityEffectC();
  void ResignEffectC(RoleAnimEffect* effect);
  void DeleteEffectC(RoleAnimEffect* effect);

  /// A bullet of `type` for `name` from the pool or newly made; null when a cap refuses it.
  RoleEffectBase* GetSkillShowItem(int32_t type, const std::string& name, bool& successful);
  void ReceiveSkillShowItem(RoleEffectBase* bullet);
  static velk::Ref<RoleEffectBase> MakeClassicBullet(BulletType type);
  static velk::Ref<RoleEffectBase> MakeJobsBullet(BulletType type) { return {}; }
  bool CheckIdle(int32_t type, const std::string& name);
  void IncreaseEffect(int32_t type, const std::string& name);
  void DecreaseEffect(int32_t type, const std::string& name);

  void AppendShow(RoleEffectBase* bullet);
  void ProessShowQueue();
  void TryTightArray();
  velk::Transform* GetRoot() const;

  void Tick(float deltaTime) override;
  void Update() override;
  void Destroy() override;

  int32_t effectMaxSize = 20;
  int32_t totalEffectMaxSize = 1000;
  int32_t CurrEffectCount() const { return currEffectCount; }
  int32_t CountOf(int32_t type, const std::string& name) const;
  int LiveEffectCount() const { return liveEffectC.Count(); }
  int LiveBulletCount() const { return liveBulletC.Count(); }
  size_t ShowQueueLength() const { return showQueue.size(); }
  /// Sets the total count directly, for tests of the cap.
  void SetCurrEffectCountForTests(int32_t count) { currEffectCount = count; }

 private:
  friend class ManagerBase<RoleAnimEffectManager>;
  RoleAnimEffectManager();
  ~RoleAnimEffectManager() override;

  using PathQueues = std::map<std::string, std::deque<velk::Ref<RoleEffectBase>>>;
  using PathCounts = std::map<std::string, int32_t>;

  com::VELK::FastGeneric::FastList<RoleAnimEffect> liveEffectC{kEffectSlots};
  com::VELK::FastGeneric::FastList<RoleEffectBase> liveBulletC{kBulletSlots};
  RoleEffectJobsLight jobs;
  float lastTight = 0.0f;
  std::deque<velk::Weak<RoleEffectBase>> showQueue;
  std::array<std::unique_ptr<PathQueues>, size_t(BulletType::COUNT)> skillShowPool;
  int32_t currEffectCount = 0;
  std::map<int32_t, PathCounts> skillEffectCounter;
  velk::Weak<velk::SceneObject> _skillRoot;
};
