// Plays every non-positional sound of the game on five layers (music, ambience, voice, game
// sounds, interface sounds), each with one source of its own. It loads clips by resource path and
// keeps them by reference count, fades music and ambience when they change, merges equal one-shots
// within a frame, tells the scripts when a voice starts and ends, and owns the layers' mute,
// volume and speed, the mixer groups and the snapshots. A module registered at boot; other code
// also plays on sources of its own through it.
#pragma once

#include <string>

#include "common/audio/audio_layer.h"
#include "core/framework/manager_base.h"
#include "engine/base/delegate.h"
#include "engine/base/object.h"
#include "engine/base/ordered_map.h"
#include "engine/base/routine.h"
#include "engine/reflect/macros.h"
#include "engine/scene/component.h"

class AssetAudio;
class AssetMixer;

namespace velk {
class AudioClip;
class AudioSource;
class SceneObject;
}  // namespace velk

/// Runs a layer's timed routines (fades and end-of-clip watches) once per frame; stopping all of
/// one layer's routines is one call.
class VELK_REFLECT AudioTask : public velk::Component {
 public:
  VELK_NATIVE velk::RoutineId Run(velk::Routine routine) {
    return _routines.Start(std::move(routine), this);
  }
  void StopAll() { _routines.StopAll(); }
  VELK_PROPERTY int GetRunningCount() const { return int(_routines.Count()); }

 protected:
  void Update() override { _routines.Update(); }

 private:
  velk::RoutineRunner _routines;
};

/// A marker component with no members.
class VELK_REFLECT AudioManagerComponent : public velk::Component {};

class VELK_REFLECT AudioManager : public ModuleManager<AudioManager> {
 public:
  using ClipCallback = velk::Delegate<void(velk::AudioClip*)>;
  using Action = velk::Delegate<void()>;

  /// Seconds of each half of a fade, and the share of the layer volume a fade dips to.
  VELK_NATIVE static constexpr float kFadeSeconds = 2.0f;
  VELK_NATIVE static constexpr float kFadeLow = 0.1f;
  /// A music's finish action runs this many seconds before its clip ends.
  VELK_NATIVE static constexpr float kFinishLead = 4.0f;
  /// The voice state's script event (`OnPlayAudioLayer`) carries this kind: (2, 1) when a voice
  /// starts, (2, 0) when it ends.
  VELK_NATIVE static constexpr int32_t kVoiceEventKind = 2;
  VELK_NATIVE static constexpr int kClipCapacity = 100;

  /// One layer: its object, source and routine runner, and what it plays.
  class VELK_REFLECT AudioSourceWrapper : public velk::Object {
   public:
    enum class VELK_REFLECT PlayClipState : int32_t { None = 0, PlayOneShot = 1 };

    VELK_NATIVE AudioSourceWrapper(EAudioLayer layer, velk::SceneObject* root);
    ~AudioSourceWrapper() override;

    VELK_PROPERTY velk::SceneObject* GetGo() const;
    VELK_PROPERTY velk::AudioSource* GetSource() const;
    VELK_PROPERTY AudioTask* GetChangeTask() const;
    VELK_PROPERTY float GetVolume() const { return _volume; }
    VELK_PROPERTY float GetSpeed() const { return _speed; }
    VELK_PROPERTY PlayClipState GetClipState() const { return _clipState; }
    VELK_PROPERTY bool GetIsListenerAuidoState() const { return isListenerAuidoState; }
    /// The one-shots queued since the last tick.
    VELK_PROPERTY int GetQueuedOneShotCount() const { return int(playOneShotPath.Count()); }

    /// The path of the clip last played on the layer.
    std::string curPlaySoundPath;

   private:
    friend class AudioManager;
    velk::Weak<velk::SceneObject> Go;
    velk::Weak<velk::AudioSource> Source;
    velk::Weak<AudioTask> changeTask;
    float _volume = 1.0f;
    float _speed = 1.0f;
    Action playFinishCb;
    bool isListenerAuidoState = false;
    PlayClipState _clipState = PlayClipState::None;
    velk::OrderedMap<std::string, velk::Ref<velk::AudioClip>> playOneShotPath;
  };

  void Start() override;
  void Destroy() override;
  /// Plays the one-shots queued on every layer since the last tick.
  void Tick(float deltaTime) override;

