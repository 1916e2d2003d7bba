/*
 * Plays a loaded clip on a clip player and keeps it in step with the skill's timeline.
 * OnResPrepare takes the clip out of the resource and registers it with the player; starting,
 * stopping and speed changes then reach it by its name. The player is held weakly, so each method
 * checks it again and does nothing once it is gone. The assigning variant differs only in which
 * player it picks at construction.
 */
#include "battle/modelskill/role_animation_action.h"

#include <cmath>

#include "battle/modelskill/role_skill_config.h"
#include "engine/anim/animation.h"
#include "engine/anim/model_asset.h"
#include "engine/content/data_asset.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace {

/// The clip in a loaded resource: a clip, a data asset holding one, or a model's first clip.
velk::AnimationClip* ClipOf(velk::Object* resource) {
  if (auto* clip = velk::Cast<velk::AnimationClip>(resource)) return clip;
  if (auto* data = velk::Cast<velk::DataAsset>(resource))
    return data->ValueAs<velk::AnimationClip>();
  if (auto* model = velk::Cast<velk::ModelAsset>(resource)) {
    // A model without clips gives null, which leaves the action without a clip and makes its start
    // do nothing.
    return model->GetClipCount() > 0 ? model->GetClip(0) : nullptr;
  }
  return nullptr;
}

}  // namespace

RoleAnimationAction::RoleAnimationAction(velk::Animation* animation, BaseSkillActionMgr* manager,
                                         skillActionData* data, float skillDuration)
    : RoleBaseSkillAction(manager, data, skillDuration), animation(animation) {}

RoleAnimationAction::~RoleAnimationAction() = default;

velk::Animation* RoleAnimationAction::Player() const { return animation.Get(); }

velk::AnimationClip* RoleAnimationAction::Clip() const { return _clip.Get(); }

void RoleAnimationAction::OnResPrepare(velk::Object* resource) {
  _clip = velk::Ref<velk::AnimationClip>(ClipOf(resource));
  velk::Animation* player = animation.Get();
  if (!_clip || !player) return;
  player->AddClip(_clip.Get(), _clip->GetName());
  // The state is looked up by the name the clip was just added under, so AddClip has to come
  // first.
  if (velk::AnimationState* state = player->GetState(_clip->GetName())) {
    state->SetSpeed(actionData->speed * runSpeed);
  }
}

void RoleAnimationAction::PlayActionImmediate(bool bCross, float time) {
  velk::Animation* player = animation.Get();
  if (!_clip || !player) return;
  const std::string& name = _clip->GetName();
  if (!player->Play(name)) return;
  float length = _clip->GetLength();
  float into = time - actionData->beginDelayTime;
  if (velk::AnimationState* state = player->GetState(name)) {
    // Starts the clip where the timeline already is: at time 2.5 with a delay of 0.5 and a length
    // of 1.5, fmod(2.0, 1.5) gives 0.5. A clip of no length starts at 0, since fmod by zero is not
    // a number.
    state->SetTime(length > 0.0f ? std::fmod(into, length) : 0.0f);
  }
  clipName = name;
  player->Sample();
}

void RoleAnimationAction::StopPlayAction() {
  velk::Animation* player = animation.Get();
  if (!player) return;
  player->Stop();
  player->Sample();
}

void RoleAnimationAction::DestoryRes() {
  // The clip is taken off the player while the reference still names it; clearing _clip first
  // would leave nothing to remove.
  if (velk::Animation* player = animation.Get(); player && _clip) player->RemoveClip(_clip.Get());
  _clip = nullptr;
  RoleBaseSkillAction::DestoryRes();
}

void RoleAnimationAction::SetRunSpeed(float speed) {
  RoleBaseSkillAction::SetRunSpeed(speed);
  velk::Animation* player = animation.Get();
  if (!_clip || !player) return;
  if (velk::AnimationState* state = player->GetState(_clip->GetName())) state->SetSpeed(speed);
}

RoleAssignAnimationAction::RoleAssignAnimationAction(velk::Animation* animation,
                                                     BaseSkillActionMgr* manager,
                                                     skillActionData* data, float skillDuration)
    : RoleAnimationAction(animation, manager, data, skillDuration) {
  velk::Transform* node = FindNode(data->boneName);
  velk::SceneObject* object = node ? node->GetSceneObject() : nullptr;
  // The scene is searched only for a real name, so a record without one falls back to the model's
  // player.
  if (!object && !data->boneName.empty()) object = velk::SceneObject::Find(data->boneName);
  if (!object) return;
  auto* player = object->GetComponent<velk::Animation>();
  if (!player) player = object->AddComponent<velk::Animation>();
  // The parameter hides the member of the same name, so the member needs the explicit this.
  this->animation = velk::Weak<velk::Animation>(player);
}
