#include "shooting/runtime/character/property_info.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/base/convert.h"

namespace Velk::ShootingGame {

namespace {

int32_t SaturatingAdd(int32_t a, int32_t b) {
  const int64_t sum = int64_t(a) + int64_t(b);
  return int32_t(std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(),
                                     std::numeric_limits<int32_t>::max()));
}

/// Every summed field, named once: the addition and `Zero` walk the same list.
template <class F>
void ForEachSummed(PropertyInfo& a, const PropertyInfo& b, F&& sum) {
  sum(a.hp, b.hp);
  sum(a.hpFixed, b.hpFixed);
  sum(a.hpPer, b.hpPer);
  sum(a.attackLower, b.attackLower);
  sum(a.attackUpper, b.attackUpper);
  sum(a.attackPer, b.attackPer);
  sum(a.attackFixed, b.attackFixed);
  sum(a.shield, b.shield);
  sum(a.critPer, b.critPer);
  sum(a.resistancePer, b.resistancePer);
  sum(a.critDamagePer, b.critDamagePer);
  sum(a.weaponAttack, b.weaponAttack);
  sum(a.weaponAttackPer, b.weaponAttackPer);
  sum(a.finalDamagePer, b.finalDamagePer);
  sum(a.finalDamageReducePer, b.finalDamageReducePer);
  sum(a.moveSpeed, b.moveSpeed);
  sum(a.moveSpeedPer, b.moveSpeedPer);
  sum(a.moveSpeedPerAnim, b.moveSpeedPerAnim);
  sum(a.attackSpeedPerAnim, b.attackSpeedPerAnim);
  sum(a.leechPer, b.leechPer);
  sum(a.cdReductionPer, b.cdReductionPer);
  sum(a.powerConsumeReductionFixed, b.powerConsumeReductionFixed);
  sum(a.powerConsumeProbabilityReturn, b.powerConsumeProbabilityReturn);
  sum(a.immune, b.immune);
  sum(a.injuredPerLimit, b.injuredPerLimit);
  sum(a.normalAttackWithTargetHPPer, b.normalAttackWithTargetHPPer);
  sum(a.powerGetPer, b.powerGetPer);
  sum(a.finalDamagePerToBoss, b.finalDamagePerToBoss);
  sum(a.trailingEjectionWall, b.trailingEjectionWall);
  sum(a.absorbItemRangePer, b.absorbItemRangePer);
  sum(a.rifleDamagePer, b.rifleDamagePer);
  sum(a.rifleBulletReplace, b.rifleBulletReplace);
  sum(a.rifleReplaceBulletDamagePer, b.rifleReplaceBulletDamagePer);
  sum(a.rifleWeaponAttackPer, b.rifleWeaponAttackPer);
  sum(a.rifleWeaponAttackFixed, b.rifleWeaponAttackFixed);
  sum(a.rifleAmmunitionNumberPer, b.rifleAmmunitionNumberPer);
  sum(a.snipeDamagePer, b.snipeDamagePer);
  sum(a.snipeAmmunitionNumberPer, b.snipeAmmunitionNumberPer);
  sum(a.shotgunDamagePer, b.shotgunDamagePer);
  sum(a.shotgunRepelPer, b.shotgunRepelPer);
  sum(a.shotgunAmmunitionNumberPer, b.shotgunAmmunitionNumberPer);
  sum(a.shotgunDamageAddBuffId, b.shotgunDamageAddBuffId);
  sum(a.flamethrowerDamagePer, b.flamethrowerDamagePer);
  sum(a.flamethrowerFillingTimePer, b.flamethrowerFillingTimePer);
  sum(a.flamethrowerAmmunitionNumberPer, b.flamethrowerAmmunitionNumberPer);
  sum(a.flamethrowerDamageToZergPer, b.flamethrowerDamageToZergPer);
  sum(a.laserGunDamagePer, b.laserGunDamagePer);
  sum(a.laserGunPowerStorageEffectPer, b.laserGunPowerStorageEffectPer);
  sum(a.laserGunPowerStorageMaxAddBuffId, b.laserGunPowerStorageMaxAddBuffId);
  sum(a.cannotBeSelected, b.cannotBeSelected);
  sum(a.confusion, b.confusion);
}

struct Summer {
  void operator()(int32_t& a, int32_t b) const { a = SaturatingAdd(a, b); }
  void operator()(float& a, float b) const { a += b; }
};

struct Zeroer {
  void operator()(int32_t& a, int32_t) const { a = 0; }
  void operator()(float& a, float) const { a = 0.0f; }
};

}  // namespace

PropertyInfo* PropertyInfo::GetEmpty() {
  static velk::Ref<PropertyInfo> empty = velk::MakeRef<PropertyInfo>();
  return empty.Get();
}

int32_t PropertyInfo::GetHPLimit() const {
  const float limit = ratio * ((1.0f + hpPer / 10000.0f) * float(hp) + float(hpFixed));
  return velk::TruncToInt(limit);
}

float PropertyInfo::GetAbsorbItemRange() const {
  // TODO(shooting/runtime): ShootRoguelikeManager::Instance()->GetInitalAbsorbItemRange() * factor
  return 0.0f * (1.0f + absorbItemRangePer / 10000.0f);
}

float PropertyInfo::GetMoveSpeed(float extra) const {
  const float share = std::max((moveSpeedPer + moveSpeedPerAnim) / 10000.0f, -1.0f);
  return (moveSpeed + extra) * (1.0f + share);
}

velk::Ref<PropertyInfo> PropertyInfo::Clone() const {
  auto clone = velk::MakeRef<PropertyInfo>();
  clone->Add(*this);
  return clone;
}

void PropertyInfo::Zero() {
  ForEachSummed(*this, *this, Zeroer{});
  ratio = 0.0f;
}

PropertyInfo* PropertyInfo::Add(const PropertyInfo& other) {
  if (&other == this) {
    const velk::Ref<PropertyInfo> copy = Clone();
    return Add(*copy);
  }
  ForEachSummed(*this, other, Summer{});
  rifleScattering = rifleScattering || other.rifleScattering;
  return this;
}

PropertyInfo* PropertyInfo::AddWeaponProperty(int32_t gunType, const PropertyInfo& weapon) {
  constexpr int32_t kRifle = 2;
  float fixed = weaponAttack;
  float per = weaponAttackPer;
  if (gunType == kRifle) {
    fixed += rifleWeaponAttackFixed;
    per += rifleWeaponAttackPer;
  }
  if (fixed == 0.0f && per == 0.0f) return Add(weapon);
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
  return velk::MakeRef<ChaResource>(velk::FloorToInt(float(hp) * factor), 0, 0);
}

velk::Ref<ChaResource> ChaResource::Minus(const ChaResource& other) const {
  return Plus(*other.Times(-1.0f));
}

}  // namespace Velk::ShootingGame
