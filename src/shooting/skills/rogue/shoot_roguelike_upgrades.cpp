/*
 * Turns level rows into guns, attribute bonuses, modifier shares and a timed heal, and runs the
 * one-shot item buffs. The upgrades take their numbers in ApplyConfig, and of those defined here
 * only the regeneration also works in Step. The attribute upgrades share one implementation and
 * differ in the script function and in the PropertyInfo member they write. The item buffs do their
 * work in DoStart and then set `isFinish`. RegisterRoguelikeBuffs ties these classes, and the
 * weapon classes from the neighbouring headers, to the keys by which ShootBuffManager finds them.
 */
#include "shooting/skills/rogue/shoot_roguelike_upgrades.h"

#include <algorithm>
#include <cmath>

#include "engine/base/convert.h"
#include "engine/base/log.h"
#include "shooting/events/map_event_manager.h"
#include "shooting/runtime/bullet/weapon_info.h"
#include "shooting/runtime/character/cha_state.h"
#include "shooting/runtime/character/character_manager.h"
#include "shooting/runtime/character/property_info.h"
#include "shooting/runtime/combat/damage_manager.h"
#include "shooting/runtime/power/shoot_power_manager.h"
#include "shooting/skills/rogue/shoot_roguelike_aura.h"
#include "shooting/skills/rogue/shoot_roguelike_blades.h"
#include "shooting/skills/rogue/shoot_roguelike_boomerangs.h"
#include "shooting/skills/rogue/shoot_roguelike_drones.h"
#include "shooting/skills/rogue/shoot_roguelike_fans.h"
#include "shooting/skills/rogue/shoot_roguelike_fire_bottles.h"
#include "shooting/skills/rogue/shoot_roguelike_lightning.h"
#include "shooting/skills/rogue/shoot_roguelike_missiles.h"
#include "shooting/skills/rogue/shoot_roguelike_trail.h"
#include "shooting/skills/shoot_class_tables.h"

