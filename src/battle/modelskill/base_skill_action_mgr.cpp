/*
 * Passes skill commands for one model on to all its skill players and merges their separate
 * finishes into a single callback. Setup happens once, in Awake or earlier if a skill is played or
 * queried first. Each PlayModelSkill call has its own counter, shared by the finish callbacks it
 * hands out, so overlapping calls do not mix their counts. Stopping, preloading, speed changes and
 * release simply go through the player list, skipping empty entries.
 */
#include "battle/modelskill/base_skill_action_mgr.h"

#include <memory>

#include "battle/modelskill/model_skill_player.h"
#include "battle/modelskill/role_skill.h"
#include "battle/modelskill/role_skill_config.h"
#include "engine/scene/scene_object.h"
#include "render/spring/spring_bone_job.h"

namespace {

/// What the players of one `PlayModelSkill` call share.
struct FinishCounter {
  int finished = 0;
  bool finishPlayIdle = false;
  BaseSkillActionMgr::Callback allPlayFinshCb;
};

}  // namespace

BaseSkillActionMgr::BaseSkillActionMgr() = default;
BaseSkillActionMgr::~BaseSkillActionMgr() = default;

void BaseSkillActionMgr::Awake() {
  // Awake can run a second time after an early PlayModelSkill or IsHaveSkill; the players must not
  // be set up twice.
  if (bInit) return;
  for (const auto& player : skillPlayers)
    if (player) player->Initilize(this);
  // The model's secondary motion would fight the timeline's poses.
  if (velk::SceneObject* model = GetSceneObject())
    for (SpringBoneJob* springs : model->GetComponents<SpringBoneJob>())
      springs->SetEnabled(false);
  bInit = true;
}

bool BaseSkillActionMgr::IsModelActive() const {
  const velk::SceneObject* model = GetSceneObject();
  return model && model->IsActiveInHierarchy();
}

void BaseSkillActionMgr::PlayModelSkill(int32_t skillType, Callback allPlayFinshCb,
                                        Callback preparePlayCb, bool finishPlayIdle,
                                        UpdateCallback updatePlayCb) {
  if (!bInit) Awake();
  // On an inactive model nothing plays, and none of the callbacks is called.
  if (!IsModelActive()) return;
  auto counter = std::make_shared<FinishCounter>();
  counter->finishPlayIdle = finishPlayIdle;
  counter->allPlayFinshCb = std::move(allPlayFinshCb);
  // The finish callback may outlive this manager, so it holds a weak reference and does nothing
  // once the manager is gone.
  velk::Weak<BaseSkillActionMgr> self(this);
  const auto finish =
      ModelSkillPlayer::PlayFinishCallback::Closure(this, [self, counter](ModelSkillPlayer*) {
        BaseSkillActionMgr* manager = self.Get();
        if (!manager) return;
        ++counter->finished;
        // With three players the first two finishes are only counted, and the third goes on to the
        // lines below.
        if (counter->finished != int(manager->skillPlayers.size())) return;
        // Idle starts before the callback, so a skill started by the callback comes after it and
        // is not replaced by idle.
        if (counter->finishPlayIdle) manager->PlayIdle(nullptr);
        if (counter->allPlayFinshCb) counter->allPlayFinshCb();
      });
  // The list may change while the plays start; the players of this call are the ones listed now.
  const auto players = skillPlayers;
  // The prepare and update callbacks go to every player unmerged, so they can fire once per
  // player; only the finish is counted.
  for (const auto& player : players)
    if (player) player->PlaySkillByEnum(skillType, finish, preparePlayCb, updatePlayCb);
}

void BaseSkillActionMgr::StopModelSkill() {
  if (!bInit || !IsModelActive()) return;
  for (const auto& player : skillPlayers)
    if (player) player->StopSkill();
}

bool BaseSkillActionMgr::IsHaveSkill(int32_t skillType) {
  if (!bInit) Awake();
  for (const auto& player : skillPlayers)
    if (player && player->IsHaveSkill(skillType)) return true;
  return false;
}

void BaseSkillActionMgr::DestoryAllRes(bool DestroyAll) {
  for (const auto& player : skillPlayers)
    if (player) player->Destory(DestroyAll);
}

void BaseSkillActionMgr::SetRunSpeed(float speed) {
  // An unchanged speed is not sent to the players again.
  if (speed == runSpeed) return;
  runSpeed = speed;
  for (const auto& player : skillPlayers)
    if (player) player->SetRunSpeed(speed);
}

void BaseSkillActionMgr::PreLoadRes() {
  for (const auto& player : skillPlayers)
    if (player) player->PreLoadRes();
}

// One player still loading makes the whole answer false; a model without players counts as ready.
bool BaseSkillActionMgr::CheckPreLoadResOk() const {
  for (const auto& player : skillPlayers)
    if (player && !player->CheckPreLoadResOk()) return false;
  return true;
}

void BaseSkillActionMgr::OnDestroy() {
  // The players release their resources first, while the component is still intact; the base
  // teardown comes last.
  DestoryAllRes(true);
  _routines.StopAll();
  velk::Component::OnDestroy();
}
