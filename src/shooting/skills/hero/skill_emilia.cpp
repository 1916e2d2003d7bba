/*
 * Drives a dash out and back through timed phases, and a healing bolt thrown to the main player.
 * In the dash, step selects the phase and timeElapsed counts from that phase's start; ChangePhase
 * is what moves between them, resetting the clock and adjusting the immunity granted in DoStart.
 * HitBox and chaIdList limit the hits, and the list has to be emptied between the two dashes. The
 * bolt has two moments: the throw computes a landing time, and Land applies the heal once that
 * time has come.
 */
#include <algorithm>
#include <cmath>

#include "engine/base/convert.h"
#include "engine/scene/transform.h"
#include "shooting/map/map_info.h"
#include "shooting/presentation/l_transform.h"
#include "shooting/presentation/shoot_effect_manager.h"
#include "shooting/presentation/utils.h"
#include "shooting/runtime/character/cha_state.h"
#include "shooting/runtime/character/property_info.h"
#include "shooting/runtime/level/shoot_game_manager.h"
#include "shooting/skills/base_buff_obj.h"
#include "shooting/skills/hero/hero_skills.h"

namespace Velk::ShootingGame {
namespace {

/// The maze upgrade of the dash, asked by its first id, and the effects it swaps in.
constexpr int32_t kDashMazeBuffId = 104601;
constexpr int32_t kMazeOutwardEffect = 354;
constexpr int32_t kMazeReturnEffect = 355;
constexpr float kTinyDistance = 0.00001f;

const std::string kAudioPaths[] = {"Audio/shoot_role0410_skill1_1", "Audio/shoot_role0410_skill1_2",
                                   "Audio/shoot_role0410_skill1_3",
                                   "Audio/shoot_role0410_skill1_4"};

// Adds up to 4.367 s, the longest the dash can be planned to last.
float TotalPhaseLength() {
  float total = 0.0f;
  for (float length : SkillEmilialActive::kPhaseLengths)
    total += length;
  return total;
}

void PlaceAt(ChaState& character, velk::Vector3 position) {
  if (velk::Transform* root = character.transform.Get()) root->SetPosition(position);
}

/// The maze effect's template in place of the row's, when the scripts know the effect.
void SwapPath(int32_t effectId, std::string& path) {
  ShootEffectManager* effects = hero::Effects();
  if (!effects) return;
  if (auto found = effects->GetEffectInfoByConfigId(effectId)) path = found->prefabPath;
}

}  // namespace

void SkillEmilialActive::DoStart() {
  BaseSkillObj::DoStart();
  configEffectPath1 = info->resPath1;
  configEffectPath2 = info->resPath2;
  configEffectPath3 = info->resPath3;
  configFixedDamage = info->fixedDamage;
  configDamagePer = info->damagePer;
  ChaState* caster = GetCaster();
  if (!caster) return;
  // Added on top of immunity the caster already has, so an earlier effect is not cut short by the
  // dash.
  caster->SetImmuneTime(caster->GetImmuneTime() + TotalPhaseLength());
  const BaseBuffObj* maze = caster->GetBuffObj(kDashMazeBuffId);
  if (!maze) return;
  if (const auto buffId = hero::ArgAt(*maze, 0)) addBuffId = *buffId;
  // Widens the box from 1 to 2. The change is made to the member itself, so this must run once per
  // skill object.
  colliderBox.x *= 2.0f;
  // The argument is in 1/10,000 on top of the full damage: 2500 gives a factor of 1.25.
  if (const auto bonus = hero::ArgAt(*maze, 1)) finalDamagePer = float(*bonus) / 10000.0f + 1.0f;
  SwapPath(kMazeOutwardEffect, configEffectPath1);
  SwapPath(kMazeReturnEffect, configEffectPath3);
}

void SkillEmilialActive::DoUpdate(float deltaTime) {
  // Checked before the caster is dereferenced below. The loop sounds are stopped here at once,
  // without waiting for DoDestroy.
  if (hero::DeadCheck(*this)) {
    StopLoops();
    return;
  }
  ChaState& caster = *GetCaster();
  const float previous = timeElapsed;
  timeElapsed += deltaTime;
  // The table has entries for steps 0 to 4, so the finished step 5 must not index it.
  const float phaseEnd = step < 5 ? kPhaseLengths[step] : 0.0f;
  const float yaw = hero::YawOf(releaseRotate);
  switch (step) {
    case 0:
      if (previous == 0.0f) {
        // The return dash heads for this point, so it is recorded before the first move.
        originPosition = caster.Position();
        caster.PlaySkillAnim(1);
        caster.OrderSkillRotateTo(yaw);
        const velk::Quaternion facing = hero::RotationOf(&caster);
        _effectEntity1 = hero::EffectOn(configEffectPath1, "", -1.0f, false, &caster, facing);
        _effectEntity2 = hero::EffectOn(configEffectPath2, "Part", -1.0f, false, &caster, facing);
        hero::PlayOnce(kAudioPaths[0]);
      }
      if (hero::Reached(previous, timeElapsed, phaseEnd)) {
        ChangePhase(1, 2);
        _loop1.Start(kAudioPaths[1]);
      }
      return;
    case 1: {
      const velk::Vector3 before = caster.Position();
      velk::Vector3 target =
          before + (releaseRotate * velk::Vector3::Forward()) * speed * deltaTime;
      const ShootGameManager* level = ShootGameManager::TryInstance();
      velk::Vector3 clipped;
      // When the ray test reports a clipped point, the dash stops there instead of passing
      // through. The later updates keep trying, so a blocked caster stays in this phase until its
      // time is up.
      if (level && level->mapInfo && level->mapInfo->GetPosByRay(before, target, clipped))
        target = clipped;
      PlaceAt(caster, target);
      // Tests from where the caster stood before this update's move; the return dash likewise
      // tests before it moves.
      HitBox(before);
      if (hero::Reached(previous, timeElapsed, phaseEnd)) {
        _loop1.Stop();
        hero::PlayOnce(kAudioPaths[2]);
        ChangePhase(2, 3);
        // Lets the return dash hit the same enemies again.
        chaIdList.clear();
      }
      return;
    }
    case 2:
      if (hero::Reached(previous, timeElapsed, phaseEnd)) {
        _loop2.Start(kAudioPaths[1]);
        ChangePhase(3, 4);
        _effectEntity1.Close();
        _effectEntity3 =
            hero::EffectOn(configEffectPath3, "", -1.0f, false, &caster, hero::RotationOf(&caster));
      }
      return;
    case 3: {
      HitBox(caster.Position());
      const float travel = speed * deltaTime;
      // Measured before the move, so distance <= travel means that this update's step reaches the
      // origin. At 0.05 s a step is 0.6 m: with 0.4 m left the caster lands exactly on the origin
      // and the phase ends. A dash blocked after 6 m is therefore back in about 0.5 s instead of 1
      // s.
      const float distance = velk::Vector3::Distance(caster.Position(), originPosition);
      if (distance >= kTinyDistance) {
        PlaceAt(caster, velk::Vector3::MoveTowards(caster.Position(), originPosition, travel));
      }
      if (hero::Reached(previous, timeElapsed, phaseEnd) || distance <= travel) {
        _loop2.Stop();
        hero::PlayOnce(kAudioPaths[3]);
        ChangePhase(4, 5);
        _effectEntity3.Close();
      }
      return;
    }
    case 4:
      if (hero::Reached(previous, timeElapsed, phaseEnd)) {
        _effectEntity2.Close();
        step = 5;
        isFinish = true;
        caster.StopSkill();
        caster.OrderSkillRotateTo(0.0f);
        // A return that ended early leaves some of the planned immunity over; it must not outlast
        // the skill.
        caster.SetImmuneTime(0.0f);
      }
      return;
    default:
      return;
  }
}

// Enters a phase and restarts its clock. The immunity line needs the old timeElapsed, so the reset
// has to come last. Time beyond the phase's end is dropped: leaving the 0.333 s wind-up at 0.35 s
// still starts the next phase at 0.
void SkillEmilialActive::ChangePhase(int32_t nextStep, int32_t anim) {
  step = nextStep;
  ChaState* caster = GetCaster();
  caster->PlaySkillAnim(anim);
  // A positive remainder never shortens the time left; one of 0 or less clears it.
  caster->SetImmuneTime(caster->GetImmuneTime() - timeElapsed);
  timeElapsed = 0.0f;
}

void SkillEmilialActive::HitBox(velk::Vector3 pivot) {
  for (const velk::Ref<ChaState>& enemy :
       hero::EnemiesInBox(colliderBox, pivot, hero::YawOf(releaseRotate))) {
    // Ids are remembered instead of characters, so an enemy that dies or disappears during the
    // dash leaves no dangling entry.
    if (std::find(chaIdList.begin(), chaIdList.end(), enemy->chaId) != chaIdList.end()) continue;
    chaIdList.push_back(enemy->chaId);
    Damage(enemy.Get());
  }
}

void SkillEmilialActive::Damage(ChaState* target) {
  ChaState* caster = GetCaster();
  // Both parts are scaled and then truncated: a fixed damage of 101 with factor 1.25 gives 126.
  hero::Damage(nullptr, caster ? caster->GetProperty() : nullptr, target,
               velk::TruncToInt(finalDamagePer * float(configFixedDamage)),
               std::trunc(finalDamagePer * configDamagePer));
  if (addBuffId > 0) hero::GiveBuff(addBuffId, target);
}

void SkillEmilialActive::StopLoops() {
  _loop1.Stop();
  _loop2.Stop();
}

// Closes the effects and sounds that are still running when the skill is removed in the middle of
// a phase.
void SkillEmilialActive::DoDestroy() {
  _effectEntity1.Close();
  _effectEntity2.Close();
  _effectEntity3.Close();
  StopLoops();
}

bool SkillEmiliaAI::MeetConditions() {
  if (!BaseSkillObj::MeetConditions()) return false;
  const ShootGameManager* level = ShootGameManager::TryInstance();
  const ChaState* player = level ? level->GetMainPlayer() : nullptr;
  if (!player || !player->resource) return false;
  // Exactly half counts: with a limit of 1000, 500 HP meets the condition and 501 does not.
  return player->resource->hp <= player->GetProperty()->GetHPLimit() / 2;
}

void SkillEmiliaAI::DoStart() {
  BaseSkillObj::DoStart();
  if (ChaState* caster = GetCaster()) caster->PlaySkillAnim(info->skillAnimName);
}

void SkillEmiliaAI::DoUpdate(float deltaTime) {
  const float previous = timeElapsed;
  timeElapsed += deltaTime;
  if (hero::Reached(previous, timeElapsed, configAnimTime1)) {
    if (hero::DeadCheck(*this)) return;
    ChaState* caster = GetCaster();
    const ShootGameManager* level = ShootGameManager::TryInstance();
    ChaState* player = level ? level->GetMainPlayer() : nullptr;
    // With nobody to heal, the cast ends here, before a bolt is made.
    if (!player) {
      caster->StopSkill();
      isFinish = true;
      return;
    }
    const velk::Transform* body = player->GetBindPointTRS("Body");
    const velk::Transform* hand = caster->GetBindPointTRS(configBindPointName);
    // The end point is fixed at the throw, so the bolt does not follow a moving player; the heal
    // still reaches the player wherever they are at landing.
    const velk::Vector3 end = body ? body->GetPosition() : player->Position();
    const velk::Vector3 start = hand ? hand->GetPosition() : caster->Position();
    // Lifts the curve by placing its control point 2 m above the midpoint: ends at heights 1.2 and
    // 1.0 put it at 3.1.
    const velk::Vector3 control = (start + end) * 0.5f + velk::Vector3(0.0f, 2.0f, 0.0f);
    // Based on the straight distance: 10 m takes 0.5 s. The effect, its path and the landing all
    // use this one time, so they end together.
    const float flightTime = velk::Vector3::Distance(start, end) / configLogicSpeed;
    _flight = hero::EffectAt(info->resPath1, configBindPointName, flightTime, false, start,
                             velk::Quaternion::Identity());
    if (LTransform* proxy = _flight.GetTransform())
      proxy->DOPath(Utils::Bezier2Path(start, control, end, 5), flightTime);
    _landTime = timeElapsed + flightTime;
  }
  // A negative _landTime means that no bolt is in the air. The test follows the throw, so a flight
  // of zero length lands in the same update.
  if (_landTime >= 0.0f && timeElapsed >= _landTime) Land();
}

// Clears the landing time first, so a bolt lands once. The player is looked up again because they
// may have gone since the throw; the skill then ends without a heal. The caster is not needed for
// the heal, so it arrives even if the caster died during the flight.
void SkillEmiliaAI::Land() {
  _landTime = -1.0f;
  _flight.Close();
  const ShootGameManager* level = ShootGameManager::TryInstance();
  if (ChaState* player = level ? level->GetMainPlayer() : nullptr) {
    hero::EffectOn(info->resPath2, "", 1.4f, false, player, velk::Quaternion::Identity());
    const double limit = player->GetProperty()->GetHPLimit();
    // A fixed 50 plus 1500 in 1/10,000 of a 2000 HP limit heals 50 + 300 = 350. The sum is formed
    // in double and saturated on conversion, so a huge value cannot wrap around to a negative one.
    const double amount = info->fixedDamage + std::trunc(info->damagePer * limit / 10000.0);
    auto change = velk::MakeRef<ChaResource>(velk::SaturateToInt<int32_t>(amount), 0, 0);
    player->ModResource(change.Get(), false);
  }
  hero::PlayOnce(audioPath1);
  isFinish = true;
  if (ChaState* caster = GetCaster()) caster->StopSkill();
}

void SkillEmiliaAI::DoDestroy() { _flight.Close(); }

}  // namespace Velk::ShootingGame
