/*
 * Loads an action's resource and decides from the skill's elapsed time when the action starts,
 * ticks and stops. PlayAction opens a pass by resetting the run state, and RunSkillAction moves it
 * from None through Runing to Finish. A failed load sets bResFail, which blocks playing, running
 * and stopping until DestoryRes clears it.
 */
#include "battle/modelskill/role_base_skill_action.h"

#include "assets/facade/res_manager.h"
#include "assets/system/asset_reference.h"
#include "battle/modelskill/base_skill_action_mgr.h"
#include "battle/modelskill/role_skill_config.h"
#include "battle/scene_search.h"
#include "engine/base/log.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

RoleBaseSkillAction::RoleBaseSkillAction(BaseSkillActionMgr* manager, skillActionData* data,
                                         float skillDuration)
    : InstanceObj(manager), actionData(data), skillActionDuration(skillDuration) {}

RoleBaseSkillAction::~RoleBaseSkillAction() = default;

velk::SceneObject* RoleBaseSkillAction::Model() const {
  BaseSkillActionMgr* manager = InstanceObj.Get();
  return manager ? manager->GetSceneObject() : nullptr;
}

velk::Transform* RoleBaseSkillAction::FindNode(const std::string& name) const {
  velk::SceneObject* model = Model();
  return model ? battle::FindChild(name, model->GetTransform()) : nullptr;
}

void RoleBaseSkillAction::PreLoadRes() {
  if (bResOk || actionData->actionResName.empty() || _assetRef) return;
  _assetRef = ResManager::Instance()->AsyncLoad(
      actionData->GetResPath(),
      ResManager::LoadCallback(this, &RoleBaseSkillAction::AssetLoadFinish));
}

void RoleBaseSkillAction::AssetLoadFinish(velk::Object* resource) {
  if (!resource) {
    bResFail = true;
    velk::LogError(" 资源加载失败： {}", actionData->GetResPath());
    return;
  }
  // The subclass takes the resource over before bResOk is set, so a ready action has already been
  // prepared.
  OnResPrepare(resource);
  bResOk = true;
}

void RoleBaseSkillAction::PlayAction(bool loop, float time) {
  if (bResFail) return;
  runState = skillRunState::None;
  bLoop = loop;
  EnterAction();
  RunSkillAction(time);
}

void RoleBaseSkillAction::RunSkillAction(float t) {
  const skillActionData& data = *actionData;
  // Finish is kept until the next PlayAction, so an action starts at most once per pass.
  if (bResFail || t < data.beginDelayTime || runState == skillRunState::Finish) return;
  if (runState == skillRunState::None) {
    PlayActionImmediate(bLoop, t);
    runState = skillRunState::Runing;
  }
  // With a delay of 0.5 and a lastTime of 1.0 the action stops at 1.5. A long frame that jumps
  // from 0.4 to 1.7 starts and stops it in the same call. A lastTime of 0 leaves the end to the
  // skill's duration.
  if (data.lastTime > 0.0f && t >= data.lastTime + data.beginDelayTime) {
    StopPlayAction();
    runState = skillRunState::Finish;
  }
  if (t >= skillActionDuration && runState == skillRunState::Runing) {
    // Clips and effects that start with a looping skill run on into its next pass.
    const bool runsOn =
        bLoop && data.beginDelayTime == 0.0f && (data.actionType == 1 || data.actionType == 2);
    if (runsOn) {
      TickSkillAction(t);
    } else {
      StopPlayAction();
      runState = skillRunState::Finish;
    }
  }
  if (t < skillActionDuration && runState == skillRunState::Runing) TickSkillAction(t);
}

void RoleBaseSkillAction::ExitAction() {
  if (!bResFail) StopPlayAction();
}

void RoleBaseSkillAction::DestoryRes() {
  bResOk = false;
  bResFail = false;
  if (_assetRef) _assetRef->Release();
  // PreLoadRes refuses to load while a reference is held, so it must be emptied for a later
  // reload.
  _assetRef.Reset();
}
