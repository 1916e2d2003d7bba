/*
 * Runs a monster's charge in three steps: a wind-up, a straight run that hurts heroes on the way,
 * and a recovery after which the skill finishes. DoUpdate drives it through step and a clock that
 * restarts at each change of step, so each configured duration counts from the start of its own
 * step.
 */
#include "shooting/skills/monster/skill_hard_beetle_active.h"

#include <algorithm>

#include "shooting/runtime/character/cha_state.h"
#include "shooting/runtime/character/shape.h"

namespace Velk::ShootingGame {
namespace {

/// The square in front of the beetle that its charge sweeps.
constexpr float kSweep = 4.0f;

}  // namespace

SkillHardBeetleActive::SkillHardBeetleActive() = default;
SkillHardBeetleActive::~SkillHardBeetleActive() = default;

void SkillHardBeetleActive::DoStart() {
  BaseSkillObj::DoStart();
  configEffectPath1 = info->resPath1;
  CopyDamage();
}

void SkillHardBeetleActive::DoUpdate(float deltaTime) {
  ChaState* caster = LivingCasterOrFinish();
  if (!caster) return;
  AdvanceClock(deltaTime);
  if (step == 0) {
    if (FirstFrame()) {
      caster->PlaySkillAnim(1);
      caster->OrderSkillRotateTo(YawOf(releaseRotate));
      PlaySound(audioPath1);
    }
    if (At(configAnimDuration1)) {
      PlaySound(audioPath2);
      step = 1;
      caster->PlaySkillAnim(2);
      RestartClock();
      // The effect is created with an endless life (-1), so Charge has to close it when the run is
      // over, and DoDestroy when the skill ends sooner.
      effectEntity1 = EffectOn(caster, configEffectPath1, "", -1.0f, false, RotationOf(*caster));
    }
  } else if (step == 1) {
    Charge(*caster, deltaTime);
  } else if (step == 2 && At(configAnimDuration3)) {
    StopAndFinish();
  }
}

void SkillHardBeetleActive::Charge(ChaState& caster, float deltaTime) {
  const velk::Vector3 start = caster.Position();
  PlaceAt(caster, WalkableEnd(start, start + caster.GetForward() * speed * deltaTime));
  for (const velk::Ref<ChaState>& target :
       OurSideIn(Shape(kSweep, 0.0f, kSweep), start, YawOf(releaseRotate))) {
    // The squares of successive frames overlap: at 8 units a second, a 0.02-second frame moves the
    // caster just 0.16 units. The id list is what limits a hero to one hit per charge.
    if (std::find(chaIdList.begin(), chaIdList.end(), target->chaId) != chaIdList.end()) continue;
    chaIdList.push_back(target->chaId);
    HitWithoutAttacker(target.Get());
  }
  if (!At(configAnimDuration2)) return;
  effectEntity1.Close();
  effectEntity1.Clear();
  step = 2;
  caster.PlaySkillAnim(3);
  RestartClock();
  chaIdList.clear();
}

void SkillHardBeetleActive::DoDestroy() { effectEntity1.Close(); }

}  // namespace Velk::ShootingGame
