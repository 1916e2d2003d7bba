#include "battle/modelskill/role_effect_action.h"

#include "battle/audio/particle_audio_source.h"
#include "battle/effects/effect_mngr.h"
#include "battle/effects/player/n_art_gfx_player.h"
#include "battle/modelskill/role_skill_config.h"
#include "core/defines/game_define.h"
#include "core/utility/game_utility.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "world/actors/building/actor_asset_loads.h"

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
  velk::Transform* parent = model ? model->GetTransform() : nullptr;
  if (actionData->bindBone && !actionData->boneName.empty())
    parent = FindNode(actionData->boneName);
  velk::Transform* trans = copy->GetTransform();
  trans->SetParent(parent, false);
  trans->SetLocalPosition(velk::Vector3::Zero());
  trans->SetLocalRotation(velk::Quaternion::Identity());
  trans->SetLocalScale(velk::Vector3::One());
  if (model) GameUtility::SetAllLayer(copy, model->GetLayer());
  copy->SetActive(true);
  if (NArtToolkit::NArtGFXPlayer* player = _gfxPlayer.Get()) {
    player->Play(EffectMngr::Instance()->GetNArtEffectQuality(), false);
  }
  // TODO(engine/particles): without a player, play every collected particle system with children
  // TODO(engine/anim): play the default clip of every collected animation component
  for (const auto& source : _audioSources)
    if (ParticleAudioSource* audio = source.Get()) audio->Play();
}

void RoleEffectAction::StopPlayAction() {
  if (actionData->bSaveChange) return;
  velk::SceneObject* copy = particleObj.Get();
  if (NArtToolkit::NArtGFXPlayer* player = _gfxPlayer.Get()) player->Stop();
  // TODO(engine/particles): without a player, stop every collected particle system with children
  // TODO(engine/anim): stop and sample every collected animation component
  for (const auto& source : _audioSources)
    if (ParticleAudioSource* audio = source.Get()) audio->Stop();
  if (!copy) return;
  copy->SetActive(false);
  GameUtility::SetAllLayer(copy, GameDefine::INT_INVISIBLE_LAYER());
}

void RoleEffectAction::DestoryRes() {
  RoleBaseSkillAction::DestoryRes();
  if (velk::SceneObject* copy = particleObj.Get()) copy->Destroy();
  particleObj.Reset();
  _gfxPlayer.Reset();
  _audioSources.clear();
}

void RoleEffectAction::SetRunSpeed(float speed) {
  runSpeed = speed;
  if (NArtToolkit::NArtGFXPlayer* player = _gfxPlayer.Get()) player->SetRunSpeed(runSpeed);
  // TODO(engine/particles): without a player, speed runSpeed and the dark/speed block values
  // TODO(engine/anim): playback speed runSpeed of every collected animation component's clips
  for (const auto& source : _audioSources)
    if (ParticleAudioSource* audio = source.Get()) audio->SetRunSpeed(speed);
}
