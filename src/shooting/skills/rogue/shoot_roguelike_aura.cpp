/*
 * Runs an aura that hurts enemies around its holder, each with its own cooldown, and keeps an
 * effect and a looping sound going. ApplyConfig sets the radius that Step searches and the scale
 * that CreateEffects shows.
 */
#include "shooting/skills/rogue/shoot_roguelike_aura.h"

#include "shooting/runtime/character/cha_state.h"
#include "shooting/runtime/character/shape.h"

namespace Velk::ShootingGame {

ShootRoguelikeBuff300801::ShootRoguelikeBuff300801()
    : ShootRoguelikeBuffBase("ShootRogueBuffConfig.GetShootRoguelikeBuff300801Config", 5,
                             {RogueModifier::AddRange}) {}

void ShootRoguelikeBuff300801::ApplyConfig(const RogueConfigRow& row) {
  _radius = row.Float(0);
  _scale = row.Float(1);
  _fixedDamage = row.Int(2);
  _damagePer = row.Int(3);
  _damageCD = row.Seconds(4);
  // Only with the modifier is the configured scale folded into the radius.
  if (std::optional<float> range = RangeFactor()) {
    // The scale is widened first and then enters the radius. With radius 2, scale 1.5 and factor
    // 1.2, the scale becomes 1.8 and the radius 2 * 1.8 * 1.2 = 4.32.
    _scale *= *range;
    _radius *= _scale * *range;
  }
}

void ShootRoguelikeBuff300801::CreateEffects() {
  // A repeated call keeps the existing effect and just rescales it.
  if (!effectEntity) effectEntity = MakeEffectOn(effectId, GetCaster());
  ScaleEffect(effectEntity, _scale);
}

bool ShootRoguelikeBuff300801::Step(float dt) {
  if (!audioSourceObj.IsPlaying()) audioSourceObj.Start(audioPath1);
  // Cooldowns are aged and cleared before the search, so an enemy whose wait has just run out can
  // be hit in the same step.
  cacheEnemys.Tick(dt);
  cacheEnemys.DropExpired(/*inclusive=*/false);
  for (ChaState* unit : SearchEnemies(Shape(_radius), HolderPosition())) {
    if (cacheEnemys.TryHit(unit->chaId, _damageCD, /*rearm=*/false))
      Hit(unit, EDamageType::Attack, true, _fixedDamage, float(_damagePer));
  }
  return true;
}

void ShootRoguelikeBuff300801::DoDestroy() {
  BaseBuffObj::DoDestroy();
  effectEntity.Close();
  effectEntity.Clear();
  audioSourceObj.Stop();
}

}  // namespace Velk::ShootingGame
