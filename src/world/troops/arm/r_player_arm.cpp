/*
 * Switches an arm between soldiers and one replacement model as its detail level changes, and adds
 * the move effect to its marches. A level change enters through TransformLodChange; the model is
 * put up in InitSoldierEnd, once the base class has finished its part, and isShowLodObj keeps
 * showing and hiding paired.
 */
#include "world/troops/arm/r_player_arm.h"
#include "world/actors/fight/fight_manager.h"
#include "world/troops/effect/arm_effect_manager.h"

#include "world/troops/arm/arm_manager.h"
#include "world/troops/arm/arm_message.h"
#include "world/troops/arm/l_arm.h"
#include "world/troops/arm/r_arm_group.h"

namespace {

// Squared, to compare without a root: an end point 0.15 from the enemy gives 0.0225 and follows,
// 0.25 gives 0.0625 and does not.
constexpr float kFollowEnemySqrDistance = 0.2f * 0.2f;

}  // namespace

void RPlayerArm::TransformLodChange() {
  const Format level = PendingLevel();
  if (level == currFormat) return;
  if (level == Format::Disable) {
    DropToDisable();
    InitSoldier();
    return;
  }
  currFormat = level;
  ChangeFormation();
  HideLodObj();
}

void RPlayerArm::InitSoldierEnd() {
  RArm::InitSoldierEnd();
  ShowLodObj();
}

void RPlayerArm::ShowLodObj() {
  if (currFormat != Format::Disable || isShowLodObj) return;
  ArmEffectManager::Instance()->ShowArmEffect(GetArmId(), ArmEffectType::ArmLodObj,
                                              ArmManager::Instance()->_lodModelPath, 1.0f,
                                              std::vector<ArmEffectParm>());
  isShowLodObj = true;
}

void RPlayerArm::HideLodObj() {
  if (!isShowLodObj) return;
  // The effect manager may already be gone; the flag is cleared either way.
  if (ArmEffectManager* effects = ArmEffectManager::TryInstance())
    effects->Reveive(GetArmId(), ArmManager::Instance()->_lodModelPath, false);
  isShowLodObj = false;
}

void RPlayerArm::RushBoxSize() { RushBoxSizeUnlessDisabled(); }

void RPlayerArm::SetStealth() {
  RArm::SetStealth();
  HideLodObj();
}

void RPlayerArm::GoToWalk() {
  RArm::GoToWalk();
  ShowMoveEffect();
}

void RPlayerArm::GotoFightMove() {
  // Runs before the base move, so the groups know whether to follow when it begins.
  SetMoveFollow();
  RArm::GotoFightMove();
  ShowMoveEffect();
}

void RPlayerArm::SetMoveFollow() {
  const LArm* arm = _lArm();
  if (!arm) return;
  const velk::Vector3 enemyPos = FightManager::Instance()->GetEnmyPos(GetArmId());
  const bool follow = (arm->GetEndPos() - enemyPos).SqrMagnitude() < kFollowEnemySqrDistance;
  for (const auto& group : groupList)
    if (group) group->SetToFollow(follow);
}

void RPlayerArm::OnReceiveMsg(int message, const ActorMsgParams& ps) {
  RArm::OnReceiveMsg(message, ps);
  if (ArmMessage::IsRebuild(message)) RebuildSoldiers();
}

void RPlayerArm::Disable() {
  RArm::Disable();
  isShowLodObj = false;
}
