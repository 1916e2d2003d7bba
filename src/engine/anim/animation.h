// The clip player: a component that plays named clips on its object and the objects below it,
// with cross-fades, blends, queued plays and per-clip states (time, speed, weight, wrap mode).
// The frame advances every enabled player after `Update`; owned by its scene object.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animation_clip.h"
#include "engine/base/object.h"
#include "engine/reflect/macros.h"
#include "engine/scene/component.h"

namespace velk {

class Animation;

namespace detail {
class PoseMixer;
}  // namespace detail

/// Which states a play stops: those of the same layer, or all.
enum class PlayMode : int32_t { StopSameLayer = 0, StopAll = 4 };
/// Whether a queued play waits for the playing states to end, or starts at once.
enum class QueueMode : int32_t { CompleteOthers = 0, PlayNow = 2 };
enum class AnimationBlendMode : int32_t { Blend = 0, Additive = 1 };

/// One clip as a player plays it. Owned by its player; removing the clip ends the state, and it
/// then tests as null.
class VELK_REFLECT AnimationState : public Object {
 public:
  VELK_NATIVE AnimationState(Animation* owner, AnimationClip* clip, std::string name);

  VELK_PROPERTY const std::string& GetName() const { return _name; }
  VELK_PROPERTY AnimationClip* GetClip() const { return _clip.Get(); }
  /// An enabled state advances and poses; `Play` enables, `Stop` disables.
  VELK_PROPERTY bool GetEnabled() const { return _enabled; }
  VELK_PROPERTY void SetEnabled(bool enabled);
  VELK_PROPERTY float GetWeight() const { return _weight; }
  VELK_PROPERTY void SetWeight(float weight);
  VELK_PROPERTY float GetSpeed() const { return _speed; }
  VELK_PROPERTY void SetSpeed(float speed) { _speed = speed; }
  /// Seconds since the start; unbounded for looping states. Setting it skips the events between.
  VELK_PROPERTY float GetTime() const { return _time; }
  VELK_PROPERTY void SetTime(float time);
  /// The time over the length (0 for an empty clip).
  VELK_PROPERTY float GetNormalizedTime() const;
  VELK_PROPERTY void SetNormalizedTime(float time);
  VELK_PROPERTY float GetLength() const;
  /// `Default` takes the clip's.
  VELK_PROPERTY WrapMode GetWrapMode() const { return _wrapMode; }
  VELK_PROPERTY void SetWrapMode(WrapMode mode) { _wrapMode = mode; }
  VELK_PROPERTY int GetLayer() const { return _layer; }
  VELK_PROPERTY void SetLayer(int layer) { _layer = layer; }
  VELK_PROPERTY AnimationBlendMode GetBlendMode() const { return _blendMode; }
  VELK_PROPERTY void SetBlendMode(AnimationBlendMode mode) { _blendMode = mode; }

  /// The wrap mode in force: the state's, else the clip's, else the player's.
  VELK_NATIVE WrapMode EffectiveWrapMode() const;
  /// Where in the clip the state's time falls, after wrapping.
  VELK_NATIVE float ClipTime() const;
  /// True while the state has run past its end without looping.
  VELK_NATIVE bool Finished() const;

 private:
  friend class Animation;

  Weak<Animation> _owner;
  Ref<AnimationClip> _clip;
  std::string _name;
  bool _enabled = false;
  float _weight = 0.0f;
  float _speed = 1.0f;
  float _time = 0.0f;
  WrapMode _wrapMode = WrapMode::Default;
  int _layer = 0;
  AnimationBlendMode _blendMode = AnimationBlendMode::Blend;
  /// A fade moves the weight toward `_fadeTarget` at `_fadeSpeed` a second and, when
  /// `_stopAfterFade`, disables the state once the weight reaches 0.
  float _fadeTarget = 0.0f;
  float _fadeSpeed = 0.0f;
  bool _fading = false;
  bool _stopAfterFade = false;
  /// A queued copy: waits until the states it follows are done, then plays.
  bool _queued = false;
  bool _queuedWaiting = false;
  float _queuedFade = 0.0f;
  PlayMode _queuedMode = PlayMode::StopSameLayer;
  /// The name of the clip a queued copy plays.
  std::string _sourceName;
  /// The next advance also fires the events at the current time (a play has just started).
  bool _fireFromStart = true;
};

class VELK_REFLECT Animation : public Component {
 public:
  Animation();
  ~Animation() override;

