// Plays a clip by resource path on an object of the world, on the audio source of the same
// object: optionally preloaded and played when the object is made, and looped. It holds at most
// one reference of a clip from its making to its end. Owned by its scene object.
#pragma once

#include <string>

#include "common/audio/audio_layer.h"
#include "engine/base/delegate.h"
#include "engine/base/object.h"
#include "engine/reflect/macros.h"
#include "engine/scene/component.h"

namespace velk {
class AudioClip;
class AudioSource;
}  // namespace velk

class VELK_REFLECT WorldAudioSource : public velk::Component {
 public:
  using ClipCallback = velk::Delegate<void(velk::AudioClip*)>;

  /// Load the clip when the object is made.
  VELK_FIELD bool bPreLoadAudio = false;
  VELK_FIELD bool bPlayOnAwake = false;
  VELK_FIELD bool bLoop = false;
  /// The resource path of the default clip.
  VELK_FIELD std::string clipPath;

  /// Takes a reference of `soundPath` through the audio manager (nothing for an empty path) and
  /// remembers it as the path held.
  void PreLoadSound(const std::string& soundPath, ClipCallback callback);
  void PlayDefaultSound();
  /// Plays (looped with `bLoop`) and holds the new path's reference in place of the old one.
  void PlaySound(const std::string& soundPath);
  /// Stops the source; the argument is not used.
  void StopSound(const std::string& soundPath);

  VELK_PROPERTY velk::AudioSource* GetAudioSource() const;
  /// The path of which this holds a reference (empty: none).
  VELK_PROPERTY const std::string& GetCacheSoundPath() const { return cacheSoundPath; }

 protected:
  void OnCreate() override;
  void OnDestroy() override;

 private:
  static constexpr EAudioLayer _layer = EAudioLayer::Sound;
  void Hold(const std::string& soundPath);

  std::string cacheSoundPath;
  velk::Weak<velk::AudioSource> _audioSource;
};
