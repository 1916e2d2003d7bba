/*
 * Plays one cast on a single skill clock in two phases. In step 0 DoUpdate fires the shots, and
 * Fire records a landing spot, an impact time and a flying projectile for each. The first Impact
 * moves the skill to step 1, where Poison gives and takes back the buffs every frame until the
 * last zone has ended. The position and time lists are filled in shot order and matched by index,
 * so a shot that finds no target must add to none of them.
 */
#include "shooting/skills/monster/skill_big_bug_ai.h"

#include "engine/math/random.h"
#include "shooting/presentation/l_transform.h"
#include "shooting/presentation/utils.h"
#include "shooting/runtime/character/cha_state.h"
#include "shooting/runtime/character/character_manager.h"
#include "shooting/runtime/character/shape.h"

namespace Velk::ShootingGame {
namespace {

/// Seconds a zone lasts after its impact.
constexpr float kZoneLifeTime = 6.0f;
/// Seconds the impact comes before the projectile lands.
constexpr float kImpactLead = 0.5f;
/// The aura on the bug while it spits.
constexpr float kAuraLifeTime = 2.0f;
/// The lob's top above the middle of its path, and the points of its curve.
constexpr float kLobHeight = 15.0f;
constexpr int32_t kLobPoints = 8;
/// A shot without a hero in reach falls within this many units (x and z) of the attack target.
constexpr int32_t kScatter = 5;
// Movement shorter than this counts as standing still, which keeps FaceTravel from dividing by a
// length of zero.
constexpr float kNoTravel = 0.00001f;

}  // namespace

SkillBigBugAI::SkillBigBugAI() = default;
SkillBigBugAI::~SkillBigBugAI() = default;

void SkillBigBugAI::DoStart() {
  BaseSkillObj::DoStart();
  configEffect1 = info->resPath1;
  configEffect2 = info->resPath2;
  configEffect3 = info->resPath3;
  configEffect4 = info->resPath4;
  CopyDamage();
  if (ChaState* caster = GetCaster()) caster->PlaySkillAnim(info->skillAnimName);
}

void SkillBigBugAI::DoUpdate(float deltaTime) {
  const int32_t stepAtStart = step;
  AdvanceClock(deltaTime);
  if (stepAtStart == 0) {
    // Only the spitting needs the bug; its zones outlive it.
    ChaState* caster = LivingCasterOrFinish();
    if (!caster) return;
    if (At(configLogicTime1))
      EffectOn(caster, configEffect1, "", kAuraLifeTime, true, RotationOf(*caster));
    // With the default times the shots leave at 0.95, 1.05 and 1.15 seconds, ahead of the first
    // impact at about 1.65 that ends step 0.
    for (int32_t shot = 0; shot < kShotCount; ++shot) {
      if (At(configLogicTime2 + configLogicInterval * float(shot))) Fire(*caster, shot);
    }
    FaceTravel();
    // No shot found a point to aim at: there is nothing left to wait for.
    if (shotsFired == kShotCount && startTimeList.empty()) isFinish = true;
  }
  for (size_t i = 0; i < startTimeList.size(); ++i) {
    if (At(startTimeList[i])) Impact(i);
  }
  if (step != 1) return;
  // Impacts come in shot order and the zones last equally long, so end time j belongs to position
  // j. After an erase the next entry slides into slot j, which is why j stays put.
  for (size_t j = 0; j < endTimeList.size();) {
    if (!At(endTimeList[j])) {
      ++j;
      continue;
    }
    endTimeList.erase(endTimeList.begin() + ptrdiff_t(j));
    if (j < skillTargetPosList.size())
      skillTargetPosList.erase(skillTargetPosList.begin() + ptrdiff_t(j));
  }
  if (skillTargetPosList.empty()) isFinish = true;
  // Runs after the expired zones are gone: in the frame the last one ends the list is empty, so
  // this final pass takes both buffs off the selectable heroes.
  Poison();
}

void SkillBigBugAI::Fire(ChaState& caster, int32_t shot) {
  // Counted before a target is found, so three shots without one still reach kShotCount and let
  // DoUpdate finish the skill.
  ++shotsFired;
  if (shot == kShotCount - 1) caster.StopSkill();
  if (shot == 0) PlaySound(audioPath1);
  velk::Vector3 target;
  CharacterManager* registry = CharacterManager::TryInstance();
  // Shot 0 tries the first entry of the list, shot 1 the second and shot 2 the third. With only
  // two heroes the third shot falls back to a scattered point around the attack target.
  const ChaState* hero = registry && registry->ourChars.size() > size_t(shot)
                             ? registry->ourChars[size_t(shot)].Get()
                             : nullptr;
  if (hero &&
      velk::Vector3::Distance(hero->Position(), caster.Position()) < info->releaseDistance) {
    target = hero->Position();
  } else if (const ChaState* aimed = caster.GetAttackTarget()) {
    const int32_t a = velk::Random::Range(-kScatter, kScatter);
    const int32_t b = velk::Random::Range(-kScatter, kScatter);
    target = aimed->Position() + velk::Vector3(float(a), 0.0f, float(b));
  } else {
    return;
  }
  EffectAt(target, configEffect3, configLogicDuration, false, velk::Quaternion::Identity());
  const velk::Vector3 muzzle = BindPointPosition(caster, bindPointName);
  const velk::Vector3 landing{target.x, 1.0f, target.z};
  EffectHandle projectile =
      EffectAt(muzzle, configEffect2, configLogicDuration, false, RotationOf(caster));
  if (LTransform* proxy = projectile.GetTransform()) {
    // From a muzzle at (0, 2, 0) to a landing at (8, 1, 0) the middle is (4, 1.5, 0), so the top
    // is (4, 16.5, 0).
    const velk::Vector3 top = (muzzle + landing) / 2.0f + velk::Vector3(0.0f, kLobHeight, 0.0f);
    proxy->DOPath(Utils::Bezier2Path(muzzle, top, landing, kLobPoints), configLogicDuration,
                  LTransform::CompleteBack::Closure(nullptr, [projectile] { projectile.Close(); }));
  }
  // A shot fired at 0.95 gets 0.95 + 1.2 - 0.5 = 1.65 as its impact time, while its projectile
  // flies on until 2.15.
  startTimeList.push_back(timeElapsed + configLogicDuration - kImpactLead);
  skillTargetPosList.push_back({target.x, 0.0f, target.z});
  effectList.push_back(projectile);
  effectLastPositionList.push_back(muzzle);
}

void SkillBigBugAI::FaceTravel() {
  for (size_t i = 0; i < effectList.size(); ++i) {
    LTransform* proxy = effectList[i].GetTransform();
    // The slot stays even without a transform, because both lists are read with the same index.
    if (!proxy) continue;
    const velk::Vector3 position = proxy->GetPosition();
    const velk::Vector3 travel = position - effectLastPositionList[i];
    effectLastPositionList[i] = position;
    const float length = travel.Magnitude();
    proxy->SetForward(length > kNoTravel ? travel / length : velk::Vector3::Zero());
  }
}

void SkillBigBugAI::Impact(size_t index) {
  if (index >= skillTargetPosList.size()) return;
  if (index == 0) PlaySound(audioPath2);
  const velk::Vector3 zone = skillTargetPosList[index];
  EffectAt(zone, configEffect4, kZoneLifeTime, false, velk::Quaternion::Identity());
  step = 1;
  endTimeList.push_back(timeElapsed + kZoneLifeTime);
  // May be null here, as the zones go on without the bug.
  ChaState* caster = GetCaster();
  for (const velk::Ref<ChaState>& target : OurSideIn(Shape(configLogicRadius1), zone)) {
    Hit(target.Get());
    GiveBuff(target.Get(), configBuffId1);
    GiveBuff(target.Get(), configBuffId2, caster);
  }
}

void SkillBigBugAI::Poison() {
  CharacterManager* registry = CharacterManager::TryInstance();
  if (!registry) return;
  ChaState* caster = GetCaster();
  // A copy: a buff's arrival may change the lists.
  const std::vector<velk::Ref<ChaState>> heroes = registry->ourChars;
  for (const velk::Ref<ChaState>& hero : heroes) {
    if (!hero || hero->IsCannotBeSelected()) continue;
    bool inside = false;
    for (const velk::Vector3& zone : skillTargetPosList) {
      // The distance is measured to the edge of the body: with a body radius of 0.5 and a zone
      // radius of 2, a hero at 2.4 is inside (1.9) and one at 2.5 is outside (2.0).
      if (velk::Vector3::Distance(hero->Position(), zone) - hero->characterInfo.bodyRadius >=
          configLogicRadius1)
        continue;
      inside = true;
      GiveBuff(hero.Get(), configBuffId1);
      GiveBuff(hero.Get(), configBuffId2, caster);
    }
    if (inside) continue;
    hero->RemoveBuff(configBuffId1, false);
    hero->RemoveBuff(configBuffId2, false);
  }
}

}  // namespace Velk::ShootingGame
