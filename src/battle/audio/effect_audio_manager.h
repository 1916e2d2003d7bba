// Keeps the world map's many battle sounds cheap and bounded. One-shots play through a grid of
// shared emitters, one per audio tile that hears a sound, and at most one request per clip plays
// in a frame; looping sounds that follow an object (an arm's march or fight, a lasting effect)
// get an emitter each, which the caller hangs under the followed object. Idle tiles and one-shot
// sounds are dismissed about every 3 s. A world module registered by the world scenes.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "assets/system/asset_reference.h"
#include "core/framework/manager_base.h"
#include "engine/base/object.h"
#include "engine/base/ordered_map.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"

class AudioSourceActor;
class EffectAudioActor;

namespace velk {
class AudioSource;
class SceneObject;
}  // namespace velk

/// The group of a battle sound, which chooses its mixer.
enum class VELK_REFLECT AudioGroup : int32_t {
  March = 0,
  War = 1,
  Skill = 2,
};

class VELK_REFLECT EffectAudioManager : public ModuleManager<EffectAudioManager> {
 public:
  /// Seconds between two dismissal passes.
  VELK_NATIVE static constexpr float CHECK_TIME = 3.0f;
  VELK_NATIVE static constexpr float kDefaultTileSize = 100.0f;

  void Start() override;
  void Tick(float deltaTime) override;
  void Destroy() override;

  /// Requests a one-shot of the clip at a world position.
  void SpwanEffectAudio(AudioGroup audioGroup, const std::string& audioPath, bool isLoop,
                        float delay, velk::Vector3 pos);
  /// A sound with an emitter of its own (made when none is given), started once its clip has
  /// loaded; null for an empty path. The caller hangs its emitter and releases it when done.
  EffectAudioActor* SpwanPersistentEffectAudio(AudioGroup audioGroup, const std::string& audioPath,
                                               float delay, AudioSourceActor* audioSourceActor,
                                               bool isLoop);
  /// Ends a persistent sound, and its emitter when asked.
  void ReleasePersistentEffectAudio(EffectAudioActor* effectAudioActor, bool isReleaseAudioSource);
  /// Plays the oldest waiting request of each clip, and starts the persistent sounds whose clips
  /// have loaded.
  void ProcessLastFrameEffectAudio();

  /// The tile of a position and its centre.
  int32_t ConvertToAudioTileId(velk::Vector3 pos, VELK_OUT velk::Vector3& tileCenter) const;
  VELK_PROPERTY float GetAudioTileSize() const { return _audioTileSize; }
  VELK_PROPERTY bool GetIsAudioSrcReady() const { return IsAudioSrcReady; }
  /// The emitter of every tile that hears a sound, by tile id.
  VELK_PROPERTY std::map<int32_t, AudioSourceActor*> GetTileAudioSource() const;
  /// The emitter of a tile, or null.
  AudioSourceActor* FindTileAudioSource(int32_t tileId) const;
  VELK_PROPERTY int GetTileAudioSourceCount() const { return int(_tileAudioSource.Count()); }
  /// The one-shot sound of a clip, or null.
  EffectAudioActor* GetEffectAudio(const std::string& audioPath) const;
  /// Requests of the clip waiting for a later frame.
  int WaitingCount(const std::string& audioPath) const;
  VELK_PROPERTY int GetPersistentWaitingCount() const {
    return int(_persistentAudioWaitList.size());
  }
  VELK_PROPERTY int GetPersistentAudioCount() const;

 private:
  friend class ManagerBase<EffectAudioManager>;
  EffectAudioManager();
  ~EffectAudioManager() override;

  AudioSourceActor* SpwanAudioSource(velk::Vector3 pos, const std::string& audioMixerPath);
  AudioSourceActor* SpwanPersistentAudioSource(const std::string& audioMixerPath);
  void ProcessAudioDismiss();
  std::string MixerPathOf(AudioGroup group) const;
  std::string MixerGroupOf(AudioGroup group, bool persistent) const;

  velk::OrderedMap<std::string, velk::Ref<EffectAudioActor>> _audioActorDic;
  velk::OrderedMap<std::string, std::vector<velk::Weak<EffectAudioActor>>> _audioWaitDic;
  velk::OrderedMap<std::string, velk::OrderedMap<int64_t, velk::Ref<EffectAudioActor>>>
      _persistentAudioDic;
  std::vector<velk::Weak<EffectAudioActor>> _persistentAudioWaitList;
  std::string _audioSourcePath;
  float _audioTileSize = kDefaultTileSize;
  velk::OrderedMap<int32_t, velk::Ref<AudioSourceActor>> _tileAudioSource;
  velk::OrderedMap<int64_t, velk::Ref<AudioSourceActor>> _persistentAudioSource;
  velk::Ref<Velk::Res::AssetReference> AudioAR;
  velk::Weak<velk::AudioSource> AudioSrc;
  bool IsAudioSrcReady = false;
  /// Scratch lists of the tiles and clip paths that a dismissal pass removes.
  std::vector<int32_t> _delHashSet;
  std::vector<std::string> _delSHashSet;
  float _lastCheckTime = 0.0f;
  velk::Weak<velk::SceneObject> _root;
  std::string _warMixerPath;
  std::string _marchMixerPath;
  std::string _marchMixerGroupName;
  std::string _skillMixerPath;
  std::string _skillMixerGroupName;
  velk::OrderedMap<AudioGroup, std::string> _audioMixerGroupDic;
  int64_t _nextIdentity = 1;
};
