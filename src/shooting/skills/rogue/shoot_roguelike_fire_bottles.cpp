/*
 * Throws a ring of bottles, lets them fly, shows the impact, waits for ignition, burns the ground
 * and starts again. `step` holds the phase, and Step handles one phase an update; in flight it
 * only waits for the tween's landing callback to move the phase on. Landed bottles are hidden, not
 * closed, because their positions place the impact and fire effects and the next throw reuses
 * them. Hit cool-downs run down in every phase.
 */
#include "shooting/skills/rogue/shoot_roguelike_fire_bottles.h"

#include <cmath>

#include "shooting/presentation/l_transform.h"
#include "shooting/presentation/utils.h"
#include "shooting/runtime/character/cha_state.h"
#include "shooting/runtime/character/shape.h"

namespace Velk::ShootingGame {
namespace {

constexpr int32_t kPathPoints = 8;
constexpr float kIgnitionDelay = 0.5f;

}  // namespace

ShootRoguelikeBuff300601::ShootRoguelikeBuff300601()
    : ShootRoguelikeBuffBase(
          "ShootRogueBuffConfig.GetShootRoguelikeBuff300601Config", 9,
          {RogueModifier::ReduceCD, RogueModifier::AddDuration, RogueModifier::AddRange}) {}

void ShootRoguelikeBuff300601::ApplyConfig(const RogueConfigRow& row) {
  _cd = row.Seconds(0) * CooldownFactor();
  _num = row.Int(1);
  _duration = row.Seconds(2) * DurationFactor();
  _damageRadius = row.Float(3);
  _throwRadius = float(row.Int(4));
  _throwSpeed = row.Float(5);
  _fixedDamage = row.Int(6);
  _damagePer = row.Int(7);
  _damageCD = row.Seconds(8);
  if (std::optional<float> range = RangeFactor()) {
    _scale = *range;
    // `_damageRadius` was read afresh from the row above, so reloads do not compound the factor: 2
    // with a factor of 1.2 gives 2.4 each time.
    _damageRadius *= _scale;
    _throwRadius *= _scale;
  }
}

bool ShootRoguelikeBuff300601::Step(float dt) {
  switch (step) {
    case kThrow:
      Throw();
      break;
    case kStartFlight:
      StartFlight();
      break;
    case kLanded:
      for (size_t i = 0; i < effectList.size(); ++i) {
        ShowEffect(effectList[i], false);
        ShowAtBottle(effectList3, i, effectId3);
      }
      // The clock counts up from -0.5 to 0: with steps of 0.25 s two updates count, the third
      // lights the fires and the fourth is the first that can deal damage.
      currFireDuration = -kIgnitionDelay;
      step = kIgnition;
      break;
    case kIgnition:
      if (currFireDuration >= 0.0f) {
        for (size_t i = 0; i < effectList.size(); ++i) {
          ShowAtBottle(effectList2, i, effectId2);
          posList.push_back(EffectPosition(effectList[i]));
        }
        currFireDuration = 0.0f;
        step = kBurning;
      } else {
        currFireDuration += dt;
      }
      break;
    case kBurning:
      Burn(dt);
      break;
    default:
      break;
  }
  cacheEnemys.Tick(dt);
  // The countdown runs after the hits and 0 counts as over, so a unit armed with 0.5 s at steps of
  // 0.25 s can be hit in every second update.
  cacheEnemys.DropExpired(/*inclusive=*/true);
  return true;
}

void ShootRoguelikeBuff300601::Throw() {
  posList.clear();
  centerPoint = HolderPosition();
  velk::Vector3 facing = CameraForward();
  facing.y = 0.0f;
  // Whole degrees between bottles, so seven leave a wider gap before the first.
  const int32_t spacing = _num > 0 ? -360 / _num : 0;
  // Four bottles are turned by 0, -90, -180 and -270 degrees; seven go in steps of -51, and the
  // last, at -306, leaves 54 to the first.
  for (int32_t i = 0; i < _num; ++i) {
    const velk::Vector3 d = Turn(facing, float(spacing * i));
    ReuseEffect(effectList, size_t(i), effectId1,
                centerPoint + d + velk::Vector3(0.0f, 1.0f, 0.0f));
    ShowEffect(effectList[size_t(i)], true);
    ScaleEffect(effectList[size_t(i)], _scale);
  }
  PlaySoundOnce(audioPath1);
  step = kStartFlight;
}

void ShootRoguelikeBuff300601::StartFlight() {
  // Set before the first path starts, so that a landing reported from inside the loop is accepted
  // and not overwritten.
  step = kInFlight;
  bool flying = false;
  for (const EffectHandle& bottle : effectList) {
    LTransform* proxy = bottle.GetTransform();
    if (!proxy) continue;
    const velk::Vector3 s = proxy->GetPosition();
    const velk::Vector3 u = FlatDirection(s - centerPoint);
    const velk::Vector3 t = centerPoint + u * (_throwRadius * _scale);
    Utils::Bezier2Path({s.x, 1.0f, s.z}, {s.x + u.x, 2.0f, s.z + u.z}, {t.x, 0.0f, t.z},
                       kPathPoints, _flightPath);
    // The time follows the straight line, whose drop from height 1 to 0 gives the 1.0 below: dx 2
    // and dz 2 make a distance of 3, and at speed 6 the flight takes 0.5 s.
    const float dx = t.x - s.x;
    const float dz = t.z - s.z;
    // A speed of 0 is no configuration: the bottle lands at once.
    const float duration =
        _throwSpeed > 0.0f ? std::sqrt(dx * dx + 1.0f + dz * dz) / _throwSpeed : 0.0f;
    if (!_onLanded)
      _onLanded = LTransform::CompleteBack::Closure(this, [this] { OnBottleLanded(); });
    proxy->DOPath(_flightPath, duration, _onLanded);
    flying = true;
  }
  // Nothing to wait for: no bottle could be made.
  if (!flying) step = kThrow;
}

void ShootRoguelikeBuff300601::OnBottleLanded() {
  // The first bottle down lands the throw; the others arrive in the same tween step.
  if (step == kInFlight) step = kLanded;
}

void ShootRoguelikeBuff300601::ShowAtBottle(std::vector<EffectHandle>& list, size_t index,
                                            int32_t effectId) {
  const velk::Vector3 at = EffectPosition(effectList[index]);
  ReuseEffect(list, index, effectId, at);
  ShowEffect(list[index], true);
  ScaleEffect(list[index], _scale);
}

void ShootRoguelikeBuff300601::Burn(float dt) {
  if (currFireDuration > _duration) {
    for (size_t i = 0; i < effectList2.size(); ++i) {
      ShowEffect(effectList2[i], false);
      if (i < effectList3.size()) ShowEffect(effectList3[i], false);
    }
    currFireDuration = 0.0f;
    step = kThrow;
    return;
  }
  // Overlapping fires share the cool-downs, so a unit standing in two of them is hit by one.
  for (const velk::Vector3& point : posList) {
    for (ChaState* unit : SearchEnemies(Shape(_damageRadius), point)) {
      if (cacheEnemys.TryHit(unit->chaId, _damageCD, /*rearm=*/false))
        Hit(unit, EDamageType::Attack, true, _fixedDamage, float(_damagePer));
    }
  }
  currFireDuration += dt;
}

void ShootRoguelikeBuff300601::DoDestroy() {
  BaseBuffObj::DoDestroy();
  // Hidden effects are closed too, since they were only kept for the next throw.
  for (const auto* list : {&effectList, &effectList2, &effectList3}) {
    for (const EffectHandle& effect : *list)
      effect.Close();
  }
}

}  // namespace Velk::ShootingGame
