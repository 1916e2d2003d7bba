/*
 * Counts a forced move down while giving its constant speed: 6 units over 2 seconds give 3.
 */
#include "shooting/runtime/character/cha_control_state.h"

namespace Velk::ShootingGame {

velk::Vector3 MovePreorder::VeloInTime(float time) {
  duration = duration - time > 0.0f ? duration - time : 0.0f;
  if (inTime <= 0.0f) return velocity;
  return velocity / inTime;
}

}  // namespace Velk::ShootingGame