  void PlayMusic(const std::string& location, bool loop, Action finishCb);
  void PlayAmbient(const std::string& location, bool loop);
  void PlayVoice(const std::string& location);
  void PlaySound(const std::string& location);
  void PlayUISound(const std::string& location);
  /// Plays once on the caller's source. True when it took a reference of the path, which the
  /// caller gives back with `ReleaseAudioClip`; false when it skipped (no source, empty path,
  /// muted layer).
  bool PlaySound(velk::AudioSource* audioSource, const std::string& location,
                 EAudioLayer soundLayer);
  /// Sets the clip on the caller's source and plays it from the start; true when it took a
  /// reference, as for the per-source `PlaySound`.
  bool Play(velk::AudioSource* audioSource, const std::string& location);
  bool PlayLoopSound(velk::AudioSource* audioSource, const std::string& location);
  void Stop(EAudioLayer layer, bool fade);

  void Mute(bool isMute);
  void Mute(EAudioLayer layer, bool isMute);
  bool IsMute(EAudioLayer layer) const;
  /// Every layer's volume, not clamped (the sources clamp what they play).
  void SetAllVolume(float volume);
  /// Clamped to 0..1.
  void SetVolume(EAudioLayer layer, float volume);
  float GetVolume(EAudioLayer layer) const;

  /// Takes one reference of the clip and hands it to the callback once loaded.
  void Preload(const std::string& location, EAudioLayer audioLayer, ClipCallback callback);
  /// Gives back one reference; below 1 the clip is unloaded and forgotten.
  void ReleaseAudioClip(const std::string& location);
  /// Unloads and forgets every clip made for the layer, whatever its count.
  void ReleaseLayer(EAudioLayer audioLayer);
  /// Unloads and forgets every clip and every mixer.
  void ReleaseAll();

  void SetLayerMixerGroup(EAudioLayer layer, const std::string& mixerPath,
                          const std::string& groupPath);
  void SetAudioSourceMixerGroup(velk::AudioSource* source, const std::string& mixerPath,
                                const std::string& groupPath);
  void ChangeMixerSnapshot(const std::string& mixerpath, const std::string& snapshortname,
                           float fadeTime);
  /// The pitch of the five layer sources.
  void SetRunSpeed(float speed);
  /// For `Voice`: tells the scripts that a voice starts and watches for its end.
  void TryToChangeLayerSnapshot(EAudioLayer layer);

  VELK_PROPERTY bool GetIsInit() const { return bInit; }
  VELK_PROPERTY float GetSpeed() const { return _speed; }
  /// The layer's wrapper; null before `Start`.
  AudioSourceWrapper* GetLayer(EAudioLayer layer) const;
  /// The clip holder of a path, or null.
  AssetAudio* GetClipAsset(const std::string& location) const;
  VELK_PROPERTY int GetClipAssetCount() const { return int(_clipAssets.Count()); }

 private:
  friend class ManagerBase<AudioManager>;
  AudioManager();

  AudioSourceWrapper& Wrapper(EAudioLayer layer) const;
  AssetAudio& HolderOf(const std::string& location, EAudioLayer layer);
  AssetMixer& MixerOf(const std::string& mixerPath);
  void PlayOnLayer(EAudioLayer layer, const std::string& location, bool loop, Action finishCb);
  void OnLayerClip(EAudioLayer layer, const std::string& location, bool loop, Action finishCb,
                   velk::AudioClip* clip);
  void ReplaceClip(AudioSourceWrapper& wrapper, velk::AudioClip* clip, bool loop, bool fade,
                   Action finishCb);
  void QueueOneShot(AudioSourceWrapper& wrapper, velk::AudioClip* clip);
  void WatchClipEnd(AudioSourceWrapper& wrapper, Action finishCb);
  void VoiceEnded();
  bool PlayOnSource(velk::AudioSource* audioSource, const std::string& location,
                    EAudioLayer soundLayer, int mode);
  velk::Routine ReplaceRoutine(velk::Weak<AudioSourceWrapper> wrapper,
                               velk::Ref<velk::AudioClip> clip, bool fade, Action finishCb);
  velk::Routine StopRoutine(velk::Weak<AudioSourceWrapper> wrapper);
  velk::Routine WatchRoutine(velk::Weak<AudioSourceWrapper> wrapper);
  void ForgetLayerPaths(const AssetAudio& holder);

  velk::Weak<velk::SceneObject> _root;
  bool bInit = false;
  velk::OrderedMap<std::string, velk::Ref<AssetAudio>> _clipAssets;
  velk::OrderedMap<EAudioLayer, velk::Ref<AudioSourceWrapper>> _audioSourceWrappers;
  velk::OrderedMap<std::string, velk::Ref<AssetMixer>> _auidoMixers;
  float _speed = 1.0f;
};
