/*
 * Plays a clip as a one-shot, at once or through a task that waits first; `curRunTask` holds that
 * task, so `Stop`, `OnDestroy` and a newer delayed `Play` can cancel it.
 */
#include "common/audio/particle_audio_source.h"

#include "common/audio/audio_manager.h"
#include "core/utility/task_manager.h"
#include "engine/audio/audio_source.h"

namespace {

bool SoundMuted() {
  AudioManager* audio = AudioManager::TryInstance();
  return audio && audio->GetIsInit() && audio->IsMute(EAudioLayer::Sound);
}

}  // namespace

void ParticleAudioSource::OnCreate() { _audioSource = GetComponent<velk::AudioSource>(); }

void ParticleAudioSource::OnDestroy() {
  if (curRunTask) curRunTask->Stop();
  curRunTask.Reset();
  Component::OnDestroy();
}

bool ParticleAudioSource::GetIsDelayPending() const { return curRunTask && curRunTask->Running(); }

void ParticleAudioSource::Play() {
  if (SoundMuted()) return;
  if (delayTime > 0.0f) {
    // A delayed play replaces the one still waiting, so quick repeated calls give one sound. With
    // `delayTime` 2 and run speed 4 the wait is 0.5 seconds.
    if (curRunTask) curRunTask->Stop();
    curRunTask = TaskManager::CreateTask(
        DelayedPlay(velk::Weak<ParticleAudioSource>(this), delayTime / _runSpeed));
    return;
  }
  PlayNow();
}

velk::Routine ParticleAudioSource::DelayedPlay(velk::Weak<ParticleAudioSource> self,
                                               float seconds) {
  co_yield velk::WaitForSeconds{seconds};
  // The weak reference lets the component die during the wait, and mute is tested again because it
  // may have changed since `Play`.
  if (self && !SoundMuted()) self->PlayNow();
}

void ParticleAudioSource::PlayNow() {
  velk::AudioSource* source = _audioSource.Get();
  if (source && _audioClip) source->PlayOneShot(_audioClip.Get());
}

void ParticleAudioSource::Stop() {
  if (velk::AudioSource* source = _audioSource.Get()) source->Stop();
  if (curRunTask) curRunTask->Stop();
  curRunTask.Reset();
}

void ParticleAudioSource::SetRunSpeed(float speed) {
  _runSpeed = speed;
  if (velk::AudioSource* source = _audioSource.Get()) source->SetPitch(speed);
}
