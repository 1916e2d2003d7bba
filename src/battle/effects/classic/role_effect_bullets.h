// The kinds of classic bullet: muzzle, body and hit effects, straight bullets, bullets with a
// fading tail, shells on a parabolic arc, homing missiles and beams. Each adds its motion to the
// shared timeline of `RoleEffectBase`. Made by the attack effect manager.
#pragma once

#include "battle/effects/classic/role_effect_base.h"

class RoleEffectShowItem : public RoleEffectBase {
 public:
  BulletType showType() const override { return BulletType::showEffect; }
  void ResetData(RoleAnimEffect* owner, BulletItem* item, float speed, float curr) override;
  /// Starts a hit effect placed in the world: shown at once, ended `endTime` seconds later.
  void ResetSimpData(float endTime, const std::string& path, velk::Vector3 pos, velk::Vector3 qua,
                     float scale);
  bool IsCanReveiveIm() override;
  void Receive() override;
  bool IsWorldPos() const { return isWorldPos; }

 protected:
  void TickUpdate() override;

 private:
  bool isWorldPos = false;
};

/// A straight bullet at constant speed from where it starts showing to the end point.
class RoleEffectLevelBullet : public RoleEffectBase {
 public:
  BulletType showType() const override { return BulletType::levelBullet; }
  void ShowToEnd() override;

 protected:
  void DealyToShowing() override;
  void TickUpdate() override;
};

/// A straight bullet whose emission stops on arrival; its tail fades for `showTime` seconds.
class RoleEffectTileBullet : public RoleEffectBase {
 public:
  BulletType showType() const override { return BulletType::tailBullet; }
  void ResetData(RoleAnimEffect* owner, BulletItem* item, float speed, float curr) override;
  bool IsStop() const { return isStop; }

 protected:
  void DealyToShowing() override;
  void TickUpdate() override;

 private:
  bool isStop = false;
  float showTime = 0.2f;
};

/// A shell on a parabolic arc that peaks half the ground distance above the straight line at
/// half way. It moves on the engine's frame time.
class RoleEffectParaBullet : public RoleEffectBase {
 public:
  BulletType showType() const override { return BulletType::paraBullet; }
  /// Heading in degrees from +z toward +x, in (-180, 180]; 0 for no ground offset.
  static float GetAngleToStop(velk::Vector3 start, velk::Vector3 stop);
  /// The arc's height above the start at ground distance `d` of `total`, rising `rise` overall.
  static float ArcHeight(float d, float total, float peak, float rise);
  bool IsArrived() const { return _curDistance >= _totalDistance; }

 protected:
  void DealyToShowing() override;
  void TickUpdate() override;

 private:
  void SetNextStep();

  float speed = 0.0f;
  float height = 1.0f;
  velk::Vector3 _curPos;
  float _angleToStop = 0.0f;
  float _totalDistance = 0.0f;
  float _curDistance = 0.0f;
  float addSpeed = 0.0f;
};

/// A missile that turns toward its target faster as it flies and speeds up when nearly aligned.
/// It moves on the engine's frame time.
class RoleEffectMissileBullet : public RoleEffectBase {
 public:
  BulletType showType() const override { return BulletType::missileBullet; }
  bool ChectToEnd() override;
  float RotationRat() const { return rotationRat; }
  float Speed() const { return speed; }

 protected:
  void DealyToShowing() override;
  void TickUpdate() override;

 private:
  velk::Vector3 Target() const;

  float turnTime = 0.08f;
  float rotationRat = 1.0f;
  float turnAddSpeed1 = 0.1f;
  float turnAddSpeed2 = 5.0f;
  float speed = 5.0f;
  float acceleratedVeocity = 0.0f;
  /// The enemy radius last read from the owner; a locked missile keeps using it.
  float _lockRadius = 0.0f;
};

/// A beam from the soldier to the enemy: its z scale is the length and its forward points back
/// at the soldier. The hit effect shows `item.speed` seconds after the start.
class RoleEffectLaserBullet : public RoleEffectBase {
 public:
  BulletType showType() const override { return BulletType::laserBullet; }
  void ResetData(RoleAnimEffect* owner, BulletItem* item, float speed, float curr) override;
  void Receive() override;
  RoleEffectShowItem* attachEffect() const { return _attachEffect.Get(); }
  bool IsShowAttach() const { return isShowAttach; }

 protected:
  void DealyToShowing() override;
  void TickUpdate() override;

 private:
  void SetEnmyForward();
  void TryPlayAttachEffect();
  void UpdateAttachEffectPos();
  velk::Vector3 FarEnd() const;

  float isShowEndTime = 0.0f;
  bool isShowAttach = false;
  float modelSacle = 1.0f;
  velk::Weak<RoleEffectShowItem> _attachEffect;
};
