// The bullets of a shooting level: the bullet configuration, the running launchers (one attack
// cycle of one bullet record for one character, which fires volleys at the record's fire times)
// and the bullets in flight, which move as effects, find what they hit by one of four methods and
// queue the damage. A per-level singleton component, woken, updated and destroyed by the level
// runtime; the launchers are also listed by their casters.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/framework/mono_singleton.h"
#include "engine/base/object.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"
#include "shooting/presentation/effect_entity.h"
#include "shooting/runtime/bullet/body_grid.h"
#include "shooting/runtime/bullet/bullet_info.h"
#include "shooting/runtime/character/shape.h"

namespace Velk::Res {
class AssetReference;
}  // namespace Velk::Res

namespace Velk::ShootingGame {

class ChaState;
class WeaponObj;

/// One running attack cycle of one bullet record for one character.
class VELK_REFLECT BulletLauncher : public velk::Object {
 public:
  BulletLauncher(int32_t gunType, BulletInfo* bulletInfo, ChaState* caster);
  ~BulletLauncher() override;

  /// The current stage's record for a combo launcher, else the launcher's record.
  VELK_PROPERTY BulletInfo* GetBulletInfo() const;
  VELK_PROPERTY bool GetIsMultistage() const;
  VELK_PROPERTY int32_t GetCurrMultistageIndex() const { return _currMultistageIndex; }
  VELK_PROPERTY bool GetIsInMultistageEnd() const;
  VELK_PROPERTY bool GetIsMultistageCanPinchOff() const;
  VELK_PROPERTY bool GetIsInPowerStorage() const;
  VELK_PROPERTY bool GetCanRemove() const;
  /// The holder pressed attack again: chains the next combo stage inside the stage's window.
  void UpdateMultistageIndex();
  void CheckNextMultistage();
  VELK_NATIVE bool NextStageRequested() const { return _nextMultistage; }

  VELK_FIELD int32_t gunType = 0;
  /// The shooter, which lists the launcher in turn.
  VELK_FIELD velk::Weak<ChaState> caster;
  /// The caster's runtime id at creation: a caster reused for another life no longer matches.
  VELK_NATIVE int32_t casterChaId = 0;
  EffectHandle effectOnAnimStart;
  EffectHandle effectOnAnimStart2;
  EffectHandle effectOnFireAndDissipate;
  EffectHandle effectOnPowerStorage;
  VELK_FIELD float powerStorageCurrTime = 0.0f;
  /// Looping sounds of the shooting audio manager.
  velk::Ref<velk::Object> audioOnAnimStartLoop;
  velk::Ref<velk::Object> audioOnPowerStorageLoop;
  VELK_FIELD float timeElapsed = 0.0f;
  VELK_FIELD float lastTimeElapsed = 0.0f;
  /// A volley has been fired in this cycle.
  VELK_FIELD bool fireOneTimes = false;
  /// Ended by its holder; removed once `CanRemove` holds.
  VELK_FIELD bool isDestroy = false;
  /// Left `bulletLaunchers` (also when removed from the caster's side).
  VELK_NATIVE bool removed = false;

 private:
  friend class BulletManager;
  velk::Ref<BulletInfo> _bulletInfo;
  int32_t _currMultistageIndex = 0;
  bool _nextMultistage = false;
};

/// One bullet in flight. Its position is its effect's; an invisible bullet (or one whose effect
/// has gone) keeps its own.
class VELK_REFLECT BulletObj : public velk::Object {
 public:
  BulletObj();
  ~BulletObj() override;

  bool InDamageCD(int32_t chaId) const;
  void AddDamageCD(int32_t chaId, float cd);
  void UpdateDamageCD(float dt);
  /// Ends the bullet: the manager removes it in its next update.
  void Destroy(bool effectRetrieve);
  /// Back to a new bullet's state for another flight, keeping the lists' storage.
  VELK_NATIVE void Reset();

  /// The bullet's position: its effect's while that lives, else the last one known.
  VELK_PROPERTY velk::Vector3 GetPosition() const;
  VELK_PROPERTY void SetPosition(velk::Vector3 position);
  /// The bullet's rotation, as `GetPosition`.
  VELK_PROPERTY velk::Quaternion GetRotation() const;
  VELK_PROPERTY void SetRotation(velk::Quaternion rotation);
  /// The bullet has an effect that still lives.
  VELK_PROPERTY bool GetHasEffect() const { return effectBullet.IsValid(); }

  EffectHandle effectBullet;
  EffectHandle effectSmoke;
  VELK_FIELD velk::Ref<BulletInfo> bulletInfo;
  VELK_FIELD velk::Ref<ChaState> caster;
  VELK_FIELD velk::Ref<ChaState> target;
  VELK_NATIVE int32_t casterChaId = 0;
  VELK_NATIVE int32_t targetChaId = 0;
  VELK_FIELD velk::Vector3 direction;
  VELK_FIELD std::vector<int32_t> hitRecordsChaId;
  VELK_FIELD std::vector<float> hitRecordsCD;
  VELK_FIELD float lastTimeElapsed = 0.0f;
  VELK_FIELD float timeElapsed = 0.0f;
  VELK_FIELD int32_t life = 0;
  VELK_FIELD int32_t penetrationTimes = 0;
  VELK_FIELD float movedDistance = 0.0f;
  VELK_FIELD bool isDestroy = false;
  VELK_FIELD bool effectRetrieve = false;
  VELK_FIELD Shape shape;
  VELK_FIELD EBulletDamageCalculateType bulletDamageCalculateType =
      EBulletDamageCalculateType::Collider;
  VELK_FIELD velk::Vector3 lastPosition;
  VELK_FIELD velk::Vector3 moveTargetPoint;
  VELK_FIELD bool smokeIsFading = false;
  VELK_FIELD float powerStorageTime = 0.0f;
  /// In 1/10,000.
  VELK_FIELD float damageMultiply = 10000.0f;
  VELK_FIELD float damgePer = 0.0f;
  VELK_FIELD int32_t ejectionWallTimes = 0;
  /// The launcher's weapon type.
  VELK_NATIVE int32_t gunType = 0;
  /// The parabola's path has been started.
  VELK_NATIVE bool pathStarted = false;
  /// Where the bullet was fired from.
  VELK_NATIVE velk::Vector3 muzzlePosition;
  /// The bullet was fired with an effect; it keeps its place should the effect go.
  VELK_NATIVE bool visible = false;