namespace Velk::ShootingGame {
namespace {

/// The share of `holder`'s hit-point limit that `per` (1/10,000) makes, truncated.
int32_t ShareOfLimit(const ChaState& holder, double per) {
  // A `per` of 250 with a limit of 12,345 gives 0.025 x 12,345 = 308.625, so 308. The product is
  // formed in double, so large limits keep their units before the cut to an integer.
  return velk::SaturateToInt<int32_t>(
      std::trunc(per / 10000.0 * double(holder.GetProperty()->GetHPLimit())));
}

}  // namespace

void ShootRoguelikeGunUpgrade::ApplyConfig(const RogueConfigRow& row) {
  gunId = row.Int(0);
  ChaState* holder = GetCaster();
  CharacterManager* registry = CharacterManager::TryInstance();
  // `gunId` is already stored at this point, even when there is no holder or registry to hand the
  // gun over.
  if (!holder || !registry) return;
  const WeaponObj* current = holder->GetCurrWeaponObj(false);
  const WeaponInfo* carried = current ? current->GetWeaponInfo() : nullptr;
  // A gun already in hand must not be collected a second time when the row is applied again.
  if (carried && carried->id == gunId) return;
  WeaponInfo* weapon = registry->GetWeaponConfigById(gunId);
  // An unknown gun shows as a row whose id differs from the one asked for, so the ids are compared
  // before anything is collected.
  if (weapon->id != gunId) {
    velk::LogError("{}: no weapon row {}; the holder keeps its weapon", GetConfigFunction(), gunId);
    return;
  }
  // The gun's attributes live in a property row of their own, which the weapon row names by
  // `attributeId`.
  velk::Ref<PropertyInfo> weaponProp = registry->GetPropertyConfigById(weapon->attributeId);
  holder->CollectWeapon(weapon, weaponProp.Get(), false);
}

ShootRoguelikeBuff301601::ShootRoguelikeBuff301601()
    : ShootRoguelikeAttributeUpgrade("ShootRogueBuffConfig.GetShootRoguelikeBuff301601Config",
                                     &PropertyInfo::attackPer) {}
ShootRoguelikeBuff301701::ShootRoguelikeBuff301701()
    : ShootRoguelikeAttributeUpgrade("ShootRogueBuffConfig.GetShootRoguelikeBuff301701Config",
                                     &PropertyInfo::hpPer) {}
ShootRoguelikeBuff301801::ShootRoguelikeBuff301801()
    : ShootRoguelikeAttributeUpgrade("ShootRogueBuffConfig.GetShootRoguelikeBuff301801Config",
                                     &PropertyInfo::finalDamageReducePer) {}
// The one bonus here that keeps its fraction: 0.25 stays 0.25, where the integer path would lose
// it.
ShootRoguelikeBuff301901::ShootRoguelikeBuff301901()
    : ShootRoguelikeAttributeUpgrade("ShootRogueBuffConfig.GetShootRoguelikeBuff301901Config",
                                     &PropertyInfo::powerGetPer, /*real=*/true) {}
ShootRoguelikeBuff302301::ShootRoguelikeBuff302301()
    : ShootRoguelikeAttributeUpgrade("ShootRogueBuffConfig.GetShootRoguelikeBuff302301Config",
                                     &PropertyInfo::moveSpeedPerAnim) {}
ShootRoguelikeBuff302401::ShootRoguelikeBuff302401()
    : ShootRoguelikeAttributeUpgrade("ShootRogueBuffConfig.GetShootRoguelikeBuff302401Config",
                                     &PropertyInfo::absorbItemRangePer) {}
// Writes the same member as 301701 but in this buff's own record, so neither overwrites the other.
ShootRoguelikeBuff302501::ShootRoguelikeBuff302501()
    : ShootRoguelikeAttributeUpgrade("ShootRogueBuffConfig.GetShootRoguelikeBuff302501Config",
                                     &PropertyInfo::hpPer) {}

// The fresh record is in place before ReloadBuff, so nothing from an earlier start carries over.
void ShootRoguelikeAttributeUpgrade::DoStart() {
  SetPropInfo(velk::MakeRef<PropertyInfo>());
  ReloadBuff();
}

void ShootRoguelikeAttributeUpgrade::ApplyConfig(const RogueConfigRow& row) {
  PropertyInfo* prop = GetPropInfo();
  // Covers a load that comes when no record is set; the write below needs one.
  if (!prop) {
    SetPropInfo(velk::MakeRef<PropertyInfo>());
    prop = GetPropInfo();
  }
  // The member pointer given to the constructor picks the attribute. The assignment replaces the
  // old value: 1000 followed by 2000 leaves 2000, not 3000.
  prop->*_field = _real ? row.Float(0) : float(row.Int(0));
  // The recheck follows the write, as one made earlier would still see the last level's value.
  if (ChaState* holder = GetCaster()) holder->AttrRecheck();
}

void ShootRoguelikeBuff302001::ApplyConfig(const RogueConfigRow& row) {
  // A row value of 2000 gives 0.2, which leaves cool-downs at 0.8 of their length; 10,000 would
  // bring them to zero.
  reduceCD = float(row.Int(0)) / 10000.0f;
}

void ShootRoguelikeBuff302201::ApplyConfig(const RogueConfigRow& row) {
  // A row value of 3000 gives 0.3, so an active duration of 10 seconds becomes 13.
  addDuration = float(row.Int(0)) / 10000.0f;
}

void ShootRoguelikeBuff302601::ApplyConfig(const RogueConfigRow& row) {
  addRange = float(row.Int(0)) / 10000.0f;
}

void ShootRoguelikeBuff302701::ApplyConfig(const RogueConfigRow& row) {
  // The same 1/10,000 unit as the other modifiers: 5000 gives 0.5, so a speed of 8 becomes 12.
  addSpeed = float(row.Int(0)) / 10000.0f;
}

void ShootRoguelikeBuff302101::ApplyConfig(const RogueConfigRow& row) {
  // The row gives milliseconds, so 5000 becomes 5 seconds. The share below stays in 1/10,000,
  // because ShareOfLimit does that division. `currDuration` is left alone, which is how the
  // progress survives a new level.
  data1 = float(row.Int(0)) / 1000.0f;
  data2 = float(row.Int(1));
}

bool ShootRoguelikeBuff302101::Step(float dt) {
  currDuration += dt;
  // Reaching the interval exactly is enough to heal. With `data1` at 5, a sum of 5.2 heals and
  // leaves 0.2; a sum of 12 heals now and again in the next update, leaving 2 plus that update's
  // `dt`.
  if (data1 > currDuration) return true;
  ChaState* holder = GetCaster();
  if (DamageManager* damage = DamageManager::TryInstance()) {
    // The heal names no attacker and passes the empty property record, unlike ShootRoguelikeItem6,
    // which passes the holder as its own source.
    damage->DoDamage(nullptr, PropertyInfo::GetEmpty(), holder, ShareOfLimit(*holder, data2), 0.0f,
                     EDamageType::Skill, /*isHeal=*/true);
  }
  // One heal an update; a longer gap carries over to the next updates.
  currDuration -= data1;
  return true;
}

void ShootRoguelikeItem4::DoStart() {
  const int32_t paras = MapEventManager::Instance()->GetItemConfig(4).paras;
  CharacterManager* registry = CharacterManager::TryInstance();
  DamageManager* damage = DamageManager::TryInstance();
  if (registry && damage) {
    // Kills keep the dead in the list until their removal, so a copy is walked only for the
    // scripts' death events, which may add or remove characters.
    const std::vector<velk::Ref<ChaState>> enemies = registry->enemysChars;
    // The copied references keep each character alive through the walk, even if a death event
    // takes it out of the registry's list.
    for (const velk::Ref<ChaState>& enemy : enemies) {
      if (!enemy) continue;
      // The kind decides the outcome: a boss takes `paras` as damage and can survive it, `Other`
      // is passed over, and the remaining kinds are killed outright.
      const int32_t kind = enemy->characterInfo.chaType;
      if (kind == int32_t(EChaType::BossEnemy)) {
        damage->DoDamage(nullptr, PropertyInfo::GetEmpty(), enemy.Get(), paras, 0.0f,
                         EDamageType::Attack, false);
      } else if (kind != int32_t(EChaType::Other)) {
        enemy->Kill(true, false);
      }
    }
  }
  // Set outside the condition, so the item is spent after one start even if a manager was absent
  // and nothing was hit.
  isFinish = true;
}

void ShootRoguelikeItem5::DoStart() {
  // Without a power manager there is nothing to collect, and the buff still finishes.
  if (ShootPowerManager* power = ShootPowerManager::TryInstance()) power->PickupAll();
  isFinish = true;
}

void ShootRoguelikeItem6::DoStart() {
  const int32_t paras = MapEventManager::Instance()->GetItemConfig(6).paras;
  ChaState* holder = GetCaster();
  DamageManager* damage = DamageManager::TryInstance();
  if (holder && damage) {
    // Here `paras` is a share in 1/10,000, not an amount as in ShootRoguelikeItem4: 3000 with a
    // limit of 1,000 heals 300.
    damage->DoDamage(holder, holder->GetProperty(), holder, ShareOfLimit(*holder, paras), 0.0f,
                     EDamageType::Skill, true);
  }
  isFinish = true;
}

// A class needs its line here to be found by id. For an unregistered family
// ShootBuffManager::CreateBuffObj logs nothing itself and falls back to a class chosen by buff
// type, or to a plain BaseBuffObj.
void RegisterRoguelikeBuffs(ShootClassTables& tables) {
  tables.AddBuff<ShootRoguelikeBuff300101>(EBuffClassType::RogueBuff300101);
  tables.AddBuff<ShootRoguelikeBuff300201>(EBuffClassType::RogueBuff300201);
  tables.AddBuff<ShootRoguelikeBuff300301>(EBuffClassType::RogueBuff300301);
  tables.AddBuff<ShootRoguelikeBuff300401>(EBuffClassType::RogueBuff300401);
  tables.AddBuff<ShootRoguelikeBuff300501>(EBuffClassType::RogueBuff300501);
  tables.AddBuff<ShootRoguelikeBuff300601>(EBuffClassType::RogueBuff300601);
  tables.AddBuff<ShootRoguelikeBuff300701>(EBuffClassType::RogueBuff300701);
  tables.AddBuff<ShootRoguelikeBuff300801>(EBuffClassType::RogueBuff300801);
  tables.AddBuff<ShootRoguelikeBuff300901>(EBuffClassType::RogueBuff300901);
  tables.AddBuff<ShootRoguelikeBuff301001>(EBuffClassType::RogueBuff301001);
  tables.AddBuff<ShootRoguelikeBuff301101>(EBuffClassType::RogueBuff301101);
  tables.AddBuff<ShootRoguelikeBuff301201>(EBuffClassType::RogueBuff301201);
  tables.AddBuff<ShootRoguelikeBuff301301>(EBuffClassType::RogueBuff301301);
  tables.AddBuff<ShootRoguelikeBuff301401>(EBuffClassType::RogueBuff301401);
  tables.AddBuff<ShootRoguelikeBuff301501>(EBuffClassType::RogueBuff301501);
  tables.AddBuff<ShootRoguelikeBuff301601>(EBuffClassType::RogueBuff301601);
  tables.AddBuff<ShootRoguelikeBuff301701>(EBuffClassType::RogueBuff301701);
  tables.AddBuff<ShootRoguelikeBuff301801>(EBuffClassType::RogueBuff301801);
  tables.AddBuff<ShootRoguelikeBuff301901>(EBuffClassType::RogueBuff301901);
  tables.AddBuff<ShootRoguelikeBuff302001>(EBuffClassType::RogueBuff302001);
  tables.AddBuff<ShootRoguelikeBuff302101>(EBuffClassType::RogueBuff302101);
  tables.AddBuff<ShootRoguelikeBuff302201>(EBuffClassType::RogueBuff302201);
  tables.AddBuff<ShootRoguelikeBuff302301>(EBuffClassType::RogueBuff302301);
  tables.AddBuff<ShootRoguelikeBuff302401>(EBuffClassType::RogueBuff302401);
  tables.AddBuff<ShootRoguelikeBuff302501>(EBuffClassType::RogueBuff302501);
  tables.AddBuff<ShootRoguelikeBuff302601>(EBuffClassType::RogueBuff302601);
  tables.AddBuff<ShootRoguelikeBuff302701>(EBuffClassType::RogueBuff302701);
  tables.AddBuff<ShootRoguelikeItem4>(EBuffClassType::RogueItem4);
  tables.AddBuff<ShootRoguelikeItem5>(EBuffClassType::RogueItem5);
  tables.AddBuff<ShootRoguelikeItem6>(EBuffClassType::RogueItem6);
}
// The registration has to run before a ShootBuffManager is made, because its constructor copies
// the table and does not see later additions.
VELK_SHOOT_CLASS_PACKAGE(RegisterRoguelikeBuffs)

}  // namespace Velk::ShootingGame
