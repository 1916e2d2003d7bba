// Timeline actions that play a clip on a clip player: the model's own (`RoleAnimationAction`), or
// that of a named node below the model or elsewhere in the scene (`RoleAssignAnimationAction`).
// The clip is loaded as the action's resource and added to the player under its own name.
#pragma once

#include <string>

#include "battle/modelskill/role_base_skill_action.h"

namespace velk {
class Animation;
class AnimationClip;
}  // namespace velk

class RoleAnimationAction : public RoleBaseSkillAction {
 public:
  RoleAnimationAction(velk::Animation* animation, BaseSkillActionMgr* manager,
                      skillActionData* data, float skillDuration);
  ~RoleAnimationAction() override;

  void OnResPrepare(velk::Object* resource) override;
  /// Plays the clip at the skill time past the action's delay (wrapped into the clip) and poses
  /// the model in the same frame.
  void PlayActionImmediate(bool bCross, float time) override;
  void StopPlayAction() override;
  void DestoryRes() override;
  void SetRunSpeed(float speed) override;

  VELK_NATIVE velk::Animation* Player() const;
  VELK_NATIVE velk::AnimationClip* Clip() const;

 protected:
  velk::Weak<velk::Animation> animation;
  velk::Ref<velk::AnimationClip> _clip;
  std::string clipName;
};

class RoleAssignAnimationAction : public RoleAnimationAction {
 public:
  /// Takes the clip player of the node `boneName` (one is added when it has none), looked for
  /// below the model and then in the scene; the model's player stays when no node has the name.
  RoleAssignAnimationAction(velk::Animation* animation, BaseSkillActionMgr* manager,
                            skillActionData* data, float skillDuration);
};
