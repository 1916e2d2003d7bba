/*
 * Counts `duration` down each physics step and, from 1 on, lowers its object one world unit per
 * second.
 */
#include "shooting/presentation/unit_remover.h"

#include "engine/scene/frame_loop.h"
#include "engine/scene/transform.h"

namespace Velk::ShootingGame {

void UnitRemover::FixedUpdate() {
  const float step = velk::FrameLoop::FixedDeltaTime();
  duration -= step;
  if (duration <= 1.0f) GetTransform()->Translate(velk::Vector3::Up() * -step, velk::Space::World);
}

}  // namespace Velk::ShootingGame