 private:
  velk::Vector3 _position;
  velk::Quaternion _rotation;
};

class VELK_REFLECT BulletManager : public MonoSingleton<BulletManager> {
 public:
  static constexpr const char* BulletConfigPath = "Asset/shoot_bullet_config";
  static constexpr const char* BindPointNameHit = "_hit";
  static constexpr const char* BindPointNameBody = "Body";

  BulletManager();
  ~BulletManager() override;

  /// Loads the configuration once per manager.
  void DoAwake();
  void Dispose() override;
  /// The normalised record, or null.
  BulletInfo* GetBulletInfoById(int32_t id);
  VELK_PROPERTY bool GetPreloadFinish() const { return _preloadFinish; }
  void DoUpdate(float deltaTime);
  /// A new launcher, or null when the configuration has no such bullet.
  BulletLauncher* CreateBulletLancher(int32_t gunType, int32_t bulletId, ChaState* caster);
  void RemoveBulletLancher(BulletLauncher* launcher);
  const std::vector<velk::Ref<BulletObj>>& GetAllBulletObj() const { return bulletObjs; }
  VELK_NATIVE const std::vector<velk::Ref<BulletLauncher>>& Launchers() const {
    return bulletLaunchers;
  }

  /// The launcher's loop `CheckTime`: the time t of a cycle of length `length` lies in
  /// (old, new] of the looping clock. False for a length of 0 or less.
  VELK_NATIVE static bool CheckTime(float newTime, float oldTime, float length, float t);
  /// A new period of length `length` began between the two times. False for a length of 0 or less.
  VELK_NATIVE static bool CheckInterval(float newTime, float oldTime, float length);
  /// Uses the configuration without its asset (tests and tools).
  VELK_NATIVE void SetConfig(BulletInfoScriptObj* config);

  VELK_FIELD std::map<int32_t, velk::Ref<BulletInfo>> bulletConfig;

 private:
  void OnConfigLoaded(velk::Object* loaded);
  void UpdateLauncher(BulletLauncher* launcher, float dt);
  void UpdateBullet(BulletObj* bullet, float dt);
  void RemoveEffectAndAudio(BulletLauncher* launcher);
  void CreateAnimStartEffect(BulletLauncher* launcher, BulletInfo* b);
  void CreateBulletObj(BulletLauncher* launcher);
  const std::vector<float>& GetBulletScatteringOffsetList(BulletLauncher* launcher);
  void CreateOnFire(BulletLauncher* launcher, BulletInfo* b);
  velk::Vector3 GetFireDirection(BulletLauncher* launcher, BulletInfo* b, float offset,
                                 ChaState* target, velk::Vector3& muzzle) const;
  bool RifleBulletReplace(BulletLauncher* launcher) const;
  void CalculateBulletDamageMultiply(BulletLauncher* launcher, BulletObj* bullet, bool replaced);
  void UpdateBulletScale(BulletObj* bullet);
  void UpdateBulletPosition(BulletObj* bullet, float dt);
  void CalculateHit(BulletObj* bullet, float dt);
  void CalculateBulletHitCollider(BulletObj* bullet, float dt);
  void OnHit(ChaState* attacker, ChaState* defender, BulletObj* bullet);
  void DoDamage(ChaState* attacker, ChaState* defender, WeaponObj* weapon, BulletObj* bullet);
  void RemoveBulletObj(BulletObj* bullet);
  void CheckSmoke(BulletObj* bullet);

  velk::Ref<Velk::Res::AssetReference> assetReference;
  velk::Ref<BulletInfoScriptObj> _config;
  bool _preloadFinish = false;
  bool _loading = false;
  std::vector<velk::Ref<BulletLauncher>> bulletLaunchers;
  std::vector<velk::Ref<BulletObj>> bulletObjs;
  std::vector<float> bulletOffsetList;
  std::vector<float> _singleOffset{0.0f};
  /// Reused by the walks, so that a steady frame allocates nothing.
  std::vector<velk::Ref<BulletLauncher>> _launcherWalk;
  /// Ended bullets that nothing else holds, flown again by later volleys.
  std::vector<velk::Ref<BulletObj>> _idleBullets;
  /// What the bullets' hit test reads of each character of a side, read once per update of the
  /// bullets and dropped whenever a hit lands (its buff or a script event may move or change
  /// characters at once). Entry i stands for the side's list entry i.
  struct HitCandidate {
    ChaState* cha;
    velk::Vector3 position;
    float radius;
    int32_t camp;
  };
  std::vector<HitCandidate> _hitOurs;
  std::vector<HitCandidate> _hitEnemies;
  bool _hitOursRead = false;
  bool _hitEnemiesRead = false;
  /// The body circles of each side as read, filed by place, so that a bullet looks only at the
  /// entries near its area; `_nearby` receives their numbers.
  BodyGrid _gridOurs;
  BodyGrid _gridEnemies;
  std::vector<uint32_t> _nearby;
};

}  // namespace Velk::ShootingGame
