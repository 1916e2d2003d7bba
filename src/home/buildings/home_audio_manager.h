// Plays the home's sounds for the scripts: one-shots on a shared source or one the caller brings,
// and loops on pooled sources that the caller keeps and stops. Every source goes to the "Battle"
// group of the mixer "Audio/mixer/Sound", and no volume exceeds the `Sound` layer's nor the home's
// own. Clips are kept until the component is destroyed. A scene-component singleton; main thread.
#pragma once

#include <string>
#include <vector>

#include "core/framework/mono_singleton.h"
#include "core/pool/pool_base.h"
#include "engine/base/object.h"
#include "engine/base/ordered_map.h"
#include "engine/reflect/macros.h"

namespace velk {
class AudioSource;
class Transform;
}  // namespace velk

class AssetAudio;

class VELK_REFLECT HomeAudioManager : public MonoSingleton<HomeAudioManager> {
 public:
  static constexpr const char* _battleMixerPath = "Audio/mixer/Sound";
  static constexpr const char* _battleMixerName = "Battle";
  /// Idle sources the pool keeps.
  static constexpr int kPoolIdle = 20;

  /// One pooled source, on its own child object of the manager.
  class VELK_REFLECT HomeAudioSourceObj : public IPoolElement {
   public:
    /// Makes the source on a new child object of `parent`.
    VELK_NATIVE explicit HomeAudioSourceObj(velk::Transform* parent);
    /// Source volume = min(`localVolume`, `globalVolume`).
    void UpdateVolume(float globalVolume);
    /// Does nothing unless the scripts patch it: a discarded element keeps its object.
    void Destroy() override;

    velk::Weak<velk::AudioSource> audioSource;
    float localVolume = 1.0f;
  };

  HomeAudioManager();
  ~HomeAudioManager() override;

  /// Makes the shared source once, then moves the master mixer to the home's snapshot.
  void Init() override;
  void ChangeMixerSnapshot();
  /// Once, on `audioSource` or the shared source. `checkLimit` is not used.
  void PlaySound(const std::string& audioPath, velk::AudioSource* audioSource, bool checkLimit);
  /// A pooled looping source, which the caller keeps; silent while `Sound` is muted.
  HomeAudioSourceObj* PlayLoopSound(const std::string& audioPath);
  /// Stops the source and returns it to the pool.
  void StopLoopSound(HomeAudioSourceObj* homeAudioSourceObj);
  /// Stops every playing loop and returns it to the pool.
  void StopAllLoopSound();
  void StopAllSound();
  float GetGlobalVolume() const;
  void SetGlobalVolume(float volume);
  void SetVolume(HomeAudioSourceObj* homeAudioSourceObj, float volume);
  /// Applies the caps again with the current layer volume.
  void UpdateSystemVolue();
  /// The scripts' `Destroy`: ends the singleton and its object.
  VELK_NAME("Destroy") void DestroyManager();

  VELK_NATIVE int IdleSourceCount() const { return _audioSourcePool.UnUseCount(); }
  /// The sources made so far, the shared one included.
  VELK_NATIVE int MadeSourceCount() const { return _madeSources; }
  VELK_NATIVE int PlayingCount() const { return int(_playingAudioSource.size()); }
  VELK_NATIVE HomeAudioSourceObj* SharedSource() const { return _homeAudioSource.Get(); }

  float globalVolume = 1.0f;

 protected:
  void OnDestroy() override;

 private:
  /// A source of the pool, on a new child object when made now.
  HomeAudioSourceObj* TakeSource();
  void ReturnSource(HomeAudioSourceObj* element);
  void RouteToBattle(velk::AudioSource* source);
  AssetAudio& ClipAsset(const std::string& audioPath);
  void JoinPlaying(HomeAudioSourceObj* element);

  velk::Ref<HomeAudioSourceObj> _homeAudioSource;
  ObjectPoolManager<HomeAudioSourceObj> _audioSourcePool{kPoolIdle};
  velk::OrderedMap<std::string, velk::Ref<AssetAudio>> _clipAssets;
  std::vector<velk::Ref<HomeAudioSourceObj>> _playingAudioSource;
  int _madeSources = 0;
};
