// One battle effect of the parallel effect system (a projectile, beam, trail, effect on a soldier
// or hit effect): its record in the effect array, the hub it is attached to, a small stage machine
// on its own clock, the pose the effect job computes for it, its drawn effect object and its sound.
// The effect kinds derive from `PEffect`. The effect manager owns every effect from its spawn until
// it gives itself back; an effect is used once.
#pragma once

#include <cstdint>
#include <string>

#include "battle/effects/bullet_type.h"
#include "battle/effects/parallel/effect_data_ptr.h"
#include "battle/effects/parallel/p_object.h"
#include "battle/skills/role_anim_show.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"

class EffectAudioActor;

namespace velk {
class Transform;
}  // namespace velk

class EffectActor;

namespace Parallal {

class PEffectHub;

/// Owns one effect record through its handle and shows the record's fields as properties.
class VELK_REFLECT PEffectBase : public PObject {
 public:
  VELK_NATIVE explicit PEffectBase(velk::Ref<EffectDataPtr> ptr);

  VELK_PROPERTY VELK_NAME("bulletType") virtual BulletType GetBulletType() const = 0;
  /// Resets the record: zero position, identity rotation, clock and times -1, flags 0. Other
  /// fields keep their values.
  virtual void InitData();
  void Destroy() override;

  VELK_NATIVE EffectDataPtr* dataptr() const { return _dataptr.Get(); }
  /// The record; only while the effect holds its slot.
  VELK_NATIVE AffectData& Record() const;

  // The record's fields, read and written in place.
  VELK_NATIVE velk::Vector3 position() const { return Record().position; }
  VELK_NATIVE void position(velk::Vector3 value) { Record().position = value; }
  VELK_NATIVE velk::Quaternion rotation() const { return Record().rotation; }
  VELK_NATIVE void rotation(velk::Quaternion value) { Record().rotation = value; }
  VELK_NATIVE float currTime() const { return Record().currTime; }
  VELK_NATIVE void currTime(float value) { Record().currTime = value; }
  VELK_NATIVE float startTime() const { return Record().startTime; }
  VELK_NATIVE void startTime(float value) { Record().startTime = value; }
  VELK_NATIVE float endTime() const { return Record().endTime; }
  VELK_NATIVE void endTime(float value) { Record().endTime = value; }
  VELK_NATIVE velk::Vector3 startPos() const { return Record().startPos; }
  VELK_NATIVE void startPos(velk::Vector3 value) { Record().startPos = value; }
  VELK_NATIVE velk::Vector3 endPos() const { return Record().endPos; }
  VELK_NATIVE void endPos(velk::Vector3 value) { Record().endPos = value; }
  VELK_NATIVE float initScale() const { return Record().initScale; }
  VELK_NATIVE void initScale(float value) { Record().initScale = value; }
  VELK_NATIVE int16_t flagBits() const { return Record().flags; }
  VELK_NATIVE void flagBits(int16_t value) { Record().flags = value; }
  VELK_NATIVE float speedScale() const { return Record().speedScale; }
  VELK_NATIVE void speedScale(float value) { Record().speedScale = value; }
  VELK_NATIVE int16_t hubIdx() const { return Record().hubIdx; }
  VELK_NATIVE void hubIdx(int16_t value) { Record().hubIdx = value; }
  /// Bit 0 of the flags: the job computes the effect and its result is applied.
  VELK_PROPERTY VELK_NAME("isValid") bool GetIsValid() const;
  VELK_NATIVE bool isValid() const { return GetIsValid(); }

  /// Reserved; -1.
  int32_t period = -1;

 protected:
  velk::Ref<EffectDataPtr> _dataptr;
};

class VELK_REFLECT PEffect : public PEffectBase {
 public:
  enum class Stage : int32_t { INIT = 0, Delay = 1, Showing = 2, Retrieve = 3 };

  /// Resets the record; stage `INIT`.
  VELK_NATIVE explicit PEffect(velk::Ref<EffectDataPtr> ptr);

  void Enable() override;
  void Disable() override;
  void Destroy() override;
  void Tick(float deltaTime) override;
  void InitData() override;

