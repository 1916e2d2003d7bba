// The source of every battle effect that one animated model plays: one hub per soldier or other
// baked-animation model, and one per fighting building of a city fight. It turns the model's
// animation changes into effects with the animation's timing, starts them again each time the
// animation loops, keeps lasting effects alive across changes and calls an end callback after a
// given number of loops. It owns one hub record through a counted handle; the effects it starts
// hold counts of the same record. Made and given back by the effect manager; the model's baked
// animation component (or the city fight) drives it.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "battle/effects/kinds/p_effect.h"
#include "battle/effects/parallel/effect_data_ptr.h"
#include "battle/effects/parallel/p_object.h"
#include "engine/base/delegate.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"
#include "world/actors/base/anim_type.h"

namespace velk {
class Transform;
}  // namespace velk

class AttachObj;
class TransAgent;

namespace Parallal {

class PEffectShow;

/// A hub's record, read and written through its handle.
class VELK_REFLECT PHubData : public PObject {
 public:
  /// Holds the handle; a new record gets effect scale 1 and no fixed facing.
  VELK_NATIVE explicit PHubData(velk::Ref<HubDataPtr> ptr);

  VELK_NATIVE HubDataPtr* dataptr() const { return _dataptr.Get(); }
  /// The record, or null without a handle.
  VELK_NATIVE HubData* Record() const;
  /// Told when the record's slot changed; empty here.
  VELK_NATIVE virtual void OnIndexChange(HubDataPtr* ptr) {}

 protected:
  velk::Ref<HubDataPtr> _dataptr;
};

class VELK_REFLECT PEffectHub : public PHubData {
 public:
  using Callback = velk::Delegate<void()>;

  VELK_NATIVE explicit PEffectHub(velk::Ref<HubDataPtr> ptr);

  void Enable() override;
  void Disable() override;
  void Destroy() override;
  void Tick(float deltaTime) override;

  /// Binds the hub to the model: its cached transform, its object and its scale.
  VELK_NATIVE void InitSoldier(TransAgent* roleAgent, velk::Transform* transform, float scale);
  VELK_NATIVE void InitTrans(TransAgent* agent, float scale);
  void InitRoleId(int32_t id) { roleId = id; }
  /// A hook of the hub family; does nothing here.
  void InitArmId(int64_t uid) {}
  void SetAnimSpeed(float speed) { animSpeed = speed; }
  /// The effect scale becomes the hub's initial scale times `scale`.
  void SetArmScale(float scale);
  /// Writes the new target into the record; nothing without a record.
  void OnEnmyChange(int64_t uid, bool isArm, velk::Vector3 pos, int32_t type, float radius);
  /// Fixes the model's facing for its effects: looking against `forward`, turned by `angle`.
  void SetSoldierDir(velk::Vector3 forward, float angle);
  void CloseSoldierDir();
  /// Starts the effects of a new animation; the current type changes nothing.
  void ChangeAnim(AnimType type, float allTime, float offsetTime, float speed, float animSpeed,
                  bool isLoop);
  /// Leaves the hub bound with no animation; lasting effects stay.
  void CloseAnim();
  /// From `count` passes on (at least 1), every pass end runs `callback` instead of restarting.
  void SetEndAnimCallBack(int32_t count, Callback callback);

  VELK_PROPERTY int32_t GetCurrLayer() const { return _currLayer; }
  /// Also moves every showing effect that has a drawn object to the layer.
  VELK_PROPERTY void SetCurrLayer(int32_t layer);
  /// The scaled time step of the current frame, which attached effects advance by.
  VELK_PROPERTY float GetScaleTime() const { return scaleTime; }
  VELK_PROPERTY int32_t GetEnmyType() const { return enmyType; }

  /// The hub takes part in the effect's life: it is listed by kind and counted. An effect that
  /// this hub holds already stays as it is; one of another hub is refused (`ArgumentError`).
  void Attach(PEffect* effect);
  /// An effect the hub does not list is left alone.
  void Detach(PEffect* effect);
  /// A static hit effect at `pos`, attached to this hub; null when none could be made.
  PEffectShow* AddEndEffect(AttachObj* attachObj, velk::Vector3 pos, bool isLaster);

  /// The record's target position (the city hub's bound soldier).
  virtual velk::Vector3 GetEnmyPos();
  float GetEnmyRadius() const;
  VELK_NATIVE TransAgent* GetSoldierTrans() const;

  VELK_NATIVE void OnIndexChange(HubDataPtr* ptr) override;

  VELK_NATIVE AnimType GetAnimType() const { return animType; }
  VELK_NATIVE int32_t PlayCount() const { return playCount; }
  VELK_NATIVE float CurrTime() const { return currTime; }
  VELK_NATIVE int32_t ValidEffectNum() const { return validEffectNum; }
  VELK_NATIVE const std::vector<velk::Ref<PEffect>>& RelatedList() const { return relatedList; }
  VELK_NATIVE const std::vector<velk::Ref<PEffect>>& LastList() const { return lastList; }

 protected:
  void DetachAllCommon();
  void DetachAllLast();
  void DetachAll();
  /// Moves to a fresh record, leaving the old one (with its last values) to detached effects.
  void UseNewDataBlock();
  void SetDataPtr(velk::Ref<HubDataPtr> handle);

  float speed = 1.0f;
  float animSpeed = 1.0f;
  float scaleTime = 0.0f;
  float allTime = 0.0f;
  float currTime = 0.0f;
  AnimType animType = AnimType::AnimEnd;
  velk::Ref<RoleAction> currRoleAction;
  bool _curActionLoopPlay = true;
  int32_t roleId = 0;
  int32_t playCount = 0;
  int32_t loopCount = 0;
  Callback onAnimEndCallback;
  int32_t enmyType = 0;
  TransAgent* soldierTrans = nullptr;
  /// The life of the object that owns `soldierTrans`; the agent is used only while it lives.
  velk::Weak<velk::Object> soldierOwner;
  velk::Vector3 childForward;
  std::vector<velk::Ref<PEffect>> relatedList;
  std::vector<velk::Ref<PEffect>> lastList;
  int32_t validEffectNum = 0;
  int32_t _currLayer = 0;
  std::unordered_map<std::string, int32_t> _effectSeqDic;
  velk::Weak<velk::Transform> trans;

 private:
  void StartNewEffect(float start, bool isLowPass);
  void StartEffect(BulletItem* item, float start);
  void StopWithoutLastEffect(float start);
  void PlayNewLastEffect(float start);
  TransAgent* LiveAgent() const;
  bool TargetIsZero() const;
  HubDataPtr::IndexHandler IndexHandler();
};

}  // namespace Parallal
