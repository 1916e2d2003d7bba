/*
 * Combines character stats by walking one table of member pointers, so addition, cloning and
 * zeroing agree on which fields they touch. Weapon stats pass through a scaling step before
 * joining the same addition, and the getters derive hit points, pickup range and speed from the
 * sums on each call. Percentage fields count in ten-thousandths, so 10000 means 100%. The resource
 * arithmetic at the end returns new objects and leaves its operands alone.
 */
#include "shooting/runtime/character/property_info.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/base/convert.h"
#include "shooting/runtime/level/shoot_roguelike_manager.h"

namespace Velk::ShootingGame {

namespace {

int32_t SaturatingAdd(int32_t a, int32_t b) {
  // The sum is taken in 64 bits because signed 32-bit overflow is undefined; 2147483647 + 1 stays
  // 2147483647.
  const int64_t sum = int64_t(a) + int64_t(b);
  return int32_t(std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(),
                                     std::numeric_limits<int32_t>::max()));
}

/// Every summed field: the addition and `Zero` walk the same list. `ratio` and
/// `rifleScattering` are handled apart.
struct Field {
  const char* name;
  // Each table entry sets one of the two pointers, and the null one tells the loops to skip that
  // type.
  int32_t PropertyInfo::*whole = nullptr;
  float PropertyInfo::*number = nullptr;
};

#define VELK_WHOLE(f) \
  Field { #f, &PropertyInfo::f, nullptr }
#define VELK_NUMBER(f) \
  Field { #f, nullptr, &PropertyInfo::f }

// A summed stat missing here would be skipped by `Add` and `Zero`, and so lost in every `Clone`.
const Field kFields[] = {
    VELK_WHOLE(hp),
    VELK_WHOLE(hpFixed),
    VELK_NUMBER(hpPer),
    VELK_WHOLE(attackLower),
    VELK_WHOLE(attackUpper),
    VELK_NUMBER(attackPer),
    VELK_NUMBER(attackFixed),
    VELK_WHOLE(shield),
    VELK_NUMBER(critPer),
    VELK_NUMBER(resistancePer),
    VELK_NUMBER(critDamagePer),
    VELK_NUMBER(weaponAttack),
    VELK_NUMBER(weaponAttackPer),
    VELK_NUMBER(finalDamagePer),
    VELK_NUMBER(finalDamageReducePer),
    VELK_NUMBER(moveSpeed),
    VELK_NUMBER(moveSpeedPer),
    VELK_NUMBER(moveSpeedPerAnim),
    VELK_NUMBER(attackSpeedPerAnim),
    VELK_NUMBER(leechPer),
    VELK_NUMBER(cdReductionPer),
    VELK_WHOLE(powerConsumeReductionFixed),
    VELK_WHOLE(powerConsumeProbabilityReturn),
    VELK_WHOLE(immune),
    VELK_NUMBER(injuredPerLimit),
    VELK_NUMBER(normalAttackWithTargetHPPer),
    VELK_NUMBER(powerGetPer),
    VELK_NUMBER(finalDamagePerToBoss),
    VELK_WHOLE(trailingEjectionWall),
    VELK_NUMBER(absorbItemRangePer),
    VELK_NUMBER(rifleDamagePer),
    VELK_WHOLE(rifleBulletReplace),
    VELK_NUMBER(rifleReplaceBulletDamagePer),
    VELK_NUMBER(rifleWeaponAttackPer),
    VELK_NUMBER(rifleWeaponAttackFixed),
    VELK_NUMBER(rifleAmmunitionNumberPer),
    VELK_NUMBER(snipeDamagePer),
    VELK_NUMBER(snipeAmmunitionNumberPer),
    VELK_NUMBER(shotgunDamagePer),
    VELK_NUMBER(shotgunRepelPer),
    VELK_NUMBER(shotgunAmmunitionNumberPer),
    VELK_WHOLE(shotgunDamageAddBuffId),
    VELK_NUMBER(flamethrowerDamagePer),
    VELK_NUMBER(flamethrowerFillingTimePer),
    VELK_NUMBER(flamethrowerAmmunitionNumberPer),
    VELK_NUMBER(flamethrowerDamageToZergPer),
    VELK_NUMBER(laserGunDamagePer),
    VELK_NUMBER(laserGunPowerStorageEffectPer),
    VELK_WHOLE(laserGunPowerStorageMaxAddBuffId),
    VELK_WHOLE(cannotBeSelected),
    VELK_WHOLE(confusion),
};

#undef VELK_WHOLE
#undef VELK_NUMBER

}  // namespace

// One shared instance, owned by the static reference; a write through the pointer would show up
// for each later caller.
PropertyInfo* PropertyInfo::GetEmpty() {
  static velk::Ref<PropertyInfo> empty = velk::MakeRef<PropertyInfo>();
  return empty.Get();
}

int32_t PropertyInfo::GetHPLimit() const {
  // `hpPer` scales only `hp`, while `ratio` scales the whole: hp 1000, hpPer 2000, hpFixed 50 and
  // ratio 0.5 give 0.5 * (1200 + 50) = 625.
  const float limit = ratio * ((1.0f + hpPer / 10000.0f) * float(hp) + float(hpFixed));
  return velk::TruncToInt(limit);
}

float PropertyInfo::GetAbsorbItemRange() const {
  // Without a level there is no range to grow.
  ShootRoguelikeManager* roguelike = ShootRoguelikeManager::TryInstance();
  const float initial = roguelike ? roguelike->GetInitalAbsorbItemRange() : 0.0f;
  return initial * (1.0f + absorbItemRangePer / 10000.0f);
}

float PropertyInfo::GetMoveSpeed(float extra) const {
  // The floor of -1 stops the speed at zero instead of reversing it: a total of -12000 gives a
  // share of -1.
  const float share = std::max((moveSpeedPer + moveSpeedPerAnim) / 10000.0f, -1.0f);
  return (moveSpeed + extra) * (1.0f + share);
}

velk::Ref<PropertyInfo> PropertyInfo::Clone() const {
  auto clone = velk::MakeRef<PropertyInfo>();
  // Adding onto a new object copies correctly only while the summed fields start at zero. `ratio`
  // is not carried over.
  clone->Add(*this);
  return clone;
}

void PropertyInfo::Zero() {
  for (const Field& field : kFields) {
    if (field.whole) this->*field.whole = 0;
    if (field.number) this->*field.number = 0.0f;
  }
  // `Add` never touches `ratio`, so `GetHPLimit` stays 0 after this until `ratio` is set again.
  ratio = 0.0f;
}

PropertyInfo* PropertyInfo::Add(const PropertyInfo& other) {
  if (&other == this) {
    // The clone is a different object, so the nested call takes the normal path, and the local
    // reference keeps it alive meanwhile.
    const velk::Ref<PropertyInfo> copy = Clone();
    return Add(*copy);
  }
  for (const Field& field : kFields) {
    if (field.whole) this->*field.whole = SaturatingAdd(this->*field.whole, other.*field.whole);
    if (field.number) this->*field.number += other.*field.number;
  }
  // Flags combine by OR, so adding can turn this on but never off.
  rifleScattering = rifleScattering || other.rifleScattering;
  return this;
}

// The bonuses are read from this object before the weapon is added, so the weapon's own bonus
// fields don't affect its own attack. With fixed 10 and per 5000, an attack of 50 becomes 10 + 50
// * 1.5 = 85.
PropertyInfo* PropertyInfo::AddWeaponProperty(int32_t gunType, const PropertyInfo& weapon) {
  constexpr int32_t kRifle = 2;
  float fixed = weaponAttack;
  float per = weaponAttackPer;
  if (gunType == kRifle) {
    fixed += rifleWeaponAttackFixed;
    per += rifleWeaponAttackPer;
  }
  if (fixed == 0.0f && per == 0.0f) return Add(weapon);
  // Scaling works on a clone because the caller's weapon record must stay unchanged; fields other
  // than the two attack bounds are added unscaled.
  const velk::Ref<PropertyInfo> scaled = weapon.Clone();
  const float factor = 1.0f + per / 10000.0f;
  scaled->attackLower = velk::TruncToInt(fixed + float(weapon.attackLower) * factor);
  scaled->attackUpper = velk::TruncToInt(fixed + float(weapon.attackUpper) * factor);
  return Add(*scaled);
}

ChaResource* ChaResource::GetNull() {
  static velk::Ref<ChaResource> null = velk::MakeRef<ChaResource>();
  return null.Get();
}

velk::Ref<ChaResource> ChaResource::Plus(const ChaResource& other) const {
  return velk::MakeRef<ChaResource>(SaturatingAdd(hp, other.hp), 0, 0);
}

velk::Ref<ChaResource> ChaResource::Times(float factor) const {
  // Rounds down, not toward zero: 5 times -0.5 gives -3.
  return velk::MakeRef<ChaResource>(velk::FloorToInt(float(hp) * factor), 0, 0);
}

velk::Ref<ChaResource> ChaResource::Minus(const ChaResource& other) const {
  // Subtracts by adding the negated amount, so the result saturates as in `Plus` and may be
  // negative: 30 minus 100 gives -70.
  return Plus(*other.Times(-1.0f));
}

}  // namespace Velk::ShootingGame
