// The sounds of one shooting level: one-shots on the manager's own or a given source, throttled per
// path so that a crowd firing one gun does not stack copies; looping sounds on pooled sources
// handed out as handles; a clip cache for the level; pause and resume with the battle; and music
// and ambience through the global audio manager. Every source goes to the mixer's battle group. A
// per-level singleton component, started and updated by the level runtime.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/framework/mono_singleton.h"
#include "core/pool/pool_base.h"
#include "engine/base/delegate.h"
#include "engine/base/object.h"
#include "engine/base/ordered_map.h"
#include "engine/reflect/macros.h"

namespace velk {
class AudioClip;
class AudioSource;
}  // namespace velk

class AssetAudio;

namespace Velk::ShootingGame {

class VELK_REFLECT ShootAudioManager : public MonoSingleton<ShootAudioManager> {
 public:
  using Action = velk::Delegate<void()>;

  VELK_NATIVE static inline const std::string _battleMixerPath = "Audio/mixer/Sound";
  VELK_NATIVE static inline const std::string _battleMixerName = "Battle";
  VELK_NATIVE static inline const std::string _masterMixerPath = "audio/mixer/master";
  VELK_NATIVE static inline const std::string _shootSnapshot = "Shoot_music";
  VELK_NATIVE static constexpr int32_t _sameAudioMaxPlayCount = 5;
  VELK_NATIVE static constexpr int32_t kLoopSourceIdleCap = 20;
  VELK_NATIVE static constexpr int32_t kClipCapacity = 100;
  static inline const std::string MainPlayerMoveForward = "Audio/shoot_role_move_forward";
  static inline const std::string MainPlayerMoveBack = "Audio/shoot_role_move_backoff";
  static inline const std::string MainPlayerSwitchWeapon = "Audio/shoot_changeweapon";
  static inline const std::string BgMusic = "Audio/shooting_game_music";

  /// The handle of one looping sound: a pooled source under the manager's object.
  class VELK_REFLECT ShootAudioSourceObj : public IPoolElement {
   public:
    ShootAudioSourceObj();
    /// The source stays under the manager until the level ends.
    void Destroy() override {}
    /// Moves on whenever the handle is handed out, so that a late clip finds it reissued.
    VELK_NATIVE uint32_t UseStamp() const { return _useStamp; }
    VELK_NATIVE void NextUse() { ++_useStamp; }

    velk::Weak<velk::AudioSource> audioSource;

   private:
    uint32_t _useStamp = 0;
  };

  ShootAudioManager();
  ~ShootAudioManager() override;

  /// Level start: the own source on the battle group, then the mini-game's mixer snapshot.
  void DoAwake();
  void ChangeMixerSnapshot();
  /// Every frame of the running level, with the scaled frame time.
  void DoUpdate(float deltaTime);

  /// A one-shot, at most one start per path per update; with `checkLimit` also at most five plays
  /// of the path sounding at once. No source: the manager's own.
  void PlaySound(const std::string& audioPath, velk::AudioSource* audioSource = nullptr,
                 bool checkLimit = false);
  /// A looping sound on a pooled source; hand the handle to `StopLoopSound` to end it.
  velk::Ref<ShootAudioSourceObj> PlayLoopSound(const std::string& audioPath);
  void StopLoopSound(ShootAudioSourceObj* shootAudioSourceObj);
  void StopAllLoopSound();
  void StopAllSound();
  void PauseAllSound();
  void ResumeAllSound();
  void PlayMusic(const std::string& location, bool loop, Action finishCb = {});
  void PlayAmbient(const std::string& location, bool loop);
  void StopAmbient();
  void PlayBulletHitBoxCollider(const std::string& tag);
  /// Seconds between monster roars, from the scripts until both are positive.
  void GetRoarInterval(VELK_OUT float& min, VELK_OUT float& max);

  VELK_NATIVE velk::AudioSource* OwnSource() const;
  /// Plays of a path still counted as sounding.
  VELK_NATIVE int32_t SoundingCount(const std::string& audioPath) const;
  VELK_NATIVE int32_t IdleLoopSourceCount() const;

  VELK_FIELD float roarIntervalMin = 0.0f;
  VELK_FIELD float roarIntervalMax = 0.0f;

 protected:
  void OnDestroy() override;

 private:
  using SourcePool = CallablePool<ShootAudioSourceObj>;
  class LoopPool;

  AssetAudio* ClipAsset(const std::string& audioPath);
  void Track(velk::AudioSource* source);
  void RouteToBattle(velk::AudioSource* source);
  velk::AudioSource* MakeLoopSource();
  /// Plays a clip that has arrived once on `source` and counts it as sounding under its path.
  void PlayOneShot(const std::string& audioPath, velk::AudioSource& source, velk::AudioClip* clip);

  velk::Weak<velk::AudioSource> _audioSource;
  std::unordered_map<std::string, std::string> _bulletHitColliderAudioPath;
  std::unique_ptr<LoopPool> _audioSourcePool;
  velk::OrderedMap<std::string, std::vector<float>> _checkAudioDurationDict;
  std::unordered_map<std::string, velk::Ref<AssetAudio>> _clipAssets;
  /// The paths started since the last update: the first `_currFramePlayCount` entries.
  std::vector<std::string> _currFramePlaySound;
  size_t _currFramePlayCount = 0;
  std::vector<velk::Weak<velk::AudioSource>> _playingAudioSource;
};

}  // namespace Velk::ShootingGame
