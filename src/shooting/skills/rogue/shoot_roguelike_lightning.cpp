/*
 * Calls down bursts of strikes, each choosing its point when it falls and then hitting the enemies
 * around that point. A burst can strike in the update that opens it, and a strike that finds
 * nobody still makes its effect and sound.
 */
#include "shooting/skills/rogue/shoot_roguelike_lightning.h"

#include "shooting/runtime/character/cha_state.h"
#include "shooting/runtime/character/shape.h"

namespace Velk::ShootingGame {

ShootRoguelikeBuff300201::ShootRoguelikeBuff300201()
    : ShootRoguelikeBurstBuff("ShootRogueBuffConfig.GetShootRoguelikeBuff300201Config", 7,
                              {RogueModifier::ReduceCD}) {}

void ShootRoguelikeBuff300201::ApplyConfig(const RogueConfigRow& row) {
  _cd = row.Seconds(0) * CooldownFactor();
  _num = row.Int(1);
  _interval = row.Seconds(2);
  _searchRadius = row.Float(3);
  _damageRadius = row.Float(4);
  // `_damagePer` comes before `_fixedDamage` in this row, the reverse of the fan and bottle rows.
  _damagePer = row.Int(5);
  _fixedDamage = row.Int(6);
}

bool ShootRoguelikeBuff300201::Step(float dt) {
  if (step == 0 && !StartBurstIfReady(dt)) return true;
  if (step != 1) return true;
  FireDueShots(dt, [this](int32_t) { Strike(); });
  // The burst runs one interval past its last shot: three shots 0.25 s apart fall at 0, 0.25 and
  // 0.5, and the burst ends in the update that passes 0.75.
  if (dt > _interval * float(_num) - currDuration) step = 0;
  currDuration += dt;
  return true;
}

void ShootRoguelikeBuff300201::Strike() {
  const velk::Vector3 point =
      PickStrikePoint(SearchEnemies(Shape(_searchRadius), HolderPosition()), _searchRadius);
  MakeEffect(effectId, point);
  PlaySoundOnce(audioPath1);
  // This search is centred on the strike, so it can reach units outside `_searchRadius`.
  for (ChaState* unit : SearchEnemies(Shape(_damageRadius), point))
    Hit(unit, EDamageType::Skill, false, _fixedDamage, float(_damagePer));
}

}  // namespace Velk::ShootingGame
