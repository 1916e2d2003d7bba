// The classic, job-free attack effect of one soldier (or any cached transform): each time its
// animation starts or loops it starts one bullet for every bullet item of the role's configured
// action, ticks them on its animation clock and takes them back when they end. `CityAnimEffect`
// hangs on a city building and fires at a soldier of the enemy arm. Owned by the attack effect
// manager from spawn until it ends with no bullet left.
#pragma once

#include <cstdint>
#include <vector>

#include "core/containers/index_obj.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "world/actors/base/anim_type.h"
#include "world/actors/base/dynamic_actor.h"
#include "world/actors/base/soldier_type.h"
#include "world/actors/base/target_disable.h"
#include "world/actors/base/trans_agent.h"

namespace velk {
class SceneObject;
class Transform;
}  // namespace velk

class RoleAction;
class RoleEffectBase;
class RoleEffectShowItem;
class Soldier;

/// What a parallel job would need of an attack effect.
struct EffectData {
  velk::Quaternion soldierRot = velk::Quaternion::Identity();
  velk::Matrix4x4 soldierMat;
  float enmyRadius = 0.0f;
  float angle = 0.0f;
  float initScale = 0.0f;
  int32_t isReDir = 0;
};

class RoleAnimEffect : public DynamicActor, public com::VELK::FastGeneric::IIndexObj {
 public:
  RoleAnimEffect();
  ~RoleAnimEffect() override;

  int16_t index() const override { return _index; }
  void index(int16_t value) override { _index = value; }

  void InitTrans(const TransAgent* obj, float scale);
  void InitRoleId(int32_t id) { roleID = id; }
  void InitArmId(int64_t uid);
  int64_t GetArmId() const { return armId; }
  const TransAgent* GetSoldierTrans() const;
  float GetEffectScale() const { return effectScale; }
  float GetInitScale() const { return initScale; }
  int32_t GetTargetType() const { return enmyType; }
  float GetEnmyPosOffect() const { return enmyRadius; }

  /// Aims the effects along `dir`, turned by `angle` degrees about up, in place of the soldier.
  void SetSoldierDir(velk::Vector3 dir, float angle);
  void CloseSoldierDir() { useChildForward = false; }
  bool IsSoldierReDir() const { return useChildForward; }
  /// The soldier's rotation of this frame, computed once a frame.
  velk::Quaternion GetSoldierDir();
  void SetArmScale(float scale) { effectScale = initScale * scale; }
  void SetRoleAnimSpeed(float speed) { animSpeed = speed; }
  /// Ignores a zero position.
  void SetEnmyPos(velk::Vector3 pos, int32_t target, float offect);
  virtual velk::Vector3 GetEnmyPos() { return enmyPos; }

  /// Starts the effects of a new animation; the running one is ignored.
  void ChangeAnim(AnimType type, float allTime, float offectTime, float speed, float animSpeed);
  /// A hit effect placed in the world; null when the pool refuses it.
  RoleEffectShowItem* AddEndEffect(const std::string& path, velk::Vector3 pos, float time,
                                   velk::Vector3 qua, float scale);
  /// Take-back: nothing new fires; the effect ends once its last bullet is gone.
  virtual void Recieve();
  void RecieveAll();
  void TryClearEffect();
  void TryForceClearEffect(bool all);
  /// The enemy is gone: every bullet keeps its last end point and is let go.
  void SetRoleAnimEndLock();
  void CollectEffectData(EffectData& data);

  void Disable() override;
  void Destroy() override;
  void Tick(float time) override;

  AnimType Anim() const { return anim; }
  float CurrTime() const { return currTime; }
  const std::vector<velk::Ref<RoleEffectBase>>& Items() const { return itemList; }
  bool IsWaitToDisAble() const { return isWaitToDisAble; }

  int32_t currLayer = 0;
  float angle = 0.0f;

 protected:
  void StartNewEffect(float start, bool isGre);
  void TickItem(float time);
  void ReceiveAllItems();

  int16_t _index = -1;
  int32_t roleID = 0;
  AnimType anim = AnimType::AnimEnd;
  velk::Weak<velk::Object> soldierOwner;
  bool soldierHasOwner = false;
  const TransAgent* soldier = nullptr;
  bool curFrameSoldierDir = false;
  velk::Quaternion soldierRot = velk::Quaternion::Identity();
  bool useChildForward = false;
  velk::Vector3 forward;
  float initScale = 1.0f;
  float effectScale = 1.0f;
  std::vector<velk::Ref<RoleEffectBase>> itemList;
  float currTime = 0.0f;
  float allTime = 0.0f;
  velk::Ref<RoleAction> currRoleAction;
  bool isWaitToDisAble = false;
  float speed = 1.0f;
  int64_t armId = -1;
  velk::Vector3 enmyPos;
  float enmyRadius = 0.0f;
  int32_t enmyType = 0;
  float animSpeed = 1.0f;
};

/// An attack effect fixed to a city building that fires at a soldier of the enemy arm.
class CityAnimEffect : public RoleAnimEffect, public ITargetDisAble, public ITargetPosChange {
 public:
  /// Turn per tick toward the aim, as a share of the remaining turn.
  static constexpr float kTurnFactor = 0.08f;
  /// Below this angle in degrees the effect does not turn.
  static constexpr float kTurnDeadDegrees = 3.0f;
  /// Seconds of one pass of the attack.
  static constexpr float kAttackSeconds = 3.0f;

  CityAnimEffect();

  velk::Transform* Root() const override;
  bool RootIsValid() const override { return rootIsValid; }

  /// Makes the effect's root "cityEffect" under `parent` at local `offect` and follows it.
  void InitObj(velk::Transform* parent, velk::Vector3 offect);
  void InitEnmyUid(int64_t uid, int64_t enmyUid);
  void ChangeMainEnemy(int64_t uid);
  void FindEnmySolider();
  void SetEnumPos();
  /// The held enemy soldier's position, zero without one.
  velk::Vector3 GetEnmyPos() override;
  void PreTick();
  /// Turns toward the enemy; the owner calls it once a frame.
  void Tick();
  using RoleAnimEffect::Tick;
  void AfterTick() {}
  void PlayAnim();
  void TargetDisAble() override;
  void TargetPosChange(velk::Vector3 pos) override;
  void Recieve() override;
  void Destroy() override;

  TransAgent& ParentAgent() { return parentAgent; }
  Soldier* EnemySoldier() const;

 private:
  void ForgetEnemy();

  velk::Weak<velk::SceneObject> roleAnimParent;
  velk::Weak<velk::Transform> parent;
  TransAgent parentAgent;
  int64_t uid = 0;
  int64_t enmyUid = 0;
  bool rootIsValid = false;
  velk::Weak<Soldier> enmyObj;
};
