// The owner of the world map's fights: for each attacker uid a logic fight and its render fight
// (a troop's or a castle's), links between fights that share enemies, attackers waiting for an
// enemy whose own fight has not begun, and the queries that troops, soldiers, skills, effects and
// the HUD make about enemies, positions, directions and colours. A world module; the scripts open
// and close fights through the world facade.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "core/framework/manager_base.h"
#include "core/pool/pool_base.h"
#include "core/pool/slot_map.h"
#include "engine/base/delegate.h"
#include "engine/base/object.h"
#include "engine/base/ordered_map.h"
#include "engine/math/color.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"

namespace velk {
class Transform;
}  // namespace velk

class Actor;
class LFight;
class RFight;
class RFightCity;
struct BuildFightData;

/// What the scripts call an owner.
enum class VELK_REFLECT FightMapType : int32_t { Arm = 1, Castle = 2 };

class VELK_REFLECT FightManager : public ModuleManager<FightManager> {
 public:
  enum class FightColor : int32_t { Green = 0, Red = 1, White = 2, Blue = 3 };
  using HandleAttackSizeDelegate = velk::Delegate<float(int64_t uid)>;
  /// Frames between two ticks of the city fights.
  VELK_NATIVE static constexpr int kCityTickFrames = 3;

  VELK_NATIVE void SpawnFight(int64_t uid, bool isArm, int64_t enemyUid, bool isEArm);
  VELK_NATIVE void DeleteFight(int64_t uid);
  VELK_NATIVE bool SpwanFight(int64_t uid, bool isCity, LFight*& lFight, RFight*& rFight);
  VELK_NATIVE bool GetFight(int64_t uid, LFight*& f) const;
  VELK_NATIVE bool IsInFight(int64_t uid) const;
  VELK_NATIVE int64_t GetEnemyUid(int64_t uid) const;
  VELK_NATIVE bool GetEnemyIsArm(int64_t uid, int64_t enemyId) const;
  VELK_NATIVE velk::Vector3 GetUidPos(int64_t uid, bool isArm) const;
  VELK_NATIVE velk::Vector3 GetFightPos(int64_t uid) const;
  VELK_NATIVE velk::Vector3 GetEnmyPos(int64_t uid) const;
  VELK_NATIVE velk::Vector3 GetFrightDir(int64_t id) const;
  VELK_NATIVE bool GetFrightSceneDir(int64_t id, velk::Vector2& dir) const;
  VELK_NATIVE Actor* GetFightObj(int64_t uid) const;
  VELK_NATIVE Actor* GetEnmyObj(int64_t uid) const;
  VELK_NATIVE bool IsFightMySelf(int64_t uid) const;
  VELK_NATIVE bool IsFightEnmyMySelf(int64_t uid) const;
  VELK_NATIVE int32_t GetTargetGroupID(int64_t armid, int64_t targetUid, velk::Vector3 pos) const;
  VELK_NATIVE int32_t GetTargetGroupIDRandom(int64_t armid, int64_t targetUid) const;
  VELK_NATIVE velk::Color GetColor(FightColor co) const;
  void PlayCityEffect(int64_t uid, bool isShow, int32_t type, int64_t castleUid);
  void SetCityEffectData(int64_t uid, const std::vector<BuildFightData>& buildData);
  VELK_NATIVE float GetCityAttackDis(int64_t uid);

  VELK_NATIVE void Start() override;
  VELK_NATIVE void Tick(float deltaTime) override;
  VELK_NATIVE void Update() override;

  /// Attackers waiting for `enemyUid`'s fight, by uid (true: a troop); null when none wait.
  VELK_NATIVE const velk::OrderedMap<int64_t, bool>* Waiting(int64_t enemyUid) const;
  VELK_NATIVE RFight* GetRFight(int64_t uid) const;
  VELK_NATIVE velk::Transform* FightRoot() const;

 protected:
  VELK_NATIVE void Destroy() override;

 private:
  friend class ManagerBase<FightManager>;
  FightManager();

  void Unlink(int64_t deleteUid, int64_t otherUid);
  Actor* ActorOf(int64_t uid, bool isArm) const;
  bool IsMine(int64_t uid, bool isArm) const;
  LFight* Find(int64_t uid) const;

  std::unique_ptr<ObjectPoolManager<LFight>> _fightLPool;
  std::unique_ptr<ObjectPoolManager<RFight>> _fightRPool;
  std::unique_ptr<ObjectPoolManager<RFightCity>> _fightRCityPool;
  velk::Weak<velk::Transform> _fightRoot;
  // Slot maps walk in the order of the ordered maps, at a third of their bytes a fight.
  velk::SlotMap<int64_t, velk::Ref<LFight>> _aliveLFight;
  velk::SlotMap<int64_t, velk::Ref<RFight>> _aliveRFight;
  std::array<velk::Color, 4> fightColor;
  std::map<int64_t, float> cityFightSize;
  std::map<int64_t, velk::OrderedMap<int64_t, bool>> waitFight;
  int tickTime = 0;
  HandleAttackSizeDelegate FunHandleAttackSizeEvent;
};
