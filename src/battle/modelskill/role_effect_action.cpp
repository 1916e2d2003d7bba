/*
 * Builds one hidden instance of the loaded effect and replays it on each run of the action.
 * OnResPrepare fills the weak handles that the other methods walk, PlayActionImmediate attaches
 * and starts the instance, and StopPlayAction hides it again for the next run. Playback goes
 * through the NArtGFXPlayer when the instance has one; otherwise its particle systems are driven
 * one by one. Clips and audio sources are driven directly in both cases. SetRunSpeed may come
 * before the load, because the speed is stored and applied once the instance exists.
 */
#include "battle/modelskill/role_effect_action.h"

#include "battle/effects/effect_mngr.h"
#include "battle/modelskill/role_skill_config.h"
#include "common/audio/particle_audio_source.h"
#include "common/effects/n_art_gfx_player.h"
#include "core/defines/game_define.h"
#include "core/utility/game_utility.h"
#include "engine/anim/animation.h"
#include "engine/gfx/material.h"
#include "engine/particles/particle_system.h"
#include "engine/particles/particle_system_renderer.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "world/actors/base/actor_asset_loads.h"

RoleEffectAction::RoleEffectAction(BaseSkillActionMgr* manager, skillActionData* data,
                                   float skillDuration)
    : RoleBaseSkillAction(manager, data, skillDuration) {}

RoleEffectAction::~RoleEffectAction() = default;

velk::SceneObject* RoleEffectAction::Copy() const { return particleObj.Get(); }

void RoleEffectAction::OnResPrepare(velk::Object* resource) {
  velk::SceneObject* copy = actor_assets::Instantiate(resource, nullptr, actionData->GetResPath());
  if (!copy) return;
  particleObj = velk::Weak<velk::SceneObject>(copy);
  auto* player = copy->GetComponent<NArtToolkit::NArtGFXPlayer>();
  _gfxPlayer = velk::Weak<NArtToolkit::NArtGFXPlayer>(player);
  particleSystem.clear();
  // With a player present this list stays empty, so the play, stop and speed loops leave the
  // particle systems to the player instead of driving them twice.
  if (!player) {
    for (velk::ParticleSystem* system : copy->GetComponentsInChildren<velk::ParticleSystem>(true))
      particleSystem.emplace_back(system);
  }
  _animations.clear();
  for (velk::Animation* clips : copy->GetComponentsInChildren<velk::Animation>(true))
    _animations.emplace_back(clips);
  _audioSources.clear();
  for (ParticleAudioSource* source : copy->GetComponentsInChildren<ParticleAudioSource>(true))
    _audioSources.emplace_back(source);
  copy->SetActive(false);
  if (player) player->Init();
  SetRunSpeed(runSpeed);
}

void RoleEffectAction::PlayActionImmediate(bool bCross, float time) {
  velk::SceneObject* copy = particleObj.Get();
  velk::SceneObject* model = Model();
  if (!copy) return;
  // Without a model the parent is null and the effect plays unattached.
  velk::Transform* parent = model ? model->GetTransform() : nullptr;
  if (actionData->bindBone && !actionData->boneName.empty())
    parent = FindNode(actionData->boneName);
  velk::Transform* trans = copy->GetTransform();
  // The parent is chosen anew on each play, and the local pose is then reset so that no earlier or
  // authored offset shifts the effect from its node.
  trans->SetParent(parent, false);
  trans->SetLocalPosition(velk::Vector3::Zero());
  trans->SetLocalRotation(velk::Quaternion::Identity());
  trans->SetLocalScale(velk::Vector3::One());
  // Needed on each play, since StopPlayAction leaves the copy on the invisible layer.
  if (model) GameUtility::SetAllLayer(copy, model->GetLayer());
  copy->SetActive(true);
  if (NArtToolkit::NArtGFXPlayer* player = _gfxPlayer.Get()) {
    player->Play(EffectMngr::Instance()->GetNArtEffectQuality(), false);
  }
  for (const auto& weak : particleSystem) {
    if (velk::ParticleSystem* system = weak.Get()) system->Play(true);
  }
  for (const auto& weak : _animations) {
    if (velk::Animation* clips = weak.Get()) clips->Play();
  }
  for (const auto& source : _audioSources)
    if (ParticleAudioSource* audio = source.Get()) audio->Play();
}

void RoleEffectAction::StopPlayAction() {
  // DestoryRes still removes an effect left running here.
  if (actionData->bSaveChange) return;
  velk::SceneObject* copy = particleObj.Get();
  if (NArtToolkit::NArtGFXPlayer* player = _gfxPlayer.Get()) player->Stop();
  for (const auto& weak : particleSystem) {
    if (velk::ParticleSystem* system = weak.Get()) system->Stop(true);
  }
  for (const auto& weak : _animations) {
    if (velk::Animation* clips = weak.Get()) {
      clips->Stop();
      // Sampled after the stop, so that the nodes take the stopped clips' pose instead of keeping
      // the last frame played.
      clips->Sample();
    }
  }
  for (const auto& source : _audioSources)
    if (ParticleAudioSource* audio = source.Get()) audio->Stop();
  if (!copy) return;
  copy->SetActive(false);
  GameUtility::SetAllLayer(copy, GameDefine::INT_INVISIBLE_LAYER());
}

void RoleEffectAction::DestoryRes() {
  RoleBaseSkillAction::DestoryRes();
  // The handle is weak and does not own the copy, so releasing it alone would leave the object in
  // the scene.
  if (velk::SceneObject* copy = particleObj.Get()) copy->Destroy();
  particleObj.Reset();
  _gfxPlayer.Reset();
  _audioSources.clear();
}

void RoleEffectAction::SetRunSpeed(float speed) {
  runSpeed = speed;
  if (NArtToolkit::NArtGFXPlayer* player = _gfxPlayer.Get()) player->SetRunSpeed(runSpeed);
  if (!block) block = velk::MakeRef<velk::MaterialPropertyBlock>();
  // Any speed below normal counts as slow: 0.5 sets _EnableDark to 1 and _AniSpeed to 0, while 1.0
  // or 2.0 sets them to 0 and 1.
  const bool slow = speed < 1.0f;
  for (const auto& weak : particleSystem) {
    velk::ParticleSystem* system = weak.Get();
    if (!system) continue;
    system->SetSimulationSpeed(runSpeed);
    if (velk::ParticleSystemRenderer* renderer = system->GetRenderer()) {
      // Reading the renderer's block first keeps its other overrides, and replaces what the shared
      // block still holds from the previous renderer.
      renderer->GetPropertyBlock(*block);
      block->SetFloat("_EnableDark", slow ? 1.0f : 0.0f);
      block->SetFloat("_AniSpeed", slow ? 0.0f : 1.0f);
      renderer->SetPropertyBlock(block.Get());
    }
  }
  for (const auto& weak : _animations) {
    velk::Animation* clips = weak.Get();
    if (!clips) continue;
    for (velk::AnimationState* state : clips->GetStates())
      state->SetSpeed(runSpeed);
  }
  for (const auto& source : _audioSources)
    if (ParticleAudioSource* audio = source.Get()) audio->SetRunSpeed(speed);
}
