// The kinds of effect that an animation of a role starts: they choose the effect class that shows
// the effect and the motion that the effect job computes for it.
#pragma once

#include <cstdint>

#include "engine/reflect/macros.h"

enum class VELK_REFLECT BulletType : int32_t {
  showEffect = 0,
  levelBullet = 1,
  paraBullet = 2,
  missileBullet = 3,
  laserBullet = 4,
  tailBullet = 5,
  lastingEffect = 6,
  COUNT = 7,
};
