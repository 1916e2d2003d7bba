/*
 * Turns a skill type into a name, the name into a skill that is built once and kept, and runs that
 * skill as a coroutine on the manager's runner. PlaySkillByEnum cancels the previous play, starts
 * PlaySkillAsync and keeps its routine id and cancellation source, through which ClearPlaySkillCTS
 * ends it. The coroutine waits for the resources, then drives the skill from one elapsed time.
 * Initilize has to come before a play, since nothing starts without a manager.
 */
#include "battle/modelskill/model_skill_player.h"

#include <algorithm>

#include "battle/modelskill/base_skill_action_mgr.h"
#include "battle/modelskill/role_skill.h"
#include "battle/modelskill/role_skill_config.h"
#include "engine/anim/animation.h"
#include "engine/base/clock.h"
#include "engine/scene/scene_object.h"

ModelSkillPlayer::ModelSkillPlayer() : skillValueNames(kDefaultSkillTypes) {}
ModelSkillPlayer::~ModelSkillPlayer() = default;

void ModelSkillPlayer::Initilize(BaseSkillActionMgr* manager) {
  InstanceObj = velk::Weak<BaseSkillActionMgr>(manager);
  roleSkillDic.Clear();
}

RoleSkillData* ModelSkillPlayer::FindSkillDataByName(const std::string& skillName) const {
  if (skillName.empty() || !config) return nullptr;
  return config->GetSkillData(skillName);
}

std::optional<std::string> ModelSkillPlayer::NameOf(int32_t skillType) const {
  if (skillType < 0 || size_t(skillType) >= skillValueNames.size()) return std::nullopt;
  return skillValueNames[size_t(skillType)];
}

std::string ModelSkillPlayer::GetSkillTypeValueName(int32_t skillType) const {
  return NameOf(skillType).value_or(std::string());
}

bool ModelSkillPlayer::TryGetRoleSkill(const std::string& skillName, RoleSkill*& roleSkill) {
  roleSkill = nullptr;
  if (auto* built = roleSkillDic.Find(skillName)) {
    roleSkill = built->Get();
    return true;
  }
  if (skillName.empty()) return false;
  RoleSkillData* data = FindSkillDataByName(skillName);
  if (!data) return false;
  auto skill = velk::MakeRef<RoleSkill>(InstanceObj.Get(), data, animation.Get());
  // A speed set before the skill was built reaches it here, because SetRunSpeed covers only the
  // skills already in the dictionary.
  skill->SetRunSpeed(runSpeed);
  roleSkill = skill.Get();
  roleSkillDic.Set(skillName, std::move(skill));
  return true;
}

void ModelSkillPlayer::ClearPlaySkillCTS() {
  if (playSkillCTS) playSkillCTS->Cancel();
  playSkillCTS.reset();
  // The runner drops a cancelled play when it next looks at it; stop it now so it holds nothing.
  if (BaseSkillActionMgr* manager = InstanceObj.Get()) manager->Routines().Stop(_playRoutine);
  _playRoutine = {};
}

velk::RoutineId ModelSkillPlayer::PlaySkillByEnum(int32_t type, PlayFinishCallback playFinishCb,
                                                  PrepareCallback preparePlayCb,
                                                  UpdateCallback updatePlayCb) {
  const std::optional<std::string> name = NameOf(type);
  BaseSkillActionMgr* manager = InstanceObj.Get();
  RoleSkill* skill = nullptr;
  const bool found = name && !name->empty() && TryGetRoleSkill(*name, skill);
  if (found && manager && manager->IsActiveAndEnabled()) {
    // Reached only when the new skill can start, so a refused request leaves the running play
    // untouched.
    ClearPlaySkillCTS();
    playSkillCTS.emplace();
    const velk::CancellationToken token = playSkillCTS->Token();
    _playRoutine = manager->Routines().Start(
        PlaySkillAsync(velk::Ref<RoleSkill>(skill), std::move(playFinishCb),
                       std::move(preparePlayCb), std::move(updatePlayCb), token),
        this, token);
    return _playRoutine;
  }
  // Ends the recursion below: a type 0 that cannot start gives no id and calls neither callback.
  if (type == 0) return {};
  // The type has no name at all, or only the component's state refused the play.
  if (!name || roleSkillDic.Contains(*name)) {
    // Both callbacks run at once, finish before prepare, so code waiting for the end goes on
    // although nothing is played.
    if (playFinishCb) playFinishCb(this);
    if (preparePlayCb) preparePlayCb();
    return {};
  }
  // A name that no skill carries: the model plays its idle with the same callbacks.
  return PlaySkillByEnum(0, std::move(playFinishCb), std::move(preparePlayCb),
                         std::move(updatePlayCb));
}

