/*
 * Both arms let the base arm start or walk first, then set the Normal detail level or show the
 * move effect.
 */
#include "world/troops/arm/r_new_player_arm.h"

void RNewPlayerArm::Start() {
  RArm::Start();
  currFormat = Format::Normal;
}

void RNewPlayerArm::GoToWalk() {
  RArm::GoToWalk();
  ShowMoveEffect();
}

void RCityNewPlayerArm::Start() {
  RArm::Start();
  _soldierScale = 1.0f;
  currFormat = Format::Normal;
}

void RCityNewPlayerArm::RushBoxSize() { EmptyBox(); }

void RCityNewPlayerArm::GoToWalk() {
  RArm::GoToWalk();
  ShowMoveEffect();
}
