// One built model skill: its timeline data and one action per action record, in record order.
// Owned by the skill player that built it; every operation passes on to all its actions.
#pragma once

#include <vector>

#include "engine/base/object.h"
#include "engine/reflect/macros.h"

namespace velk {
class Animation;
}  // namespace velk

class BaseSkillActionMgr;
class RoleBaseSkillAction;
class RoleSkillData;

class RoleSkill : public velk::Object {
 public:
  /// Builds the actions; a record of an unknown kind makes none. Animation actions drive
  /// `animation` (the model's clip player, may be null).
  RoleSkill(BaseSkillActionMgr* manager, RoleSkillData* data, velk::Animation* animation = nullptr);
  ~RoleSkill() override;

  void PlaySkill(float time);
  void RunSkill(float escapleTime);
  /// True when every action is ready or has failed for good.
  bool skillResIsOk() const;
  void PrePareLoadRes();
  float GetDurcation() const;
  void ExitSkill();
  void Destory();
  void SetRunSpeed(float speed);

  RoleSkillData* Data() const { return skillData.Get(); }
  const std::vector<velk::Ref<RoleBaseSkillAction>>& Actions() const { return skillActions; }

 private:
  velk::Ref<RoleSkillData> skillData;
  std::vector<velk::Ref<RoleBaseSkillAction>> skillActions;
};
