/*
 * Runs two boss skills: a slam that strikes once at a set time, and a charge that pushes the
 * heroes it hits ahead. The slam follows one clock from start to end, while the charge goes
 * through wind-up, run and recovery and restarts the clock between them. Both keep handles to the
 * effects they create, and DoDestroy closes these whichever way the skill ends.
 */
#include "shooting/skills/monster/skill_tyrant_ai.h"

#include <algorithm>

#include "shooting/presentation/shoot_camera_manager.h"
#include "shooting/presentation/shoot_effect_manager.h"
#include "shooting/runtime/character/shape.h"

namespace Velk::ShootingGame {
namespace {

/// Ground effects sit this far above the feet, clear of the floor.
constexpr velk::Vector3 kGroundLift{0.0f, 0.1f, 0.0f};
/// The square in front of the charging boss that catches heroes.
constexpr float kSweep = 4.0f;

}  // namespace

SkillTyrantAI1::SkillTyrantAI1() = default;
SkillTyrantAI1::~SkillTyrantAI1() = default;

void SkillTyrantAI1::DoStart() {
  BaseSkillObj::DoStart();
  CopyDamage();
}

void SkillTyrantAI1::DoUpdate(float deltaTime) {
  ChaState* caster = LivingCasterOrFinish();
  if (!caster) return;
  AdvanceClock(deltaTime);
  if (FirstFrame()) {
    PlaySound(audioPath1);
    caster->PlaySkillAnim(1);
    ShootEffectManager* effects = ShootEffectManager::Instance();
    const velk::Vector3 at = caster->Position() + kGroundLift;
    const velk::Quaternion rotation = RotationOf(*caster);
    effectEntity1 = effects->CreateEffect(configEffectId1, at, rotation, false);
    effectEntity2 = effects->CreateEffect(configEffectId2, at, rotation, false);
    effectEntity3 = effects->CreateEffect(configEffectId3, at, rotation, false);
    return;
  }
  if (At(logicTime1)) {
    // The camera manager may be absent; the shake is then skipped and the slam still hurts.
    if (ShootCameraManager* camera = ShootCameraManager::TryInstance())
      camera->CameraShakeById(cameraShakeId);
    for (const velk::Ref<ChaState>& target :
         OurSideIn(Shape(kSlamRadius, kSlamDegree), caster->Position(), YawOf(RotationOf(*caster))))
      HitWithoutAttacker(target.Get());
    return;
  }
  // A plain comparison, so the end cannot be missed: if one long frame passes both the slam and
  // the end, the slam is handled first and returns, and the next frame finishes the skill.
  if (timeElapsed >= configAnimDuration1) StopAndFinish();
}

void SkillTyrantAI1::DoDestroy() {
  effectEntity1.Close();
  effectEntity2.Close();
  effectEntity3.Close();
}

SkillTyrantAI2::SkillTyrantAI2() = default;
SkillTyrantAI2::~SkillTyrantAI2() = default;

void SkillTyrantAI2::DoStart() {
  BaseSkillObj::DoStart();
  CopyDamage();
}

void SkillTyrantAI2::DoUpdate(float deltaTime) {
  ChaState* caster = LivingCasterOrFinish();
  if (!caster) return;
  AdvanceClock(deltaTime);
  if (step == 0) {
    if (FirstFrame()) {
      PlaySound(audioPath1);
      caster->PlaySkillAnim(2);
      caster->OrderSkillRotateTo(YawOf(releaseRotate));
      ShootEffectManager* effects = ShootEffectManager::Instance();
      const velk::Quaternion rotation = RotationOf(*caster);
      effectEntity1 =
          effects->CreateEffect(configEffectId1, caster->Position() + kGroundLift, rotation, false);
      effectEntity2 = effects->CreateEffect(configEffectId2, caster, rotation, false);
    } else if (At(configAnimDuration1)) {
      step = 1;
      RestartClock();
    }
  } else if (step == 1) {
    Charge(*caster, deltaTime);
  } else if (step == 2 && At(configAnimDuration3)) {
    StopAndFinish();
  }
}

// Moves the boss, then the heroes caught earlier, and looks for new ones last, so a hero hit in
// this frame is carried from the next one on. At 24 units a second for 0.5 seconds the run covers
// about 12 units if nothing blocks it.
void SkillTyrantAI2::Charge(ChaState& caster, float deltaTime) {
  const velk::Vector3 start = caster.Position();
  const velk::Vector3 move = caster.GetForward() * speed * deltaTime;
  PlaceAt(caster, WalkableEnd(start, start + move));
  for (const ChaLink& link : chaList) {
    if (ChaState* carried = link.Get()) {
      const velk::Vector3 position = carried->Position();
      // Each hero gets the boss's intended move but its own walkable end, so one held up by an
      // obstacle stays behind while the others go on.
      PlaceAt(*carried, WalkableEnd(position, position + move));
    }
  }
  for (const velk::Ref<ChaState>& target :
       OurSideIn(Shape(kSweep, 0.0f, kSweep), start, YawOf(RotationOf(caster)))) {
    // A carried hero usually stays inside the square, so without this test it would be hit again
    // on each frame.
    const bool carried = std::any_of(chaList.begin(), chaList.end(), [&](const ChaLink& link) {
      return link.Get() == target.Get();
    });
    if (carried) continue;
    chaList.emplace_back(target.Get());
    HitWithoutAttacker(target.Get());
  }
  if (!At(configAnimDuration2)) return;
  step = 2;
  RestartClock();
  // Emptying the list lets the heroes go: they stay where the charge left them.
  chaList.clear();
}

void SkillTyrantAI2::DoDestroy() {
  effectEntity1.Close();
  effectEntity2.Close();
}

}  // namespace Velk::ShootingGame
