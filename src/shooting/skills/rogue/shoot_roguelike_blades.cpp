/*
 * Runs a two-state cycle on the burst timer of the base class. While step is 0 the blades are
 * hidden and the cooldown runs down; while it is 1 they turn about the holder and strike. Each
 * update reads a blade's offset from centerPoint, the holder's place at the last update, turns it,
 * and sets it down about the holder's present place. The blades share one cooldown table, so a
 * unit struck by one blade is covered against the others too.
 */
#include "shooting/skills/rogue/shoot_roguelike_blades.h"

#include <algorithm>

#include "shooting/presentation/utils.h"
#include "shooting/runtime/bullet/bullet_info.h"
#include "shooting/runtime/bullet/bullet_manager.h"
#include "shooting/runtime/character/cha_state.h"
#include "shooting/runtime/character/shape.h"

namespace Velk::ShootingGame {
namespace {

// Must cover the highest index ApplyConfig reads, which is 11; a shorter array is refused before
// ApplyConfig runs.
constexpr size_t kConfigCount = 12;
constexpr velk::Vector3 kLift{0.0f, 1.0f, 0.0f};
constexpr float kTinyLength = 0.00001f;

}  // namespace

ShootRoguelikeBuff300101::ShootRoguelikeBuff300101()
    : ShootRoguelikeBurstBuff(
          "ShootRogueBuffConfig.GetShootRoguelikeBuff300101Config", kConfigCount,
          {RogueModifier::ReduceCD, RogueModifier::AddDuration, RogueModifier::AddRange}) {
  _num = 3;
}

// Runs at each successful load and sets the fields from the row before it applies factors, so
// factors do not pile up over reloads: a cooldown of 10 with a reduction of 0.2 gives 8 each time.
void ShootRoguelikeBuff300101::ApplyConfig(const RogueConfigRow& row) {
  _cd = row.Seconds(0);
  _num = row.Int(1);
  _radius = row.Float(2);
  _fireRadius = row.Float(3);
  _speed = row.Seconds(4);
  _damagePer = float(row.Int(5));
  _fixedDamage = row.Int(6);
  _duration = row.Seconds(7);
  _damageCD = row.Seconds(8);
  _bornRadius = row.Float(9);
  _bornDuration = row.Seconds(10);
  _bornAlpha = float(row.Int(11)) / 100.0f;
  _cd *= CooldownFactor();
  _duration *= DurationFactor();
  if (std::optional<float> range = RangeFactor()) {
    _scale = *range;
    _radius *= _scale;
    _fireRadius *= _scale;
    _bornRadius *= _scale;
  }
}

// Blades are made hidden first; then the base resets the cycle, so the next step starts a burst at
// once and shows them.
void ShootRoguelikeBuff300101::AfterReload() {
  CreateEffects();
  ShootRoguelikeBurstBuff::AfterReload();
}

// Slots run against the direction of positive turns: with 3 blades they lie at 0, -120 and -240
// degrees from the holder's facing. The test on _num avoids a division by zero.
velk::Vector3 ShootRoguelikeBuff300101::SlotPosition(size_t index, float radius) const {
  const float spacing = _num > 0 ? -360.0f / float(_num) : 0.0f;
  return HolderPosition() + Turn(HolderForward(), float(index) * spacing) * radius + kLift;
}

void ShootRoguelikeBuff300101::CreateEffects() {
  // A negative count becomes 0 here; cast straight to size_t it would be a huge number.
  for (size_t i = 0; i < size_t(std::max(_num, 0)); ++i) {
    ReuseEffect(effectList, i, effectId, SlotPosition(i, _radius));
    ScaleEffect(effectList[i], _scale);
    ShowEffect(effectList[i], false);
  }
}

bool ShootRoguelikeBuff300101::Step(float dt) {
  // True only in the update that opens a burst, so this setup runs once per burst. Blades are set
  // at the birth radius before centerPoint is taken, and the first move then measures them from
  // the same holder position.
  if (StartBurstIfReady(dt)) {
    currBornDuration = 0.0f;
    for (size_t i = 0; i < effectList.size(); ++i) {
      ReuseEffect(effectList, i, effectId, SlotPosition(i, _bornRadius));
      ShowEffect(effectList[i], true);
    }
    centerPoint = HolderPosition();
    if (!audioSourceObj.IsPlaying()) audioSourceObj.Start(audioPath1);
  }
  cacheChas.Tick(dt);
  if (step == 1) {
    // Without a positive cooldown the burst has no end and the blades stay out.
    if (currDuration >= _duration && _cd > 0.0f) {
      step = 0;
      for (const EffectHandle& blade : effectList)
        ShowEffect(blade, false);
      audioSourceObj.Stop();
      // The caller then keeps its old time mark, so the next dt also contains this update's time.
      return false;
    }
    currDuration += dt;
    currBornDuration += dt;
    for (const EffectHandle& handle : effectList) {
      if (EffectEntity* blade = handle.Get()) MoveBlade(*blade, dt);
    }
  }
  // Has to follow the moves, which need the old centre. A holder who walks 0.1 thus carries the
  // blades 0.1 along.
  centerPoint = HolderPosition();
  return true;
}

void ShootRoguelikeBuff300101::MoveBlade(EffectEntity& blade, float dt) {
  LTransform& proxy = *blade.effectLogicTRS;
  const velk::Vector3 v = proxy.GetPosition() - centerPoint;
  const float length = v.Magnitude();
  // Has the blade's height of 1 in its length. At a flat radius of 2 the length is about 2.24, so
  // the flat part of u is about 0.89 and a ramp radius of 2 places the blade at about 1.79.
  const velk::Vector3 u = length <= kTinyLength ? velk::Vector3::Zero() : v / length;
  // The ramps widen from the birth radius to the orbit and back; `u` keeps the height difference,
  // so a ramp ends a little inside the orbit and the plain step keeps that radius.
  std::optional<float> ramp;
  if (_bornDuration > 0.0f && currBornDuration < _bornDuration) {
    ramp = currBornDuration / _bornDuration;
  } else if (_bornDuration > 0.0f && _cd > 0.0f && _duration - currDuration <= _bornDuration) {
    // The retracting ramp falls from 1 to 0. With a burst of 5 seconds and a ramp of 0.5, at 4.75
    // seconds it is 0.5, halfway between birth radius and orbit.
    ramp = (_duration - currDuration) / _bornDuration;
  }
  velk::Vector3 offset(v.x, 0.0f, v.z);
  if (ramp) {
    const float radius = _bornRadius + (_radius - _bornRadius) * std::clamp(*ramp, 0.0f, 1.0f);
    offset = velk::Vector3(u.x, 0.0f, u.z) * radius;
  }
  // Seconds per turn become degrees per second: 2 gives 180, or 3.6 degrees for a dt of 0.02. Zero
  // or less stops the turning.
  const float turnRate = _speed > 0.0f ? 360.0f / _speed : 0.0f;
  const velk::Vector3 position = HolderPosition() + Turn(offset, dt * turnRate) + kLift;
  proxy.SetPosition(position);
  CutAround(position);
}

void ShootRoguelikeBuff300101::CutAround(velk::Vector3 bladePosition) {
  const float reach = _fireRadius * _scale;
  for (ChaState* unit : SearchEnemies(Shape(reach), bladePosition)) {
    // Rearming lets a unit that stays in reach be struck again as soon as its time is used up,
    // without dropping its entry.
    if (cacheChas.TryHit(unit->chaId, _damageCD, /*rearm=*/true))
      Hit(unit, EDamageType::Attack, true, _fixedDamage, _damagePer);
  }
  const BulletManager* bullets = BulletManager::TryInstance();
  const ChaState* holder = GetCaster();
  if (!bullets || !holder) return;
  const int32_t camp = holder->characterInfo.camp;
  for (const velk::Ref<BulletObj>& bullet : bullets->GetAllBulletObj()) {
    if (!bullet || bullet->isDestroy || !bullet->GetHasEffect() || !bullet->bulletInfo) continue;
    const ChaState* shooter = bullet->caster.Get();
    // Bullets whose shooter is gone or is of the holder's camp are left alone.
    if (!shooter || shooter->characterInfo.camp == camp) continue;
    if (Utils::CircleHitOther(bladePosition, reach, bullet->GetPosition(), 0.0f,
                              bullet->bulletInfo->shape)) {
      bullet->Destroy(true);
    }
  }
}

void ShootRoguelikeBuff300101::DoDestroy() {
  BaseBuffObj::DoDestroy();
  for (const EffectHandle& blade : effectList)
    blade.Close();
  audioSourceObj.Stop();
}

}  // namespace Velk::ShootingGame
