/*
 * Runs three skills of one boss: delayed strikes on random characters, a fan of projectiles, and a
 * ring of orbs that widens and narrows around the caster. DoStart copies effect paths and damage;
 * DoUpdate then secures the caster, advances the clock and moves through the phases held in step.
 * Strikes, projectiles and orbs are kept in parallel lists, where one index means the same item,
 * so entries must be added and removed together. The projectiles and orbs are simulated from their
 * stored positions, and the effects merely follow.
 */
#include "shooting/skills/monster/skill_alfabi_ai.h"

#include <algorithm>
#include <cmath>

#include "engine/base/convert.h"
#include "engine/math/random.h"
#include "shooting/presentation/l_transform.h"
#include "shooting/runtime/character/character_manager.h"
#include "shooting/runtime/character/shape.h"

namespace Velk::ShootingGame {
namespace {

/// Length at or below which a ground offset has no direction.
constexpr float kNoDirection = 0.00001f;
/// The orbs float this high above the boss's feet.
constexpr velk::Vector3 kOrbLift{0.0f, 1.0f, 0.0f};

// Both the id and the object must match, so a reused id or a reused object does not pass for a
// character already listed. The index is written only on a match, and character must not be null.
bool Holds(const std::vector<ChaLink>& list, const ChaState* character, size_t* at = nullptr) {
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i].chaId == character->chaId && list[i].Get() == character) {
      if (at) *at = i;
      return true;
    }
  }
  return false;
}

}  // namespace

SkillAlfabiAI1::SkillAlfabiAI1() = default;
SkillAlfabiAI1::~SkillAlfabiAI1() = default;

void SkillAlfabiAI1::DoStart() {
  BaseSkillObj::DoStart();
  configEffect1 = info->resPath1;
  configEffect2 = info->resPath2;
  buffId = info->buffId1;
  CopyDamage();
  if (ChaState* caster = GetCaster()) caster->PlaySkillAnim(1);
}

void SkillAlfabiAI1::DoUpdate(float deltaTime) {
  ChaState* caster = LivingCasterOrFinish();
  // Leaving here also drops the strikes still waiting, so they do no damage once the caster is
  // gone.
  if (!caster) {
    effect.Close();
    return;
  }
  AdvanceClock(deltaTime);
  if (step == 0) {
    // The clock also reads as a first frame after a restart; the check of step keeps the buff to
    // the opening phase.
    if (FirstFrame()) GiveBuff(caster, buffId);
    if (At(configAnimDuration1)) {
      step = 1;
      RestartClock();
      caster->PlaySkillAnim(2);
      PlaySound(audioPath1);
      effect =
          EffectOn(caster, configEffect1, "", configEffectDuration1, true, RotationOf(*caster));
    }
  }
  if (step == 1) {
    // Strikes fall on whole seconds of this phase: a duration of 3.5 gives them at 1, 2 and 3. The
    // end is tested first, so a frame that passes both the end and a whole second ends the phase
    // without a strike.
    if (timeElapsed > configAnimDuration2) {
      caster->PlaySkillAnim(3);
      RestartClock();
      step = 2;
    } else if (velk::TruncToInt(timeElapsed) > velk::TruncToInt(prevTime)) {
      Strike(*caster);
    }
  }
  // Runs in all phases, so a strike begun late in the second phase can still land during the
  // closing animation.
  for (size_t i = 0; i < skillTargetStartTime.size();) {
    skillTargetStartTime[i] -= deltaTime;
    if (skillTargetStartTime[i] > 0.0f) {
      ++i;
      continue;
    }
    for (const velk::Ref<ChaState>& target :
         OurSideIn(Shape(configLogicRadius1), skillTargetPos[i]))
      Hit(target.Get());
    // Both lists lose the same index to stay matched. The next entry moves into this place, so i
    // is not advanced.
    skillTargetPos.erase(skillTargetPos.begin() + ptrdiff_t(i));
    skillTargetStartTime.erase(skillTargetStartTime.begin() + ptrdiff_t(i));
  }
  // Comes after the countdown so that strikes due in this frame land before the skill ends.
  if (step == 2 && At(configAnimDuration3)) StopAndFinish();
}

