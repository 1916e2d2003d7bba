// One battle sound of the world: a clip path, the mixer it is routed through and the emitter
// that plays it. One-shot sounds are shared by every request for their clip; persistent sounds
// follow one object each. Owned by the world effect audio manager.
#pragma once

#include <string>

#include "engine/base/object.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"
#include "world/actors/base/actor.h"

class AudioSourceActor;

namespace velk {
class AudioClip;
}  // namespace velk

class VELK_REFLECT EffectAudioActor : public Actor {
 public:
  /// The group inside the mixer; empty means the group named like the clip.
  std::string MixerGroupName;
  std::string AudioMixerPath;
  /// Carried for the scripts.
  std::string MixerPath;
  bool IsLoop = false;
  /// Seconds between the start of playing and the sound.
  float Delay = 0.0f;
  std::string ResPath;
  /// Where the request that made the sound was (for the scripts).
  velk::Vector3 Pos;
  /// Play as soon as the clip has loaded.
  bool IsAutoPlay = true;
  bool IsPersistent = false;
  /// Game time at which a delayed sound was requested (for the scripts).
  float PlayBeginTime = 0.0f;

  VELK_PROPERTY AudioSourceActor* GetArmyAudioSource() const;
  VELK_PROPERTY void SetArmyAudioSource(AudioSourceActor* source);
  /// The clip has loaded and there is an emitter.
  VELK_PROPERTY bool GetIsAudioReady() const;
  VELK_PROPERTY velk::AudioClip* GetAudioClip() const;

  /// Loads the clip through the audio manager (one reference, given back by `Destroy`).
  void Start() override;
  /// A one-shot on the emitter, with the clip's name as group unless one is set.
  void PlayOneShot(float delay);
  /// A replacing, looping-when-set play on the emitter.
  void Play(float delay);
  /// Not looping and `time` at or after the deadline.
  bool IsTimeOut(float time) const;
  void Destroy() override;

 private:
  void OnClip(velk::AudioClip* clip);

  velk::Weak<velk::AudioClip> _audioClip;
  velk::Weak<AudioSourceActor> _audioSourceActor;
  bool _holdsClip = false;
};
