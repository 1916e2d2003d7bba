// The render arms of players and of gathering: at the lowest detail level they show one
// replacement model instead of soldiers, and they rebuild their soldiers on the rebuild messages.
#pragma once

#include "engine/reflect/macros.h"
#include "world/troops/arm/r_arm.h"

class VELK_REFLECT RPlayerArm : public RArm {
 public:
  void Disable() override;
  void TransformLodChange() override;
  VELK_NATIVE void OnReceiveMsg(int message, const ActorMsgParams& ps) override;
  void RushBoxSize() override;
  void InitSoldierEnd() override;
  void GoToWalk() override;
  void GotoFightMove() override;
  void SetStealth() override;

  /// The groups follow their enemy only when the march ends on it.
  void SetMoveFollow();
  void ShowLodObj();
  void HideLodObj();

  VELK_NATIVE bool IsShowLodObj() const { return isShowLodObj; }

 protected:
  bool isShowLodObj = false;
};

/// Behaves as a player's arm, but makes its soldiers as the base render arm does.
class VELK_REFLECT RGatherArm : public RPlayerArm {};
