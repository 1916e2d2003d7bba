// The timeline player of a card model: the model-timeline player with a run-speed switch that
// darkens and freezes the model's shader while the fight runs slowed. A component on card models;
// the scripts call it.
#pragma once

#include <cstdint>

#include "battle/modelskill/base_skill_action_mgr.h"
#include "engine/base/object.h"
#include "engine/reflect/macros.h"

namespace velk {
class MaterialPropertyBlock;
class SkinnedMeshRenderer;
}  // namespace velk

/// The timeline types of a card model.
enum class VELK_REFLECT CardModelActionType : int32_t {
  None = -1,
  run = 0,
  attack = 1,
  skillA = 2,
  skillB = 3,
  idle = 4,
  sleep = 5,
  walk = 6,
  skillC = 7,
  skillD = 8,
  skillE = 9,
  slip = 10,
  trip = 11,
  MAX = 12,
};

class VELK_REFLECT CardModelSkillActionMgr : public BaseSkillActionMgr {
 public:
  /// Makes the property block and finds the model's first skinned renderer, then prepares the
  /// players.
  void Awake() override;
  /// Plays `skillType` without falling back to idle at its end.
  void PlayCardSkill(int32_t skillType, Callback allPlayFinshCb, Callback preparePlayCb,
                     UpdateCallback updatePlayCb);
  /// Below 1 the model is darkened and its shader animation stops.
  void SetRunSpeed(float speed) override;

 private:
  velk::Ref<velk::MaterialPropertyBlock> block;
  velk::Weak<velk::SkinnedMeshRenderer> _renderer;
};
