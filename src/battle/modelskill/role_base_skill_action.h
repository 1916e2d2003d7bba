// The base of the actions of a model skill timeline. It owns the resource loading and the timeline
// rules: when an action starts, how long it runs, when it is ticked and when it is stopped; the
// kinds only say what starting, ticking, stopping and releasing mean for them. One object per
// action record of a built skill, owned by that `RoleSkill`, which alone calls it.
#pragma once

#include <cstdint>
#include <string>

#include "engine/base/object.h"
#include "engine/reflect/macros.h"

namespace velk {
class SceneObject;
class Transform;
}  // namespace velk

namespace Velk::Res {
class AssetReference;
}  // namespace Velk::Res

class BaseSkillActionMgr;
class skillActionData;

/// Where an action stands within one pass of its skill.
enum class VELK_REFLECT skillRunState : int32_t { None = 0, Runing = 1, Finish = 2 };

class RoleBaseSkillAction : public velk::Object {
 public:
  RoleBaseSkillAction(BaseSkillActionMgr* manager, skillActionData* data, float skillDuration);
  ~RoleBaseSkillAction() override;

  /// Requests the resource unless it is ready, unnamed or already requested.
  virtual void PreLoadRes();
  virtual void OnResPrepare(velk::Object* resource) {}
  /// Releases the resource; the next `PreLoadRes` loads again.
  virtual void DestoryRes();
  virtual void EnterAction() {}
  virtual void PlayActionImmediate(bool bCross, float time) {}
  virtual void StopPlayAction() {}
  /// Stops the action, whether it started in this pass or not.
  virtual void ExitAction();
  virtual void TickSkillAction(float escapleTime) {}
  virtual void SetRunSpeed(float speed) { runSpeed = speed; }

  void AssetLoadFinish(velk::Object* resource);
  bool CheckResFail() const { return bResFail; }
  /// Starts a pass of the skill at `time`.
  void PlayAction(bool loop, float time);
  /// Applies the timeline rules at the skill's elapsed time.
  void RunSkillAction(float escapleTime);

  bool ResOk() const { return bResOk; }
  bool ResFail() const { return bResFail; }
  skillRunState RunState() const { return runState; }
  const skillActionData& Data() const { return *actionData; }

 protected:
  /// The model object the skill runs on; null once it is gone.
  velk::SceneObject* Model() const;
  /// A node of that name below the model (the model itself included), or null.
  velk::Transform* FindNode(const std::string& name) const;

  velk::Weak<BaseSkillActionMgr> InstanceObj;
  velk::Ref<skillActionData> actionData;
  float skillActionDuration = 0.0f;
  bool bResOk = false;
  bool bResFail = false;
  velk::Ref<Velk::Res::AssetReference> _assetRef;
  skillRunState runState = skillRunState::None;
  bool bLoop = false;
  float runSpeed = 1.0f;
};
