// The world skills: the scripts report each skill a fight releases, and the manager makes a logic
// and a render skill for it, ticks the render skills and their show items, and takes the pair back
// once nothing shows. It also hands the latest buff of each uid to the scripts once a frame. A
// world module of the big and the small world.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "core/containers/fast_list.h"
#include "core/framework/manager_base.h"
#include "core/pool/actor_pool.h"
#include "core/pool/pool_base.h"
#include "engine/base/delegate.h"
#include "engine/base/object.h"
#include "engine/base/ordered_map.h"
#include "engine/reflect/macros.h"

namespace velk {
class Transform;
}  // namespace velk

class LSkill;
class RSkill;
class SkillShowItem;

class VELK_REFLECT SkillManager : public ModuleManager<SkillManager> {
 public:
  /// No new skill is shown in the arms' simple mode while more render skills than this live.
  VELK_NATIVE static constexpr int kSimpleModeSkillLimit = 10;

  /// A skill released by the fight of `uid`; `args` are the area values of `type`.
  void UpdateSkill(int64_t uid, int32_t skillId, int32_t type, std::vector<float> args);
  /// Only the latest buff of a uid waits for the next tick.
  void UpdateBuff(int64_t uid, int32_t buffid);
  /// The transform "SkillRoot" under which every show object hangs.
  velk::Transform* GetRoot() const;
  /// A linked pair from the pools, listed as alive.
  void SpwanSkill(int64_t id, VELK_OUT LSkill*& lSkill, VELK_OUT RSkill*& rSkill);
  /// A show item of that effect path from its pool; a new one is started.
  SkillShowItem* GetSkillShowItem(const std::string& name);
  void ReceiveSkillShowItem(SkillShowItem* item);
  /// Disables the pair, takes it off the live lists and pools it.
  void DeleteSkill(RSkill* rskill);
  /// The scripts' relation colour of two uids (a `FightManager::FightColor`); 0 when the scripts
  /// cannot tell.
  int32_t GetRelation(int64_t uid, int64_t targetUid);

  void Start() override;
  void Tick(float deltaTime) override;
  void Destroy() override;
  void Dispose() { ManagerBase<SkillManager>::Dispose(); }

  /// The show item pools, one per effect path.
  VELK_NATIVE ActorPoolKeyManager<std::string>* skillShowPool() { return _skillShowPool.get(); }
  VELK_NATIVE int AliveCount() const;
  VELK_NATIVE RSkill* AliveRSkill(int slot) const;

 private:
  friend class ManagerBase<SkillManager>;
  SkillManager();
  ~SkillManager() override;

  using RSkillList = com::VELK::FastGeneric::FastList<RSkill>;
  using LSkillList = com::VELK::FastGeneric::FastList<LSkill>;
  using HandleRelation = velk::Delegate<int32_t(int64_t, int64_t)>;

  bool FetchRelation();

  std::unique_ptr<RSkillList> _aliveRSkill;
  std::unique_ptr<LSkillList> _aliveLSkill;
  std::unique_ptr<ObjectPoolManager<RSkill>> _rSkillPool;
  std::unique_ptr<ObjectPoolManager<LSkill>> _lSkillPool;
  std::unique_ptr<ActorPoolKeyManager<std::string>> _skillShowPool;
  velk::OrderedMap<int64_t, std::deque<int32_t>> buffQueue;
  velk::Weak<velk::Transform> _skillRoot;
  HandleRelation FunHandleRelation;
};