void SkillAlfabiAI1::Strike(ChaState& caster) {
  PlaySound(audioPath2);
  CharacterManager* registry = CharacterManager::TryInstance();
  if (!registry) return;
  std::vector<ChaState*> standing;
  for (const velk::Ref<ChaState>& character : registry->ourChars) {
    if (character && character->IsBorn() && !character->IsDead) standing.push_back(character.Get());
  }
  if (standing.empty()) return;
  // The upper bound is exclusive, which keeps the index inside the list; the empty list has been
  // ruled out above.
  const ChaState* chosen = standing[size_t(velk::Random::Range(0, int32_t(standing.size())))];
  const velk::Vector3 position = chosen->Position();
  EffectAt(position, configEffect2, configEffectDuration2, false, RotationOf(caster));
  // The spot is fixed now and hit when its 1.0 second of waiting runs out, so a target that walks
  // away in time escapes. The wait is already shortened by this frame's time.
  skillTargetPos.push_back(position);
  skillTargetStartTime.push_back(1.0f);
}

SkillAlfabiAI2::SkillAlfabiAI2() = default;
SkillAlfabiAI2::~SkillAlfabiAI2() = default;

// Spreads the projectiles from one edge of the fan to the other: an angle of 60 with a count of 5
// gives a spacing of 15 and yaws of 30, 15, 0, -15 and -30. Divisions are whole, so 45 with 3
// gives 23, 1 and -21. A count of 1 takes a spacing of 0 and so avoids dividing by 0.
int32_t SkillAlfabiAI2::ProjectileYaw(int32_t angle, int32_t count, int32_t index) {
  const int32_t spacing = count - 1 != 0 ? angle / (count - 1) : 0;
  return angle - angle / 2 - spacing * index;
}

void SkillAlfabiAI2::DoStart() {
  BaseSkillObj::DoStart();
  configEffect1 = info->resPath1;
  configEffect2 = info->resPath2;
  configEffect3 = info->resPath3;
  CopyDamage();
}

void SkillAlfabiAI2::DoUpdate(float deltaTime) {
  ChaState* caster = BeginAnimatedFrame(4, deltaTime);
  if (!caster) return;
  // Only the animation stops here; the skill lives on while its projectiles fly.
  if (At(configAnimDuration1)) caster->StopSkill();
  if (step == 0 && At(configLogicTime)) {
    step = 1;
    Launch(*caster);
  }
  // Also runs in the frame of the launch, so the projectiles leave the muzzle at once.
  if (step == 1) Fly(deltaTime);
}

void SkillAlfabiAI2::Launch(ChaState& caster) {
  EffectOn(&caster, configEffect1, configEffectBindName1, configEffectLifeTime1, true,
           RotationOf(caster));
  const velk::Vector3 forward = caster.GetForward();
  PlaySound(audioPath1);
  const velk::Vector3 muzzle = BindPointPosition(caster, configEffectBindName2);
  for (int32_t i = 0; i < count; ++i) {
    bullets.push_back(EffectAt(muzzle, configEffect2, configEffectLifeTime2, false,
                               velk::Quaternion::Identity()));
    bulletPositions.push_back(muzzle);
    bulletDirections.push_back(TurnByYaw(forward, float(ProjectileYaw(angle, count, i))));
  }
}

void SkillAlfabiAI2::Fly(float deltaTime) {
  for (size_t i = 0; i < bullets.size(); ++i) {
    bulletPositions[i] += bulletDirections[i] * speed * deltaTime;
    if (LTransform* proxy = bullets[i].GetTransform()) proxy->SetPosition(bulletPositions[i]);
    for (const velk::Ref<ChaState>& target : OurSideIn(Shape(radius), bulletPositions[i])) {
      // The list is shared by all the projectiles, so one cast hits a character at most once,
      // however many of them cross it.
      if (Holds(cacheChas, target.Get())) continue;
      PlaySound(audioPath2);
      Hit(target.Get());
      cacheChas.emplace_back(target.Get());
      EffectOn(target.Get(), configEffect3, configEffectBindName3, configEffectLifeTime3, true,
               velk::Quaternion::Identity());
    }
    // The projectiles share one speed, so the first one measures the distance for all. With a
    // speed of 10 and a maxDistance of 8 the skill ends after about 0.8 seconds.
    if (i == 0) bulletMoveDistance += speed * deltaTime;
    if (bulletMoveDistance > maxDistance) isFinish = true;
  }
}

void SkillAlfabiAI2::DoDestroy() {
  for (const EffectHandle& bullet : bullets)
    bullet.Close();
}

SkillAlfabiAI3::SkillAlfabiAI3() = default;
SkillAlfabiAI3::~SkillAlfabiAI3() = default;

void SkillAlfabiAI3::DoStart() {
  BaseSkillObj::DoStart();
  configEffect1 = info->resPath1;
  configEffect2 = info->resPath2;
  CopyDamage();
}

