// The render arm of a monster: no replacement model at the lowest level, soldiers that always
// follow their enemy when fighting on the move, and a move effect only while fighting.
#pragma once

#include "engine/reflect/macros.h"
#include "world/troops/arm/r_arm.h"

class VELK_REFLECT RMonsterArm : public RArm {
 public:
  void TransformLodChange() override;
  VELK_NATIVE void OnReceiveMsg(int message, const ActorMsgParams& ps) override;
  void RushBoxSize() override;
  /// Keeps one entry per formation id, so a group without data makes no soldiers.
  void GetForamtion() override;
  void GotoFightMove() override;

  void SetMoveFollow();
};
