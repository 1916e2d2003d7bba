/*
 * Keeps two parallel lists, the boomerang effects and their flights, and moves both on together.
 * Each update ages the hit cooldowns, flies what is in the air, and then throws the shots that are
 * due. Flying does not depend on the burst state, so boomerangs go on after their burst has ended.
 * One cooldown table serves all boomerangs, so several of them passing a unit within the hit
 * interval hurt it once.
 */
#include "shooting/skills/rogue/shoot_roguelike_boomerangs.h"

#include <algorithm>

#include "shooting/runtime/character/cha_state.h"
#include "shooting/runtime/character/shape.h"

namespace Velk::ShootingGame {
namespace {

/// A boomerang farther than this from the holder is gone.
constexpr float kReach = 40.0f;
/// From this level a shot throws a pair on the loop path.
constexpr int32_t kPairLevel = 6;
// Three quarters of a circle; Turn(dir, 270) in Advance is the tangent at this angle, so the two
// must agree.
constexpr float kLoopDegrees = 270.0f;

}  // namespace

ShootRoguelikeBuff301101::ShootRoguelikeBuff301101()
    : ShootRoguelikeBurstBuff("ShootRogueBuffConfig.GetShootRoguelikeBuff301101Config", 10,
                              {RogueModifier::ReduceCD}) {}

void ShootRoguelikeBuff301101::ApplyConfig(const RogueConfigRow& row) {
  _cd = row.Seconds(0) * CooldownFactor();
  _num = row.Int(1);
  _interval = row.Seconds(2);
  _beginSpeed = row.Float(3);
  _startDecelerate = row.Seconds(4);
  _decelerateDuration = row.Seconds(5);
  _damageRadius = row.Float(6);
  _fixedDamage = row.Int(7);
  _damagePer = row.Int(8);
  _damageCD = row.Seconds(9);
  // Kept for Throw, which chooses the path and the count by it. Boomerangs already flying keep the
  // path they were thrown on.
  _level = stack;
  _stateRotation = _startDecelerate;
  _rotationRadiu = 2.0f;
}

bool ShootRoguelikeBuff301101::Step(float dt) {
  StartBurstIfReady(dt);
  cacheEnemys.Tick(dt);
  // Needed because TryHit is called without rearm: a unit can be hit again only after its entry is
  // dropped. An entry with exactly 0 left stays for one more update.
  cacheEnemys.DropExpired(/*inclusive=*/false);
  // Comes before the throwing, so a new boomerang is first moved in the next update.
  Fly(dt);
  if (step == 1) {
    FireDueShots(dt, [this](int32_t) { Throw(); });
    // The burst lasts as long as all its intervals: 3 shots at 0.2 seconds end it once
    // currDuration is past 0.6. The cooldown counts down only after that.
    if (currDuration > _interval * float(_num)) step = 0;
    currDuration += dt;
  }
  return true;
}

// Returns the move and leaves it to Fly to apply it. A phase change takes effect from the next
// update on; the present one still moves by the rule of the phase it began in.
velk::Vector3 ShootRoguelikeBuff301101::Advance(Flight& flight, velk::Vector3 position,
                                                float dt) const {
  flight.duration += dt;
  // Share of the braking left; a braking time of 0 brakes at once.
  const float left =
      _decelerateDuration > 0.0f
          ? std::clamp((_decelerateDuration - flight.duration) / _decelerateDuration, 0.0f, 1.0f)
          : 0.0f;
  switch (flight.step) {
    case 0:
      if (flight.duration > _startDecelerate) {
        flight.duration = 0.0f;
        flight.step = 1;
      }
      return flight.dir * (_beginSpeed * dt);
    case 1:
      if (flight.isRotation) {
        // The centre lies to the right of the flight, so the circle touches the path here and the
        // boomerang enters without a kink. Thrown along +Z at radius 2, it starts 2 left of the
        // centre and leaves at the bottom towards -X, which is endDir.
        flight.rotationCenterPos = position + Turn(flight.dir, 90.0f) * _rotationRadiu;
        flight.startRotationPos = position;
        flight.endDir = Turn(flight.dir, 270.0f);
        flight.step = 2;
        return velk::Vector3::Zero();
      }
      if (flight.duration >= _decelerateDuration) {
        flight.duration = 0.0f;
        flight.step = 2;
      }
      // The speed falls evenly: with a braking time of 0.5, at 0.25 seconds half the throwing
      // speed is left. The way back mirrors this with 1 - left.
      return flight.dir * (_beginSpeed * left * dt);
    case 2: {
      if (!flight.isRotation) {
        if (flight.duration >= _decelerateDuration) {
          flight.duration = 0.0f;
          flight.step = 3;
        }
        return -flight.dir * (_beginSpeed * (1.0f - left) * dt);
      }
      // Three quarters of the loop in the time the path takes at the throwing speed.
      const float loopTime = _rotationRadiu * 6.28f * 0.75f / _beginSpeed;
      flight.startRotationY += dt / loopTime * kLoopDegrees;
      const velk::Vector3 target =
          flight.rotationCenterPos +
          Turn(flight.startRotationPos - flight.rotationCenterPos, flight.startRotationY);
      if (flight.startRotationY >= kLoopDegrees) {
        flight.duration = 0.0f;
        flight.step = 3;
      }
      // The target is taken from the fixed centre and start, so rounding does not build up from
      // update to update.
      return target - position;
    }
    default:
      // This phase has no end of its own; the boomerang flies on until Fly finds it out of reach.
      return flight.isRotation ? flight.endDir * (_beginSpeed * dt)
                               : -flight.dir * (_beginSpeed * dt);
  }
}

void ShootRoguelikeBuff301101::Fly(float dt) {
  const velk::Vector3 holder = HolderPosition();
  for (size_t i = 0; i < effectList.size();) {
    LTransform* boomerang = effectList[i].GetTransform();
    Flight& flight = _flights[i];
    if (boomerang) {
      const velk::Vector3 m = Advance(flight, boomerang->GetPosition(), dt);
      const velk::Vector3 position = boomerang->GetPosition() + m;
      boomerang->SetPosition(position);
      // A box over the whole stretch covered in this update, so a fast boomerang does not skip
      // units between two positions. A radius of 0.5 and a move of 0.2 give a box 1 wide and 1.2
      // long, centred halfway along the move.
      const Shape swept(2.0f * _damageRadius, 0.0f, m.Magnitude() + 2.0f * _damageRadius);
      for (ChaState* unit : SearchEnemies(swept, position - m / 2.0f, Yaw(flight.dir))) {
        if (cacheEnemys.TryHit(unit->chaId, _damageCD, /*rearm=*/false))
          Hit(unit, EDamageType::Attack, true, _fixedDamage, float(_damagePer));
      }
      if (velk::Vector3::Distance(position, holder) <= kReach) {
        ++i;
        continue;
      }
      effectList[i].Close();
    }
    // Reached when the effect is gone or out of reach. Both lists lose the same index to stay
    // parallel, and i stays because the next entry moves into this place.
    effectList.erase(effectList.begin() + std::ptrdiff_t(i));
    _flights.erase(_flights.begin() + std::ptrdiff_t(i));
  }
}

void ShootRoguelikeBuff301101::Throw() {
  const int32_t count = _level < kPairLevel ? 1 : 2;
  const velk::Vector3 forward = FlatDirection(HolderForward());
  for (int32_t j = 0; j < count; ++j) {
    PlaySoundOnce(audioPath1);
    EffectHandle boomerang = MakeEffect(effectId1, HolderPosition() + velk::Vector3(0, 1, 0));
    // Skipping before either push keeps the lists equally long when no effect could be made.
    if (!boomerang) continue;
    effectList.push_back(boomerang);
    Flight flight;
    flight.dir = j == 1 ? -forward : forward;
    flight.isRotation = _level > kPairLevel - 1;
    _flights.push_back(flight);
  }
}

}  // namespace Velk::ShootingGame
