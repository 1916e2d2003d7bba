/*
 * Drives the worm's two attacks. The burrowing one is a chain of steps in which Burrow picks and
 * marks a spot, Surface strikes it, and DoUpdate then drops the buff and ends the skill; the clock
 * restarts at each change of step, so every duration counts from its own step. The spraying one
 * stays on one clock, asks Ticks each frame whether to hurt, and lets Spray find the targets
 * afresh.
 */
#include "shooting/skills/monster/skill_giant_armor_worm_ai.h"

#include <cmath>
#include <vector>

#include "engine/math/random.h"
#include "engine/scene/transform.h"
#include "shooting/presentation/shoot_camera_manager.h"
#include "shooting/runtime/character/cha_state.h"
#include "shooting/runtime/character/character_manager.h"
#include "shooting/runtime/character/shape.h"

namespace Velk::ShootingGame {
namespace {

/// Seconds after surfacing at which the worm loses its burrowing buff.
constexpr float kBuffEndAfterSurfacing = 0.5f;

// Only the two player types count; Burrow passes over anything else in the list when it picks whom
// to surface under.
bool IsHero(const ChaState& character) {
  const int32_t type = character.characterInfo.chaType;
  return type == int32_t(EChaType::MainPlayer) || type == int32_t(EChaType::TeamPlayer);
}

void ShakeCamera(int32_t id) {
  if (ShootCameraManager* camera = ShootCameraManager::TryInstance()) camera->CameraShakeById(id);
}

}  // namespace

SkillGiantArmorWormAI1::SkillGiantArmorWormAI1() = default;
SkillGiantArmorWormAI1::~SkillGiantArmorWormAI1() = default;

void SkillGiantArmorWormAI1::DoStart() {
  BaseSkillObj::DoStart();
  configEffect1 = info->resPath1;
  configEffect2 = info->resPath2;
  configEffect3 = info->resPath3;
  CopyDamage();
  buffId = info->buffId1;
}

void SkillGiantArmorWormAI1::DoUpdate(float deltaTime) {
  ChaState* caster = LivingCasterOrFinish();
  if (!caster) return;
  AdvanceClock(deltaTime);
  // With the default durations the worm marks its spot at 2.433 seconds, surfaces 2 seconds later
  // at 4.433, loses the buff about 0.5 after that and finishes at 6.266.
  if (step == 0) Burrow(*caster);
  if (step == 1 && At(configAnimDuration2)) Surface(*caster);
  if (step != 2) return;
  // A frame that ends on the moment exactly leaves it to the next, so the buff never stays.
  if (prevTime <= kBuffEndAfterSurfacing && timeElapsed > kBuffEndAfterSurfacing)
    caster->RemoveBuff(buffId, false);
  if (At(configAnimDuration3)) StopAndFinish();
}

void SkillGiantArmorWormAI1::Burrow(ChaState& caster) {
  if (FirstFrame()) {
    PlaySound(audioPath1);
    caster.PlaySkillAnim(1);
    EffectAt(caster.Position(), configEffect1, configEffectDuration1, false, RotationOf(caster));
    GiveBuff(&caster, buffId);
  }
  if (!At(configAnimDuration1)) return;
  caster.PlaySkillAnim(2);
  std::vector<ChaState*> heroes;
  if (CharacterManager* registry = CharacterManager::TryInstance()) {
    for (const velk::Ref<ChaState>& character : registry->ourChars) {
      if (character && IsHero(*character)) heroes.push_back(character.Get());
    }
  }
  // Nobody to surface under: the worm comes up where it went down.
  if (heroes.empty()) {
    // This way out never reaches step 2, where the buff is otherwise removed, so it has to go
    // here.
    caster.RemoveBuff(buffId, false);
    StopAndFinish();
    return;
  }
  // The upper end is n - 1, so of two or more heroes the last is never picked.
  ChaState* chosen = heroes[size_t(velk::Random::Range(0, int32_t(heroes.size()) - 1))];
  SetLockSkillTarget(chosen);
  // The spot is fixed now and does not follow the hero, who has the 2 seconds of the next step to
  // walk out of it.
  pos = chosen->Position();
  EffectAt(pos, configEffect2, configEffectDuration2, false, velk::Quaternion::Identity());
  RestartClock();
  step = 1;
}

void SkillGiantArmorWormAI1::Surface(ChaState& caster) {
  PlaySound(audioPath2);
  ShakeCamera(cameraShakeId);
  PlaceAt(caster, pos);
  caster.PlaySkillAnim(3);
  EffectAt(pos, configEffect3, configEffectDuration3, false, velk::Quaternion::Identity());
  // Centred on the marked spot with a radius of 3, whoever stands there by now, not just the hero
  // that was chosen.
  for (const velk::Ref<ChaState>& target : OurSideIn(Shape(configRadius), pos))
    Hit(target.Get());
  RestartClock();
  step = 2;
}

SkillGiantArmorWormAI2::SkillGiantArmorWormAI2() = default;
SkillGiantArmorWormAI2::~SkillGiantArmorWormAI2() = default;

void SkillGiantArmorWormAI2::DoStart() {
  BaseSkillObj::DoStart();
  buffId = info->buffId1;
  configEffect1 = info->resPath1;
  configEffect2 = info->resPath2;
  CopyDamage();
}

// The window includes its start and excludes its end: with the defaults it runs from 1.2 up to
// 4.2, giving ticks at about 1.2, 1.7, 2.2, 2.7, 3.2 and 3.7. One call reports one tick at most.
bool SkillGiantArmorWormAI2::Ticks(float prev, float now) const {
  if (now < configTime1 || now >= configTime1 + configTime2) return false;
  if (prev < configTime1) return true;
  const float a = std::fmod(prev - configTime1, configTime);
  const float b = std::fmod(now - configTime1, configTime);
  // The phase within the period drops when a period is crossed: from 1.68 to 1.72 it goes from
  // 0.48 to 0.02, a tick, while from 1.3 to 1.4 it rises from 0.1 to 0.2, none.
  return a > b;
}

void SkillGiantArmorWormAI2::DoUpdate(float deltaTime) {
  AdvanceClock(deltaTime);
  ChaState* caster = LivingCasterOrFinish();
  if (!caster) return;
  if (FirstFrame()) {
    PlaySound(audioPath1);
    caster->PlaySkillAnim(4);
    effect1 = EffectOn(caster, configEffect1, configEffectBindPointName1, configEffectDuration1,
                       false, RotationOf(*caster));
    const velk::Transform* muzzle = caster->GetBindPointTRS(configEffectBindPointName2);
    // Without the bind point the effect takes the worm's own rotation.
    effect2 = EffectOn(caster, configEffect2, configEffectBindPointName2, configEffectDuration2,
                       false, muzzle ? muzzle->GetRotation() : RotationOf(*caster));
  }
  if (Ticks(prevTime, timeElapsed)) Spray(*caster);
  if (At(configAnimDuration1)) StopAndFinish();
}

void SkillGiantArmorWormAI2::Spray(ChaState& caster) {
  const velk::Vector3 muzzle = BindPointPosition(caster, configEffectBindPointName2);
  // The pivot is the middle of the box, so it lies half the depth, 4 units, ahead and the box
  // starts at the muzzle. It is worked out at each tick and so follows the worm as it turns.
  const velk::Vector3 pivot = muzzle + caster.GetForward() * (shape.z * 0.5f);
  const float yaw = YawOf(RotationOf(caster));
  for (const velk::Ref<ChaState>& target :
       OurSideIn(Shape(shape.x, shape.y, shape.z), pivot, yaw)) {
    Hit(target.Get());
    if (target->characterInfo.chaType != int32_t(EChaType::Tower)) GiveBuff(target.Get(), buffId);
  }
}

void SkillGiantArmorWormAI2::DoDestroy() {
  // Closes both effects with the skill, so a spray cut short does not leave them running out their
  // 3 seconds.
  effect1.Close();
  effect2.Close();
}

}  // namespace Velk::ShootingGame
