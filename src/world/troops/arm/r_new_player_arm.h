// The render arms of the new player's guide, on the world map and in the city: fixed at the normal
// detail level.
#pragma once

#include "engine/reflect/macros.h"
#include "world/troops/arm/r_arm.h"

/// Its scale follows the logic arm.
class VELK_REFLECT RNewPlayerArm : public RArm {
 public:
  void Start() override;
  void GoToWalk() override;
};

/// Fixed at scale 1, without a collider or a move effect.
class VELK_REFLECT RCityNewPlayerArm : public RArm {
 public:
  void Start() override;
  /// The logic arm's scale is not followed.
  void WorldTransformScaleChange(float scale) override {}
  void RushBoxSize() override;
  void GoToWalk() override;
};
