/*
 * Extends the base arm's steps with a fixed scale and level, an empty touch box and soldier
 * rebuilds.
 */
#include "world/troops/arm/r_endless_arm.h"

#include "world/troops/arm/arm_message.h"

namespace {

constexpr float kEndlessScale = 0.65f;

}  // namespace

void REndlessArm::Start() {
  RArm::Start();
  // Assigned after the base start, so these values stand.
  _soldierScale = kEndlessScale;
  currFormat = Format::Normal;
}

void REndlessArm::RushBoxSize() { EmptyBox(); }

void REndlessArm::GoToWalk() {
  RArm::GoToWalk();
  ShowMoveEffect();
}

void REndlessArm::OnReceiveMsg(int message, const ActorMsgParams& ps) {
  RArm::OnReceiveMsg(message, ps);
  if (ArmMessage::IsRebuild(message)) RebuildSoldiers();
}
