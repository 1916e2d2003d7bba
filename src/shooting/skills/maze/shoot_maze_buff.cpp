/*
 * Stands between the buff system and a perk's own steps: the final hooks check that the row has
 * enough arguments and, for all but the destroy step, that there is a holder, then call the perk's
 * version. DoStart has to come first, as it sets _inert, which the others go by. The helpers that
 * need a manager look it up on each call and, without one, do nothing or return zero or an empty
 * handle.
 */
#include "shooting/skills/maze/shoot_maze_buff.h"

#include <cmath>

#include "engine/base/convert.h"
#include "engine/base/log.h"
#include "shooting/presentation/shoot_effect_manager.h"
#include "shooting/runtime/character/cha_state.h"
#include "shooting/runtime/character/property_info.h"
#include "shooting/runtime/combat/damage_manager.h"
#include "shooting/runtime/power/shoot_power_manager.h"

namespace Velk::ShootingGame {

ShootMazeBuffBase::~ShootMazeBuffBase() = default;

void ShootMazeBuffBase::DoStart() {
  if (buffInfo.args.size() < _argCount) {
    velk::LogError("maze buff {} has {} arguments, needs {}; it does nothing", buffInfo.id,
                   buffInfo.args.size(), _argCount);
    _inert = true;
    return;
  }
  if (GetCaster()) Start();
}

void ShootMazeBuffBase::DoUpdate() {
  if (!_inert && GetCaster()) Update();
}

void ShootMazeBuffBase::DoDestroy() {
  BaseBuffObj::DoDestroy();
  // Unlike the other steps this one also runs without a holder, so a perk's Destroy must not count
  // on GetCaster.
  if (!_inert) Destroy();
}

void ShootMazeBuffBase::OnHitAfter(DamageInfo* damageInfo, int32_t& value) {
  // Hooks may come before the first update, when the parameters are not yet checked.
  if (!_inert && !justStart && damageInfo && GetCaster()) HitAfter(*damageInfo, value);
}

void ShootMazeBuffBase::OnBeHurtAfter(DamageInfo* damageInfo, int32_t& value) {
  if (!_inert && !justStart && damageInfo && GetCaster()) BeHurtAfter(*damageInfo, value);
}

int32_t ShootMazeBuffBase::Arg(size_t index) const {
  // 2.5 gives 2 and 3.5 gives 4, and values outside the int32_t range stop at its ends. at()
  // throws past the end, so a perk must read only indexes below the count it gave the constructor.
  return velk::SaturateToInt<int32_t>(velk::RoundHalfEven(buffInfo.args.at(index)));
}

PropertyInfo& ShootMazeBuffBase::MakeRecord() {
  // The new record takes the place of the one the buff had, so this must come before any bonus is
  // set.
  SetPropInfo(velk::MakeRef<PropertyInfo>());
  return *GetPropInfo();
}

void ShootMazeBuffBase::Recompute() const {
  if (ChaState* holder = GetCaster()) holder->AttrRecheck();
}

int32_t ShootMazeBuffBase::HpLimit(const ChaState& character) {
  return character.GetProperty()->GetHPLimit();
}

double ShootMazeBuffBase::HpRatio(const ChaState& character) {
  const int32_t limit = HpLimit(character);
  const int32_t hp = character.resource ? character.resource->hp : 0;
  return limit >= 1 ? double(hp) / double(limit) : 0.0;
}

int32_t ShootMazeBuffBase::ShareOfLimit(const ChaState& character, double per) {
  // A share of 1250 with a limit of 999 is 0.125 x 999 = 124.875, so 124.
  return velk::SaturateToInt<int32_t>(std::trunc(per / 10000.0 * double(HpLimit(character))));
}

void ShootMazeBuffBase::QueueDamage(ChaState* attacker, PropertyInfo* prop, ChaState* target,
                                    int32_t fixedDamage, float damagePer, EDamageType type) {
  if (DamageManager* damage = DamageManager::TryInstance(); damage && target)
    damage->DoDamage(attacker, prop, target, fixedDamage, damagePer, type, false);
}

void ShootMazeBuffBase::QueueHeal(ChaState* target, int32_t amount) {
  if (DamageManager* damage = DamageManager::TryInstance(); damage && target) {
    // With no attacker, the empty record and a percentage of 0, the heal rests on the fixed amount
    // alone.
    damage->DoDamage(nullptr, PropertyInfo::GetEmpty(), target, amount, 0.0f, EDamageType::Skill,
                     true);
  }
}

EffectHandle ShootMazeBuffBase::EffectOn(int32_t effectId, ChaState* character) {
  ShootEffectManager* effects = ShootEffectManager::TryInstance();
  if (!effects || !character) return {};
  return effects->CreateEffect(effectId, character, velk::Quaternion::Identity(), false);
}

void ShootMazeBuffBase::ChangePower(int32_t points) {
  if (ShootPowerManager* power = ShootPowerManager::TryInstance()) power->ChangePowerPoint(points);
}

int32_t ShootMazeBuffBase::PowerPoints() {
  const ShootPowerManager* power = ShootPowerManager::TryInstance();
  return power ? power->GetPowerPoint() : 0;
}

}  // namespace Velk::ShootingGame
