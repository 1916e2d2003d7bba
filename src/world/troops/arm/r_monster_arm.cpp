/*
 * Adapts level changes, touch box and fight movement for monsters, rebuilding soldiers when the
 * arm's data is updated.
 */
#include "world/troops/arm/r_monster_arm.h"

#include "world/troops/arm/arm_config_manager.h"
#include "world/troops/arm/arm_manager.h"
#include "world/troops/arm/l_arm.h"
#include "world/troops/arm/r_arm_group.h"

void RMonsterArm::GetForamtion() { FillFormations(true); }

void RMonsterArm::TransformLodChange() {
  const Format level = PendingLevel();
  // An unchanged level also skips resizing the box.
  if (level == currFormat) return;
  if (level == Format::Disable) {
    DropToDisable();
  } else {
    currFormat = level;
    ChangeFormation();
  }
  // Comes last, because the sizing depends on currFormat.
  RushBoxSize();
}

void RMonsterArm::RushBoxSize() { RushBoxSizeUnlessDisabled(); }

void RMonsterArm::GotoFightMove() {
  // Groups are set to follow before the base move begins.
  SetMoveFollow();
  RArm::GotoFightMove();
  ShowMoveEffect();
}

void RMonsterArm::SetMoveFollow() {
  for (const auto& group : groupList)
    if (group) group->SetToFollow(true);
}

void RMonsterArm::OnReceiveMsg(int message, const ActorMsgParams& ps) {
  RArm::OnReceiveMsg(message, ps);
  if (message == int(GameDefine::ArmMsg::UPDATEARMDATA)) RebuildSoldiers();
}
