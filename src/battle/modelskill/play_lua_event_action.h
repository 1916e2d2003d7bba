// A timeline action that tells the scripts, when it starts, the model's name and the record's
// text (event 9041). It has no resource and no stop behaviour.
#pragma once

#include "battle/modelskill/role_base_skill_action.h"

class PlayLuaEventAction : public RoleBaseSkillAction {
 public:
  using RoleBaseSkillAction::RoleBaseSkillAction;

  void PreLoadRes() override { bResOk = true; }
  void PlayActionImmediate(bool bCross, float time) override;
};
