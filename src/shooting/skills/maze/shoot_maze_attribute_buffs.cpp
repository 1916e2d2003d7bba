/*
 * Turns the parameters of each perk's row into bonuses in the perk's attribute record; 104400
 * apart, a new bonus is followed by Recompute, without which it would wait for the holder's next
 * rebuild. Perks with only a Start set their bonus once. Those with an Update make an empty record
 * in Start, which Update then uses directly, and rebuild only after a change in what they watch.
 * The registration at the end ties the perk classes to their enum values.
 */
#include "shooting/skills/maze/shoot_maze_attribute_buffs.h"

#include <algorithm>
#include <cmath>

#include "engine/base/convert.h"
#include "shooting/events/shoot_script_functions.h"
#include "shooting/runtime/character/cha_state.h"
#include "shooting/runtime/character/character_manager.h"
#include "shooting/runtime/character/property_info.h"
#include "shooting/runtime/level/shoot_game_manager.h"
#include "shooting/skills/maze/shoot_maze_combat_buffs.h"
#include "shooting/skills/maze/shoot_maze_support_buffs.h"
#include "shooting/skills/shoot_buff_manager.h"
#include "shooting/skills/shoot_class_tables.h"

namespace Velk::ShootingGame {
namespace {

/// The allies of the level now (the main player, teammates, towers).
const std::vector<velk::Ref<ChaState>>& Allies() {
  // Returned by reference, so the empty list has to outlive the call.
  static const std::vector<velk::Ref<ChaState>> kNone;
  const CharacterManager* registry = CharacterManager::TryInstance();
  return registry ? registry->ourChars : kNone;
}

int32_t Wins() {
  const ShootGameManager* level = ShootGameManager::TryInstance();
  return level ? level->GetShootWinTimes() : 0;
}

/// The first value the scripts' perk count gives for `kind`; 0 without one.
int32_t MazeBuffCount(int32_t kind) {
  return ShootScriptFunctions::GetShootMazeBuffCount(kind).value_or(0);
}

}  // namespace

void ShootMazeBuff100600::Start() {
  data1 = float(Arg(0));
  const auto count = std::count_if(Allies().begin(), Allies().end(), [](const auto& ally) {
    return ally && ally->characterInfo.gender == 2;
  });
  if (count == 0) return;
  if (EffectHandle effect = EffectOn(effectId, GetCaster())) effectList.push_back(effect);
  // The record comes from the row's own kind; a row of a kind that makes none gets one here.
  PropertyInfo* prop = GetPropInfo();
  if (!prop) prop = &MakeRecord();
  // Three such allies and a parameter of 200 give 600.
  prop->leechPer = data1 * float(count);
  Recompute();
}

void ShootMazeBuff100800::Start() {
  StartLoopSound();
  data1 = float(Arg(0));
  data2 = Arg(1);
  // Wins beyond the cap add nothing: parameters 500 and 3 give 1000 after 2 wins and 1500 after 5.
  MakeRecord().finalDamagePer = data1 * float(std::min(Wins(), data2));
  Recompute();
}

void ShootMazeBuff100900::Start() {
  StartLoopSound();
  data1 = float(Arg(0));
  data2 = float(Arg(1));
  MakeRecord().finalDamageReducePer = std::min(data2, float(Wins())) * data1;
  Recompute();
}

void ShootMazeBuff101000::Start() {
  StartLoopSound();
  data1 = float(Arg(0));
  data2 = float(Arg(1));
  data3 = Arg(2);
  // Added in 64 bits so that two large counts cannot overflow. Counts of 3 and 4 with a cap of 5
  // make k 5, not 7.
  const int64_t counted = int64_t(MazeBuffCount(2)) + MazeBuffCount(3);
  const float k = float(std::min<int64_t>(counted, data3));
  PropertyInfo& prop = MakeRecord();
  prop.attackPer = data1 * k;
  prop.hpPer = data2 * k;
  Recompute();
}

void ShootMazeBuff102600::Start() {
  data1 = float(Arg(0));
  PropertyInfo& prop = MakeRecord();
  // Null entries are passed over and an empty list passes the test, so the bonus is also given
  // with no allies listed. The test is made once, here.
  const bool allOne = std::all_of(Allies().begin(), Allies().end(), [](const auto& ally) {
    return !ally || ally->characterInfo.gender == 1;
  });
  if (!allOne) return;
  prop.finalDamageReducePer = data1;
  Recompute();
}

void ShootMazeBuff103700::Start() {
  data1 = Arg(0);
  PropertyInfo& prop = MakeRecord();
  prop.rifleScattering = true;
  prop.rifleDamagePer = float(data1);
  Recompute();
}

void ShootMazeBuff104000::Start() {
  data1 = Arg(0);
  data2 = Arg(1);
  data3 = Arg(2);
  PropertyInfo& prop = MakeRecord();
  prop.laserGunDamagePer = float(data1);
  prop.laserGunPowerStorageEffectPer = float(data2);
  prop.laserGunPowerStorageMaxAddBuffId = data3;
  Recompute();
}

void ShootMazeBuff104100::Start() {
  data1 = Arg(0);
  MakeRecord().trailingEjectionWall = data1;
  Recompute();
}

void ShootMazeBuff104200::Start() {
  data1 = Arg(0);
  data2 = Arg(1);
  data3 = Arg(2);
  PropertyInfo& prop = MakeRecord();
  prop.shotgunDamagePer = float(data1);
  prop.shotgunRepelPer = float(data2);
  Recompute();
}

void ShootMazeBuff104200::HitAfter(DamageInfo& damageInfo, int32_t&) {
  ChaState* defender = damageInfo.defender.Get();
  ShootBuffManager* buffs = ShootBuffManager::TryInstance();
  // An object whose id no longer matches the one recorded with the hit stands for another
  // character by now, which must not get the buff.
  if (!defender || !buffs || defender->chaId != damageInfo.defenderChaId) return;
  // The holder's own buffs are being walked when it heals itself: the table stays safe to change
  // during a walk, and the walk holds the buff it is in.
  velk::Ref<BaseBuffObj> given = buffs->CreateBuffObj(GetCaster(), data3);
  defender->AddBuff(given.Get());
}

void ShootMazeBuff104400::Start() {
  data1 = Arg(0);
  MakeRecord().hpPer = float(data1);
}

void ShootMazeBuff100500::Start() {
  data1 = float(Arg(0));
  data2 = float(Arg(1));
  MakeRecord();
}

void ShootMazeBuff100500::Update() {
  const ShootGameManager* level = ShootGameManager::TryInstance();
  // data1 is in milliseconds and the level time in seconds, so 30000 waits for 30 seconds. flag
  // lets the bonus in once; without it the += below would add data2 again on each later update.
  if (!flag || !level || level->GetLevelTime() < data1 / 1000.0f) return;
  GetPropInfo()->moveSpeedPerAnim += data2;
  Recompute();
  flag = false;
}

void ShootMazeBuff101800::Start() {
  data1 = float(Arg(0));
  MakeRecord();
}

void ShootMazeBuff101800::Update() {
  // A parameter of 5000 at 25 of 100 hit points gives 5000 x 0.75 = 3750. HpRatio is 0 for a limit
  // below 1, which gives the full bonus.
  const int32_t value =
      velk::SaturateToInt<int32_t>(std::trunc(double(data1) * (1.0 - HpRatio(*GetCaster()))));
  finalDamagePer = value;
  PropertyInfo* prop = GetPropInfo();
  // While the whole number stays the same there is nothing to rebuild, so steady health costs no
  // Recompute per update.
  if (prop->finalDamagePer == float(value)) return;
  prop->finalDamagePer = float(value);
  Recompute();
}

void ShootMazeBuff102000::Start() {
  data1 = Arg(0);
  data2 = float(Arg(1));
  MakeRecord();
}

void ShootMazeBuff102000::Update() {
  const float value = PowerPoints() >= data1 ? data2 : 0.0f;
  PropertyInfo* prop = GetPropInfo();
  prop->attackPer = value;
  // attackPer holds what the last rebuild used, so only crossing the threshold rebuilds: with
  // parameters 50 and 1000, going from 49 to 50 points changes the bonus from 0 to 1000.
  if (attackPer == value) return;
  Recompute();
  attackPer = prop->attackPer;
}

void ShootMazeBuff102300::Start() {
  data1 = float(Arg(0));
  data2 = float(Arg(1));
  MakeRecord();
}

void ShootMazeBuff102300::HitAfter(DamageInfo& damageInfo, int32_t&) {
  const ChaState* defender = damageInfo.defender.Get();
  if (damageInfo.isHeal || !defender) return;
  if (defender->characterInfo.camp == GetCaster()->characterInfo.camp) return;
  // An id is listed once, so repeated hits on one enemy count as one death. Ids are stored instead
  // of pointers and Update looks them up again, so the list keeps no character alive.
  if (std::find(chaIdList.begin(), chaIdList.end(), defender->chaId) != chaIdList.end()) return;
  chaIdList.push_back(defender->chaId);
}

void ShootMazeBuff102300::Update() {
  const CharacterManager* registry = CharacterManager::TryInstance();
  // The index moves on only past a living enemy: after an erase the next id has slid into the same
  // slot.
  for (size_t i = 0; i < chaIdList.size();) {
    const ChaState* hit = registry ? registry->GetChaStateById(chaIdList[i]) : nullptr;
    if (hit && !hit->IsDead) {
      ++i;
      continue;
    }
    chaIdList.erase(chaIdList.begin() + std::ptrdiff_t(i));
    // A character that has left the lists may have been taken away alive (a map event removes
    // units): its id is dropped without counting.
    if (!hit) continue;
    ++num;
    // num goes on counting past the cap; with parameters 200 and 500 the first three deaths give
    // 200, 400 and 500.
    GetPropInfo()->attackPer = std::min(data1 * float(num), data2);
    Recompute();
  }
}

void ShootMazeBuff102400::Start() {
  data1 = float(Arg(0));
  MakeRecord();
}

void ShootMazeBuff102400::Update() {
  const CharacterManager* registry = CharacterManager::TryInstance();
  if (!registry) return;
  const auto count = int32_t(std::count_if(
      registry->originalOurChars.begin(), registry->originalOurChars.end(),
      [](const auto& ally) { return ally && ally->resource && ally->resource->hp < 1; }));
  // The count can also fall, when an ally has hit points again, and the bonus then falls with it
  // because it is assigned and not added: two fallen at 300 each give 600.
  if (count == cacheCount) return;
  cacheCount = count;
  GetPropInfo()->attackPer = data1 * float(count);
  Recompute();
}

// Covers the perks of this file and those declared in the combat and support headers. A new perk
// class needs its own line here, under its own enum value, to be added with them.
void RegisterMazeBuffs(ShootClassTables& tables) {
  tables.AddBuff<ShootMazeBuff100100>(EBuffClassType::MazeBuff100100);
  tables.AddBuff<ShootMazeBuff100200>(EBuffClassType::MazeBuff100200);
  tables.AddBuff<ShootMazeBuff100300>(EBuffClassType::MazeBuff100300);
  tables.AddBuff<ShootMazeBuff100400>(EBuffClassType::MazeBuff100400);
  tables.AddBuff<ShootMazeBuff100500>(EBuffClassType::MazeBuff100500);
  tables.AddBuff<ShootMazeBuff100600>(EBuffClassType::MazeBuff100600);
  tables.AddBuff<ShootMazeBuff100800>(EBuffClassType::MazeBuff100800);
  tables.AddBuff<ShootMazeBuff100900>(EBuffClassType::MazeBuff100900);
  tables.AddBuff<ShootMazeBuff101000>(EBuffClassType::MazeBuff101000);
  tables.AddBuff<ShootMazeBuff101200>(EBuffClassType::MazeBuff101200);
  tables.AddBuff<ShootMazeBuff101300>(EBuffClassType::MazeBuff101300);
  tables.AddBuff<ShootMazeBuff101400>(EBuffClassType::MazeBuff101400);
  tables.AddBuff<ShootMazeBuff101500>(EBuffClassType::MazeBuff101500);
  tables.AddBuff<ShootMazeBuff101600>(EBuffClassType::MazeBuff101600);
  tables.AddBuff<ShootMazeBuff101700>(EBuffClassType::MazeBuff101700);
  tables.AddBuff<ShootMazeBuff101800>(EBuffClassType::MazeBuff101800);
  tables.AddBuff<ShootMazeBuff101900>(EBuffClassType::MazeBuff101900);
  tables.AddBuff<ShootMazeBuff102000>(EBuffClassType::MazeBuff102000);
  tables.AddBuff<ShootMazeBuff102300>(EBuffClassType::MazeBuff102300);
  tables.AddBuff<ShootMazeBuff102400>(EBuffClassType::MazeBuff102400);
  tables.AddBuff<ShootMazeBuff102600>(EBuffClassType::MazeBuff102600);
  tables.AddBuff<ShootMazeBuff102700>(EBuffClassType::MazeBuff102700);
  tables.AddBuff<ShootMazeBuff102800>(EBuffClassType::MazeBuff102800);
  tables.AddBuff<ShootMazeBuff103700>(EBuffClassType::MazeBuff103700);
  tables.AddBuff<ShootMazeBuff103900>(EBuffClassType::MazeBuff103900);
  tables.AddBuff<ShootMazeBuff104000>(EBuffClassType::MazeBuff104000);
  tables.AddBuff<ShootMazeBuff104100>(EBuffClassType::MazeBuff104100);
  tables.AddBuff<ShootMazeBuff104200>(EBuffClassType::MazeBuff104200);
  tables.AddBuff<ShootMazeBuff104400>(EBuffClassType::MazeBuff104400);
}
VELK_SHOOT_CLASS_PACKAGE(RegisterMazeBuffs)

}  // namespace Velk::ShootingGame
