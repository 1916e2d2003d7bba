#include "shooting/skills/shoot_pre_ani_action_mgr.h"

#include <utility>

namespace Velk::ShootingGame {

void ShootPreAniActionMgr::Awake() {
  BaseSkillActionMgr::Awake();
  if (bAwakeIdle) PlayShow(nullptr);
}

void ShootPreAniActionMgr::PlayShow(Callback finishCb) {
  PlayModelSkill(int32_t(ShootPreAniType::idle), std::move(finishCb), nullptr, true, nullptr);
}

void ShootPreAniActionMgr::PlayIdle(Callback preparePlayCb) {
  // The base's return to idle lands here; an inactive model does not start its loop again.
  if (!IsModelActive()) return;
  BaseSkillActionMgr::PlayIdle(std::move(preparePlayCb));
  PlayShow(nullptr);
}

void ShootPreAniActionMgr::PlaySkillIndex(int32_t index, Callback allPlayFinshCb,
                                          bool finishPlayIdle) {
  PlayModelSkill(index, std::move(allPlayFinshCb), nullptr, finishPlayIdle, nullptr);
}

}  // namespace Velk::ShootingGame
