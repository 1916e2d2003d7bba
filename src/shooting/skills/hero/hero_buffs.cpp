/*
 * Gives each buff its effect through the hooks of `BaseBuffObj`: start reads the row's arguments
 * and shows effects, update applies the tick, and destroy undoes or concludes. In these hooks
 * `GetCaster` is the character that carries the buff, while `GetReleaser` is the one whose
 * attributes its damage may use. Either can be null, so the hooks test for that or pass the
 * pointer to helpers that do. A buff ends itself by setting `isFinish`. Those that change
 * attributes edit their own property set and then call `AttrRecheck` on the holder.
 */
#include "shooting/skills/hero/hero_buffs.h"

#include <algorithm>
#include <cmath>

#include "engine/base/convert.h"
#include "engine/base/log.h"
#include "engine/math/color.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "shooting/events/shoot_script_functions.h"
#include "shooting/presentation/shoot_effect_manager.h"
#include "shooting/runtime/character/property_info.h"
#include "shooting/runtime/combat/damage_info.h"
#include "shooting/skills/hero/hero_skill_support.h"
#include "shooting/skills/shoot_class_tables.h"
#include "ui/kit/u_image.h"

namespace Velk::ShootingGame {
namespace {

using hero::ArgAt;
using hero::EffectIdAt;

/// The maze upgrade that swaps the shield's effects, asked by its first id.
constexpr int32_t kCarlMazeBuffId = 104501;
constexpr int32_t kCarlMazeEffects[] = {351, 352, 353};

/// A heal through the holder's hit points, no burning.
void HealBy(ChaState& holder, int64_t amount) {
  // The amount arrives as 64 bits and is clamped before it is narrowed: 3,000,000,000 becomes
  // 2,147,483,647 instead of wrapping to a negative number, and a negative amount heals 0.
  auto change =
      velk::MakeRef<ChaResource>(int32_t(std::clamp<int64_t>(amount, 0, INT32_MAX)), 0, 0);
  holder.ModResource(change.Get(), false);
}

// Lets damage be queued for a releaser that may be gone: the result is then null instead of a
// crash.
PropertyInfo* PropertyOf(ChaState* character) {
  return character ? character->GetProperty() : nullptr;
}

}  // namespace

void BuffDeathExplosion::DoDestroy() {
  ChaState* holder = GetCaster();
  if (!holder) return;
  const auto radius = ArgAt(*this, 0);
  const auto damagePer = ArgAt(*this, 1);
  const auto fixedDamage = ArgAt(*this, 2);
  // These test whether the row has the argument, not its value, so a fixed damage of 0 still
  // explodes. If one of the three is absent, neither the effect nor the damage happens.
  if (!radius || !damagePer || !fixedDamage) return;
  const velk::Vector3 centre = holder->Position();
  hero::ConfigEffectAt(EffectIdAt(*this, 0), centre, hero::RotationOf(holder));
  for (const velk::Ref<ChaState>& enemy : hero::EnemiesWithin(float(*radius), centre))
    hero::Damage(holder, holder->GetProperty(), enemy.Get(), *fixedDamage, float(*damagePer));
}

void BuffRidicule::DoStart() {
  ChaState* holder = GetCaster();
  _effect = hero::ConfigEffectOn(EffectIdAt(*this, 0), holder, hero::RotationOf(holder));
}

// Each update first taunts newcomers, then drops those out of reach, so `_chastateList` holds just
// the enemies whose logic buff came from this aura.
void BuffRidicule::DoUpdate() {
  ChaState* holder = GetCaster();
  if (!holder || !holder->IsBorn()) return;
  const auto radius = ArgAt(*this, 0);
  const auto logicBuffId = ArgAt(*this, 1);
  if (!radius || !logicBuffId) return;
  // Kept in a field because `DoDestroy` removes the buff by this id without reading the row again.
  configLogicBuffId = *logicBuffId;
  const float reach = float(*radius);
  for (const velk::Ref<ChaState>& enemy : hero::EnemiesWithin(reach, holder->Position())) {
    // An enemy that already carries the buff, from this aura or another source, is not listed
    // again. A buff given by someone else is therefore not removed by this aura either.
    if (enemy->HasBuff(configLogicBuffId)) continue;
    hero::GiveBuff(configLogicBuffId, enemy.Get());
    enemy->SetAttackTarget(holder);
    _chastateList.emplace_back(enemy.Get());
  }
  // A taunted enemy that left the level or went back to its pool is simply forgotten.
  std::erase_if(_chastateList, [&](const ChaLink& link) {
    ChaState* taunted = link.Get();
    if (!taunted) return true;
    if (velk::Vector3::Distance(taunted->Position(), holder->Position()) <= reach) return false;
    taunted->RemoveBuff(configLogicBuffId, false);
    return true;
  });
}

void BuffRidicule::DoDestroy() {
  _effect.Close();
  // The list is moved to a local first, so the loop does not walk the member while `RemoveBuff`
  // runs code of other objects.
  const std::vector<ChaLink> taunted = std::move(_chastateList);
  _chastateList.clear();
  for (const ChaLink& link : taunted) {
    if (ChaState* enemy = link.Get()) enemy->RemoveBuff(configLogicBuffId, false);
  }
}

void BuffRestoreHP::DoStart() {
  const auto per = ArgAt(*this, 0);
  const auto fixed = ArgAt(*this, 1);
  if (!per || !fixed) return;
  restoreHPPer = *per;
  restoreHPFixed = *fixed;
  // A tick time of exactly 0 selects the one-shot form handled below; any other value leaves the
  // healing to `DoUpdate`.
  if (buffInfo.tickTime != 0.0f) return;
  ChaState* holder = GetCaster();
  if (holder && holder->resource && holder->resource->hp != holder->GetProperty()->GetHPLimit()) {
    Heal();
    for (int32_t effectId : buffInfo.effectId)
      hero::ConfigEffectOn(effectId, holder, velk::Quaternion::Identity());
  }
  // Set even when the holder was at full health and nothing was healed, so a one-shot buff does
  // not linger.
  isFinish = true;
}

void BuffRestoreHP::DoUpdate() {
  ChaState* holder = GetCaster();
  if (holder && holder->resource && holder->resource->hp < holder->GetProperty()->GetHPLimit())
    Heal();
}

// The share is truncated before the fixed part is added. With a fixed part of 50, a share of 2500
// and an HP limit of 1999, 0.25 x 1999 = 499.75 gives 499, and the heal is 549. The sum is made in
// 64 bits, and `HealBy` brings it into range.
void BuffRestoreHP::Heal() {
  ChaState* holder = GetCaster();
  if (!holder) return;
  const double limit = holder->GetProperty()->GetHPLimit();
  HealBy(*holder, int64_t(restoreHPFixed) + int64_t(std::trunc(restoreHPPer / 10000.0 * limit)));
}

void BuffSustainedDamage::DoStart() {
  const auto per = ArgAt(*this, 0);
  const auto fixed = ArgAt(*this, 1);
  // The two arguments are taken independently: a missing one leaves its field at its default of 0
  // and the other still counts.
  if (per) damagePer = *per;
  if (fixed) fixedDamage = *fixed;
  ChaState* holder = GetCaster();
  if (buffInfo.effectId.empty() || !holder) return;
  _effects.clear();
  ShootEffectManager* effects = hero::Effects();
  if (!effects) return;
  for (int32_t effectId : buffInfo.effectId) {
    const std::optional<EffectInfo> info = effects->GetEffectInfoByConfigId(effectId);
    // An id without a configuration is skipped, since its life time, which decides below whether
    // the handle is kept, is unknown.
    if (!info) continue;
    EffectHandle made = hero::ConfigEffectOn(effectId, holder, hero::RotationOf(holder));
    // Timed effects end by themselves; only the endless ones are the buff's to end.
    if (made && info->lifeTime < 0.0f) _effects.push_back(made);
  }
}

// The hit is queued without an attacker; only the releaser's attributes are passed along. The
// target is the holder itself.
void BuffSustainedDamage::DoUpdate() {
  // A releaser that has died since still burns its target, with no attributes of its own.
  hero::Damage(nullptr, PropertyOf(GetReleaser()), GetCaster(), fixedDamage, float(damagePer));
}

void BuffSustainedDamage::DoDestroy() {
  BaseBuffObj::DoDestroy();
  for (const EffectHandle& effect : _effects)
    effect.Close();
  _effects.clear();
}

void BuffCarlActive::DoStart() {
  ChaState* holder = GetCaster();
  // The choice is made once and covers all three ids. `effect3` is not shown until `DoDestroy`, so
  // gaining or losing the maze buff in between does not change the closing effect.
  if (holder && holder->HasBuff(kCarlMazeBuffId)) {
    effect1 = kCarlMazeEffects[0];
    effect2 = kCarlMazeEffects[1];
    effect3 = kCarlMazeEffects[2];
  } else {
    effect1 = EffectIdAt(*this, 0);
    effect2 = EffectIdAt(*this, 1);
    effect3 = EffectIdAt(*this, 2);
  }
  const velk::Quaternion facing = hero::RotationOf(holder);
  hero::ConfigEffectOn(effect1, holder, facing);
  // Only the second effect's handle is kept; the first is started and left to itself.
  if (EffectHandle kept = hero::ConfigEffectOn(effect2, holder, facing)) effectList.push_back(kept);
}

void BuffCarlActive::DoUpdate() {
  const PropertyInfo* shield = GetPropInfo();
  // A missing property set counts as a spent shield, so the buff also ends then.
  if (!shield || shield->shield < 1) isFinish = true;
}

// The sound plays even if the holder is gone; the effect helper returns nothing for a null holder.
void BuffCarlActive::DoDestroy() {
  hero::PlayOnce(audioPath1);
  ChaState* holder = GetCaster();
  hero::ConfigEffectOn(effect3, holder, hero::RotationOf(holder));
}

void BuffSaclay::DoStart() {
  ChaState* holder = GetCaster();
  for (int32_t effectId : buffInfo.effectId) {
    if (EffectHandle made = hero::ConfigEffectOn(effectId, holder, velk::Quaternion::Identity()))
      _effect.push_back(made);
  }
}

void BuffSaclay::DoUpdate() {
  ChaState* holder = GetCaster();
  if (!holder) return;
  const int32_t count = int32_t(hero::EnemiesWithin(configLogicRadius1, holder->Position()).size());
  // Rescaling runs only when the crowd changes. `lastCount` starts at -1, which no count equals,
  // so the first update gets through even with nobody near.
  if (count == lastCount) return;
  // A fresh set from the row, scaled by the crowd; the time alive runs on.
  const BuffInfo row = buffInfo;
  // The reset must come before the multiplication, or the factors would pile up. With a base
  // `attackLower` of 10, two enemies give 20 and a third then gives 30, not 60. A count of 0
  // brings the bonus to 0.
  Init(holder, row);
  if (PropertyInfo* bonus = GetPropInfo()) {
    bonus->attackLower = velk::SaturateToInt<int32_t>(double(bonus->attackLower) * count);
    bonus->attackUpper = velk::SaturateToInt<int32_t>(double(bonus->attackUpper) * count);
    bonus->attackPer *= float(count);
  }
  // With no enemy near, the effects are hidden rather than closed, so the same handles can show
  // them again when someone returns.
  for (const EffectHandle& effect : _effect) {
    if (EffectEntity* entity = effect.Get()) entity->SetViewActive(count > 0);
  }
  // Comes after the scaling, so that the holder's recheck sees the new values.
  holder->AttrRecheck();
  lastCount = count;
}

void BuffSaclay::DoDestroy() {
  for (const EffectHandle& effect : _effect)
    effect.Close();
  _effect.clear();
}

BuffGretel::~BuffGretel() = default;

void BuffGretel::DoStart() {
  // Must be set before `UpdateStack`, which compares against it. The call with 0 adds nothing and
  // just draws the current stack.
  maxStack = buffInfo.maxStack;
  UpdateStack(0);
}

void BuffGretel::UpdateStack(int32_t add) {
  // A mark that has burst waits for its removal; a hit in the same frame does not burst it again.
  if (isFinish) return;
  stack += add;
  // The full mark is still shown; only the next stack bursts it. With a maximum of 3, the third
  // stack shows "gretel_end" and a fourth makes 4 > 3 and calls `Burst`.
  if (stack > maxStack) {
    Burst();
    return;
  }
  ShowStack();
}

void BuffGretel::Burst() {
  // Set before anything else, so the mark ends even without a holder and later calls of
  // `UpdateStack` return at once.
  isFinish = true;
  ChaState* holder = GetCaster();
  if (!holder) return;
  hero::PlayOnce(audioPath3);
  const velk::Vector3 centre = holder->Position();
  hero::EffectAt(burstEffectPath, "", configEffectTime, false, centre,
                 velk::Quaternion::Identity());
  ChaState* releaser = GetReleaser();
  for (const velk::Ref<ChaState>& enemy : hero::EnemiesWithin(configLogicRadius, centre)) {
    hero::Damage(releaser, PropertyOf(releaser), enemy.Get(), configFixedDamage,
                 float(configDamagePer), EDamageType::Skill);
  }
}

void BuffGretel::ShowStack() {
  ChaState* holder = GetCaster();
  // The image is looked up until it is found and then reused. If the health bar is not there yet,
  // the next stack change tries again.
  if (!_image && holder) {
    velk::SceneObject* bar = ShootScriptFunctions::CShapeGetHpTrs(holder->chaId);
    velk::Transform* top = bar ? bar->GetTransform()->Find("topShow") : nullptr;
    if (auto* image = top ? top->GetSceneObject()->GetComponent<Velk::UI::UImage>() : nullptr) {
      _image = image;
      // `DoDestroy` leaves the image with alpha 0, so a new mark on the same bar has to make it
      // opaque again.
      velk::Color color = image->GetColor();
      color.a = 1.0f;
      image->SetColor(color);
    }
  }
  Velk::UI::UImage* image = _image.Get();
  if (!image) return;
  image->SetSpriteName(stack == maxStack ? std::string("gretel_end")
                                         : "gretel" + std::to_string(stack));
}

// The image belongs to the health bar, so it is blanked and made transparent, not destroyed. If
// the bar went first, the weak link is null and nothing is left to do.
void BuffGretel::DoDestroy() {
  Velk::UI::UImage* image = _image.Get();
  if (!image) return;
  image->SetSpriteName("");
  velk::Color color = image->GetColor();
  color.a = 0.0f;
  image->SetColor(color);
}

void BuffTissif::DoStart() {
  const auto share = ArgAt(*this, 0);
  const auto period = ArgAt(*this, 1);
  if (share) data1 = float(*share) / 10000.0f;
  if (period) data2 = float(*period) / 10000.0f;
}

void BuffTissif::DoUpdate() {
  if (data2 == 0.0f) return;
  // Compares the number of whole periods before and after this step. With a period of 2 s, going
  // from 1.9 to 2.1 changes 0 to 1 and arms the bonus. Crossing several periods in one step still
  // arms just one hit.
  if (std::trunc(lastTimeElapsed / data2) < std::trunc(timeElapsed / data2)) flag = true;
  lastTimeElapsed = timeElapsed;
}

void BuffTissif::OnHitAfter(DamageInfo* damageInfo, int32_t& value) {
  BaseBuffObj::OnHitAfter(damageInfo, value);
  if (!flag || !damageInfo || !damageInfo->defender) return;
  const double limit = damageInfo->defender->GetProperty()->GetHPLimit();
  // The bonus is truncated, then added to the damage: with `data1` 0.25 and an HP limit of 1001, a
  // value of 80 becomes 80 + 250 = 330.
  value = velk::SaturateToInt<int32_t>(double(value) + std::trunc(data1 * limit));
  // With a period of 0 the flag stays set, so each hit with a defender gets the bonus; `DoUpdate`
  // could not arm it again.
  if (data2 > 0.0f) flag = false;
}

void BuffThomas::DoStart() {
  const auto step = ArgAt(*this, 0);
  const auto reduction = ArgAt(*this, 1);
  if (step) data1 = float(*step);
  if (reduction) data2 = float(*reduction);
  SetPropInfo(velk::MakeRef<PropertyInfo>());
}

void BuffThomas::DoUpdate() {
  ChaState* holder = GetCaster();
  if (!holder || !holder->resource) return;
  const float limit = float(holder->GetProperty()->GetHPLimit());
  // Only whole steps of missing health count. With `data1` 1000 a step is 0.1 of the limit, so a
  // holder at 65 of 100 HP has lost 0.35 and gets 3 steps.
  const float stepShare = data1 / 10000.0f;
  // A step of 0 or an empty HP limit gives no steps rather than a division by zero.
  int32_t steps = 0;
  if (stepShare != 0.0f && limit > 0.0f)
    steps = velk::TruncToInt((1.0f - float(holder->resource->hp) / limit) / stepShare);
  if (PropertyInfo* prop = GetPropInfo()) prop->finalDamageReducePer = data2 * float(steps);
  const BuffInfo row = buffInfo;
  Init(holder, row);
  holder->AttrRecheck();
}

void BuffHonus::DoStart() {
  if (const auto scale = ArgAt(*this, 0)) data1 = float(*scale);
}

void BuffHonus::OnHitBefore(DamageInfo* damageInfo) {
  ChaState* holder = GetCaster();
  if (!holder || !damageInfo || !damageInfo->defender) return;
  const float distance =
      velk::Vector3::Distance(holder->Position(), damageInfo->defender->Position());
  // Added to what the hit already has, and capped: with `data1` 100, a distance of 12 adds 1200,
  // while 25 would give 2500 and adds 2000.
  damageInfo->damagePer += std::min(distance * data1, kMaxBonus);
}

void BuffGiantArmorWorm::DoStart() {
  ChaState* holder = GetCaster();
  for (int32_t effectId : buffInfo.effectId) {
    if (EffectHandle made = hero::ConfigEffectOn(effectId, holder, hero::RotationOf(holder)))
      _effect = made;
  }
  if (!holder || !holder->IsMainPlayer()) return;
  _shownOnMainPlayer = true;
  ShootScriptFunctions::ShowBuffConfusion();
}

void BuffGiantArmorWorm::DoDestroy() {
  // Closed by what was shown, since the holder may have gone back to its pool meanwhile.
  if (_shownOnMainPlayer) ShootScriptFunctions::CloseBuffConfusion();
  // Cleared so that a second call does not close the notice again.
  _shownOnMainPlayer = false;
  _effect.Close();
}

// The family of `BuffHonus` stays with the buff-type fallback, as content has always had it.
void RegisterHeroBuffs(ShootClassTables& tables) {
  tables.AddBuff<BuffDeathExplosion>(EBuffClassType::DeathExplosion);
  tables.AddBuff<BuffRidicule>(EBuffClassType::Ridicule);
  tables.AddBuff<BuffRestoreHP>(EBuffClassType::RestoreHP);
  tables.AddBuff<BuffSustainedDamage>(EBuffClassType::SustainedDamage);
  tables.AddBuff<BuffCarlActive>(EBuffClassType::CarlActiveBuff);
  tables.AddBuff<BuffSaclay>(EBuffClassType::SaclayBuff);
  tables.AddBuff<BuffGretel>(EBuffClassType::GretelBuff);
  tables.AddBuff<BuffTissif>(EBuffClassType::TissifBuff);
  tables.AddBuff<BuffThomas>(EBuffClassType::ThomasBuff);
  tables.AddBuff<BuffGiantArmorWorm>(EBuffClassType::GiantArmorWormBuff);
}

VELK_SHOOT_CLASS_PACKAGE(RegisterHeroBuffs)

}  // namespace Velk::ShootingGame
