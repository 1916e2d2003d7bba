// Plays the pre-made animation timelines of a shooting model (a unit's model or an animated map
// object): the idle timeline in a loop from the start, and a numbered timeline on request. A
// component of the model, used by the unit animation and the dynamic map views.
#pragma once

#include <cstdint>

#include "battle/modelskill/base_skill_action_mgr.h"
#include "engine/reflect/macros.h"

namespace Velk::ShootingGame {

/// The timeline types of a shooting model.
enum class VELK_REFLECT ShootPreAniType : int32_t {
  idle = 0,
  SkillA = 1,
  death = 2,
  born = 3,
  MAX = 4,
};

class VELK_REFLECT ShootPreAniActionMgr : public BaseSkillActionMgr {
 public:
  /// Prepares the players; then starts the idle loop when `bAwakeIdle` is set.
  void Awake() override;
  /// Plays the idle timeline, which comes back after each pass; `finishCb` runs when a pass ends.
  void PlayShow(Callback finishCb);
  /// Only while the model is active: the base's idle, then the show again.
  void PlayIdle(Callback preparePlayCb) override;
  void PlaySkillIndex(int32_t index, Callback allPlayFinshCb, bool finishPlayIdle);

  VELK_FIELD bool bAwakeIdle = true;
};

}  // namespace Velk::ShootingGame
