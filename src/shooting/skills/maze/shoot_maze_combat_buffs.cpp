/*
 * Holds the perks that hurt or kill enemies: a periodic strike, executions on hit, a burning trail
 * and circling orbs. The timed ones work in Update from the buff's clock, taking the step as the
 * difference from the time they stored last, and pass their damage to QueueDamage. The execution
 * perks work in HitAfter and kill through the shared Execute. 103900 also changes a bullet row at
 * its start.
 */
#include "shooting/skills/maze/shoot_maze_combat_buffs.h"

#include <algorithm>
#include <cmath>

#include "engine/base/convert.h"
#include "engine/math/random.h"
#include "shooting/presentation/shoot_effect_manager.h"
#include "shooting/runtime/bullet/bullet_info.h"
#include "shooting/runtime/bullet/bullet_manager.h"
#include "shooting/runtime/bullet/weapon_info.h"
#include "shooting/runtime/character/cha_state.h"
#include "shooting/runtime/character/character_manager.h"
#include "shooting/runtime/character/property_info.h"
#include "shooting/runtime/character/shape.h"
#include "shooting/skills/shoot_buff_manager.h"

namespace Velk::ShootingGame {
namespace {

/// The kill effect of the execution perks.
constexpr int32_t kKillEffect = 347;
constexpr int32_t kStrikeEffect = 346;
/// The gun whose bullets 103900 upgrades, and its bullet row.
constexpr int32_t kUpgradedGun = 1008;
constexpr int32_t kUpgradedBullet = 8;
constexpr int32_t kStageLooks[] = {369, 370, 371};
constexpr int32_t kStageHitLook = 372;
constexpr float kTrailLife = 5.0f;
constexpr velk::Vector3 kLift{0.0f, 1.0f, 0.0f};

/// `v` turned by `degrees` about the upward axis; +90 turns +z into +x.
velk::Vector3 Turn(velk::Vector3 v, float degrees) {
  const float radians = degrees * float(M_PI) / 180.0f;
  const float c = std::cos(radians);
  const float s = std::sin(radians);
  return {v.x * c + v.z * s, v.y, v.z * c - v.x * s};
}

// Bosses are left out, which spares them from the execution perks.
bool IsNormalEnemy(const ChaState& character) {
  return character.characterInfo.camp == int32_t(ECamp::Enemy) &&
         character.characterInfo.chaType != int32_t(EChaType::BossEnemy);
}

void Execute(ChaState& defender) {
  if (ShootEffectManager* effects = ShootEffectManager::TryInstance())
    effects->CreateEffect(kKillEffect, &defender, velk::Quaternion::Identity(), false);
  defender.Kill(true, false);
}

/// The living selectable enemies whose body meets a circle of `radius` at `pivot`.
std::vector<velk::Ref<ChaState>> EnemiesNear(velk::Vector3 pivot, float radius) {
  CharacterManager* registry = CharacterManager::TryInstance();
  if (!registry) return {};
  return registry->SearchTargetByPos(Shape(radius), pivot, 0.0f, int32_t(ECamp::Enemy), 0, false);
}

}  // namespace

// In order: the period in milliseconds, the most enemies struck, the damage percentage, the fixed
// damage, and the id of a buff to give (0 or less for none).
void ShootMazeBuff100100::Start() {
  data1 = float(Arg(0));
  data2 = Arg(1);
  data3 = Arg(2);
  data4 = Arg(3);
  data5 = Arg(4);
}

void ShootMazeBuff100100::Update() {
  const float period = data1 / 1000.0f;
  if (lastTimeElapsed < period && period <= timeElapsed) {
    targets1.clear();
    if (const CharacterManager* registry = CharacterManager::TryInstance()) {
      for (const velk::Ref<ChaState>& enemy : registry->enemysChars) {
        if (enemy && enemy->characterInfo.camp == int32_t(ECamp::Enemy) && !enemy->IsDead &&
            enemy->characterInfo.chaType != int32_t(EChaType::Other)) {
          targets1.push_back(enemy.Get());
        }
      }
    }
    // A negative count strikes nobody, as 0 does; read as a size it would never be reached.
    const size_t most = size_t(std::max(data2, 0));
    if (targets1.size() <= most) {
      DoDamage(targets1);
    } else {
      targets2.clear();
      // Draws again on a repeat until enough different enemies are found. This ends because the
      // branch is reached only with more enemies than the limit, such as 5 for a limit of 3.
      while (targets2.size() < most) {
        ChaState* pick = targets1[size_t(velk::Random::Range(0, int(targets1.size())))];
        if (std::find(targets2.begin(), targets2.end(), pick) == targets2.end())
          targets2.push_back(pick);
      }
      DoDamage(targets2);
    }
    // Taking off the period instead of zeroing the clock keeps the overshoot: with 3 seconds, a
    // strike at 3.05 starts the next round at 0.05.
    timeElapsed -= period;
  }
  lastTimeElapsed = timeElapsed;
}

void ShootMazeBuff100100::DoDamage(const std::vector<ChaState*>& enemys) {
  ShootBuffManager* buffs = ShootBuffManager::TryInstance();
  ShootEffectManager* effects = ShootEffectManager::TryInstance();
  for (ChaState* target : enemys) {
    QueueDamage(GetCaster(), nullptr, target, data4, float(data3), EDamageType::Skill);
    if (buffs && data5 > 0) {
      velk::Ref<BaseBuffObj> given = buffs->CreateBuffObj(target, data5);
      target->AddBuff(given.Get());
    }
    if (effects)
      effects->CreateEffect(kStrikeEffect, target->Position(), velk::Quaternion::Identity(), false);
  }
}

void ShootMazeBuff100200::Start() { data1 = float(Arg(0)); }

// A parameter of 1500 sets the limit at 15%: a hit on an enemy at 150 of 1000 executes it, while a
// hit that itself brings the enemy below the limit leaves it for the next one.
void ShootMazeBuff100200::HitAfter(DamageInfo& damageInfo, int32_t&) {
  ChaState* defender = damageInfo.defender.Get();
  if (damageInfo.isHeal || !defender || defender->IsDead || !IsNormalEnemy(*defender)) return;
  // The health before this hit is applied.
  if (HpRatio(*defender) <= double(data1) / 10000.0) Execute(*defender);
}

void ShootMazeBuff100300::Start() {
  data1 = Arg(0);
  data2 = Arg(1);
  if (!buffInfo.effectId.empty()) EffectOn(buffInfo.effectId.front(), GetCaster());
}

void ShootMazeBuff100300::Update() {
  // Emptied on each update, so that an enemy standing in several trail points is hurt once per
  // update and not once per point.
  cacheEnemys.clear();
  const velk::Vector3 here = GetCaster()->Position();
  const double dx = double(here.x) - lastPositon.x;
  const double dy = double(here.y) - lastPositon.y;
  const double dz = double(here.z) - lastPositon.z;
  if (dx * dx + dy * dy + dz * dz > 0.1) {
    // posList and durationList are matched by index, so a point must be added to and erased from
    // both together.
    posList.push_back(here);
    durationList.push_back(kTrailLife);
  }
  const float dt = timeElapsed - lastTime;
  for (size_t i = 0; i < durationList.size();) {
    durationList[i] -= dt;
    if (durationList[i] > 0.0f) {
      ++i;
      continue;
    }
    durationList.erase(durationList.begin() + std::ptrdiff_t(i));
    posList.erase(posList.begin() + std::ptrdiff_t(i));
  }
  ChaState* holder = GetCaster();
  for (const velk::Vector3& point : posList) {
    for (const velk::Ref<ChaState>& enemy : EnemiesNear(point, radius)) {
      if (std::find(cacheEnemys.begin(), cacheEnemys.end(), enemy->chaId) != cacheEnemys.end())
        continue;
      cacheEnemys.push_back(enemy->chaId);
      // Both parameters are per second and scaled by the step: 120 over 0.02 seconds is 2.4,
      // truncated to a fixed part of 2, while the percentage keeps its fraction.
      QueueDamage(holder, holder->GetProperty(), enemy.Get(), velk::TruncToInt(dt * float(data1)),
                  dt * float(data2), EDamageType::Skill);
    }
  }
  lastPositon = here;
  lastTime = timeElapsed;
}

velk::Vector3 ShootMazeBuff102800::OrbSlot(size_t index) const {
  const ChaState* holder = GetCaster();
  // Spreads the orbs evenly over a full turn, starting straight ahead: three orbs stand at 0, -120
  // and -240 degrees.
  const velk::Vector3 d = Turn(holder->GetForward(), float(index) * (-360.0f / _num));
  const velk::Vector3 at = holder->Position();
  return {at.x + d.x * _radius, at.y + 1.0f, at.z + d.z * _radius};
}

void ShootMazeBuff102800::Start() {
  _cd = float(Arg(0));
  _damagePer = float(Arg(1));
  _fixedDamage = Arg(2);
  _duration = float(Arg(3));
  ShootEffectManager* effects = ShootEffectManager::TryInstance();
  if (!effects) return;
  for (size_t i = 0; float(i) < _num; ++i) {
    // The orbs are made once and hidden; Update shows and hides these same ones instead of making
    // new ones for each round.
    EffectHandle orb =
        effects->CreateEffect(effectId, OrbSlot(i), velk::Quaternion::Identity(), false);
    if (EffectEntity* entity = orb.Get()) entity->SetViewActive(false);
    orbEffectList.push_back(orb);
  }
}

void ShootMazeBuff102800::Update() {
  ChaState* holder = GetCaster();
  const float dt = timeElapsed - lastTimeElapsed;
  // currCD also counts while the orbs are out, so the cooldown runs from one appearance to the
  // next: with 8000 and 5000 they are out for about 5 seconds and away for about 3.
  if (currCD >= _cd / 1000.0f) {
    step = 1;
    currCD = 0.0f;
    currDuration = 0.0f;
    for (size_t i = 0; i < orbEffectList.size(); ++i) {
      if (EffectEntity* orb = orbEffectList[i].Get()) {
        orb->SetViewActive(true);
        orb->effectLogicTRS->SetPosition(OrbSlot(i));
      }
    }
    // The orbs have just been placed around the holder's present position, so the centre must
    // match it, or the first offset below would include the holder's last move.
    centerPoint = holder->Position();
  } else {
    currCD += dt;
  }
  for (float& left : damageTimeList)
    left -= dt;
  if (step == 1) {
    if (currDuration >= _duration / 1000.0f) {
      step = 0;
      for (const EffectHandle& orb : orbEffectList) {
        if (EffectEntity* entity = orb.Get()) entity->SetViewActive(false);
      }
      return;
    }
    currDuration += dt;
    // _speed is the time of a full turn in seconds: with 2, a step of 0.1 seconds turns the orbs
    // by 18 degrees.
    const float turn = _speed > 0.0f ? dt * (360.0f / _speed) : 0.0f;
    for (const EffectHandle& orb : orbEffectList) {
      EffectEntity* entity = orb.Get();
      if (!entity) continue;
      const velk::Vector3 o = entity->effectLogicTRS->GetPosition();
      // The offset is taken from where the holder stood before and added to where it stands now,
      // so the orbs follow it. Height is left out and set afresh by kLift, or the lift would add
      // up with each update.
      const velk::Vector3 v = Turn({o.x - centerPoint.x, 0.0f, o.z - centerPoint.z}, turn);
      const velk::Vector3 position = holder->Position() + v + kLift;
      entity->effectLogicTRS->SetPosition(position);
      for (const velk::Ref<ChaState>& enemy : EnemiesNear(position, _fireRadius)) {
        // cacheChas and damageTimeList share their indexes. The wait belongs to the enemy and not
        // to the orb: after a hit by one orb, none hurts that enemy again until damageCD has run
        // down.
        const auto found = std::find(cacheChas.begin(), cacheChas.end(), enemy->chaId);
        if (found == cacheChas.end()) {
          cacheChas.push_back(enemy->chaId);
          damageTimeList.push_back(damageCD);
        } else {
          float& left = damageTimeList[size_t(found - cacheChas.begin())];
          if (left > 0.0f) continue;
          left = damageCD;
        }
        QueueDamage(holder, holder->GetProperty(), enemy.Get(), _fixedDamage, _damagePer,
                    EDamageType::Attack);
      }
    }
  }
  centerPoint = holder->Position();
  lastTimeElapsed = timeElapsed;
}

void ShootMazeBuff102800::Destroy() {
  for (const EffectHandle& orb : orbEffectList)
    orb.Close();
}

void ShootMazeBuff103900::Start() {
  data1 = float(Arg(0));
  BulletManager* bullets = BulletManager::TryInstance();
  ShootEffectManager* effects = ShootEffectManager::TryInstance();
  BulletInfo* row = bullets ? bullets->GetBulletInfoById(kUpgradedBullet) : nullptr;
  if (!row || !effects) return;
  const std::optional<EffectInfo> hitLook = effects->GetEffectInfoByConfigId(kStageHitLook);
  // Stops at the shorter of the two lists, so in a row with four stages only the first three
  // change.
  const size_t stages = std::min(row->multistageInfos.size(), std::size(kStageLooks));
  for (size_t i = 0; i < stages; ++i) {
    BulletInfo* stage = row->multistageInfos[i].Get();
    if (!stage) continue;
    if (std::optional<EffectInfo> look = effects->GetEffectInfoByConfigId(kStageLooks[i]))
      stage->effectOnAnimStart = *look;
    if (hitLook) stage->effectOnHitInfo = *hitLook;
    stage->shape.radius *= 1.5f;
  }
  bullets->bulletConfig[kUpgradedBullet] = velk::Ref<BulletInfo>(row);
}

void ShootMazeBuff103900::HitAfter(DamageInfo& damageInfo, int32_t&) {
  ChaState* defender = damageInfo.defender.Get();
  const WeaponObj* weapon = GetCaster()->GetCurrWeaponObj(false);
  const WeaponInfo* gun = weapon ? weapon->GetWeaponInfo() : nullptr;
  if (!gun || gun->id != kUpgradedGun || damageInfo.damageType != EDamageType::Attack) return;
  if (damageInfo.isHeal || !defender || defender->IsDead || !IsNormalEnemy(*defender)) return;
  // Drawn last, once the other conditions hold; a parameter of 500 is a chance of about 5%.
  if (velk::Random::Value() <= data1 / 10000.0f) Execute(*defender);
}

}  // namespace Velk::ShootingGame