// Timelines run on the frame clock's unscaled time: real time as the frames see it, whatever the
// game's time scale, and the same on every run of a fixed-step drive.
void ModelSkillPlayer::Advance(double& stamp) {
  const double now = double(velk::Time::UnscaledTime());
  // A frame of 0.02 seconds at run speed 1.5 adds 0.03. The speed is read at each call, so a
  // change applies to the whole time since the last stamp.
  animationEscapleTime += float((now - stamp) * double(runSpeed));
  stamp = now;
}

velk::Routine ModelSkillPlayer::PlaySkillAsync(velk::Ref<RoleSkill> roleSkill,
                                               PlayFinishCallback finishCb,
                                               PrepareCallback preparePlayCb,
                                               UpdateCallback updatePlayCb,
                                               velk::CancellationToken token) {
  // Every wait below ends the play silently once the token is cancelled (the runner sees to it).
  roleSkill->PrePareLoadRes();
  while (!roleSkill->skillResIsOk())
    co_yield velk::NextFrame{};
  // The previous skill is exited only after the wait, so its actions are not stopped while the new
  // one still loads.
  if (curPlayingSkill) curPlayingSkill->ExitSkill();
  animationEscapleTime = 0.0f;
  double stamp = double(velk::Time::UnscaledTime());
  const float duration = roleSkill->GetDurcation();
  while (true) {
    // Carries the overshoot into the next pass of a loop: 2.1 elapsed with a duration of 2.0
    // restarts at 0.1. On the first pass, 0 minus the duration is clamped to 0.
    animationEscapleTime = std::max(animationEscapleTime - duration, 0.0f);
    roleSkill->PlaySkill(animationEscapleTime);
    co_yield velk::NextFrame{};
    curPlayingSkill = roleSkill;
    if (preparePlayCb) {
      co_yield velk::NextFrame{};
      Advance(stamp);
      roleSkill->RunSkill(animationEscapleTime);
      // Moved out and cleared before the call, so a looping skill prepares once, on its first
      // pass.
      PrepareCallback prepare = std::move(preparePlayCb);
      preparePlayCb = nullptr;
      prepare();
    }
    while (true) {
      co_yield velk::NextFrame{};
      Advance(stamp);
      // The frame that reaches the end skips the update callback; the skill still gets that time
      // from the RunSkill after this loop.
      if (animationEscapleTime >= duration) break;
      if (updatePlayCb) updatePlayCb(animationEscapleTime);
      roleSkill->RunSkill(animationEscapleTime);
    }
    roleSkill->RunSkill(animationEscapleTime);
    RoleSkillData* data = roleSkill->Data();
    if (data && data->bLoop) continue;
    if (finishCb) finishCb(this);
    co_return;
  }
}

void ModelSkillPlayer::StopSkill() {
  if (curPlayingSkill) curPlayingSkill->ExitSkill();
}

// Asking also builds: a skill found here stays in the dictionary, and PreLoadRes then includes it.
bool ModelSkillPlayer::IsHaveSkill(int32_t type) {
  const std::string name = GetSkillTypeValueName(type);
  RoleSkill* skill = nullptr;
  return !name.empty() && TryGetRoleSkill(name, skill);
}

void ModelSkillPlayer::Destory(bool DestroyAll) {
  // The play is cancelled first, so the timeline cannot advance a skill whose resources are being
  // released.
  ClearPlaySkillCTS();
  for (auto& entry : roleSkillDic) {
    entry.value->ExitSkill();
    entry.value->Destory();
  }
  if (DestroyAll) roleSkillDic.Clear();
}

void ModelSkillPlayer::SetRunSpeed(float speed) {
  runSpeed = speed;
  for (auto& entry : roleSkillDic)
    entry.value->SetRunSpeed(speed);
}

void ModelSkillPlayer::PreLoadRes() {
  for (auto& entry : roleSkillDic)
    entry.value->PrePareLoadRes();
}

// Also true while no skill has been built, as there is nothing to wait for.
bool ModelSkillPlayer::CheckPreLoadResOk() const {
  for (const auto& entry : roleSkillDic)
    if (!entry.value->skillResIsOk()) return false;
  return true;
}
