/*
 * Plays a component's main clip on one lasting voice and each one-shot on a voice of its own.
 * `Play` and `PlayOneShot` both go through `StartVoice`, which obtains buffer and voice, and
 * `ApplyTo`, which writes gain, pitch and placement. The audio engine calls `Refresh` every frame
 * to repeat `ApplyTo`, so moved transforms and mixer fades are heard, and to return the voices of
 * finished one-shots.
 */
#include "engine/audio/audio_source.h"

#include <AL/al.h>

#include <algorithm>

#include "engine/audio/audio_backend.h"
#include "engine/audio/audio_mixer.h"
#include "engine/content/media_assets.h"
#include "engine/scene/transform.h"

namespace velk {
namespace {

constexpr float kMinPitch = 0.01f;
constexpr float kMaxPitch = 4.0f;

// Reports voice 0 as stopped, so callers need not check for a missing voice.
ALint StateOf(uint32_t voice) {
  ALint state = AL_STOPPED;
  if (voice != 0) alGetSourcei(voice, AL_SOURCE_STATE, &state);
  return state;
}

}  // namespace

AudioSource::AudioSource() = default;

AudioSource::~AudioSource() { FreeVoices(); }

void AudioSource::OnCreate() { audio_detail::RegisterSource(this); }

void AudioSource::OnEnable() {
  if (playOnAwake && _clip) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() {
  FreeVoices();
  audio_detail::UnregisterSource(this);
  Component::OnDestroy();
}

// Can run twice, from `OnDestroy` and then the destructor: the first run clears the handles, so no
// voice is released again.
void AudioSource::FreeVoices() {
  audio_detail::ReleaseVoice(_main.source);
  _main = {};
  for (auto& shot : _oneShots)
    audio_detail::ReleaseVoice(shot.source);
  _oneShots.clear();
}

void AudioSource::SetClip(AudioClip* clip) {
  // Setting the same clip again does not interrupt it. A different clip silences the main voice
  // and waits for `Play`, while one-shots go on.
  if (_clip.Get() == clip) return;
  if (_main.source) {
    audio_detail::ReleaseVoice(_main.source);
    _main = {};
  }
  _clip = Ref<AudioClip>(clip);
}

void AudioSource::SetVolume(float volume) {
  _volume = std::clamp(volume, 0.0f, 1.0f);
  Refresh();
}

void AudioSource::SetPitch(float pitch) {
  _pitch = std::clamp(pitch, kMinPitch, kMaxPitch);
  Refresh();
}

void AudioSource::SetMute(bool mute) {
  _mute = mute;
  Refresh();
}

void AudioSource::SetLoop(bool loop) {
  _loop = loop;
  if (_main.source) alSourcei(_main.source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
}

void AudioSource::SetSpatialBlend(float blend) {
  _spatialBlend = std::clamp(blend, 0.0f, 1.0f);
  Refresh();
}

bool AudioSource::StartVoice(Voice& voice, bool loop, bool restart) {
  if (!voice.clip || !voice.clip->IsAlive()) return false;
  // The buffer comes first, so a clip without one takes no voice from the pool.
  const uint32_t buffer = audio_detail::BufferOf(*voice.clip);
  if (buffer == 0) return false;
  if (voice.source == 0) voice.source = audio_detail::AcquireVoice();
  if (voice.source == 0) return false;
  if (restart) {
    alSourceStop(voice.source);
    audio_detail::AttachBuffer(voice.source, buffer);
  }
  alSourcei(voice.source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
  // Set before the start, so that a reused voice is not heard with its former owner's gain or
  // position.
  ApplyTo(voice);
  alSourcePlay(voice.source);
  return true;
}

void AudioSource::ApplyTo(const Voice& voice) const {
  if (voice.source == 0) return;
  // A volume of 0.5, a scale of 0.8 and a group at 0.5 give a gain of 0.2.
  float gain = _mute ? 0.0f : _volume * voice.volumeScale;
  if (_group) gain *= _group->EffectiveVolume();
  alSourcef(voice.source, AL_GAIN, gain);
  alSourcef(voice.source, AL_PITCH, _pitch);
  // The blend acts as a switch: 0.4 plays flat, 0.5 is fully positional.
  const bool positional = _spatialBlend >= 0.5f;
  alSourcei(voice.source, AL_SOURCE_RELATIVE, positional ? AL_FALSE : AL_TRUE);
  if (positional) {
    const Transform* transform = GetTransform();
    const Vector3 p = transform ? transform->GetPosition() : Vector3{};
    alSource3f(voice.source, AL_POSITION, p.x, p.y, -p.z);
    alSourcef(voice.source, AL_REFERENCE_DISTANCE, std::max(minDistance, 0.001f));
    // Keeps the maximum from falling below `minDistance` when the two are authored the wrong way
    // round.
    alSourcef(voice.source, AL_MAX_DISTANCE, std::max(maxDistance, minDistance));
    alSourcef(voice.source, AL_ROLLOFF_FACTOR, 1.0f);
  } else {
    // Relative to the listener, the origin is the listener's own place, so the sound stays centred
    // wherever the listener goes.
    alSource3f(voice.source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSourcef(voice.source, AL_ROLLOFF_FACTOR, 0.0f);
  }
}

void AudioSource::Play() {
  // A source plays only while it is enabled on an active object.
  if (!IsActiveAndEnabled()) return;
  _paused = false;
  _main.clip = _clip;
  _main.volumeScale = 1.0f;
  if (!StartVoice(_main, _loop, true)) return;
  // Paused one-shots resume here because `_paused` is now false and `UnPause` would return without
  // touching them.
  for (auto& shot : _oneShots) {
    if (StateOf(shot.source) == AL_PAUSED) alSourcePlay(shot.source);
  }
}

// The main voice is rewound but kept for the next `Play`; one-shots cannot be restarted, so their
// voices go back.
void AudioSource::Stop() {
  _paused = false;
  if (_main.source) {
    alSourceStop(_main.source);
    alSourceRewind(_main.source);
  }
  for (auto& shot : _oneShots)
    audio_detail::ReleaseVoice(shot.source);
  _oneShots.clear();
}

void AudioSource::Pause() {
  _paused = true;
  if (StateOf(_main.source) == AL_PLAYING) alSourcePause(_main.source);
  for (auto& shot : _oneShots) {
    if (StateOf(shot.source) == AL_PLAYING) alSourcePause(shot.source);
  }
}

void AudioSource::UnPause() {
  if (!_paused) return;
  _paused = false;
  if (StateOf(_main.source) == AL_PAUSED) alSourcePlay(_main.source);
  for (auto& shot : _oneShots) {
    if (StateOf(shot.source) == AL_PAUSED) alSourcePlay(shot.source);
  }
}

void AudioSource::PlayOneShot(AudioClip* clip, float volumeScale) {
  if (!clip || !IsActiveAndEnabled()) return;
  Voice shot;
  shot.clip = Ref<AudioClip>(clip);
  shot.volumeScale = std::max(volumeScale, 0.0f);
  if (!StartVoice(shot, false, true)) {
    audio_detail::ReleaseVoice(shot.source);
    return;
  }
  _oneShots.push_back(std::move(shot));
}

bool AudioSource::GetIsPlaying() const {
  if (StateOf(_main.source) == AL_PLAYING) return true;
  return std::any_of(_oneShots.begin(), _oneShots.end(),
                     [](const Voice& shot) { return StateOf(shot.source) == AL_PLAYING; });
}

float AudioSource::GetTime() const {
  if (_main.source == 0) return 0.0f;
  ALfloat seconds = 0.0f;
  alGetSourcef(_main.source, AL_SEC_OFFSET, &seconds);
  return seconds;
}

void AudioSource::SetTime(float seconds) {
  // Without a voice the time is dropped, not remembered for the next `Play`.
  if (_main.source == 0) return;
  alSourcef(_main.source, AL_SEC_OFFSET, std::max(seconds, 0.0f));
}

void AudioSource::Refresh() {
  ApplyTo(_main);
  for (size_t i = 0; i < _oneShots.size();) {
    // Paused one-shots are not in this state and so are kept.
    if (StateOf(_oneShots[i].source) == AL_STOPPED) {
      audio_detail::ReleaseVoice(_oneShots[i].source);
      // The next one-shot moves into slot `i`, so the index must not advance here or that one
      // would be skipped.
      _oneShots.erase(_oneShots.begin() + std::ptrdiff_t(i));
      continue;
    }
    ApplyTo(_oneShots[i]);
    ++i;
  }
}

}  // namespace velk
