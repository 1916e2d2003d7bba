/*
 * Turns a skill's records into action objects and then drives them as a group. MakeAction picks
 * the class by actionType, and the constructor keeps the results in record order. A caller
 * prepares resources with PrePareLoadRes, polls skillResIsOk, then uses PlaySkill, RunSkill and
 * ExitSkill. Timing and delays are left to the actions.
 */
#include "battle/modelskill/role_skill.h"

#include "battle/modelskill/play_lua_event_action.h"
#include "battle/modelskill/role_animation_action.h"
#include "battle/modelskill/role_audio_action.h"
#include "battle/modelskill/role_base_skill_action.h"
#include "battle/modelskill/role_change_material_actions.h"
#include "battle/modelskill/role_effect_action.h"
#include "battle/modelskill/role_node_actions.h"
#include "battle/modelskill/role_skill_config.h"

namespace {

velk::Ref<RoleBaseSkillAction> MakeAction(velk::Animation* animation, BaseSkillActionMgr* manager,
                                          skillActionData* record, float duration) {
  // These numbers are the authored actionType values, so a new kind needs a case here as well as
  // in the path and label tables of role_skill_config.cpp. Kinds 1 and 11 are the ones given the
  // model's clip player.
  switch (record->actionType) {
    case 1:
      return velk::MakeRef<RoleAnimationAction>(animation, manager, record, duration);
    case 2:
      return velk::MakeRef<RoleEffectAction>(manager, record, duration);
    case 3:
      return velk::MakeRef<RoleAudioAction>(manager, record, duration);
    case 4:
      return velk::MakeRef<PlayLuaEventAction>(manager, record, duration);
    case 5:
      return velk::MakeRef<RoleChangeShaderAction>(manager, record, duration);
    case 6:
      return velk::MakeRef<RoleChangeMatAction>(manager, record, duration);
    case 7:
      return velk::MakeRef<RoleChangeMatParamAction>(manager, record, duration);
    case 8:
      return velk::MakeRef<RotateTransformAction>(manager, record, duration);
    case 9:
      return velk::MakeRef<PlayUIParticleAction>(manager, record, duration);
    case 10:
      return velk::MakeRef<RoleNodeVisibleAction>(manager, record, duration);
    case 11:
      return velk::MakeRef<RoleAssignAnimationAction>(animation, manager, record, duration);
    default:
      return nullptr;
  }
}

}  // namespace

// Null records and unknown kinds are dropped, so an index into skillActions need not match one in
// the data: kinds 1, 99, 2 give two actions, the second from the third record. The actions get
// plain record pointers, and skillData keeps those records alive.
RoleSkill::RoleSkill(BaseSkillActionMgr* manager, RoleSkillData* data, velk::Animation* animation)
    : skillData(data) {
  if (!data) return;
  skillActions.reserve(data->skillActions.size());
  for (const auto& record : data->skillActions) {
    if (!record) continue;
    if (auto action = MakeAction(animation, manager, record.Get(), data->duration))
      skillActions.push_back(std::move(action));
  }
}

RoleSkill::~RoleSkill() = default;

void RoleSkill::PlaySkill(float time) {
  const bool loop = skillData && skillData->bLoop;
  for (const auto& action : skillActions)
    action->PlayAction(loop, time);
}

void RoleSkill::RunSkill(float escapleTime) {
  for (const auto& action : skillActions)
    action->RunSkillAction(escapleTime);
}

// A failed action counts as settled, so one missing resource does not hold the skill back for
// ever. A skill without actions is ready at once.
bool RoleSkill::skillResIsOk() const {
  for (const auto& action : skillActions)
    if (!action->ResOk() && !action->ResFail()) return false;
  return true;
}

// Needed even for skills without resources, since the node actions set bResOk in PreLoadRes.
void RoleSkill::PrePareLoadRes() {
  for (const auto& action : skillActions)
    action->PreLoadRes();
}

// Without data the length is 0, and the constructor has then built no actions either.
float RoleSkill::GetDurcation() const { return skillData ? skillData->duration : 0.0f; }

void RoleSkill::ExitSkill() {
  for (const auto& action : skillActions)
    action->ExitAction();
}

// Calls DestoryRes alone; ending the actions is the job of ExitSkill.
void RoleSkill::Destory() {
  for (const auto& action : skillActions)
    action->DestoryRes();
}

void RoleSkill::SetRunSpeed(float speed) {
  for (const auto& action : skillActions)
    action->SetRunSpeed(speed);
}
