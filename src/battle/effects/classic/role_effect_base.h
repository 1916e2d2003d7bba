// A classic bullet: one pooled effect object that a soldier attack effect starts for one bullet
// item of its role's configuration. It runs a three-stage timeline on its owner's animation clock
// (waiting, showing, ended), loads and shows its effect asset once, places itself relative to the
// soldier, computes its end point in front of the enemy and leaves hit effects. The kinds below
// add their motion. Pooled by the attack effect manager under kind and asset path; ticked by its
// owning effect on the main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "battle/effects/bullet_type.h"
#include "core/containers/index_obj.h"
#include "engine/math/vector3.h"
#include "world/actors/base/dynamic_actor.h"

namespace velk {
class ParticleSystem;
class SceneObject;
class Transform;
}  // namespace velk

namespace Velk::Res {
class AssetReference;
}  // namespace Velk::Res

class BulletItem;
class RoleAnimEffect;

class RoleEffectBase : public DynamicActor, public com::VELK::FastGeneric::IIndexObj {
 public:
  enum class ShowStage : int32_t { Dealy = 0, Showing = 1, Reveive = 2 };
  /// Below this distance a direction is treated as none.
  static constexpr float kNormalizeEpsilon = 1e-5f;

  RoleEffectBase();
  ~RoleEffectBase() override;

  int16_t index() const override { return _index; }
  void index(int16_t value) override { _index = value; }
  virtual BulletType showType() const = 0;
  virtual velk::Vector3 endPos() const { return _endPos; }
  virtual void endPos(velk::Vector3 value) { _endPos = value; }

  velk::Transform* Root() const override;
  bool RootIsValid() const override { return !showTransIsNull; }

  /// Starts the bullet for `item` of `owner`'s running animation, `curr` seconds into it.
  virtual void ResetData(RoleAnimEffect* owner, BulletItem* item, float speed, float curr);
  void Tick(float deltaTime) override;
  void Update() override;
  void Destroy() override;

  /// Ends the bullet when its owner has no enemy position; true when it ended.
  virtual bool ChectToEnd();
  /// Whether the owner may take the bullet back at once.
  virtual bool IsCanReveiveIm();
  /// Back to the pool: forgets the owner and its times and hides the effect.
  virtual void Receive();
  void ReceiveForce() { Receive(); }
  /// Ends the bullet now and hides and clears its effect.
  virtual void ShowToEnd();
  /// The enemy is gone: the end point freezes and the owner is forgotten.
  void SetLockEndPos();
  /// Shows the effect when showing, hides and clears it otherwise.
  void SmartShow();
  virtual bool isValidParallelUnit() const { return false; }

  ShowStage showStage() const { return showState; }
  const std::string& GetAseetName() const { return objPath; }
  BulletItem* GetBulletItem() const;
  RoleAnimEffect* GetOwner() const;
  float CurrTime() const { return currTime; }
  float StartTime() const { return startTime; }
  float EndTime() const { return endTime; }
  bool IsLockEndPos() const { return isLockEndPos; }
  bool IsLoaded() const;
  /// The particle systems of the loaded effect, for the pool's owner and tests.
  std::vector<velk::ParticleSystem*> ParticleSystems() const;

 protected:
  virtual void DealyToShowing();
  virtual void CaculateCurrScale();
  virtual void CaculateRotation();
  virtual void CaculateCurrPos();
  virtual void TickUpdate() {}
  virtual bool CheckShowAttach();
  virtual void ShowAttach();

  void InitStartPos();
  void RushStage();
  void LoadBulletRes();
  void OnLoaded(velk::Object* asset);
  void SetTargetShow(bool isShow, bool isClear);
  void CaculateTransData();
  void CacuEndPos();
  void SetStage(ShowStage stage);
  /// The owner's soldier agent, or null.
  const TransAgent* SoldierAgent() const;
  /// Unit vector, or zero when the length is `kNormalizeEpsilon` or less.
  static velk::Vector3 SafeNormalize(velk::Vector3 v);

  int16_t _index = -1;
  int32_t _lastState = 0;
  velk::Ref<Velk::Res::AssetReference> assetRef;
  velk::Ref<BulletItem> bulletItem;
  float currTime = -1.0f;
  float startTime = -1.0f;
  float endTime = -1.0f;
  std::string objPath;
  velk::Vector3 startPos;
  velk::Vector3 _endPos;
  velk::Weak<velk::SceneObject> showTrans;
  bool showTransIsNull = true;
  bool bRootInit = false;
  bool isLockEndPos = false;
  bool stateDirty = false;
  velk::Weak<RoleAnimEffect> effectC;
  std::vector<velk::Weak<velk::ParticleSystem>> _particleSystems;
  velk::Weak<velk::SceneObject> _instance;
  ShowStage showState = ShowStage::Dealy;

 private:
  /// The stage at the start of the tick before the latest one, for `Update`.
  int32_t _previousState = 0;
};

/// A component that points at a bullet, for inspecting it in a scene.
class BulletDebug : public velk::Object {
 public:
  velk::Weak<RoleEffectBase> bullet;
};
