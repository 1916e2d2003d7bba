// The one queue of damage and healing between the characters of a shooting level. Bullets, skills
// and buffs queue records; once a frame, after every other combat manager, the queue resolves
// newest first through the buffs' and running skills' hooks of both sides and the scripts' damage
// formula, then changes hit points and keeps the level's statistics. A per-level singleton
// component, woken, updated and destroyed by the level runtime.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "core/framework/mono_singleton.h"
#include "engine/base/object.h"
#include "engine/reflect/macros.h"
#include "shooting/runtime/combat/damage_info.h"

namespace Velk::ShootingGame {

class ChaResource;
class ChaState;
class PropertyInfo;

/// The call into the scripts' damage formula.
class VELK_REFLECT DamageUtils {
 public:
  DamageUtils() = default;

  /// The scripts' "DamageValue" for the record. Throws `ScriptError` when the call fails, so that
  /// the queue can drop the record.
  static int32_t DamageValue(DamageInfo* damageInfo, bool asHeal);
};

class VELK_REFLECT DamageManager : public MonoSingleton<DamageManager> {
 public:
  DamageManager();
  ~DamageManager() override;

  void DoAwake();
  /// Drops what is still queued: a script may hold the ended manager.
  void Dispose() override;
  /// Resolves the queue.
  void DoUpdate();
  /// Queues one record and returns it, so that the caller may still set `weaponId` or `damageId`.
  DamageInfo* DoDamage(ChaState* attacker, PropertyInfo* attackProp, ChaState* target,
                       int32_t fixedDamage, float damagePer, EDamageType damageType, bool isHeal);
  VELK_PROPERTY int32_t GetKillMonsterCount() const { return killMonsterCount; }
  /// Every weapon's statistics, in weapon id order.
  std::vector<velk::Ref<DamageVerify>> GetLevelDamageInfo() const;
  VELK_NATIVE size_t QueuedCount() const { return damageInfos.size(); }

 private:
  void DealWithDamage(DamageInfo* d);
  /// A resolved record that nobody else holds any more (a script may keep one), or null.
  velk::Ref<DamageInfo> TakeSpareRecord();
  /// A change of `hp` hit points for `ModResource`: the kept one when nobody else holds it.
  velk::Ref<ChaResource> HpChange(int32_t hp);

  std::vector<velk::Ref<DamageInfo>> damageInfos;
  int32_t killMonsterCount = 0;
  std::map<int32_t, velk::Ref<DamageVerify>> _damageVerifiesDic;
  /// Resolved records, made afresh for later hits once only this list holds them, so that a warm
  /// level queues damage without allocating.
  std::vector<velk::Ref<DamageInfo>> _spareRecords;
  size_t _spareCursor = 0;
  velk::Ref<ChaResource> _hpChange;
};

}  // namespace Velk::ShootingGame
