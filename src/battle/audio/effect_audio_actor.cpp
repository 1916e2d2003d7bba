/*
 * Ties one clip to the emitter that plays it. `Start` requests the clip, `OnClip` stores it when
 * it arrives, and the play methods pass path, mixer and group on to the emitter. Without auto play
 * the owner has to wait for `GetIsAudioReady` and start the sound itself.
 */
#include "battle/audio/effect_audio_actor.h"

#include "battle/audio/audio_source_actor.h"
#include "common/audio/audio_manager.h"
#include "core/defines/game_define.h"
#include "core/threading/loom.h"
#include "engine/base/clock.h"
#include "engine/content/media_assets.h"

AudioSourceActor* EffectAudioActor::GetArmyAudioSource() const { return _audioSourceActor.Get(); }

void EffectAudioActor::SetArmyAudioSource(AudioSourceActor* source) { _audioSourceActor = source; }

bool EffectAudioActor::GetIsAudioReady() const { return _audioClip && _audioSourceActor; }

velk::AudioClip* EffectAudioActor::GetAudioClip() const { return _audioClip.Get(); }

void EffectAudioActor::Start() {
  Actor::Start();
  if (ResPath.empty()) return;
  // A clip that is already present plays without a new load, so no reference is taken and
  // `_holdsClip` stays as it was.
  if (_audioClip) {
    PlayOneShot(0.0f);
    return;
  }
  // Set before the request, so that `Destroy` gives the reference back even if it runs before the
  // clip arrives.
  _holdsClip = true;
  AudioManager::Instance()->Preload(ResPath, EAudioLayer::Sound,
                                    AudioManager::ClipCallback(this, &EffectAudioActor::OnClip));
}

void EffectAudioActor::OnClip(velk::AudioClip* clip) {
  // The load may finish after the sound was destroyed or disabled; the clip is then ignored.
  if (!clip || GetIsDestroyed() || !GetIsEnable()) return;
  _audioClip = clip;
  if (!IsAutoPlay) return;
  if (Delay > 0.0f) {
    Loom::QueueOnMainThread(
        [self = velk::Weak<EffectAudioActor>(this)] {
          if (self && !self->GetIsDestroyed()) self->PlayOneShot(0.0f);
        },
        Delay);
  } else {
    PlayOneShot(0.0f);
  }
}

void EffectAudioActor::PlayOneShot(float delay) {
  velk::AudioClip* clip = _audioClip.Get();
  AudioSourceActor* source = _audioSourceActor.Get();
  if (!clip || !source) return;
  // The loop flag lives on the emitter, so it is written before each play; sounds sharing an
  // emitter overwrite each other's value.
  source->SetIsLoop(IsLoop);
  if (MixerGroupName.empty()) {
    source->PlayOneShot(clip->GetName(), ResPath, delay, AudioMixerPath);
  } else {
    source->PlayOneShot(ResPath, delay, AudioMixerPath, MixerGroupName);
  }
  DeadLine(velk::Time::GameTime() + GameDefine::MAX_AUDIO_CLIP_LEFT_TIME);
}

void EffectAudioActor::Play(float delay) {
  velk::AudioClip* clip = _audioClip.Get();
  AudioSourceActor* source = _audioSourceActor.Get();
  if (!clip || !source) return;
  source->SetIsLoop(IsLoop);
  if (MixerGroupName.empty()) {
    source->Play(clip->GetName(), ResPath, delay, AudioMixerPath);
  } else {
    source->Play(ResPath, delay, AudioMixerPath, MixerGroupName);
  }
  DeadLine(velk::Time::GameTime() + GameDefine::MAX_AUDIO_CLIP_LEFT_TIME);
}

// A looping sound never times out, whatever its deadline, so it has to be ended explicitly.
bool EffectAudioActor::IsTimeOut(float time) const { return !IsLoop && time >= DeadLine(); }

void EffectAudioActor::Destroy() {
  _audioClip.Reset();
  // Only the reference that `Start` took goes back.
  if (!ResPath.empty() && _holdsClip) {
    // The release needs the path, so this comes before `ResPath` is cleared.
    if (AudioManager* audio = AudioManager::TryInstance()) audio->ReleaseAudioClip(ResPath);
  }
  _holdsClip = false;
  ResPath.clear();
  PlayBeginTime = 0.0f;
  IsAutoPlay = false;
  Actor::Destroy();
}
