// The render arm of the endless mode: fixed at the normal level and at scale 0.65.
#pragma once

#include "engine/reflect/macros.h"
#include "world/troops/arm/r_arm.h"

class VELK_REFLECT REndlessArm : public RArm {
 public:
  void Start() override;
  /// The logic arm's scale is not followed.
  void WorldTransformScaleChange(float scale) override {}
  VELK_NATIVE void OnReceiveMsg(int message, const ActorMsgParams& ps) override;
  void RushBoxSize() override;
  void GoToWalk() override;
};
