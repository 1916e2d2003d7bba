// Plays one clip with an effect object, optionally after a delay scaled by the effect's run speed,
// on the audio source of the same object. Flat or positional is the source's setting; the two
// kinds exist so that effect objects say which they mean. Lives with its effect object; the owner
// of the effect sets the run speed when it makes the object (it starts at 0).
#pragma once

#include "common/audio/audio_layer.h"
#include "core/utility/task_manager.h"
#include "engine/base/object.h"
#include "engine/base/routine.h"
#include "engine/content/media_assets.h"
#include "engine/reflect/macros.h"
#include "engine/scene/component.h"

namespace velk {
class AudioSource;
}  // namespace velk

class VELK_REFLECT ParticleAudioSource : public velk::Component {
 public:
  /// Seconds from `Play` to the sound at run speed 1; 0 or less plays at once.
  VELK_FIELD float delayTime = 0.0f;

  /// Nothing while the `Sound` layer is muted; else plays now or after the delay.
  void Play();
  /// Stops the source and the pending delayed play.
  void Stop();
  /// The effect's run speed, also the source's pitch.
  void SetRunSpeed(float speed);

  VELK_PROPERTY velk::AudioClip* GetAudioClip() const { return _audioClip.Get(); }
  VELK_PROPERTY void SetAudioClip(velk::AudioClip* clip) {
    _audioClip = velk::Ref<velk::AudioClip>(clip);
  }
  VELK_PROPERTY float GetRunSpeed() const { return _runSpeed; }
  VELK_PROPERTY bool GetIsDelayPending() const;

 protected:
  ParticleAudioSource() = default;
  void OnCreate() override;
  void OnDestroy() override;

 private:
  static constexpr EAudioLayer _layer = EAudioLayer::Sound;
  void PlayNow();
  static velk::Routine DelayedPlay(velk::Weak<ParticleAudioSource> self, float seconds);

  velk::Weak<velk::AudioSource> _audioSource;
  VELK_FIELD velk::Ref<velk::AudioClip> _audioClip;
  velk::Ref<Task> curRunTask;
  float _runSpeed = 0.0f;
};

/// A sound of a flat effect (the source's settings keep it beside the listener).
class VELK_REFLECT Particle2DAudioSource : public ParticleAudioSource {};
/// A sound of an effect placed in the world.
class VELK_REFLECT Particle3DAudioSource : public ParticleAudioSource {};
