/*
 * Runs a burst in two states: while `step` is 0, Step waits for StartBurstIfReady; while it is 1,
 * Step moves the missiles in the air and then launches the shots that are due. Launch appends to
 * `effectList` and `targetPosList` and Fly erases from both, so one index names the same missile
 * in each.
 */
#include "shooting/skills/rogue/shoot_roguelike_missiles.h"

#include "shooting/runtime/character/cha_state.h"
#include "shooting/runtime/character/shape.h"

namespace Velk::ShootingGame {

ShootRoguelikeBuff300701::ShootRoguelikeBuff300701()
    : ShootRoguelikeBurstBuff("ShootRogueBuffConfig.GetShootRoguelikeBuff300701Config", 8,
                              {RogueModifier::ReduceCD, RogueModifier::AddRange}) {}

void ShootRoguelikeBuff300701::ApplyConfig(const RogueConfigRow& row) {
  _cd = row.Seconds(0) * CooldownFactor();
  _num = row.Int(1);
  _interval = row.Seconds(2);
  _speed = row.Float(3);
  _searchRadius = row.Float(4);
  _damageRadius = row.Float(5);
  _fixedDamage = row.Int(6);
  _damagePer = row.Int(7);
  // The radius was just read afresh from the row, so a reload does not compound the factor: 2.0
  // with a factor of 1.5 gives 3.0 each time. The search radius is not scaled.
  if (std::optional<float> range = RangeFactor()) {
    _scale = *range;
    _damageRadius *= _scale;
  }
}

bool ShootRoguelikeBuff300701::Step(float dt) {
  if (step == 0 && !StartBurstIfReady(dt)) return true;
  if (step != 1) return true;
  // Flying comes before firing, so a missile launched in this update starts to move in the next
  // one.
  Fly(dt);
  FireDueShots(dt, [this](int32_t) { Launch(); });
  // The cool-down waits for the last explosion.
  if (currDuration > _interval * float(_num) && effectList.empty()) step = 0;
  currDuration += dt;
  return true;
}

void ShootRoguelikeBuff300701::Fly(float dt) {
  const float reach = dt * _speed;
  for (size_t i = 0; i < effectList.size();) {
    LTransform* missile = effectList[i].GetTransform();
    const velk::Vector3 target = targetPosList[i];
    if (missile) {
      const velk::Vector3 d = target - missile->GetPosition();
      // At 10 units a second and a `dt` of 0.1 the reach is 1: a missile 3 away moves on, one 0.8
      // away explodes at the target itself and cannot overshoot it.
      if (d.Magnitude() > reach) {
        missile->SetPosition(missile->GetPosition() + FlatDirection(d) * reach);
        ++i;
        continue;
      }
      PlaySoundOnce(audioPath1);
      MakeEffect(effectId2, target);
      for (ChaState* unit : SearchEnemies(Shape(_damageRadius), target))
        Hit(unit, EDamageType::Skill, false, _fixedDamage, float(_damagePer));
      effectList[i].Close();
    }
    // Arrived, or its effect was recycled from under it.
    effectList.erase(effectList.begin() + std::ptrdiff_t(i));
    // The index stays put, as the next missile has moved into this slot.
    targetPosList.erase(targetPosList.begin() + std::ptrdiff_t(i));
  }
}

void ShootRoguelikeBuff300701::Launch() {
  const velk::Vector3 from = HolderPosition();
  const velk::Vector3 point =
      PickStrikePoint(SearchEnemies(Shape(_searchRadius), from), _searchRadius);
  // Start and target share height 1, which keeps the flight level.
  const velk::Vector3 target(point.x, 1.0f, point.z);
  const velk::Vector3 look = target - from;
  const velk::Quaternion rotation = look.SqrMagnitude() > 0.0f
                                        ? velk::Quaternion::LookRotation(look)
                                        : velk::Quaternion::Identity();
  EffectHandle missile = MakeEffect(effectId1, {from.x, 1.0f, from.z}, rotation);
  // Without an effect neither list grows, which keeps them parallel; the sound plays either way.
  if (missile) {
    effectList.push_back(missile);
    targetPosList.push_back(target);
  }
  PlaySoundOnce(audioPath2);
}

}  // namespace Velk::ShootingGame
