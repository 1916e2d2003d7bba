/*
 * Makes the caster vanish, blink next to the locked target, strike, slide back to where it stood
 * and shoot from there. DoUpdate runs this as steps 1 to 4 on one clock that is not reset:
 * configLogicTime5 holds offsets from configLogicTime2, configLogicTime6 offsets from
 * configLogicTime4, and configLogicTime7 is the length of the slide. UpdateBullets moves the shots
 * during step 4, and DoDestroy clears up bullets and the hidden mesh.
 */
#include <iterator>
#include <string>

#include "engine/gfx/renderer.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "shooting/presentation/l_transform.h"
#include "shooting/runtime/character/cha_state.h"
#include "shooting/runtime/character/property_info.h"
#include "shooting/skills/hero/hero_skills.h"

namespace Velk::ShootingGame {
namespace {

/// How far from the locked target the blink lands.
constexpr float kBlinkGap = 2.0f;
constexpr float kEffectDuration1 = 0.45f;
constexpr float kEffectDuration2 = 2.2f;
constexpr float kEffectDuration3 = 0.5f;
constexpr float kEffectDuration4 = 0.8f;
constexpr float kEffectDuration6 = 0.6f;
const std::string kMuzzle = "Muzzle2";
const std::string kAudioPaths[] = {"Audio/shoot_role0270_skill1_1", "Audio/shoot_role0270_skill1_2",
                                   "Audio/shoot_role0270_skill1_3"};

// Covers a missing character as well, so callers can read the position right after it.
bool Alive(const ChaState* character) { return character && !character->IsDead; }

}  // namespace

SkillSaclayActive::~SkillSaclayActive() = default;

void SkillSaclayActive::DoStart() {
  BaseSkillObj::DoStart();
  ChaState* caster = GetCaster();
  const velk::Transform* root = caster ? caster->transform.Get() : nullptr;
  if (root) {
    auto* mesh = root->GetSceneObject()->GetComponentInChildren<velk::SkinnedMeshRenderer>(true);
    _meshRenderer = mesh;
  }
  // Kept from the start because bullets still need a hit radius after the target is gone.
  if (const ChaState* target = GetLockSkillTarget())
    _targetRadius = target->characterInfo.bodyRadius;
}

void SkillSaclayActive::DoUpdate(float deltaTime) {
  ChaState* caster = GetCaster();
  if (step == 0) {
    if (!caster) {
      isFinish = true;
      return;
    }
    if (timeElapsed == 0.0f) {
      caster->SetIsSkilling(true);
      if (!MoveToReleasePos()) return;
    }
    step = 1;
  }
  if (hero::DeadCheck(*this)) return;
  ChaState* target = GetLockSkillTarget();
  const float previous = timeElapsed;
  timeElapsed += deltaTime;
  const velk::Quaternion facing = hero::RotationOf(caster);
  // One case runs per frame, so a mark tested in the next step has to fall in a later frame than
  // the mark that leads there.
  switch (step) {
    case 1:
      if (!_begun) {
        _begun = true;
        if (!target) {
          // Nothing to blink to: the cast ends before it shows anything.
          caster->StopSkill();
          isFinish = true;
          return;
        }
        caster->PlaySkillAnim(1);
        // Remembered before the blink, since step 3 slides the caster back to this point.
        oldPos = caster->Position();
        caster->OrderRotateTo(hero::YawTowards(caster->Position(), target->Position()));
      }
      if (hero::Reached(previous, timeElapsed, configLogicTime1)) {
        hero::PlayOnce(kAudioPaths[0]);
        SetMeshShown(false);
        caster->PlaySkillAnim(2);
        hero::EffectAt(info->resPath1, "", kEffectDuration1, false, caster->Position(), facing,
                       true);
        step = 2;
      }
      return;
    case 2: {
      if (hero::Reached(previous, timeElapsed, configLogicTime2)) {
        SetMeshShown(true);
        if (target) {
          // Points from the target back to the caster, so the blink lands on the near side: with
          // the caster at x 0 and the target at x 10, it lands at x 8.
          const velk::Vector3 away = hero::DirectionOrZero(target->Position(), caster->Position());
          if (velk::Transform* root = caster->transform.Get())
            root->SetPosition(target->Position() + away * kBlinkGap);
        }
        hero::EffectOn(info->resPath2, "", kEffectDuration2, false, caster,
                       hero::RotationOf(caster), true);
        caster->PlaySkillAnim(3);
        hero::PlayOnce(kAudioPaths[1]);
      }
      for (size_t hit = 0; hit < std::size(configLogicTime5); ++hit) {
        if (!hero::Reached(previous, timeElapsed, configLogicTime2 + configLogicTime5[hit]))
          continue;
        hero::Damage(caster, caster->GetProperty(), target, info->fixedDamage, info->damagePer);
        // The last offset ends the step, so it must be the largest; a later hit would no longer be
        // tested. With configLogicTime2 at 0.5, an offset of 0.3 strikes at 0.8.
        if (hit + 1 == std::size(configLogicTime5)) step = 3;
      }
      return;
    }
    case 3:
      if (hero::Reached(previous, timeElapsed, configLogicTime3)) {
        caster->PlaySkillAnim(4);
        // The move takes a displacement, not a destination: from x 8 back to x 0 it is -8, spread
        // over configLogicTime7.
        caster->AddForceMove(MovePreorder(oldPos - caster->Position(), configLogicTime7));
        step = 4;
        hero::PlayOnce(kAudioPaths[2]);
      }
      return;
    case 4:
      // Tested first, so the skill ends here even with bullets in flight; DoDestroy closes those.
      if (timeElapsed >= configLogicTime8) {
        caster->StopSkill();
        isFinish = true;
        return;
      }
      if (hero::Reached(previous, timeElapsed, configLogicTime4)) {
        if (!Alive(target)) {
          caster->StopSkill();
          isFinish = true;
          return;
        }
        caster->PlaySkillAnim(5);
        hero::EffectAt(info->resPath3, "", kEffectDuration3, false, caster->Position(), facing,
                       true);
      }
      // Runs before new shots are added, so a bullet is shown at the muzzle for one frame before
      // it moves.
      UpdateBullets(deltaTime);
      for (float shot : configLogicTime6) {
        if (!hero::Reached(previous, timeElapsed, configLogicTime4 + shot)) continue;
        hero::EffectOn(info->resPath4, kMuzzle, kEffectDuration4, false, caster, facing);
        const velk::Transform* muzzle = caster->GetBindPointTRS(kMuzzle);
        const velk::Vector3 from = muzzle ? muzzle->GetPosition() : caster->Position();
        if (EffectHandle bullet =
                hero::EffectAt(info->resPath5, kMuzzle, -1.0f, false, from, facing, true))
          _bulletEffectList.push_back(bullet);
        // One aim point is shared by the bullets in flight and refreshed with each shot. If the
        // target dies, they head for the last place it was seen alive.
        if (Alive(target)) bulletTargetPos = target->Position();
      }
      return;
    default:
      return;
  }
}

// Bullets fly straight along their own forward direction and hit once their next position is
// within the target's radius of the aim point. The index advances only when a bullet is kept,
// because erasing one moves the next into its slot.
void SkillSaclayActive::UpdateBullets(float deltaTime) {
  ChaState* caster = GetCaster();
  ChaState* target = GetLockSkillTarget();
  for (size_t i = 0; i < _bulletEffectList.size();) {
    LTransform* proxy = _bulletEffectList[i].GetTransform();
    // An effect that has already ended has no transform left, so its handle is dropped without a
    // hit.
    if (!proxy) {
      _bulletEffectList.erase(_bulletEffectList.begin() + std::ptrdiff_t(i));
      continue;
    }
    const velk::Vector3 next = proxy->GetPosition() + proxy->GetForward() * bulletSpeed * deltaTime;
    if (velk::Vector3::Distance(hero::Flat(next), bulletTargetPos) >= _targetRadius) {
      proxy->SetPosition(next);
      ++i;
      continue;
    }
    _bulletEffectList[i].Close();
    _bulletEffectList.erase(_bulletEffectList.begin() + std::ptrdiff_t(i));
    if (Alive(target)) {
      hero::EffectOn(info->resPath6, "", kEffectDuration6, false, target, hero::RotationOf(target),
                     true);
    }
    hero::Damage(caster, caster ? caster->GetProperty() : nullptr, target, info->fixedDamage,
                 info->damagePer);
  }
}

void SkillSaclayActive::SetMeshShown(bool shown) {
  // Recorded even when the renderer is gone, so DoDestroy knows whether a vanish was left open.
  _meshHidden = !shown;
  if (velk::Renderer* mesh = _meshRenderer.Get()) mesh->SetEnabled(shown);
}

void SkillSaclayActive::DoDestroy() {
  for (const EffectHandle& bullet : _bulletEffectList)
    bullet.Close();
  _bulletEffectList.clear();
  // A caster that died while vanished is seen again, in this life or its next.
  if (_meshHidden) SetMeshShown(true);
}

}  // namespace Velk::ShootingGame
