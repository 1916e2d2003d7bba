// The attribute set of the shooting game, one type for every source: a character's base record, a
// buff's bonus, a weapon, a piece of equipment, a level's weapon grant. Every `...Per` field is in
// units of 1/10,000. The scripts read the fields by name, so the names are their interface.
// `ChaResource` is a pool of hit points, and the form in which a change of them travels.
#pragma once

#include <cstdint>

#include "engine/base/object.h"
#include "engine/reflect/macros.h"

namespace Velk::ShootingGame {

/// A mutable attribute set, shared by reference. Additions work in place on the left side.
class VELK_REFLECT PropertyInfo : public velk::Object {
 public:
  /// The multiplier of the HP limit: 1, or the level's difficulty for enemies.
  VELK_FIELD float ratio = 1.0f;
  VELK_FIELD int32_t hp = 0;
  VELK_FIELD int32_t hpFixed = 0;
  VELK_FIELD float hpPer = 0.0f;
  VELK_FIELD int32_t attackLower = 0;
  VELK_FIELD int32_t attackUpper = 0;
  VELK_FIELD float attackPer = 0.0f;
  VELK_FIELD float attackFixed = 0.0f;
  /// A buff's shield absorbs damage before hit points.
  VELK_FIELD int32_t shield = 0;
  VELK_FIELD float critPer = 0.0f;
  VELK_FIELD float resistancePer = 0.0f;
  VELK_FIELD float critDamagePer = 0.0f;
  VELK_FIELD float weaponAttack = 0.0f;
  VELK_FIELD float weaponAttackPer = 0.0f;
  VELK_FIELD float finalDamagePer = 0.0f;
  VELK_FIELD float finalDamageReducePer = 0.0f;
  VELK_FIELD float moveSpeed = 0.0f;
  VELK_FIELD float moveSpeedPer = 0.0f;
  VELK_FIELD float moveSpeedPerAnim = 0.0f;
  VELK_FIELD float attackSpeedPerAnim = 0.0f;
  VELK_FIELD float leechPer = 0.0f;
  VELK_FIELD float cdReductionPer = 0.0f;
  VELK_FIELD int32_t powerConsumeReductionFixed = 0;
  VELK_FIELD int32_t powerConsumeProbabilityReturn = 0;
  /// 1 or more: all damage (not healing) is ignored.
  VELK_FIELD int32_t immune = 0;
  /// Cap of a single damage as a share of the HP limit; 0 for no cap.
  VELK_FIELD float injuredPerLimit = 0.0f;
  VELK_FIELD float normalAttackWithTargetHPPer = 0.0f;
  VELK_FIELD float powerGetPer = 0.0f;
  VELK_FIELD float finalDamagePerToBoss = 0.0f;
  VELK_FIELD int32_t trailingEjectionWall = 0;
  VELK_FIELD float absorbItemRangePer = 0.0f;
  VELK_FIELD float rifleDamagePer = 0.0f;
  VELK_FIELD int32_t rifleBulletReplace = 0;
  VELK_FIELD float rifleReplaceBulletDamagePer = 0.0f;
  VELK_FIELD float rifleWeaponAttackPer = 0.0f;
  VELK_FIELD float rifleWeaponAttackFixed = 0.0f;
  VELK_FIELD float rifleAmmunitionNumberPer = 0.0f;
  VELK_FIELD bool rifleScattering = false;
  VELK_FIELD float snipeDamagePer = 0.0f;
  VELK_FIELD float snipeAmmunitionNumberPer = 0.0f;
  VELK_FIELD float shotgunDamagePer = 0.0f;
  VELK_FIELD float shotgunRepelPer = 0.0f;
  VELK_FIELD float shotgunAmmunitionNumberPer = 0.0f;
  VELK_FIELD int32_t shotgunDamageAddBuffId = 0;
  VELK_FIELD float flamethrowerDamagePer = 0.0f;
  VELK_FIELD float flamethrowerFillingTimePer = 0.0f;
  VELK_FIELD float flamethrowerAmmunitionNumberPer = 0.0f;
  VELK_FIELD float flamethrowerDamageToZergPer = 0.0f;
  VELK_FIELD float laserGunDamagePer = 0.0f;
  VELK_FIELD float laserGunPowerStorageEffectPer = 0.0f;
  VELK_FIELD int32_t laserGunPowerStorageMaxAddBuffId = 0;
  /// 1 or more: the character cannot be selected as a target.
  VELK_FIELD int32_t cannotBeSelected = 0;
  /// 1 or more: the character is confused.
  VELK_FIELD int32_t confusion = 0;

  /// The shared neutral set of damage without an attacking character; never to be changed.
  VELK_PROPERTY static PropertyInfo* GetEmpty();

  /// trunc(ratio x ((1 + hpPer / 10,000) x hp + hpFixed)), saturating.
  VELK_PROPERTY int32_t GetHPLimit() const;
  /// Sets the base `hp`, not the limit.
  VELK_PROPERTY void SetHPLimit(int32_t value) { hp = value; }
  VELK_PROPERTY float GetAttackSpeedMultiply() const {
    return 1.0f + attackSpeedPerAnim / 10000.0f;
  }
  VELK_PROPERTY float GetPowerMultiple() const { return 1.0f + powerGetPer / 10000.0f; }
  /// The level's initial pickup range grown by `absorbItemRangePer`.
  VELK_PROPERTY float GetAbsorbItemRange() const;

  /// (moveSpeed + extra) scaled by the speed percentages, never below 0.
  float GetMoveSpeed(float extra) const;
  void SetRatio(float value) { ratio = value; }
  /// A new set equal to this one, with `ratio` 1.
  velk::Ref<PropertyInfo> Clone() const;
  /// Every number 0, `ratio` included; `rifleScattering` kept.
  void Zero();
  /// Adds every field of `other` into this set (not `ratio`) and returns this set.
  PropertyInfo* Add(const PropertyInfo& other);
  VELK_NATIVE PropertyInfo& operator+=(const PropertyInfo& other) {
    Add(other);
    return *this;
  }
  /// Adds weapon set `weapon`, its attack bounds scaled by this set's weapon-attack bonuses; the
  /// weapon set is never changed. Returns this set.
  PropertyInfo* AddWeaponProperty(int32_t gunType, const PropertyInfo& weapon);
};

/// Hit points, or a change of them (negative: damage).
class VELK_REFLECT ChaResource : public velk::Object {
 public:
  ChaResource() = default;
  /// Only `hp` is kept; ammunition and shield are accepted for the callers' sake.
  ChaResource(int32_t hp, int32_t ammo, int32_t shield) : hp(hp) {}

  VELK_FIELD int32_t hp = 0;

  /// The shared resource of 0 hit points.
  VELK_PROPERTY static ChaResource* GetNull();

  bool Enough(const ChaResource& requirement) const { return hp >= requirement.hp; }
  /// A new resource of the summed hit points, saturating.
  velk::Ref<ChaResource> Plus(const ChaResource& other) const;
  /// A new resource of floor(hp x factor), saturating.
  velk::Ref<ChaResource> Times(float factor) const;
  /// this + other x -1.
  velk::Ref<ChaResource> Minus(const ChaResource& other) const;
};

}  // namespace Velk::ShootingGame
