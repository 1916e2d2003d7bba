// A sound emitter on a scene object: one clip of its own (played, looped, paused, stopped) and
// any number of overlapping one-shots, all at the object's position, routed through an optional
// mixer group. Volume, pitch and mute apply to the clip and the one-shots alike; a muted source
// keeps playing silently. Owned by its scene object; its voices end with it.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/audio/audio_mixer.h"
#include "engine/base/object.h"
#include "engine/content/media_assets.h"
#include "engine/reflect/macros.h"
#include "engine/scene/component.h"

namespace velk {

class VELK_REFLECT AudioSource : public Component {
 public:
  AudioSource();
  ~AudioSource() override;

  VELK_PROPERTY AudioClip* GetClip() const { return _clip.Get(); }
  /// Changing the clip stops the one playing.
  VELK_PROPERTY void SetClip(AudioClip* clip);
  VELK_PROPERTY float GetVolume() const { return _volume; }
  /// Clamped to 0..1.
  VELK_PROPERTY void SetVolume(float volume);
  VELK_PROPERTY float GetPitch() const { return _pitch; }
  /// Playback speed; clamped to 0.01..4.
  VELK_PROPERTY void SetPitch(float pitch);
  VELK_PROPERTY bool GetMute() const { return _mute; }
  VELK_PROPERTY void SetMute(bool mute);
  VELK_PROPERTY bool GetLoop() const { return _loop; }
  VELK_PROPERTY void SetLoop(bool loop);
  /// 0 plays flat (beside the listener), 1 at the object's position; values between count as 1
  /// from 0.5 on.
  VELK_PROPERTY float GetSpatialBlend() const { return _spatialBlend; }
  VELK_PROPERTY void SetSpatialBlend(float blend);
  /// Positional sounds are at full volume within `minDistance` and fade out towards
  /// `maxDistance` (linear roll-off).
  VELK_FIELD float minDistance = 1.0f;
  VELK_FIELD float maxDistance = 500.0f;
  VELK_FIELD bool playOnAwake = false;
  VELK_PROPERTY AudioMixerGroup* GetOutputAudioMixerGroup() const { return _group.Get(); }
  VELK_PROPERTY void SetOutputAudioMixerGroup(AudioMixerGroup* group) {
    _group = Ref<AudioMixerGroup>(group);
  }

  /// Plays the clip from the start; nothing while the source is disabled or its object inactive.
  void Play();
  /// Stops the clip and every one-shot.
  void Stop();
  /// Holds the clip and the one-shots where they are.
  void Pause();
  void UnPause();
  /// Plays `clip` once over whatever plays, at volume x `volumeScale`.
  void PlayOneShot(AudioClip* clip, float volumeScale = 1.0f);
  /// True while the clip or any one-shot plays (paused counts as not playing).
  VELK_PROPERTY bool GetIsPlaying() const;
  /// The clip's playback position in seconds.
  VELK_PROPERTY float GetTime() const;
  VELK_PROPERTY void SetTime(float seconds);

  /// Puts volumes, pitch and position on the voices and lets finished one-shots go. The audio
  /// engine calls it every frame for every live source.
  VELK_NATIVE void Refresh();

 protected:
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  struct Voice {
    uint32_t source = 0;
    Ref<AudioClip> clip;
    float volumeScale = 1.0f;
  };
  bool StartVoice(Voice& voice, bool loop, bool restart);
  void ApplyTo(const Voice& voice) const;
  void FreeVoices();

  VELK_FIELD Ref<AudioClip> _clip;
  VELK_FIELD float _volume = 1.0f;
  VELK_FIELD float _pitch = 1.0f;
  VELK_FIELD bool _mute = false;
  VELK_FIELD bool _loop = false;
  VELK_FIELD float _spatialBlend = 0.0f;
  Ref<AudioMixerGroup> _group;
  Voice _main;
  std::vector<Voice> _oneShots;
  bool _paused = false;
};

}  // namespace velk
