#include "shooting/runtime/combat/damage_manager.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>

#include "core/logging/logger.h"
#include "engine/base/convert.h"
#include "engine/base/error.h"
#include "script/lua_manager.h"
#include "shooting/events/shoot_script_functions.h"
#include "shooting/runtime/bullet/weapon_info.h"
#include "shooting/runtime/character/cha_state.h"
#include "shooting/runtime/character/character_info.h"
#include "shooting/runtime/character/character_manager.h"
#include "shooting/runtime/character/property_info.h"
#include "shooting/runtime/level/shoot_roguelike_manager.h"
#include "shooting/skills/base_buff_obj.h"
#include "shooting/skills/base_skill_obj.h"

namespace Velk::ShootingGame {
namespace {

/// The damage formula gave nothing (missing, or failed): the record is dropped.
class FormulaGaveNothing : public velk::ScriptError {
 public:
  using velk::ScriptError::ScriptError;
};

/// The companions of the roguelike items 300401 and 300501, whose damage is also booked under
/// the item.
constexpr int32_t kDroneConfigA = 299996;
constexpr int32_t kDroneItemA = 300401;
constexpr int32_t kDroneConfigB = 299997;
constexpr int32_t kDroneItemB = 300501;

int32_t ClampToInt(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

/// The character still lives the life it had when the record was queued.
ChaState* SameLife(const velk::Ref<ChaState>& character, int32_t chaId) {
  ChaState* alive = character.Get();
  return alive && alive->chaId == chaId ? alive : nullptr;
}

/// Resolved records kept for reuse, at most; beyond them a record goes when its holders do.
constexpr size_t kMaxSpareRecords = 1024;
/// Kept records looked at for one that nobody else holds, at most, per record queued.
constexpr size_t kSpareLookups = 8;
/// Records made when the level starts.
constexpr size_t kRecordsAhead = 512;

/// Writes a record anew, as the constructor makes one.
void Renew(DamageInfo& d, ChaState* attacker, PropertyInfo* attackProp, ChaState* defender,
           int32_t fixedDamage, float damagePer, EDamageType damageType, bool isHeal) {
  d.attacker = velk::Ref<ChaState>(attacker);
  d.attackProp = velk::Ref<PropertyInfo>(attackProp);
  d.defender = velk::Ref<ChaState>(defender);
  d.fixedDamage = fixedDamage;
  d.damagePer = damagePer;
  d.isHeal = isHeal;
  d.weaponId = 0;
  d.rdmAttack = 0;
  d.damageType = damageType;
  d.damageId = 0;
  d.attackerChaId = attacker ? attacker->chaId : 0;
  d.defenderChaId = defender ? defender->chaId : 0;
}

bool IsMonster(int32_t chaType) {
  return chaType == int32_t(EChaType::NormalEnemy) || chaType == int32_t(EChaType::EliteEnemy) ||
         chaType == int32_t(EChaType::BossEnemy);
}

// The hooks may add, replace or remove buffs and skills, or kill the holder: the ordered maps
// skip what was removed during the walk, and each hook's object is held while it runs.
template <class F>
void ForEachBuff(ChaState* character, F&& visit) {
  for (auto it = character->buffs.begin(); it != character->buffs.end(); ++it) {
    velk::Ref<BaseBuffObj> buff = it->value;
    if (buff) visit(*buff);
  }
}

template <class F>
void ForEachRunningSkill(ChaState* character, F&& visit) {
  for (auto it = character->skills.begin(); it != character->skills.end(); ++it) {
    velk::Ref<BaseSkillObj> skill = it->value;
    if (skill && skill->isRunning) visit(*skill);
  }
}

}  // namespace

DamageInfo::DamageInfo(ChaState* attacker, PropertyInfo* attackProp, ChaState* defender,
                       int32_t fixedDamage, float damagePer, EDamageType damageType, bool isHeal)
    : attacker(attacker),
      attackProp(attackProp),
      defender(defender),
      fixedDamage(fixedDamage),
      damagePer(damagePer),
      isHeal(isHeal),
      damageType(damageType),
      attackerChaId(attacker ? attacker->chaId : 0),
      defenderChaId(defender ? defender->chaId : 0) {}

DamageInfo::~DamageInfo() = default;

int32_t DamageInfo::DamageValue(bool asHeal) { return DamageUtils::DamageValue(this, asHeal); }

void DamageVerify::AddOneDamage(int32_t damage) {
  totalDamage = ClampToInt(int64_t{totalDamage} + damage);
  damageCount = ClampToInt(int64_t{damageCount} + 1);
  if (damage > maxDamage) maxDamage = damage;
  if (minDamage == 0 || damage < minDamage) minDamage = damage;
}

int32_t DamageUtils::DamageValue(DamageInfo* damageInfo, bool asHeal) {
  // The results of one hit keep their storage for the next; a formula that resolves damage
  // itself (and so calls here again) gets a list of its own.
  static velk::LuaValueList kept;
  static bool keptInUse = false;
  const std::array<velk::LuaValue, 2> args{velk::LuaValue(velk::Ref<velk::Object>(damageInfo)),
                                           velk::LuaValue(asHeal)};
  velk::LuaValueList own;
  velk::LuaValueList& results = keptInUse ? own : kept;
  const bool usesKept = &results == &kept;
  keptInUse = true;
  struct Release {
    velk::LuaValueList& results;
    bool usesKept;
    ~Release() {
      results.clear();
      if (usesKept) keptInUse = false;
    }
  } release{results, usesKept};
  if (!ShootScriptFunctions::CallInto(ShootScriptFunctions::kDamageValue, args, results)) {
    throw FormulaGaveNothing("the damage formula gave no answer");
  }
  if (results.empty() || results.front().IsNil()) return 0;
  return LuaManager::Instance()->ToNative<int32_t>(results.front());
}

DamageManager::DamageManager() = default;
DamageManager::~DamageManager() = default;

void DamageManager::DoAwake() {
  killMonsterCount = 0;
  _damageVerifiesDic.clear();
  _spareRecords.clear();
  // Made at the level start rather than in its busiest frames, when every weapon of a run hits a
  // wave at once while the scripts' collector still holds the records of the frames before.
  damageInfos.reserve(kRecordsAhead);
  _spareRecords.reserve(kRecordsAhead);
  while (_spareRecords.size() < kRecordsAhead) {
    _spareRecords.push_back(
        velk::MakeRef<DamageInfo>(nullptr, nullptr, nullptr, 0, 0.0f, EDamageType::Attack, false));
  }
  _spareCursor = 0;
}

void DamageManager::Dispose() {
  damageInfos.clear();
  _spareRecords.clear();
}

DamageInfo* DamageManager::DoDamage(ChaState* attacker, PropertyInfo* attackProp, ChaState* target,
                                    int32_t fixedDamage, float damagePer, EDamageType damageType,
                                    bool isHeal) {
  velk::Ref<DamageInfo> record = TakeSpareRecord();
  if (record) {
    Renew(*record, attacker, attackProp, target, fixedDamage, damagePer, damageType, isHeal);
  } else {
    record = velk::MakeRef<DamageInfo>(attacker, attackProp, target, fixedDamage, damagePer,
                                       damageType, isHeal);
  }
  damageInfos.push_back(record);
  return record.Get();
}

velk::Ref<DamageInfo> DamageManager::TakeSpareRecord() {
  const size_t lookups = std::min(_spareRecords.size(), kSpareLookups);
  for (size_t i = 0; i < lookups; ++i) {
    if (_spareCursor >= _spareRecords.size()) _spareCursor = 0;
    velk::Ref<DamageInfo>& spare = _spareRecords[_spareCursor];
    if (spare->RefCount() == 1) {
      velk::Ref<DamageInfo> taken = std::move(spare);
      spare = std::move(_spareRecords.back());
      _spareRecords.pop_back();
      return taken;
    }
    ++_spareCursor;
  }
  return nullptr;
}

velk::Ref<ChaResource> DamageManager::HpChange(int32_t hp) {
  // A patched `ModResource` may have handed the last change to a script that keeps it.
  if (!_hpChange || _hpChange->RefCount() != 1) {
    _hpChange = velk::MakeRef<ChaResource>(hp, 0, 0);
  } else {
    _hpChange->hp = hp;
  }
  return _hpChange;
}

void DamageManager::DoUpdate() {
  // Newest first: what a record's hooks queue is resolved right after it, before older records.
  while (!damageInfos.empty()) {
    size_t index = damageInfos.size() - 1;
    velk::Ref<DamageInfo> record = damageInfos[index];
    try {
      DealWithDamage(record.Get());
    } catch (const FormulaGaveNothing&) {
      // Dropped as well; why the formula gave nothing was logged where it was called.
    } catch (const std::exception& error) {
      // A record that fails is dropped, never left queued for ever.
      Logger::LogError(fmt::format("DamageManager: a damage record failed: {}", error.what()));
    }
    // The level may have been torn down by a script event inside the resolution.
    if (!IsAlive()) return;
    if (index < damageInfos.size() && damageInfos[index] == record) {
      damageInfos.erase(damageInfos.begin() + static_cast<std::ptrdiff_t>(index));
    } else {
      auto found = std::find(damageInfos.begin(), damageInfos.end(), record);
      if (found != damageInfos.end()) damageInfos.erase(found);
    }
    if (_spareRecords.size() < kMaxSpareRecords) _spareRecords.push_back(std::move(record));
  }
  // The scripts' formula sees every record, and their collector lets it go some frames later: the
  // records free by now go behind those still held, where the next hits look first, so that a
  // burst of hits finds them however many are still held.
  const auto held =
      std::partition(_spareRecords.begin(), _spareRecords.end(),
                     [](const velk::Ref<DamageInfo>& spare) { return spare->RefCount() != 1; });
  _spareCursor = size_t(held - _spareRecords.begin());
}

std::vector<velk::Ref<DamageVerify>> DamageManager::GetLevelDamageInfo() const {
  std::vector<velk::Ref<DamageVerify>> list;
  list.reserve(_damageVerifiesDic.size());
  for (const auto& [weaponId, verify] : _damageVerifiesDic)
    list.push_back(verify);
  return list;
}

void DamageManager::DealWithDamage(DamageInfo* d) {
  ChaState* defender = SameLife(d->defender, d->defenderChaId);
  if (!defender || defender->IsDead) return;
  ChaState* attacker = SameLife(d->attacker, d->attackerChaId);
  velk::Ref<ChaState> keepDefender(defender);
  velk::Ref<ChaState> keepAttacker(attacker);

  if (attacker) {
    ForEachBuff(attacker, [d](BaseBuffObj& buff) { buff.OnHitBefore(d); });
    ForEachRunningSkill(attacker, [d](BaseSkillObj& skill) { skill.OnHitBefore(d); });
  }
  ForEachBuff(defender, [d](BaseBuffObj& buff) { buff.OnBeHurtBefore(d); });
  ForEachRunningSkill(defender, [d](BaseSkillObj& skill) { skill.OnBeHurtBefore(d); });

  const bool asHeal = d->IsHeal();
  int32_t amount = d->DamageValue(asHeal);

  PropertyInfo* defenderProp = defender->GetProperty();
  if (!asHeal &&
      (defender->GetImmuneTime() > 0.0f || (defenderProp && defenderProp->immune >= 1))) {
    return;
  }

  bool burning = false;
  if (d->weaponId >= 1) {
    WeaponInfo* weapon = CharacterManager::Instance()->GetWeaponConfigById(d->weaponId);
    burning = weapon && weapon->gunType == EGunType::Flamethrower;
  }

  if (attacker) {
    ForEachBuff(attacker, [d, &amount](BaseBuffObj& buff) { buff.OnHitAfter(d, amount); });
  }
  ForEachBuff(defender, [d, &amount](BaseBuffObj& buff) { buff.OnBeHurtAfter(d, amount); });

  PropertyInfo* attackerProp = attacker ? attacker->GetProperty() : nullptr;
  if (attackerProp && d->damageType == EDamageType::Attack && amount > 0 &&
      attackerProp->normalAttackWithTargetHPPer > 0.0f) {
    int32_t limit = defenderProp ? defenderProp->GetHPLimit() : 0;
    double bonus = double(attackerProp->normalAttackWithTargetHPPer) * limit / 10000.0;
    amount = ClampToInt(int64_t{amount} + velk::TruncToInt64(bonus));
  }

  // The negated amount of a damage saturates rather than overflow.
  int32_t change = asHeal ? amount : ClampToInt(-int64_t{amount});
  velk::Ref<ChaResource> resource = HpChange(change);
  defender->ModResource(resource.Get(), burning);
  resource = nullptr;

  if (defender->characterInfo.camp == int32_t(ECamp::Enemy) && attacker) {
    ShootRoguelikeManager* roguelike = ShootRoguelikeManager::Instance();
    if (attacker->characterInfo.chaType == int32_t(EChaType::MainPlayer)) {
      roguelike->AddDamageStatistics(d->damageId, amount);
    }
    if (attacker->characterInfo.id == kDroneConfigA) {
      roguelike->AddDamageStatistics(kDroneItemA, amount);
    }
    if (attacker->characterInfo.id == kDroneConfigB) {
      roguelike->AddDamageStatistics(kDroneItemB, amount);
    }
  }

  if (attacker && attackerProp && !asHeal && amount > 0 && attackerProp->leechPer > 0.0f) {
    int32_t leech = velk::FloorToInt(attackerProp->leechPer / 10000.0f * float(amount));
    velk::Ref<ChaResource> heal = HpChange(leech);
    attacker->ModResource(heal.Get(), false);
  }

  if (!defender->GetAttackTarget() && defender->CheckCanAttack()) {
    defender->SetAttackTarget(attacker);
  }

  if (attacker && !asHeal && d->weaponId > 0) {
    int32_t type = attacker->characterInfo.chaType;
    if (type == int32_t(EChaType::MainPlayer) || type == int32_t(EChaType::TeamPlayer)) {
      velk::Ref<DamageVerify>& verify = _damageVerifiesDic[d->weaponId];
      if (!verify) verify = velk::MakeRef<DamageVerify>(d->weaponId, attacker->characterInfo.id);
      verify->AddOneDamage(amount);
    }
  }

  if (IsMonster(defender->characterInfo.chaType) && defender->IsDead) {
    ++killMonsterCount;
  }
}

}  // namespace Velk::ShootingGame
