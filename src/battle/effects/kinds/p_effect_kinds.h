// The kinds of battle effect, one per bullet type that has a class: shown effects (on the model, or
// static hit effects at a point), lasting effects, straight bullets, homing missiles, beams and
// trails. Each decides what it takes from the job's result, when it has reached its target, what
// hit effect it leaves and when it may be given back. Made only by the effect manager.
#pragma once

#include "battle/effects/kinds/p_effect.h"
#include "battle/skills/role_anim_attach.h"

namespace Parallal {

class VELK_REFLECT PEffectShow : public PEffect {
 public:
  enum class FollowType : int32_t { STATIC = 0, FOLLOWSELF = 1, FOLLOWTARGET = 2 };

  VELK_NATIVE explicit PEffectShow(velk::Ref<EffectDataPtr> ptr) : PEffect(std::move(ptr)) {}

  BulletType GetBulletType() const override { return BulletType::showEffect; }
  void ResetData(BulletItem* item, float speed, float curTime) override;
  /// Prepares a static hit effect at `pos`; without end time when it is held by a beam.
  void ResetSimpleData(AttachObj* obj, velk::Vector3 pos, bool isLaster);
  void Tick(float deltaTime) override;
  VELK_NATIVE void SetResultData(const AffectRetData& result) override;
  bool IsCanRetrieve() override;
  void ShowHitEffect() override;
  void TickLogic() override;
  void OnShowing() override;
  void OnRetrieve() override;
  /// Moves a static effect: its record and its drawn object.
  void SetPosition(velk::Vector3 pos) override;
  EffectActor* MakeActor() override;
  velk::Vector3 GetHitPos() { return GetEndPos(); }

  VELK_PROPERTY int32_t GetFollowType() const { return static_cast<int32_t>(followType); }
  VELK_NATIVE FollowType followKind() const { return followType; }
  VELK_PROPERTY AttachObj* GetAttachObj() const { return attachObj.Get(); }
  VELK_NATIVE bool ShowedHit() const { return bShowHit; }

 protected:
  FollowType followType = FollowType::STATIC;
  velk::Ref<AttachObj> attachObj;
  bool bShowHit = false;
};

class VELK_REFLECT PEffectLast : public PEffectShow {
 public:
  VELK_NATIVE explicit PEffectLast(velk::Ref<EffectDataPtr> ptr) : PEffectShow(std::move(ptr)) {}

  BulletType GetBulletType() const override { return BulletType::lastingEffect; }
  VELK_NATIVE void SetResultData(const AffectRetData& result) override;
  bool IsCanRetrieve() override { return waitToDead; }
  bool IsArriveEndTime() override { return false; }
  void OnShowing() override;
};

class VELK_REFLECT PEffectLevel : public PEffect {
 public:
  VELK_NATIVE explicit PEffectLevel(velk::Ref<EffectDataPtr> ptr) : PEffect(std::move(ptr)) {}

  BulletType GetBulletType() const override { return BulletType::levelBullet; }
  VELK_NATIVE void SetResultData(const AffectRetData& result) override;
  bool IsArriveEndTime() override;
  void ShowToEnd() override;
  bool IsArrive() override;
  void OnShowing() override;
  bool CheckEndIsZero() override;
  /// The clock value at which the bullet reaches its end point; the start time without speed.
  float GetEndTime();
};

class VELK_REFLECT PEffectMissile : public PEffect {
 public:
  VELK_NATIVE explicit PEffectMissile(velk::Ref<EffectDataPtr> ptr) : PEffect(std::move(ptr)) {}

  BulletType GetBulletType() const override { return BulletType::missileBullet; }
  void ResetData(BulletItem* item, float speed, float curTime) override;
  VELK_NATIVE void SetResultData(const AffectRetData& result) override;
  bool IsCanRetrieve() override;
  bool IsArriveEndTime() override;
  void ShowToEnd() override;
  bool IsArrive() override;
  float GetEnmyHitDist() override;
  void TickLogic() override {}
  void OnShowing() override;
  bool CheckEndIsZero() override;
};

class VELK_REFLECT PEffectLaser : public PEffect {
 public:
  VELK_NATIVE explicit PEffectLaser(velk::Ref<EffectDataPtr> ptr) : PEffect(std::move(ptr)) {}

  BulletType GetBulletType() const override { return BulletType::laserBullet; }
  void ResetData(BulletItem* item, float speed, float curTime) override;
  void Tick(float deltaTime) override;
  VELK_NATIVE void SetResultData(const AffectRetData& result) override;
  bool IsArrive() override;
  void ShowHitEffect() override;
  void TickLogic() override;
  void OnShowing() override;
  void OnRetrieve() override;
  velk::Vector3 GetHitPos() { return endPos(); }
  /// Keeps the held hit effect at the target and repeats the castle hit while touching.
  void UpdateHitEffectPos();

  VELK_NATIVE PEffectShow* HitEffect() const { return hitEffect.Get(); }

  /// Seconds between two castle hits while the beam touches.
  float changeTime = 0.3f;

 private:
  float startAttachTime = 0.0f;
  velk::Weak<PEffectShow> hitEffect;
  velk::Vector3 localScale = velk::Vector3::One();
  float hidTime = 0.0f;
};

class VELK_REFLECT PEffectTile : public PEffect {
 public:
  /// Seconds a trail shows beyond its flight.
  static constexpr float SHOW_TIME = 0.2f;

  VELK_NATIVE explicit PEffectTile(velk::Ref<EffectDataPtr> ptr) : PEffect(std::move(ptr)) {}

  BulletType GetBulletType() const override { return BulletType::tailBullet; }
  VELK_NATIVE void SetResultData(const AffectRetData& result) override;
  void ShowToEnd() override;
  void OnShowing() override;
  bool CheckEndIsZero() override;
  /// The flight time from the start to the end point plus `SHOW_TIME`.
  float GetDuration();
};

}  // namespace Parallal
