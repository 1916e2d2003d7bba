/*
 * Cancels changes of the global time scale by giving animation the inverse speed. Each component
 * compares the current scale every late frame with the one it last handled, starting from 1, and
 * does nothing while they match. At a scale of 0.25 the speed becomes 4, and 0.25 * 4 = 1 keeps
 * real-time pace; back at 1 the speed is 1 again.
 */
#include "shooting/presentation/un_time_scale.h"

#include "engine/anim/animation.h"
#include "engine/base/clock.h"
#include "engine/gfx/material.h"
#include "engine/gfx/renderer.h"
#include "engine/scene/scene_object.h"

namespace Velk::ShootingGame {

namespace {
/// The speed that cancels the time scale; a stopped clock leaves the speed as it is.
float Compensation(float timeScale) { return timeScale > 0.0f ? 1.0f / timeScale : 1.0f; }
}  // namespace

void AnimUnTimeScale::LateUpdate() {
  const float scale = velk::Time::TimeScale();
  if (scale == _timeScale) return;
  if (!_animation) _animation = GetSceneObject()->GetComponent<velk::Animation>();
  _timeScale = scale;
  velk::Animation* animation = _animation.Get();
  if (!animation) return;
  for (velk::AnimationState* state : animation->GetStates())
    state->SetSpeed(Compensation(scale));
}

void ShaderUnTimeScale::LateUpdate() {
  const float scale = velk::Time::TimeScale();
  if (scale == _timeScale) return;
  if (!_material) {
    if (auto* renderer = GetSceneObject()->GetComponent<velk::MeshRenderer>())
      _material = renderer->GetMaterial();
  }
  if (velk::Material* material = _material.Get(); material && material->HasProperty(kAniSpeed))
    material->SetFloat(kAniSpeed, Compensation(scale));
  _timeScale = scale;
}

}  // namespace Velk::ShootingGame
