/*
 * Launches bursts of projectiles around the player, moves them outward and hits the enemies in
 * their path. An update counts down the hit cool-downs, moves the projectiles already out and then
 * launches the shots that are due, so a new projectile first moves in the next update.
 * `effectList` and `dirList` must grow and shrink together. One cool-down list serves the whole
 * fan, so a unit cut by one projectile is spared by the others until its countdown runs out.
 */
#include "shooting/skills/rogue/shoot_roguelike_fans.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "shooting/presentation/shoot_effect_manager.h"
#include "shooting/runtime/character/cha_state.h"
#include "shooting/runtime/character/shape.h"

namespace Velk::ShootingGame {
namespace {

/// Launch angles by burst size, in launch order.
constexpr std::array<std::array<float, 8>, 8> kAngles{{
    {90},
    {90, 270},
    {0, 120, 240},
    {0, 90, 180, 270},
    {0, 72, 144, 216, 288},
    {30, 90, 150, 210, 270, 330},
    {51, 102, 153, 204, 255, 296, 360},
    {45, 90, 135, 180, 225, 270, 315, 360},
}};

/// Beyond this many projectiles out at once the fan grows its lists as it goes.
constexpr int32_t kMostMadeAhead = 4096;

}  // namespace

// Ten shots lie outside the table, so shot 3 gets 360 / 10 x 3 = 108 degrees; a count of 0 gives
// 0.
float ShootRoguelikeFanBuff::LaunchAngle(int32_t count, int32_t index) {
  if (count >= 1 && count <= int32_t(kAngles.size()) && index >= 0 && index < count)
    return kAngles[size_t(count - 1)][size_t(index)];
  return count > 0 ? 360.0f / float(count) * float(index) : 0.0f;
}

ShootRoguelikeFanBuff::ShootRoguelikeFanBuff(const char* configFunction, int32_t effect,
                                             float reach, std::string loopPath)
    : ShootRoguelikeBurstBuff(configFunction, 8,
                              {RogueModifier::ReduceCD, RogueModifier::AddSpeed}),
      effectId1(effect),
      _reach(reach),
      _loopPath(std::move(loopPath)) {}

ShootRoguelikeBuff300901::ShootRoguelikeBuff300901()
    : ShootRoguelikeFanBuff("ShootRogueBuffConfig.GetShootRoguelikeBuff300901Config", 384, 20.0f,
                            audioPath1) {}

ShootRoguelikeBuff301001::ShootRoguelikeBuff301001()
    : ShootRoguelikeFanBuff("ShootRogueBuffConfig.GetShootRoguelikeBuff300901Config", 374, 2000.0f,
                            "") {}

void ShootRoguelikeFanBuff::ApplyConfig(const RogueConfigRow& row) {
  _cd = row.Seconds(0) * CooldownFactor();
  _num = row.Int(1);
  _interval = row.Seconds(2);
  // Projectiles keep only a direction, so a reload also changes the speed of those already in
  // flight.
  _speed = row.Float(3) * SpeedFactor();
  _damageRadius = row.Float(4);
  _fixedDamage = row.Int(5);
  _damagePer = row.Int(6);
  _damageCD = row.Seconds(7);
}

void ShootRoguelikeFanBuff::AfterReload() {
  ShootRoguelikeBurstBuff::AfterReload();
  // The far-reaching fan's crowd of projectiles grows for minutes (2000 away at 10 a second):
  // made ahead, a long level's steady waves allocate nothing for it.
  const int32_t most = MostInFlight();
  if (most <= 0) return;
  effectList.reserve(size_t(most));
  dirList.reserve(size_t(most));
  if (ShootEffectManager* effects = ShootEffectManager::TryInstance())
    effects->Reserve(effectId1, most);
}

// With a reach of 2000, speed 10, `_cd` 3, `_interval` 0.5 and `_num` 4, a flight lasts 200 s and
// a cycle 5 s, which gives 40 + 2 bursts and 168 projectiles.
int32_t ShootRoguelikeFanBuff::MostInFlight() const {
  const float cycle = _cd + _interval * float(_num);
  if (_num <= 0 || _speed <= 0.0f || cycle <= 0.0f) return 0;
  const float bursts = std::floor(_reach / _speed / cycle) + 2.0f;
  // The cap is applied while the value is still a float, so a huge estimate does not reach the
  // integer conversion.
  return int32_t(std::min(bursts * float(_num), float(kMostMadeAhead)));
}

bool ShootRoguelikeFanBuff::Step(float dt) {
  StartBurstIfReady(dt);
  cacheEnemys.Tick(dt);
  cacheEnemys.DropExpired(/*inclusive=*/false);
  Fly(dt);
  // This comes before the launches: a shot fired below can start the loop again.
  if (effectList.empty()) audioSourceObj.Stop();
  if (step == 1) {
    FireDueShots(dt, [this](int32_t index) { Launch(index); });
    if (currDuration > _interval * float(_num)) step = 0;
    currDuration += dt;
  }
  return true;
}

void ShootRoguelikeFanBuff::Fly(float dt) {
  const velk::Vector3 holder = HolderPosition();
  for (size_t i = 0; i < effectList.size();) {
    LTransform* projectile = effectList[i].GetTransform();
    const velk::Vector3 d = dirList[i];
    if (projectile) {
      const velk::Vector3 m = d * (_speed * dt);
      const velk::Vector3 position = projectile->GetPosition() + m;
      projectile->SetPosition(position);
      // The box swept this update, padded by the hit radius on every side.
      const Shape swept(2.0f * _damageRadius, 0.0f, m.Magnitude() + 2.0f * _damageRadius);
      // With speed 10, radius 0.5 and a step of 0.1 s the box is 1 wide and 2 long, centred half a
      // move behind the new position.
      for (ChaState* unit : SearchEnemies(swept, position - m / 2.0f, Yaw(d))) {
        if (cacheEnemys.TryHit(unit->chaId, _damageCD, /*rearm=*/false))
          Hit(unit, EDamageType::Attack, true, _fixedDamage, float(_damagePer));
      }
      if (velk::Vector3::Distance(position, holder) <= _reach) {
        ++i;
        continue;
      }
      effectList[i].Close();
    }
    // Reached when the projectile is out of reach or its effect is gone. `i` stays, since the next
    // entry slides into its place.
    effectList.erase(effectList.begin() + std::ptrdiff_t(i));
    dirList.erase(dirList.begin() + std::ptrdiff_t(i));
  }
}

void ShootRoguelikeFanBuff::DoDestroy() {
  BaseBuffObj::DoDestroy();
  audioSourceObj.Stop();
}

void ShootRoguelikeFanBuff::Launch(int32_t index) {
  // The minus sign turns against the positive sense of Turn: with the camera along +z, a launch
  // angle of 90 gives -x.
  const velk::Vector3 d = Turn(FlatDirection(CameraForward()), -LaunchAngle(_num, index));
  EffectHandle projectile =
      MakeEffect(effectId1, HolderPosition() + d + velk::Vector3(0.0f, 1.0f, 0.0f));
  if (!projectile) return;
  effectList.push_back(projectile);
  dirList.push_back(d);
  if (!_loopPath.empty() && !audioSourceObj.IsPlaying()) audioSourceObj.Start(_loopPath);
}

}  // namespace Velk::ShootingGame
