/*
 * Lays fire points behind the moving holder, ages them, runs the loop sound while there are some,
 * and damages enemies around those left. `posList` and `durationList` share one index and must
 * grow and shrink together. DoStart makes the trail effect before it calls ReloadBuff, because
 * ApplyConfig hangs OnTrailView on that effect, and OnTrailView then fits the particles to the
 * loaded scale and duration.
 */
#include "shooting/skills/rogue/shoot_roguelike_trail.h"

#include "engine/base/convert.h"
#include "engine/particles/particle_system.h"
#include "shooting/runtime/character/cha_state.h"
#include "shooting/runtime/character/shape.h"

namespace Velk::ShootingGame {

ShootRoguelikeBuff300301::ShootRoguelikeBuff300301()
    : ShootRoguelikeBuffBase("ShootRogueBuffConfig.GetShootRoguelikeBuff300301Config", 6,
                             {RogueModifier::AddDuration}) {}

void ShootRoguelikeBuff300301::DoStart() {
  effectEntity = MakeEffectOn(effectId, GetCaster());
  ReloadBuff();
}

void ShootRoguelikeBuff300301::ApplyConfig(const RogueConfigRow& row) {
  _scale = row.Float(0);
  _fireDuration = row.Seconds(1) * DurationFactor();
  _damageRadius = row.Float(2);
  _fixedDamage = row.Int(3);
  _damagePer = row.Int(4);
  _damageCD = row.Seconds(5);
  if (EffectEntity* trail = effectEntity.Get())
    trail->GetBindTransform(
        EffectEntity::BindTransformCallBack(this, &ShootRoguelikeBuff300301::OnTrailView));
}

void ShootRoguelikeBuff300301::OnTrailView(velk::SceneObject*) {
  EffectEntity* trail = effectEntity.Get();
  // The handle can be empty when the view callback runs, and then there is nothing to fit.
  if (!trail) return;
  ScaleEffect(effectEntity, _scale);
  for (velk::ParticleSystem* system : trail->ParticleSystems())
    system->SetStartLifetime(velk::MinMaxCurve(_fireDuration));
}

bool ShootRoguelikeBuff300301::Step(float dt) {
  const velk::Vector3 here = HolderPosition();
  // Compares squared lengths to save a root. The holder must be more than one unit from the last
  // point, so standing still adds no fire.
  if ((here - lastPositon).SqrMagnitude() > 1.0f) {
    lastPositon = here;
    posList.push_back(here);
    // A point keeps the duration it was laid with; a new level changes only later points.
    durationList.push_back(_fireDuration);
  }
  for (size_t i = 0; i < durationList.size();) {
    durationList[i] -= dt;
    if (durationList[i] > 0.0f) {
      ++i;
      continue;
    }
    durationList.erase(durationList.begin() + std::ptrdiff_t(i));
    posList.erase(posList.begin() + std::ptrdiff_t(i));
  }
  // Checked after the ageing, so the sound stops in the same update in which the last point burns
  // out.
  if (posList.empty()) {
    audioSourceObj.Stop();
  } else if (!audioSourceObj.IsPlaying()) {
    audioSourceObj.Start(audioPath1);
  }
  // Damage follows the time spent in the fire; a unit in several points is hit once.
  const int32_t fixedDamage = velk::TruncToInt(dt * float(_fixedDamage));
  const float damagePer = dt * float(_damagePer);
  for (const velk::Vector3& point : posList) {
    // The scale that sizes the effect also widens the hit area: a radius of 1.5 at scale 2 reaches
    // 3 units.
    for (ChaState* unit : SearchEnemies(Shape(_damageRadius * _scale), point)) {
      if (cacheEnemys.TryHit(unit->chaId, _damageCD, /*rearm=*/false))
        Hit(unit, EDamageType::Skill, true, fixedDamage, damagePer);
    }
  }
  cacheEnemys.Tick(dt);
  cacheEnemys.DropExpired(/*inclusive=*/true);
  return true;
}

void ShootRoguelikeBuff300301::DoDestroy() {
  BaseBuffObj::DoDestroy();
  audioSourceObj.Stop();
}

}  // namespace Velk::ShootingGame
