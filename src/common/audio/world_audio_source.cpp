#include "common/audio/world_audio_source.h"

#include "common/audio/audio_manager.h"
#include "engine/audio/audio_source.h"
#include "engine/content/media_assets.h"

void WorldAudioSource::OnCreate() {
  _audioSource = GetComponent<velk::AudioSource>();
  if (clipPath.empty()) return;
  if (bPreLoadAudio) PreLoadSound(clipPath, nullptr);
  if (bPlayOnAwake) PlayDefaultSound();
}

void WorldAudioSource::OnDestroy() {
  if (velk::AudioSource* source = _audioSource.Get()) source->SetClip(nullptr);
  Hold("");
  Component::OnDestroy();
}

velk::AudioSource* WorldAudioSource::GetAudioSource() const { return _audioSource.Get(); }

void WorldAudioSource::Hold(const std::string& soundPath) {
  // The new reference is taken before the old one goes back, so a path played again stays
  // loaded.
  if (!cacheSoundPath.empty()) {
    if (AudioManager* audio = AudioManager::TryInstance()) audio->ReleaseAudioClip(cacheSoundPath);
  }
  cacheSoundPath = soundPath;
}

void WorldAudioSource::PreLoadSound(const std::string& soundPath, ClipCallback callback) {
  if (soundPath.empty()) {
    Hold("");
    return;
  }
  AudioManager::Instance()->Preload(soundPath, _layer, std::move(callback));
  Hold(soundPath);
}

void WorldAudioSource::PlayDefaultSound() {
  if (!clipPath.empty()) PlaySound(clipPath);
}

void WorldAudioSource::PlaySound(const std::string& soundPath) {
  AudioManager* audio = AudioManager::Instance();
  velk::AudioSource* source = _audioSource.Get();
  const bool taken =
      bLoop ? audio->PlayLoopSound(source, soundPath) : audio->PlaySound(source, soundPath, _layer);
  // A skipped play (muted layer, no source, empty path) took nothing: the reference held so far
  // stays, so that the count given back always matches the count taken.
  if (taken) Hold(soundPath);
}

void WorldAudioSource::StopSound(const std::string& soundPath) {
  if (velk::AudioSource* source = _audioSource.Get()) source->Stop();
}