void SkillAlfabiAI3::DoUpdate(float deltaTime) {
  ChaState* caster = BeginAnimatedFrame(5, deltaTime);
  if (!caster) return;
  if (At(configAnimDuration1)) caster->StopSkill();
  if (step == 0 && At(configLogicTime)) {
    step = 1;
    Spawn(*caster);
  }
  // Waits are shortened before the orbs move, so one set by a touch in this frame keeps its full
  // length until the next.
  for (float& wait : damageTimeList)
    wait -= deltaTime;
  if (step == 1) {
    Orbit(*caster, deltaTime);
    // Must follow Orbit, which measures the orbs from the caster's previous position and places
    // them around the present one. Updated earlier, the caster's own movement would leak into the
    // offsets and distort the ring.
    centerPoint = caster->Position();
  }
}

void SkillAlfabiAI3::Spawn(ChaState& caster) {
  PlaySound(audioPath1);
  centerPoint = caster.Position();
  const velk::Vector3 forward = caster.GetForward();
  // Whole degrees: a count of 3 gives yaws of 0, -120 and -240, while 7 gives steps of -51 and
  // leaves a slightly wider gap of 54 at the end.
  const int32_t spacing = count != 0 ? -360 / count : 0;
  for (int32_t i = 0; i < count; ++i) {
    const velk::Vector3 d = TurnByYaw(forward, float(spacing * i));
    const velk::Vector3 position{centerPoint.x + d.x * expansionMinDistance, centerPoint.y + 1.0f,
                                 centerPoint.z + d.z * expansionMinDistance};
    bullets.push_back(EffectAt(position, configEffect1, configEffectLifeTime1, false,
                               velk::Quaternion::Identity()));
    bulletPositions.push_back(position);
  }
}

void SkillAlfabiAI3::Orbit(ChaState& caster, float deltaTime) {
  // Degrees for this frame: with a oneRevolutionTime of 2 and a frame of 0.02 seconds, the ring
  // turns by 3.6.
  const float turn = 360.0f / oneRevolutionTime * deltaTime;
  const float widen = expansionSpeed * deltaTime;
  for (size_t i = 0; i < bullets.size(); ++i) {
    velk::Vector3 offset = bulletPositions[i] - centerPoint;
    offset.y = 0.0f;
    const float length = offset.Magnitude();
    // An orb practically at the centre has no direction to move in; the zero vector keeps it there
    // and avoids dividing by 0.
    const velk::Vector3 unit = length > kNoDirection ? offset / length : velk::Vector3::Zero();
    offset += isExpansion ? unit * widen : unit * -widen;
    const velk::Vector3 turned = TurnByYaw(offset, turn);
    bulletPositions[i] = caster.Position() + turned + kOrbLift;
    if (LTransform* proxy = bullets[i].GetTransform()) proxy->SetPosition(bulletPositions[i]);
    for (const velk::Ref<ChaState>& target : OurSideIn(Shape(radius), bulletPositions[i]))
      Touch(*target);
    // Only the last orb may reverse the ring. If an earlier one did, those after it would move the
    // other way in the same frame and the ring would lose its shape.
    if (i + 1 != bullets.size()) continue;
    const float reach = turned.Magnitude();
    if (isExpansion && reach >= expansionMaxDistance) {
      isExpansion = false;
    } else if (!isExpansion && reach <= expansionMinDistance) {
      isExpansion = true;
      // Counts completed returns to the inner distance: with an expansionTimes of 2 the skill ends
      // at the second return.
      expansionTimes -= 1.0f;
      if (expansionTimes <= 0.0f) isFinish = true;
    }
  }
}

// The wait belongs to the character, not to the orb: with a damageCD of 0.3, a second orb that
// touches it 0.1 seconds later does nothing. Entries are never removed, which keeps the indices of
// the two lists matched.
void SkillAlfabiAI3::Touch(ChaState& target) {
  size_t at = 0;
  if (Holds(cacheChas, &target, &at)) {
    if (damageTimeList[at] > 0.0f) return;
    damageTimeList[at] = damageCD;
  } else {
    cacheChas.emplace_back(&target);
    damageTimeList.push_back(damageCD);
  }
  PlaySound(audioPath2);
  Hit(&target);
  EffectOn(&target, configEffect2, configEffectBindName2, configEffectLifeTime2, true,
           velk::Quaternion::Identity());
}

void SkillAlfabiAI3::DoDestroy() {
  for (const EffectHandle& bullet : bullets)
    bullet.Close();
}

}  // namespace Velk::ShootingGame