  /// Starts the effect from its configuration: timing scaled by `speed`, clock at `curTime`.
  virtual void ResetData(BulletItem* item, float speed, float curTime);
  /// Takes the job's result.
  VELK_NATIVE virtual void SetResultData(const AffectRetData& result);
  virtual bool IsCanRetrieve();
  virtual bool IsArriveStartTime();
  virtual bool IsArriveEndTime();
  virtual void ShowToEnd();
  virtual bool IsArrive();
  virtual float GetEnmyHitDist();
  virtual void ShowHitEffect();
  virtual void ShowFollowSelfHitEffect() {}
  virtual void TickLogic() {}
  virtual void OnDelay() {}
  virtual void OnShowing();
  virtual bool CheckEndIsZero();
  virtual float GetEndPosSqrt();
  virtual void ShowingSound();
  virtual void OnRetrieve();
  /// Moves the effect; empty in the base.
  virtual void SetPosition(velk::Vector3 position) {}
  virtual void CaculateStartPos();
  /// The target's position, with a target on the ground raised to half the effect's scale.
  virtual velk::Vector3 GetEndPos();
  /// The target's position moved back toward the start by its radius.
  virtual velk::Vector3 GetEndOffectPos();
  /// The effect object for the item's path (null under the spawn interval).
  virtual EffectActor* MakeActor();

  /// Called by the hub that attaches the effect: holds one count of the hub's record.
  void OnAttachHub(PEffectHub* owner);
  /// Called by the hub when its record moved: the count moves to the new handle.
  VELK_NATIVE void UpdateHubIndex(HubDataPtr* newPtr);
  /// Called by the hub that lets the effect go; it ends on its own time.
  void OnDetachHub();
  BulletItem* GetConfig() const { return bulletItem.Get(); }

  VELK_PROPERTY VELK_NAME("curStage") int32_t GetCurStage() const {
    return static_cast<int32_t>(curStage);
  }
  VELK_NATIVE Stage stage() const { return curStage; }
  VELK_PROPERTY VELK_NAME("actor") EffectActor* GetActor() const;
  VELK_NATIVE PEffectHub* GetHub() const;
  /// The looping sound while shown, else null.
  VELK_PROPERTY VELK_NAME("effectAudio") EffectAudioActor* GetEffectAudio() const;
  VELK_NATIVE HubDataPtr* GetHubData() const { return hubData.Get(); }
  VELK_PROPERTY VELK_NAME("trans") velk::Transform* GetTrans() const;
  VELK_PROPERTY VELK_NAME("trans") void SetTrans(velk::Transform* value);
  VELK_NATIVE bool WaitToDead() const { return waitToDead; }
  VELK_NATIVE float SqrEndDist() const { return sqrEndDist; }
  /// The hub record's effect scale, 1 without one.
  VELK_NATIVE float effectScale() const;
  /// The hub record's soldier rotation, the identity without one.
  VELK_NATIVE velk::Quaternion soliderRot() const;

 protected:
  VELK_NATIVE void SwitchState(Stage stage);
  /// Makes, places and enables the drawn object when showing begins.
  VELK_NATIVE void ActorToShow();
  /// The hub's record, or null.
  VELK_NATIVE HubData* HubRecord() const;
  /// A hit effect of the hub at the point, and the castle's hit reaction.
  VELK_NATIVE void ShowHitAt(velk::Vector3 point);
  VELK_NATIVE void ShowCastleHit();
  /// True once the effect left the manager; nothing else may run after it.
  VELK_NATIVE bool IsRetrieved() const { return _retrieved; }

  Stage curStage = Stage::INIT;
  velk::Weak<EffectActor> actor;
  velk::Weak<PEffectHub> hub;
  velk::Ref<HubDataPtr> hubData;
  velk::Ref<BulletItem> bulletItem;
  bool waitToDead = false;
  float sqrEndDist = 0.0f;
  velk::Weak<velk::Transform> trans;
  /// The looping sound while shown.
  velk::Weak<EffectAudioActor> effectAudio;

 private:
  void RushStage();
  bool _retrieved = false;
};

}  // namespace Parallal
