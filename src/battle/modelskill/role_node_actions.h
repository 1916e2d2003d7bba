// Timeline actions that work on one named node of the model: rotating it over the action's
// length, playing a UI particle at an anchored position, and hiding or showing it. None of them
// loads a resource; the node is looked up once, when the skill is built.
#pragma once

#include "battle/modelskill/role_base_skill_action.h"

namespace velk {
class UIParticle;
class RectTransform;
class Tween;
}  // namespace velk

/// Turns the node from a start rotation by an added rotation about its own axes over `lastTime`.
class RotateTransformAction : public RoleBaseSkillAction {
 public:
  RotateTransformAction(BaseSkillActionMgr* manager, skillActionData* data, float skillDuration);

  void PreLoadRes() override { bResOk = true; }
  void PlayActionImmediate(bool bCross, float time) override;
  /// Completes a running turn at once, then hides the node when asked to.
  void ExitAction() override;

 private:
  velk::Weak<velk::Transform> _transform;
  velk::Weak<velk::Tween> rotateTween;
};

/// Places a UI node at an anchored position and plays its UI particle.
class PlayUIParticleAction : public RoleBaseSkillAction {
 public:
  PlayUIParticleAction(BaseSkillActionMgr* manager, skillActionData* data, float skillDuration);

  void PreLoadRes() override { bResOk = true; }
  void PlayActionImmediate(bool bCross, float time) override;
  void ExitAction() override;

 private:
  velk::Weak<velk::RectTransform> _transform;
  velk::Weak<velk::UIParticle> uiParticle;
};

/// Hides the node while the action runs (or shows it), and leaves it shown or hidden afterwards.
class RoleNodeVisibleAction : public RoleBaseSkillAction {
 public:
  RoleNodeVisibleAction(BaseSkillActionMgr* manager, skillActionData* data, float skillDuration);

  void PreLoadRes() override { bResOk = true; }
  void EnterAction() override;
  void PlayActionImmediate(bool bCross, float time) override;
  void StopPlayAction() override;
  void ExitAction() override;

 private:
  void ShowAfter();

  velk::Weak<velk::Transform> _visibleTrans;
  bool _defaultVisible = false;
};
