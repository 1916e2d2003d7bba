/*
 * Drops shells around the caster in timed waves. The first frame picks the points; after that one
 * clock drives everything, each wave showing its marks at its own time and calling Shell a second
 * later. Wave n takes points 2n and 2n + 1 of the shuffled list for both, so shells land where the
 * marks were. With the default times the waves overlap: the second is marked at 2.7 while the
 * shells of the first fall at 3.2.
 */
#include "shooting/skills/monster/skill_manhei_mecha_active.h"

#include "engine/math/random.h"
#include "shooting/runtime/character/cha_state.h"
#include "shooting/runtime/character/shape.h"

namespace Velk::ShootingGame {
namespace {

/// The probe directions of the shell points, in degrees from the mech's facing.
constexpr float kPointYaws[] = {0.0f, 60.0f, 120.0f, 180.0f, 240.0f, 300.0f};
/// Shells per wave.
constexpr size_t kShellsPerWave = 2;
/// Seconds from a wave's marks to its shells.
constexpr float kShellDelay = 1.0f;

}  // namespace

SkillManheiMechaActive::SkillManheiMechaActive() = default;
SkillManheiMechaActive::~SkillManheiMechaActive() = default;

void SkillManheiMechaActive::DoStart() {
  BaseSkillObj::DoStart();
  configEffectPath1 = info->resPath1;
  configEffectPath2 = info->resPath2;
  configEffectPath3 = info->resPath3;
  CopyDamage();
}

void SkillManheiMechaActive::DoUpdate(float deltaTime) {
  ChaState* caster = LivingCasterOrFinish();
  if (!caster) return;
  AdvanceClock(deltaTime);
  if (FirstFrame()) {
    PlaySound(audioPath1);
    caster->PlaySkillAnim(1);
    EffectOn(caster, configEffectPath1, "", configEffectDuration1, false, RotationOf(*caster));
    PickPoints(*caster);
  } else if (At(configAnimDuration1)) {
    // The animation stops at 2.5 seconds by default, but the last shells fall at 4.2, so isFinish
    // must not be set here.
    caster->StopSkill();
  }
  for (size_t wave = 0; wave < configLogicTime.size(); ++wave) {
    const float markTime = configLogicTime[wave];
    if (At(markTime)) {
      for (size_t j = 0; j < kShellsPerWave; ++j) {
        const size_t point = wave * kShellsPerWave + j;
        // PickPoints makes six points, enough for three waves; a longer configLogicTime gives
        // waves that mark and shell nothing.
        if (point < targetPosList.size())
          EffectAt(targetPosList[point], configEffectPath2, configEffectDuration2, false,
                   velk::Quaternion::Identity());
      }
    } else if (At(markTime + kShellDelay)) {
      Shell(wave);
    }
  }
  // A frame long enough to skip the last wave's shells still ends the barrage.
  if (!configLogicTime.empty() && timeElapsed > configLogicTime.back() + kShellDelay)
    isFinish = true;
}

void SkillManheiMechaActive::PickPoints(ChaState& caster) {
  const velk::Vector3 centre = caster.Position();
  const velk::Vector3 forward = caster.GetForward();
  for (const float yaw : kPointYaws) {
    const velk::Vector3 direction = TurnByYaw(forward, yaw);
    const float probe = velk::Random::Range(configLogicRadius, configLogicRadius1);
    const velk::Vector3 reach = WalkableEnd(centre, centre + direction * probe);
    const int32_t at = velk::Random::Range(0, int32_t(targetPosList.size()));
    const float walkable = (reach - centre).Magnitude();
    // The walkable end supplies just a length; the point is then drawn between the blast radius
    // and that length. With 10 walkable units and a random value of 0.5 it lies 1.5 + 8.5 * 0.5 =
    // 5.75 units away.
    const float distance =
        configLogicRadius2 + (walkable - configLogicRadius2) * velk::Random::Value();
    // Inserting at a random index mixes the directions, so the two points of a wave need not be
    // neighbours.
    targetPosList.insert(targetPosList.begin() + at, centre + direction * distance);
  }
}

void SkillManheiMechaActive::Shell(size_t wave) {
  for (size_t j = 0; j < kShellsPerWave; ++j) {
    const size_t point = wave * kShellsPerWave + j;
    if (point >= targetPosList.size()) continue;
    PlaySound(audioPath2);
    EffectAt(targetPosList[point], configEffectPath3, configEffectDuration3, false,
             velk::Quaternion::Identity());
    // Each shell searches for itself, so a hero standing in both circles of a wave is hit twice.
    for (const velk::Ref<ChaState>& target :
         OurSideIn(Shape(configLogicRadius2), targetPosList[point]))
      Hit(target.Get());
  }
  if (wave + 1 == configLogicTime.size()) isFinish = true;
}

}  // namespace Velk::ShootingGame