  /// The default clip: what `Play()` plays and what plays on the first enable when
  /// `PlayAutomatically` is set. Setting it also adds it under its name.
  VELK_PROPERTY AnimationClip* GetClip() const { return _clip.Get(); }
  VELK_PROPERTY void SetClip(AnimationClip* clip);
  VELK_PROPERTY bool GetPlayAutomatically() const { return _playAutomatically; }
  VELK_PROPERTY void SetPlayAutomatically(bool play) { _playAutomatically = play; }
  /// The wrap mode of states that set none and whose clip sets none.
  VELK_PROPERTY WrapMode GetWrapMode() const { return _wrapMode; }
  VELK_PROPERTY void SetWrapMode(WrapMode mode) { _wrapMode = mode; }
  /// Some state is enabled.
  VELK_PROPERTY bool GetIsPlaying() const;
  bool IsPlaying(std::string_view name) const;

  /// Plays the default clip; false without one.
  bool Play(PlayMode mode = PlayMode::StopSameLayer);
  /// Plays a clip from its start at full weight, stopping the other states of its layer (or
  /// all); false for an unknown name.
  bool Play(std::string_view name, PlayMode mode = PlayMode::StopSameLayer);
  /// Fades a clip in over `fadeLength` seconds and the others of its layer (or all) out.
  void CrossFade(std::string_view name, float fadeLength = 0.3f,
                 PlayMode mode = PlayMode::StopSameLayer);
  /// Fades a clip toward `targetWeight` without touching the others.
  void Blend(std::string_view name, float targetWeight = 1.0f, float fadeLength = 0.3f);
  /// Plays a copy of a clip once the playing states are done (or now), so that a clip can
  /// follow itself. Null for an unknown name.
  AnimationState* PlayQueued(std::string_view name, QueueMode queue = QueueMode::CompleteOthers,
                             PlayMode mode = PlayMode::StopSameLayer);
  AnimationState* CrossFadeQueued(std::string_view name, float fadeLength = 0.3f,
                                  QueueMode queue = QueueMode::CompleteOthers,
                                  PlayMode mode = PlayMode::StopSameLayer);
  /// Stops every state (or one) and puts its time back to 0.
  void Stop();
  void Stop(std::string_view name);
  /// Puts the time of every state (or one) back to 0.
  void Rewind();
  void Rewind(std::string_view name);
  /// Poses the objects from the current states now, without advancing or firing events.
  void Sample();

  /// Adds a clip under a name (its own when empty); a clip already under that name is replaced.
  void AddClip(AnimationClip* clip, const std::string& name = {});
  void RemoveClip(std::string_view name);
  /// Removes every state of that clip.
  void RemoveClip(AnimationClip* clip);
  int GetClipCount() const;
  /// The state of a name, or null.
  AnimationState* GetState(std::string_view name) const;
  /// Every state in the order added.
  std::vector<AnimationState*> GetStates() const;

  /// Advances the states by `deltaTime` seconds, fires the events passed, and poses the objects:
  /// what the frame does for every enabled player.
  VELK_NATIVE void Advance(float deltaTime);
  /// Every enabled player on an active object, in the order enabled.
  VELK_NATIVE static std::vector<Animation*> ActivePlayers();

 protected:
  void OnCreate() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  AnimationState* FindState(std::string_view name) const;
  AnimationState* Ensure(std::string_view name) const;
  void StopOthers(const AnimationState& keep, PlayMode mode);
  void StartQueued();
  void Pose();
  detail::PoseMixer& Mixer();

  VELK_FIELD Ref<AnimationClip> _clip;
  VELK_FIELD std::vector<Ref<AnimationClip>> _clips;
  VELK_FIELD bool _playAutomatically = true;
  VELK_FIELD WrapMode _wrapMode = WrapMode::Default;
  std::vector<Ref<AnimationState>> _states;
  std::unique_ptr<detail::PoseMixer> _mixer;
  bool _autoPlayed = false;
};

}  // namespace velk
