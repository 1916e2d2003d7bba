/*
 * Plays a voice clip on the model's audio source and reports its start and end to the scripts.
 * Each play starts the WatchEnd routine on the manager's runner, which polls the source once a
 * frame until it falls silent. Preload holds are counted and returned by DestoryRes, while the
 * single play hold is returned by the next play, a stop or an exit.
 */
#include "battle/modelskill/role_audio_action.h"

#include "battle/modelskill/base_skill_action_mgr.h"
#include "battle/modelskill/role_skill_config.h"
#include "common/audio/audio_layer.h"
#include "common/audio/audio_manager.h"
#include "engine/audio/audio_source.h"
#include "engine/scene/scene_object.h"
#include "script/lua_event_key.h"
#include "script/lua_event_manager.h"

namespace {

void TellScripts(bool starts) {
  if (LuaEventManager* events = LuaEventManager::TryInstance())
    events->SendEventToLua(LuaEventKey::OnPlayAudioLayer, int64_t(EAudioLayer::Voice),
                           int64_t(starts ? 1 : 0));
}

}  // namespace

RoleAudioAction::RoleAudioAction(BaseSkillActionMgr* manager, skillActionData* data,
                                 float skillDuration)
    : RoleBaseSkillAction(manager, data, skillDuration), audioPath(data->GetResPath()) {
  velk::SceneObject* model = Model();
  velk::AudioSource* source = model ? model->GetComponent<velk::AudioSource>() : nullptr;
  playAuidoSource = velk::Weak<velk::AudioSource>(source);
  if (source) AudioManager::Instance()->SetAudioSourceMixerGroup(source, kMixer, kMixerGroup);
}

RoleAudioAction::~RoleAudioAction() = default;

void RoleAudioAction::PreLoadRes() {
  if (bResOk) return;
  // Each request takes one hold of the clip, also one that fails; `DestoryRes` gives them back.
  ++_preloadHolds;
  AudioManager::Instance()->Preload(audioPath, EAudioLayer::Sound,
                                    AudioManager::ClipCallback(this, &RoleAudioAction::OnClip));
}

void RoleAudioAction::OnClip(velk::AudioClip* clip) { AssetLoadFinish(clip); }

void RoleAudioAction::PlayActionImmediate(bool bCross, float time) {
  velk::AudioSource* source = playAuidoSource.Get();
  if (!source) return;
  // The hold of an earlier play goes back first, because _playHold can remember only one.
  ReleasePlayHold();
  bPlay = true;
  _playHold = AudioManager::Instance()->PlaySound(source, audioPath, EAudioLayer::Voice);
  TellScripts(true);
  EndWatch();
  if (BaseSkillActionMgr* manager = InstanceObj.Get())
    _endCheck = manager->Routines().Start(WatchEnd(), this);
}

velk::Routine RoleAudioAction::WatchEnd() {
  while (true) {
    velk::AudioSource* source = playAuidoSource.Get();
    if (!source || !source->GetIsPlaying()) break;
    co_yield velk::NextFrame{};
  }
  // Cleared before the scripts are told, so a later StopPlayAction no longer counts as watching
  // and sends no second end.
  _endCheck = {};
  TellScripts(false);
}

void RoleAudioAction::EndWatch() {
  if (!_endCheck) return;
  if (BaseSkillActionMgr* manager = InstanceObj.Get()) manager->Routines().Stop(_endCheck);
  _endCheck = {};
}

void RoleAudioAction::ReleasePlayHold() {
  if (_playHold) AudioManager::Instance()->ReleaseAudioClip(audioPath);
  _playHold = false;
}

void RoleAudioAction::StopPlayAction() {
  velk::AudioSource* source = playAuidoSource.Get();
  // Read before EndWatch, which clears the id this depends on.
  const bool watching = bool(_endCheck);
  EndWatch();
  // The scripts hear of the end once: from the end check, or from here while it still watched.
  if (source && source->GetIsPlaying() && watching) TellScripts(false);
  if (source) source->Stop();
  if (bPlay) ReleasePlayHold();
  bPlay = false;
}

void RoleAudioAction::ExitAction() {
  RoleBaseSkillAction::ExitAction();
  // The base exit skips StopPlayAction after a failed load, so the hold is returned here in that
  // case; otherwise bPlay is already false.
  if (bPlay) ReleasePlayHold();
  bPlay = false;
}

void RoleAudioAction::DestoryRes() {
  RoleBaseSkillAction::DestoryRes();
  // TryInstance lets the count run down to zero even when the audio manager is already gone.
  AudioManager* audio = AudioManager::TryInstance();
  for (; _preloadHolds > 0; --_preloadHolds)
    if (audio) audio->ReleaseAudioClip(audioPath);
}
