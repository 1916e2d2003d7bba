// The weapons of the shooting game: the weapon record that the scripts deliver, a weapon held by a
// character, and the small records that travel with the bullet configuration (knock-back, drops).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/object.h"
#include "engine/reflect/macros.h"

namespace velk {
class Transform;
}  // namespace velk

namespace Velk::ShootingGame {

class PropertyInfo;

enum class VELK_REFLECT EGunType : int32_t {
  None = 0,
  Pistol = 1,
  Rifles = 2,
  Sniper = 3,
  Shotgun = 4,
  Flamethrower = 5,
  LaserGun = 6,
  MeleeWeapons = 7,
  Howitzer = 8,
};

/// A weapon record from the scripts' "GetWeaponCSharpInfo", a table keyed by the field names.
/// Shared: the character registry caches one per id and every weapon of that id holds it.
class VELK_REFLECT WeaponInfo : public velk::Object {
 public:
  VELK_FIELD int32_t id = 0;
  VELK_FIELD std::string modelPath;
  VELK_FIELD std::string name;
  VELK_FIELD std::string icon;
  VELK_FIELD EGunType gunType = EGunType::None;
  /// Bullet config ids: one launcher per id per attack, in this order.
  VELK_FIELD std::vector<int32_t> ballistic;
  /// Reload time in seconds.
  VELK_FIELD float ammunitionTime = 0.0f;
  /// A reload adds one round at a time, and firing may interrupt it.
  VELK_FIELD bool singleFilling = false;
  /// Magazine size; 0 or less never reloads.
  VELK_FIELD int32_t ammunitionNumber = 0;
  /// Random spread of each bullet in degrees.
  VELK_FIELD int32_t recoilForce = 0;
  VELK_FIELD int32_t attributeId = 0;
  VELK_FIELD float attackDistance = 0.0f;
  VELK_FIELD float pursuitDistance = 0.0f;
  /// Distance within which the target search keeps its target; 0 uses the character's own.
  VELK_FIELD float pursuit = 0.0f;
  /// Damage percentage per combo stage (entry 0 for an ordinary weapon).
  VELK_FIELD std::vector<int32_t> damagePer;
  VELK_FIELD int32_t fixedDamage = 0;
  VELK_FIELD std::string aniControllerPath;
  VELK_FIELD float speedDownFront = 0.0f;
  VELK_FIELD float speedDownLeft = 0.0f;
  VELK_FIELD float speedDownAfter = 0.0f;
  VELK_FIELD std::string ammunitionAudio;
  VELK_FIELD bool hasFirePose = false;
  VELK_FIELD bool canMoveInAttack = false;
  VELK_FIELD bool isTwoGun = false;

  /// The damage percentage of a combo stage: the last entry past the end, 0 without any.
  float DamagePerOfStage(int32_t stage) const {
    if (damagePer.empty()) return 0.0f;
    if (stage < 0) stage = 0;
    size_t index = static_cast<size_t>(stage);
    return static_cast<float>(damagePer[index < damagePer.size() ? index : damagePer.size() - 1]);
  }
};

/// A weapon held by a character.
class VELK_REFLECT WeaponObj : public velk::Object {
 public:
  WeaponObj(WeaponInfo* info, PropertyInfo* property);
  ~WeaponObj() override;

  /// Never null: a weapon made without a record holds an empty one.
  VELK_PROPERTY WeaponInfo* GetWeaponInfo() const { return _weaponInfo.Get(); }
  /// The magazine is empty and the weapon reloads at all.
  bool NeedFillingBullets() const;
  void FillingBullets();
  /// Spends a round when there is one; tells the scripts in any case.
  void ConsumeBullet();

  /// The weapon model once loaded.
  VELK_FIELD velk::Weak<velk::Transform> weaponTRS;
  VELK_FIELD velk::Ref<PropertyInfo> weaponProp;
  VELK_FIELD int32_t ammo = 0;
  /// Shots that took ammunition.
  VELK_FIELD int32_t launchCount = 0;

 private:
  velk::Ref<WeaponInfo> _weaponInfo;
};

/// Knock-back of a bullet.
struct VELK_REFLECT RepelInfo {
  /// None when 0 or less.
  float repelMinDistance = 0.0f;
  float repelMaxDistance = 0.0f;
  /// Seconds.
  float repelDuration = 0.0f;
  /// Chance in percent.
  float repelProbability = 0.0f;
};

/// One possible drop of the scripts' drop tables.
struct VELK_REFLECT DropInfo {
  /// 1 weapon, 2 item, 3 melee weapon, 4 power.
  int32_t itemType = 0;
  int32_t itemId = 0;
  int32_t count = 0;
  /// 1: rolled on its own against `weight`; 0: one of a weighted pick among the type-0 entries.
  int32_t dropType = 0;
  int32_t weight = 0;
};

}  // namespace Velk::ShootingGame
