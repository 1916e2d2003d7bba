/*
 * Plays animation clips on a scene object through one `AnimationState` per clip name, plus
 * temporary copies for queued plays. `Play`, `CrossFade`, `Blend` and the queue calls set flags,
 * weights and fade targets on the states; time moves in `Advance`, once per frame. `Advance`
 * starts waiting copies, steps times and fades, poses the object, retires ended states and fires
 * clip events last. The states are built lazily by `Ensure`, so code that needs them has to go
 * through it first.
 */
#include "engine/anim/animation.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/anim/anim_frame.h"
#include "engine/anim/pose.h"
#include "engine/base/log.h"
#include "engine/scene/scene_object.h"

namespace velk {
namespace {

// A function-local static, so the list is built on first use and not at program start.
detail::ActiveList<Animation>& Players() {
  static detail::ActiveList<Animation> list;
  return list;
}

constexpr std::string_view kQueuedSuffix = " - Queued Clone";

}  // namespace

AnimationState::AnimationState(Animation* owner, AnimationClip* clip, std::string name)
    : _owner(owner), _clip(clip), _name(std::move(name)) {}

void AnimationState::SetEnabled(bool enabled) {
  // Only the change from disabled to enabled arms the flag, so enabling a playing state again does
  // not repeat events at its current time.
  if (enabled && !_enabled) _fireFromStart = true;
  _enabled = enabled;
}

void AnimationState::SetWeight(float weight) {
  _weight = weight;
  // A fade left running would overwrite the new weight in the next `Advance`.
  _fading = false;
}

void AnimationState::SetTime(float time) {
  _time = time;
  // Passed on as `includeStart` by the next `Advance`, so an event lying exactly at the new time
  // counts as reached.
  _fireFromStart = true;
}

float AnimationState::GetLength() const { return _clip ? _clip->GetLength() : 0.0f; }

// Not wrapped: time 5 in a clip of length 2 gives 2.5. A missing or empty clip gives 0 instead of
// a division by zero.
float AnimationState::GetNormalizedTime() const {
  float length = GetLength();
  return length > 0.0f ? _time / length : 0.0f;
}

void AnimationState::SetNormalizedTime(float time) { SetTime(time * GetLength()); }

// The first mode that is not `Default` wins: the state's, then the clip's, then the player's.
WrapMode AnimationState::EffectiveWrapMode() const {
  if (_wrapMode != WrapMode::Default) return _wrapMode;
  if (_clip && _clip->GetWrapMode() != WrapMode::Default) return _clip->GetWrapMode();
  Animation* owner = _owner.Get();
  return owner ? owner->GetWrapMode() : WrapMode::Default;
}

// Maps the unbounded `_time` into the clip. The state keeps counting past the end; only the
// sampled time is folded or clamped.
float AnimationState::ClipTime() const {
  float length = GetLength();
  if (length <= 0.0f) return 0.0f;
  switch (EffectiveWrapMode()) {
    case WrapMode::Loop: {
      float t = std::fmod(_time, length);
      // `fmod` keeps the sign of its first argument, so reverse play needs the shift: with length
      // 2, time 5 gives 1 and time -0.5 gives 1.5.
      return t < 0.0f ? t + length : t;
    }
    case WrapMode::PingPong: {
      // One period is there and back. With length 2, time 3 lies on the way back and gives 4 - 3 =
      // 1.
      float t = std::fmod(std::fabs(_time), 2.0f * length);
      return t > length ? 2.0f * length - t : t;
    }
    default:
      return std::clamp(_time, 0.0f, length);
  }
}

bool AnimationState::Finished() const {
  WrapMode mode = EffectiveWrapMode();
  // `Clamp` counts as unfinished, so such a state stays enabled and holds its end pose until
  // something stops it.
  if (mode == WrapMode::Loop || mode == WrapMode::PingPong || mode == WrapMode::Clamp) return false;
  // The end depends on direction: the clip's length when playing forward, zero when playing in
  // reverse.
  return _speed >= 0.0f ? _time >= GetLength() : _time <= 0.0f;
}

Animation::Animation() = default;
Animation::~Animation() = default;

void Animation::SetClip(AnimationClip* clip) {
  _clip = Ref<AnimationClip>(clip);
  if (clip && !FindState(clip->GetName())) AddClip(clip, clip->GetName());
}

bool Animation::GetIsPlaying() const {
  return std::any_of(_states.begin(), _states.end(),
                     [](const Ref<AnimationState>& state) { return state->_enabled; });
}

bool Animation::IsPlaying(std::string_view name) const {
  for (const Ref<AnimationState>& state : _states) {
    // A queued copy counts as playing while it still waits, and it answers to its source's name as
    // well as its own. `GetIsPlaying` looks at enabled states alone.
    if (!state->_enabled && !state->_queuedWaiting) continue;
    if (state->_name == name || (state->_queued && state->_sourceName == name)) return true;
  }
  return false;
}

void Animation::OnCreate() { Mixer(); }

detail::PoseMixer& Animation::Mixer() {
  if (!_mixer) _mixer = std::make_unique<detail::PoseMixer>();
  // The root is set again on every call, so the mixer follows the object the component currently
  // belongs to.
  _mixer->SetRoot(GetSceneObject());
  return *_mixer;
}

// Skips queued copies, so a lookup by name yields the lasting state and never a temporary one.
AnimationState* Animation::FindState(std::string_view name) const {
  for (const Ref<AnimationState>& state : _states) {
    if (state->_name == name && !state->_queued) return state.Get();
  }
  return nullptr;
}

// Builds the states if there are none, then looks up `name`. Callers that want just the building
// pass an empty name and ignore the result. Of several clips sharing a name, the first one gets
// the state.
AnimationState* Animation::Ensure(std::string_view name) const {
  // The authored clip list becomes states on first use.
  if (_states.empty()) {
    auto* self = const_cast<Animation*>(this);
    for (const Ref<AnimationClip>& clip : _clips) {
      if (clip && !self->FindState(clip->GetName())) {
        self->_states.push_back(MakeRef<AnimationState>(self, clip.Get(), clip->GetName()));
      }
    }
    if (_clip && !self->FindState(_clip->GetName())) {
      self->_states.push_back(MakeRef<AnimationState>(self, _clip.Get(), _clip->GetName()));
    }
  }
  return FindState(name);
}

AnimationState* Animation::GetState(std::string_view name) const { return Ensure(name); }

std::vector<AnimationState*> Animation::GetStates() const {
  Ensure({});
  std::vector<AnimationState*> out;
  for (const Ref<AnimationState>& state : _states)
    out.push_back(state.Get());
  return out;
}

int Animation::GetClipCount() const {
  Ensure({});
  return int(std::count_if(_states.begin(), _states.end(),
                           [](const Ref<AnimationState>& state) { return !state->_queued; }));
}

void Animation::AddClip(AnimationClip* clip, const std::string& name) {
  if (!clip) {
    LogWarning("{}: a null clip cannot be added", GetName());
    return;
  }
  Ensure({});
  const std::string& key = name.empty() ? clip->GetName() : name;
  if (AnimationState* existing = FindState(key)) {
    // Swaps the clip under a known name; time, weight and flags of the state carry on.
    existing->_clip = Ref<AnimationClip>(clip);
    return;
  }
  _states.push_back(MakeRef<AnimationState>(this, clip, key));
}

void Animation::RemoveClip(std::string_view name) {
  Ensure({});
  std::erase_if(_states, [&](const Ref<AnimationState>& state) {
    bool gone = state->_name == name || (state->_queued && state->_sourceName == name);
    // Outside code may still hold a reference to the state; destroying it makes `IsAlive` report
    // the removal, which `Advance` tests before it fires events.
    if (gone) state->Destroy();
    return gone;
  });
}

void Animation::RemoveClip(AnimationClip* clip) {
  Ensure({});
  std::erase_if(_states, [&](const Ref<AnimationState>& state) {
    bool gone = state->_clip.Get() == clip;
    if (gone) state->Destroy();
    return gone;
  });
  if (_clip.Get() == clip) _clip = nullptr;
}

void Animation::StopOthers(const AnimationState& keep, PlayMode mode) {
  for (const Ref<AnimationState>& state : _states) {
    if (state.Get() == &keep) continue;
    if (mode == PlayMode::StopSameLayer && state->_layer != keep._layer) continue;
    state->_enabled = false;
    state->_queuedWaiting = false;
    state->_time = 0.0f;
    state->_weight = 0.0f;
    state->_fading = false;
  }
  // Authored states stay in the list when stopped, whereas queued copies are single-use and go
  // once they are not enabled. Erasing moves the entries, so callers must not continue with an
  // index into `_states`.
  std::erase_if(_states, [&](const Ref<AnimationState>& state) {
    bool gone = state.Get() != &keep && state->_queued && !state->_enabled;
    if (gone) state->Destroy();
    return gone;
  });
}

bool Animation::Play(PlayMode mode) {
  if (!_clip) return false;
  return Play(_clip->GetName(), mode);
}

bool Animation::Play(std::string_view name, PlayMode mode) {
  Ref<AnimationState> state(Ensure(name));
  if (!state) {
    LogWarning("{}: no clip \"{}\" to play", GetName(), name);
    return false;
  }
  // A state in mid-play keeps its time, so calling `Play` every frame does not restart the clip. A
  // disabled or finished one begins at 0.
  if (!state->_enabled || state->Finished()) state->SetTime(0.0f);
  state->SetEnabled(true);
  state->_weight = 1.0f;
  state->_fading = false;
  StopOthers(*state, mode);
  return true;
}

void Animation::CrossFade(std::string_view name, float fadeLength, PlayMode mode) {
  // Also keeps the divisions by `fadeLength` below from dividing by zero.
  if (fadeLength <= 0.0f) {
    Play(name, mode);
    return;
  }
  AnimationState* target = Ensure(name);
  if (!target) {
    LogWarning("{}: no clip \"{}\" to fade to", GetName(), name);
    return;
  }
  // A target that is already playing keeps its time and weight and fades on from there.
  if (!target->_enabled || target->Finished()) {
    target->SetTime(0.0f);
    target->_weight = 0.0f;
  }
  target->SetEnabled(true);
  target->_fadeTarget = 1.0f;
  // The speed is for a full fade from 0 to 1: a length of 0.25 gives 4 per second, and a state at
  // weight 0.5 reaches its target in half that time.
  target->_fadeSpeed = 1.0f / fadeLength;
  target->_fading = true;
  target->_stopAfterFade = false;
  for (const Ref<AnimationState>& state : _states) {
    if (state.Get() == target || !state->_enabled) continue;
    if (mode == PlayMode::StopSameLayer && state->_layer != target->_layer) continue;
    state->_fadeTarget = 0.0f;
    state->_fadeSpeed = 1.0f / fadeLength;
    state->_fading = true;
    // Makes `Advance` end the state when its weight reaches 0.
    state->_stopAfterFade = true;
  }
}

void Animation::Blend(std::string_view name, float targetWeight, float fadeLength) {
  AnimationState* state = Ensure(name);
  if (!state) {
    LogWarning("{}: no clip \"{}\" to blend", GetName(), name);
    return;
  }
  if (!state->_enabled) {
    state->SetTime(0.0f);
    state->_weight = 0.0f;
  }
  state->SetEnabled(true);
  if (fadeLength <= 0.0f) {
    state->_weight = targetWeight;
    state->_fading = false;
    return;
  }
  state->_fadeTarget = targetWeight;
  // Unlike in `CrossFade`, the speed follows the distance, so the blend takes the whole
  // `fadeLength`: from 0.2 to 0.8 in 2 seconds is 0.3 per second.
  state->_fadeSpeed = std::fabs(targetWeight - state->_weight) / fadeLength;
  state->_fading = true;
  // A state blended down to 0 stays enabled and its time runs on, though `Pose` leaves it out.
  state->_stopAfterFade = false;
}

AnimationState* Animation::PlayQueued(std::string_view name, QueueMode queue, PlayMode mode) {
  return CrossFadeQueued(name, 0.0f, queue, mode);
}

AnimationState* Animation::CrossFadeQueued(std::string_view name, float fadeLength, QueueMode queue,
                                           PlayMode mode) {
  AnimationState* source = Ensure(name);
  if (!source || !source->_clip) {
    LogWarning("{}: no clip \"{}\" to queue", GetName(), name);
    return nullptr;
  }
  // The copy has its own time and weight, so a clip can be queued while its source state is
  // playing. It takes over the source's settings as they are now; later changes to the source do
  // not reach it.
  auto copy = MakeRef<AnimationState>(this, source->_clip.Get(),
                                      std::string(name) + std::string(kQueuedSuffix));
  copy->_queued = true;
  copy->_sourceName = std::string(name);
  copy->_speed = source->_speed;
  copy->_wrapMode = source->_wrapMode;
  copy->_layer = source->_layer;
  copy->_blendMode = source->_blendMode;
  copy->_queuedFade = fadeLength;
  copy->_queuedMode = mode;
  copy->_queuedWaiting = true;
  _states.push_back(copy);
  if (queue == QueueMode::PlayNow) StartQueued();
  // Still waiting means that other states are playing; the copy then starts beside them at once.
  if (queue == QueueMode::PlayNow && copy->_queuedWaiting) {
    copy->_queuedWaiting = false;
    copy->SetEnabled(true);
    copy->_weight = fadeLength > 0.0f ? 0.0f : 1.0f;
    if (fadeLength > 0.0f) {
      copy->_fadeTarget = 1.0f;
      copy->_fadeSpeed = 1.0f / fadeLength;
      copy->_fading = true;
    }
  }
  return copy.Get();
}

void Animation::StartQueued() {
  for (size_t i = 0; i < _states.size(); ++i) {
    // A counted reference, because `StopOthers` below edits the list this entry came from.
    Ref<AnimationState> queued = _states[i];
    if (!queued->_queuedWaiting) continue;
    // The queue waits for every state playing before it; later queued copies wait behind it.
    bool othersPlaying = false;
    for (size_t j = 0; j < _states.size(); ++j) {
      const AnimationState& other = *_states[j];
      // A state blocks this copy if it is enabled, or if it is a waiting copy that stands earlier
      // in the list. With `StopSameLayer`, states on other layers do not block.
      if (j == i || (!other._enabled && !(other._queuedWaiting && j < i))) continue;
      if (queued->_queuedMode == PlayMode::StopSameLayer && other._layer != queued->_layer) {
        continue;
      }
      othersPlaying = true;
      break;
    }
    if (othersPlaying) continue;
    queued->_queuedWaiting = false;
    queued->SetTime(0.0f);
    queued->SetEnabled(true);
    queued->_weight = 1.0f;
    queued->_fading = false;
    StopOthers(*queued, queued->_queuedMode);
    // At most one copy starts per call, since `StopOthers` may have erased entries and the indices
    // no longer hold.
    return;
  }
}

void Animation::Stop() {
  for (const Ref<AnimationState>& state : _states) {
    state->_enabled = false;
    state->_queuedWaiting = false;
    state->_time = 0.0f;
    state->_fading = false;
  }
  // Queued copies are dropped here at once; the variant with a name leaves that to the cleanup in
  // the next `Advance`.
  std::erase_if(_states, [](const Ref<AnimationState>& state) {
    bool gone = state->_queued;
    if (gone) state->Destroy();
    return gone;
  });
}

void Animation::Stop(std::string_view name) {
  for (const Ref<AnimationState>& state : _states) {
    if (state->_name != name && !(state->_queued && state->_sourceName == name)) continue;
    state->_enabled = false;
    state->_queuedWaiting = false;
    state->_time = 0.0f;
    state->_fading = false;
  }
}

void Animation::Rewind() {
  for (const Ref<AnimationState>& state : _states)
    state->SetTime(0.0f);
}

void Animation::Rewind(std::string_view name) {
  if (AnimationState* state = Ensure(name)) state->SetTime(0.0f);
}

// Applies the current times and weights without moving time or firing events.
void Animation::Sample() { Pose(); }

void Animation::Pose() {
  SceneObject* root = GetSceneObject();
  if (!root) return;
  detail::PoseMixer& mixer = Mixer();
  // An ordered map, so layers reach the mixer from the lowest number to the highest.
  std::map<int, std::vector<AnimationState*>> layers;
  for (const Ref<AnimationState>& state : _states) {
    if (state->_enabled && state->_clip && state->_weight > 0.0f) {
      layers[state->_layer].push_back(state.Get());
    }
  }
  // With nothing to play, the object keeps the pose it last had.
  if (layers.empty()) return;
  mixer.Begin();
  for (auto& [layer, states] : layers) {
    // One state that is not additive is enough for the whole layer to be mixed as a normal one.
    bool additiveOnly = std::all_of(states.begin(), states.end(), [](AnimationState* state) {
      return state->_blendMode == AnimationBlendMode::Additive;
    });
    mixer.BeginLayer();
    for (AnimationState* state : states)
      mixer.Add(*state->_clip, state->ClipTime(), state->_weight);
    mixer.EndLayer(1.0f, additiveOnly);
  }
  mixer.Commit();
}

void Animation::Advance(float deltaTime) {
  Ensure({});
  StartQueued();
  // The passed span is stored because an ended state's time is reset to 0 before events fire. The
  // reference keeps the state's memory valid if it is erased meanwhile.
  struct Passed {
    Ref<AnimationState> state;
    float from;
    float to;
    bool includeStart;
  };
  std::vector<Passed> passed;
  std::vector<AnimationState*> ended;
  for (const Ref<AnimationState>& state : _states) {
    if (!state->_enabled) continue;
    float from = state->_time;
    state->_time += deltaTime * state->_speed;
    if (state->_fading) {
      // Uses the size of the frame step without the state's speed, so a slowed or reversed clip
      // fades at the normal rate.
      float step = state->_fadeSpeed * std::fabs(deltaTime);
      if (state->_weight < state->_fadeTarget) {
        state->_weight = std::min(state->_weight + step, state->_fadeTarget);
      } else {
        state->_weight = std::max(state->_weight - step, state->_fadeTarget);
      }
      // Exact comparison works because the `min` and `max` above land precisely on the target.
      if (state->_weight == state->_fadeTarget) {
        state->_fading = false;
        if (state->_stopAfterFade && state->_weight <= 0.0f) ended.push_back(state.Get());
      }
    }
    if (state->_clip && state->_clip->GetEvents().size() > 0) {
      // Reverse play moves time down, so the ends are sorted: from 1.0 to 0.9 becomes the span 0.9
      // to 1.0.
      float a = std::min(from, state->_time);
      float b = std::max(from, state->_time);
      passed.push_back({state, a, b, state->_fireFromStart});
    }
    state->_fireFromStart = false;
    if (state->Finished()) ended.push_back(state.Get());
  }
  // Runs before the ended states are disabled, so the last frame of a clip still shows.
  Pose();
  // These plain pointers are good only up to the erase below. A state may be listed twice, by its
  // fade and by its end, which changes nothing.
  for (AnimationState* state : ended) {
    state->_enabled = false;
    state->_time = 0.0f;
    state->_fading = false;
  }
  std::erase_if(_states, [](const Ref<AnimationState>& state) {
    bool gone = state->_queued && !state->_enabled && !state->_queuedWaiting;
    if (gone) state->Destroy();
    return gone;
  });
  // Lets a waiting copy take over in this same frame; its time first moves in the next one.
  if (!ended.empty()) StartQueued();
  SceneObject* object = GetSceneObject();
  for (const Passed& entry : passed) {
    // Handlers run game code that may destroy the object or this player, so both are tested before
    // each entry.
    if (!object || !object->IsAlive() || !IsAlive()) break;
    if (!entry.state->IsAlive()) continue;
    WrapMode mode = entry.state->EffectiveWrapMode();
    bool looping = mode == WrapMode::Loop || mode == WrapMode::PingPong;
    detail::FireEvents(*object, *entry.state->_clip, entry.from, entry.to, looping,
                       entry.includeStart);
  }
}

std::vector<Animation*> Animation::ActivePlayers() { return Players().Live(); }

void Animation::Start() {
  // The first automatic play happens here; the flag lets `OnEnable` do it on later enables, when
  // nothing is playing.
  if (_autoPlayed) return;
  _autoPlayed = true;
  if (_playAutomatically && _clip) Play();
}

void Animation::OnEnable() {
  detail::InstallAnimationFrame();
  Players().Add(this);
  if (_autoPlayed && _playAutomatically && _clip && !GetIsPlaying()) Play();
}

void Animation::OnDisable() { Players().Remove(this); }

void Animation::OnDestroy() {
  Players().Remove(this);
  // States held elsewhere outlive the player's list, so they are marked destroyed before the
  // references go.
  for (const Ref<AnimationState>& state : _states)
    state->Destroy();
  _states.clear();
  _mixer.reset();
}

}  // namespace velk
