// One queued damage or heal of the shooting game, and the per-weapon statistics of a level. The
// damage manager owns the queue; the scripts receive a record whole (the damage formula reads its
// fields by name) and may keep it.
#pragma once

#include <cstdint>

#include "engine/base/object.h"
#include "engine/reflect/macros.h"

namespace Velk::ShootingGame {

class ChaState;
class PropertyInfo;

enum class VELK_REFLECT EDamageType : int32_t { Attack = 0, Skill = 1 };

/// The record keeps the attacker's attribute set as it was when queued, even when the attacker's
/// attributes are rebuilt before the queue resolves, and keeps the characters it names alive.
class VELK_REFLECT DamageInfo : public velk::Object {
 public:
  DamageInfo(ChaState* attacker, PropertyInfo* attackProp, ChaState* defender, int32_t fixedDamage,
             float damagePer, EDamageType damageType, bool isHeal);
  ~DamageInfo() override;

  bool IsHeal() const { return isHeal; }
  /// The amount by the scripts' damage formula.
  int32_t DamageValue(bool asHeal);

  /// The source; may be null.
  VELK_FIELD velk::Ref<ChaState> attacker;
  /// The attribute set to compute with.
  VELK_FIELD velk::Ref<PropertyInfo> attackProp;
  VELK_FIELD velk::Ref<ChaState> defender;
  VELK_FIELD int32_t fixedDamage = 0;
  /// In 1/10,000.
  VELK_FIELD float damagePer = 0.0f;
  VELK_FIELD bool isHeal = false;
  /// The source weapon's config id; 0 otherwise.
  VELK_FIELD int32_t weaponId = 0;
  VELK_FIELD int32_t rdmAttack = 0;
  VELK_FIELD EDamageType damageType = EDamageType::Attack;
  /// The key of the roguelike statistics of the source.
  VELK_FIELD int32_t damageId = 0;

  /// The runtime ids the two characters had when the record was queued: a character reused for
  /// another life since then no longer matches.
  VELK_NATIVE int32_t attackerChaId = 0;
  VELK_NATIVE int32_t defenderChaId = 0;
};

/// The statistics of one weapon over a level.
class VELK_REFLECT DamageVerify : public velk::Object {
 public:
  DamageVerify(int32_t weaponid, int32_t heroid) : weaponid(weaponid), heroid(heroid) {}

  void AddOneDamage(int32_t damage);

  VELK_FIELD int32_t weaponid = 0;
  /// Clamped to the 32-bit range.
  VELK_FIELD int32_t totalDamage = 0;
  VELK_FIELD int32_t damageCount = 0;
  VELK_FIELD int32_t maxDamage = 0;
  /// 0 while nothing is recorded; an amount of 0 leaves it so.
  VELK_FIELD int32_t minDamage = 0;
  /// The config id of the character that first used the weapon in the level.
  VELK_FIELD int32_t heroid = 0;
};

}  // namespace Velk::ShootingGame
