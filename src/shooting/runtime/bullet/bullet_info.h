// The bullet configuration of the shooting game: one record per bullet config id, read from the
// table asset "Asset/shoot_bullet_config". "Bullet" covers visible projectiles and invisible hits
// alike: instant rays, delayed hits on a locked target, expanding cones and melee swings. Records
// are shared: the bullet manager hands out the records of its copy of the asset, and buffs may
// change them in place.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/object.h"
#include "engine/reflect/macros.h"
#include "shooting/presentation/effect_info.h"
#include "shooting/runtime/bullet/weapon_info.h"
#include "shooting/runtime/character/shape.h"

namespace Velk::ShootingGame {

class ChaState;

/// How the bullet's effect moves.
enum class VELK_REFLECT EBulletMoveType : int32_t {
  None = 0,
  FixedDirection = 1,
  Track = 2,
  Parabola = 3,
};

/// How the bullet finds what it hits.
enum class VELK_REFLECT EBulletDamageCalculateType : int32_t {
  Collider = 0,
  Delay = 1,
  MoveComplete = 2,
  IntervalTime = 3,
  MoveCompleteCollider = 4,
};

enum class VELK_REFLECT EVirtualGunType : int32_t {
  Ray = 0,
  Trailing = 1,
  RayPenetrate = 2,
  Lock = 3,
  LockTrack = 4,
  FrontRange = 5,
  Parabola = 6,
  PowerStorage = 7,
  MeleeMultistageAttack = 8,
};

enum class VELK_REFLECT EBulletScaleType : int32_t { None = 0, Ray = 1, FullScreen = 2 };

class VELK_REFLECT BulletInfo : public velk::Object {
 public:
  BulletInfo();
  ~BulletInfo() override;

  /// Forces the move and hit kinds that the virtual gun type implies; idempotent.
  void Init();
  /// The damage factor at full charge, with the character's charge bonus.
  float PowerStorageMaxDamage(ChaState* chaState) const;
  /// The bullet's width at full charge, with the character's charge bonus.
  float PowerStorageMaxWidth(ChaState* chaState) const;
  /// The length of one cycle: `totalTime` + `recoverAnimDuration`.
  float CycleLength() const { return totalTime + recoverAnimDuration; }

  VELK_FIELD bool foldout = false;
  VELK_FIELD bool mul_stagefoldout = false;
  VELK_FIELD EBulletMoveType bulletMoveType = EBulletMoveType::None;
  VELK_FIELD EBulletDamageCalculateType bulletDamageCalculateType =
      EBulletDamageCalculateType::Collider;
  VELK_FIELD std::string name;
  VELK_FIELD int32_t id = 0;
  /// One attack cycle, before the recovery time.
  VELK_FIELD float totalTime = 0.0f;
  /// Times within the cycle at which a volley is fired.
  VELK_FIELD std::vector<float> fireTimeList;
  VELK_FIELD EVirtualGunType virtualGunType = EVirtualGunType::Ray;
  /// How many characters one bullet may damage; at least 1.
  VELK_FIELD int32_t life = 1;
  /// How many characters a `Trailing` bullet may hit before it ends.
  VELK_FIELD int32_t penetrationTimes = 0;
  VELK_FIELD int32_t cameraShakeIdOnFire = 0;
  /// The device vibrates when the bullet hits a character.
  VELK_FIELD bool vibrate = false;
  VELK_FIELD bool scaleZOnCreate = false;
  VELK_FIELD bool scaleZOnUpdate = false;
  VELK_FIELD EBulletScaleType scaleType = EBulletScaleType::None;
  /// For `Delay` bullets: seconds after firing when the hit lands.
  VELK_FIELD float damageDelayTime = 0.0f;
  /// The hit area.
  VELK_FIELD Shape shape;
  /// 0: the bullet's effect does not move.
  VELK_FIELD float bulletSpeed = 0.0f;
  /// 0 or less: unlimited.
  VELK_FIELD float bulletLifeDistance = 0.0f;
  /// Splash around a hit character; 0 for none.
  VELK_FIELD float rangDamageRadius = 0.0f;
  VELK_FIELD int32_t buffIdOnHit = 0;
  VELK_FIELD RepelInfo repelInfo;
  /// The shooter's lunge: at `moveStartTime` of the cycle, `moveDistance` along its facing.
  VELK_FIELD float moveDistance = 0.0f;
  VELK_FIELD float moveStartTime = 0.0f;
  VELK_FIELD float moveTimeDuration = 0.0f;
  /// The combo window of a stage.
  VELK_FIELD float nextStageStartTime = 0.0f;
  VELK_FIELD float nextStageEndTime = 0.0f;
  VELK_FIELD float recoverAnimDuration = 0.0f;
  /// Yaw offsets of a volley's bullets; empty: one bullet straight ahead.
  VELK_FIELD std::vector<float> offsetList;
  /// Above 0: the launcher charges.
  VELK_FIELD float powerStorageMaxTime = 0.0f;
  VELK_FIELD float powerStorageMaxLength = 0.0f;
  VELK_FIELD float powerStorageMaxWidth = 0.0f;
  VELK_FIELD float powerStorageMaxDamage = 0.0f;
  /// The stages of a combo weapon.
  VELK_FIELD std::vector<velk::Ref<BulletInfo>> multistageInfos;
  VELK_FIELD EffectInfo effectOnAnimStart;
  VELK_FIELD EffectInfo effectOnAnimStart2;
  VELK_FIELD EffectInfo effectOnFireInfo;
  VELK_FIELD EffectInfo effectOnMoveComplete;
  /// The bullet's own effect; its bind point is the muzzle.
  VELK_FIELD EffectInfo effectBulletInfo;
  VELK_FIELD EffectInfo effectBulletRifleReplaceInfo;
  VELK_FIELD EffectInfo effectOnHitInfo;
  VELK_FIELD EffectInfo effectSmokeInfo;
  /// Bullet age after which its trail fades; 0: only when the bullet ends.
  VELK_FIELD float smokeDestroyTime = 0.0f;
  VELK_FIELD EffectInfo effectOnFireAndDissipate;
  VELK_FIELD EffectInfo effectOnPowerStorage;
  /// An invisible front growing from the bullet; hits only inside it.
  VELK_FIELD float virtualMoveSpeed = 0.0f;
  VELK_FIELD float virtualLifeDistance = 0.0f;
  /// Seconds before one bullet may damage the same character again; 0 or less: never again.
  VELK_FIELD float damageCD = 0.0f;
  VELK_FIELD std::string audioOnFire;
  VELK_FIELD std::string audioOnAnimStart;
  VELK_FIELD std::string audioOnAnimStartLoop;
  VELK_FIELD std::string audioOnPowerStorageLoop;
  VELK_FIELD std::string audioAfterHitRangeDamage;
  VELK_FIELD std::string audioOnMoveComplete;
};

/// The bullet table asset.
class VELK_REFLECT BulletInfoScriptObj : public velk::Object {
 public:
  BulletInfoScriptObj();
  ~BulletInfoScriptObj() override;

  /// The effect templates that the rows refer to, in row and slot order, duplicates included.
  std::vector<std::string> GetDependces() const;

  VELK_FIELD std::vector<velk::Ref<BulletInfo>> gunList;
};

}  // namespace Velk::ShootingGame
