/*
 * Runs tweens and sequences from a frame hook. The manager's list holds a reference to each tween
 * and steps those that are neither killed nor inside a sequence; Step handles delay and direction,
 * and MoveTo sets the position, applies the value and fires the callbacks. A sequence is itself a
 * tween whose Apply moves its children through the same MoveTo. Callbacks may kill or create
 * tweens at any point, so the code holds references, checks the killed flag again after callbacks,
 * and removes list entries only once a pass is over.
 */
#include "engine/tween/tween.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

#include "engine/base/clock.h"
#include "engine/base/error.h"
#include "engine/base/log.h"
#include "engine/scene/frame_loop.h"

namespace velk {
namespace {

// More cycles than this passing in one step still fire their step callback only this often.
constexpr int kMaxStepCallbacksPerUpdate = 64;

// `added` takes the tweens created while `updating` is set, so the list being walked does not
// grow. The capacities are only reported back and used to reserve room; Add does not enforce them.
struct ManagerState {
  std::vector<Ref<Tween>> tweens;
  std::vector<Ref<Tween>> added;
  int tweenCapacity = 200;
  int sequenceCapacity = 50;
  float timeScale = 1.0f;
  bool updating = false;
};

// Never destroyed: tweens still listed at exit must not be released after the object heap is gone.
ManagerState& State() {
  static ManagerState* state = new ManagerState;
  return *state;
}

void StepAll() { TweenManager::Update(Time::DeltaTime(), Time::UnscaledDeltaTime()); }

}  // namespace

namespace detail {
// The rotation from `start` to `end`, applied `cycle` times on top of `start`: 0 gives `start`,
// and for a turn from 0 to 90 degrees, 2 gives 180. The work grows with `cycle`.
Quaternion TweenShift(Quaternion start, Quaternion end, int cycle) {
  Quaternion step = end * Quaternion::Inverse(start);
  Quaternion result = start;
  for (int i = 0; i < cycle; ++i)
    result = step * result;
  return result;
}
}  // namespace detail

// ---- Tween ----

Tween::Tween(const Object* owner, float duration) : _owner(owner), _hasOwner(owner != nullptr) {
  SetDuration(duration);
}

Tween::~Tween() = default;

// Negative and NaN delays become 0.
Tween* Tween::SetDelay(float seconds) {
  _delay = seconds > 0.0f ? seconds : 0.0f;
  return this;
}

// Zero counts as one loop. A child must have a finite length to take its place in a sequence, so
// endless looping is refused here and again in Adopt.
Tween* Tween::SetLoops(int loops, LoopType type) {
  if (loops < -1) throw ArgumentError("loop count must be -1 (for ever) or more");
  if (loops < 0 && _parent) throw ArgumentError("a tween in a sequence cannot loop for ever");
  _loops = loops == 0 ? 1 : loops;
  _loopType = type;
  return this;
}

Tween* Tween::SetEase(Ease ease, float overshoot, float period) {
  _ease = ease == Ease::Unset ? kDefaultEase : ease;
  _overshoot = overshoot;
  _period = period;
  return this;
}

// Chooses which frame delta Update passes on. It has no effect on a child, which follows its
// sequence's position.
Tween* Tween::SetUpdate(bool unscaledTime) {
  _unscaled = unscaledTime;
  return this;
}

Tween* Tween::SetTimeScale(float scale) {
  // Written as a negation so that NaN is refused too. A scale of 0 holds the tween still.
  if (!(scale >= 0.0f)) throw ArgumentError("tween time scale must be 0 or more");
  _timeScale = scale;
  return this;
}

Tween* Tween::SetAutoKill(bool autoKill) {
  _autoKill = autoKill;
  return this;
}

// Like the setters below, replaces the earlier callback. It fires on the first move only if that
// move is not silent; Restart does not bring it back.
Tween* Tween::OnStart(Delegate<void()> callback) {
  _onStart = std::move(callback);
  return this;
}
Tween* Tween::OnUpdate(Delegate<void()> callback) {
  _onUpdate = std::move(callback);
  return this;
}
Tween* Tween::OnStepComplete(Delegate<void()> callback) {
  _onStep = std::move(callback);
  return this;
}
Tween* Tween::OnComplete(Delegate<void()> callback) {
  _onComplete = std::move(callback);
  return this;
}
Tween* Tween::OnRewind(Delegate<void()> callback) {
  _onRewind = std::move(callback);
  return this;
}
Tween* Tween::OnKill(Delegate<void()> callback) {
  _onKill = std::move(callback);
  return this;
}

void Tween::Play() {
  if (!_killed) _playing = true;
}

void Tween::Pause() { _playing = false; }

void Tween::PlayForward() {
  if (_killed) return;
  _backwards = false;
  _playing = true;
}

void Tween::PlayBackward() {
  if (_killed) return;
  _backwards = true;
  _playing = true;
}

// Keeps the start value read at the first start. A tween that has not started is not moved, so it
// still reads that value when its delay is over.
void Tween::Restart(bool includeDelay) {
  if (_killed) return;
  _backwards = false;
  _complete = false;
  _delayElapsed = includeDelay ? 0.0f : _delay;
  if (_started) MoveTo(0.0f, true);
  _playing = true;
}

void Tween::Kill(bool complete) {
  if (_killed) return;
  // The callbacks may drop the last other reference to this tween.
  Ref<Tween> keep(this);
  if (complete) {
    Complete();
    // Completing may already have killed it through auto-kill; going on would fire OnKill twice.
    if (_killed) return;
  }
  // Marked before the callback, so a Kill from inside it returns at once.
  MarkKilled();
  Fire(_onKill);
}

// Jumps to the end of the last loop with callbacks, counting the delay as over. A tween that loops
// for ever has no end and is left as it is.
void Tween::Complete() {
  if (_killed || _loops < 0 || OwnerGone()) return;
  _delayElapsed = _delay;
  MoveTo(Total(), false);
}

// `seconds` counts through the loops but not the delay. The move is silent: the value changes, and
// no callbacks fire.
void Tween::Goto(float seconds, bool andPlay) {
  if (_killed || OwnerGone()) return;
  _delayElapsed = _delay;
  MoveTo(seconds, true);
  _playing = andPlay;
}

bool Tween::IsActive() const { return !_killed && !OwnerGone(); }

bool Tween::IsPlaying() const { return IsActive() && _playing; }

float Tween::Duration(bool includeLoops) const {
  if (!includeLoops) return _duration;
  if (_loops < 0) return -1.0f;
  return Total();
}

// Zero length is tested first, so an endless tween without a duration has a total of 0 and not
// infinity. A duration of 2 with 3 loops gives 6.
float Tween::Total() const {
  if (_duration <= 0.0f) return 0.0f;
  if (_loops < 0) return std::numeric_limits<float>::infinity();
  return _duration * float(_loops);
}

// At the end the loop count is returned directly, free of rounding. A zero duration also leaves
// here, before the division.
int Tween::CompletedLoops() const {
  float total = Total();
  if (_position >= total) return _loops < 0 ? 1 : _loops;
  return int(_position / _duration);
}

// A callback that throws a standard exception is logged, and the move that fired it carries on.
void Tween::Fire(const Delegate<void()>& callback) {
  try {
    callback();
  } catch (const std::exception& error) {
    LogError("tween callback failed: {}", error.what());
  }
}

// Ends the tween without OnKill. It stays in the manager's list until the end of an update, so
// this can be called while the list is walked.
void Tween::MarkKilled() {
  _killed = true;
  _playing = false;
  KillChildren();
}

void Tween::Step(float seconds) {
  if (_killed || !_playing) return;
  if (OwnerGone()) {
    // The target went with its owner: end without touching it or calling back into it.
    MarkKilled();
    return;
  }
  float step = seconds * _timeScale;
  if (!_backwards) {
    if (_delayElapsed < _delay) {
      _delayElapsed += step;
      if (_delayElapsed < _delay) return;
      // Time beyond the delay goes into the move: with a delay of 0.5, 0.4 elapsed and a step of
      // 0.3, the tween moves by 0.2.
      step = _delayElapsed - _delay;
      _delayElapsed = _delay;
    }
    MoveTo(_position + step, false);
    return;
  }
  // Kept unclamped, as MoveTo does the clamping. The delay plays no part on the way back.
  float target = _position - step;
  MoveTo(target, false);
  if (!_killed && target <= 0.0f) {
    // Stopped before the callback, so that a Play from inside it lasts.
    _playing = false;
    Fire(_onRewind);
  }
}

void Tween::MoveTo(float position, bool silent) {
  if (_killed) return;
  Ref<Tween> keep(this);
  if (!_started) {
    // Set before Startup, so a nested move does not start the tween again.
    _started = true;
    Startup();
    if (!silent) {
      Fire(_onStart);
      if (_killed) return;
    }
  }
  float total = Total();
  // Catches NaN as well as negative positions.
  if (!(position > 0.0f)) position = 0.0f;
  if (position > total) position = total;
  // Loops are counted before and after the position changes; the difference is the number of step
  // callbacks due. Moving backwards gives none.
  int before = CompletedLoops();
  _position = position;
  int after = CompletedLoops();
  bool finished = _loops >= 0 && position >= total;

  int cycle = 0;
  float t = 1.0f;
  if (finished) {
    // The end belongs to the last cycle. With a duration of 2 and 3 loops, position 5 is cycle 2
    // at t = 0.5, and position 6 is cycle 2 at t = 1, not cycle 3 at 0.
    cycle = _duration > 0.0f ? _loops - 1 : 0;
  } else if (_duration > 0.0f) {
    cycle = int(position / _duration);
    t = (position - float(cycle) * _duration) / _duration;
  }
  // Flipped before easing, so the way back retraces the same curve. Two yoyo loops end at the
  // start value.
  if (_loopType == LoopType::Yoyo && cycle % 2 == 1) t = 1.0f - t;
  // Passed through a field because Apply has no parameter for it; a sequence reads it to keep its
  // children and callbacks quiet.
  _silentApply = silent;
  Apply(cycle, Evaluate(_ease, t, _overshoot, _period), t);
  _silentApply = false;
  // Leaving the end, even silently, lets OnComplete fire again on the next arrival.
  if (!finished) _complete = false;
  if (_killed || silent) return;

  Fire(_onUpdate);
  for (int i = before; i < after && i < before + kMaxStepCallbacksPerUpdate && !_killed; ++i) {
    Fire(_onStep);
  }
  if (_killed || !finished || _complete) return;
  // Set before the callback, so moving to the end again from inside it does not fire it twice.
  _complete = true;
  if (!_parent) _playing = false;
  Fire(_onComplete);
  // Children are spared because a looping or rewound sequence plays them again.
  if (!_killed && _autoKill && !_parent) Kill();
}

// ---- Sequence ----

Sequence::Sequence(const Object* owner) : Tween(owner, 0.0f) { _ease = Ease::Linear; }

// Finite, since Adopt turns endless tweens away. A callback takes no time.
float Sequence::Item::Span() const { return tween ? tween->_delay + tween->Total() : 0.0f; }

// All checks come before the first change, so a refused tween keeps its state. Once it has a
// parent, Update skips it and later drops it from the manager's list.
void Sequence::Adopt(Tween* tween) {
  if (!tween) throw ArgumentError("no tween to put into the sequence");
  if (tween == this) throw ArgumentError("a sequence cannot contain itself");
  if (tween->_parent) throw StateError("the tween is already in a sequence");
  if (!tween->IsActive()) throw StateError("the tween was killed");
  if (tween->_loops < 0)
    throw ArgumentError("a tween that loops for ever cannot go into a sequence");
  tween->_parent = this;
  tween->_playing = false;
}

void Sequence::Grow(float end) {
  if (end > _duration) _duration = end;
}

// Makes room at the front: items, the start used by Join and the total length move together.
void Sequence::Shift(float seconds) {
  for (Item& item : _items)
    item.start += seconds;
  _lastStart += seconds;
  _duration += seconds;
}

// The child's delay and loops are measured here, so changing them later does not lengthen the
// sequence. Appending 2 seconds and joining 3 puts both at 0 and makes the length 3.
Sequence* Sequence::Insert(float seconds, Tween* tween) {
  Adopt(tween);
  Item item{Ref<Tween>(tween), nullptr, seconds > 0.0f ? seconds : 0.0f};
  Grow(item.start + item.Span());
  _lastStart = item.start;
  _items.push_back(std::move(item));
  return this;
}

Sequence* Sequence::Append(Tween* tween) { return Insert(_duration, tween); }

Sequence* Sequence::Join(Tween* tween) { return Insert(_lastStart, tween); }

Sequence* Sequence::Prepend(Tween* tween) {
  Adopt(tween);
  Item item{Ref<Tween>(tween), nullptr, 0.0f};
  Shift(item.Span());
  // A Join that follows runs beside the prepended tween.
  _lastStart = 0.0f;
  _items.insert(_items.begin(), std::move(item));
  return this;
}

// Leaves `_lastStart` alone, so a Join after an interval still pairs with the last tween.
Sequence* Sequence::AppendInterval(float seconds) {
  if (seconds > 0.0f) _duration += seconds;
  return this;
}

Sequence* Sequence::PrependInterval(float seconds) {
  if (seconds > 0.0f) Shift(seconds);
  return this;
}

Sequence* Sequence::AppendCallback(Delegate<void()> callback) {
  return InsertCallback(_duration, std::move(callback));
}

// Does not become the partner for Join. Items stay in the order they were added, and Show visits
// them in that order, not by time.
Sequence* Sequence::InsertCallback(float seconds, Delegate<void()> callback) {
  Item item{nullptr, std::move(callback), seconds > 0.0f ? seconds : 0.0f};
  Grow(item.start);
  _items.push_back(std::move(item));
  return this;
}

void Sequence::KillChildren() {
  for (Item& item : _items) {
    if (item.tween) item.tween->MarkKilled();
  }
}

void Sequence::Show(float from, float to) {
  bool forward = to >= from;
  size_t count = _items.size();
  for (size_t n = 0; n < count && !_killed; ++n) {
    // Backwards, later items unwind first.
    Item& item = _items[forward ? n : count - 1 - n];
    if (!item.tween) {
      // One end of the span is open, so adjoining spans fire a callback once: one at 1.0 fires
      // going from 0.9 to 1.0 and not from 1.0 to 1.1.
      bool crossed = forward ? (from < item.start && item.start <= to)
                             : (to < item.start && item.start <= from);
      if (crossed && !_silentApply) Fire(item.callback);
      continue;
    }
    Tween* child = item.tween.Get();
    if (!child || child->_killed) continue;
    if (child->OwnerGone()) {
      child->MarkKilled();
      continue;
    }
    // Time since the child's delay ended: with a start of 1, a delay of 0.5 and `to` at 2, it is
    // 0.5.
    float local = to - item.start - child->_delay;
    // A tween is not started before its time, so it reads its start value when it gets there.
    if (!child->_started && local < 0.0f) continue;
    float total = child->Total();
    float position = std::clamp(local, 0.0f, total);
    // A child already in place is not applied again, unless it stands at its end without having
    // completed, as a zero-length one can.
    if (child->_started && position == child->_position && (position < total || child->_complete)) {
      continue;
    }
    child->MoveTo(position, _silentApply);
  }
}

// The sequence's own easing bends its timeline. When the cycle changes, the old one is finished
// first, so children and callbacks near its end are not skipped.
void Sequence::Apply(int cycle, float eased, float) {
  float local = eased * _duration;
  if (cycle != _shownCycle) {
    if (GetLoopType() == LoopType::Yoyo) {
      // The turn of a yoyo: run to the end (or the start) the cycle turned at.
      Show(_shown, _shownCycle % 2 == 0 ? _duration : 0.0f);
      _shown = _shownCycle % 2 == 0 ? _duration : 0.0f;
    } else {
      // Incremental loops take this path too; the sequence simply plays again.
      Show(_shown, _duration);
      // Back to the start for the next cycle, quietly.
      for (size_t n = _items.size(); n-- > 0;) {
        Tween* child = _items[n].tween.Get();
        if (child && !child->_killed && child->_started) {
          child->MoveTo(0.0f, true);
          // MoveTo clears this only away from the end, and a zero-length child is at its end even
          // at 0.
          child->_complete = false;
        }
      }
      // Below 0, so that a callback at the very start is crossed again.
      _shown = -1.0f;
    }
    _shownCycle = cycle;
    if (_killed) return;
  }
  Show(_shown, local);
  // Put back at the start without callbacks, the callbacks at the start are still to come.
  _shown = local <= 0.0f && _silentApply ? -1.0f : local;
}

// ---- TweenManager ----

void TweenManager::SetCapacity(int tweens, int sequences) {
  if (tweens < 0 || sequences < 0) throw ArgumentError("tween capacity must be 0 or more");
  ManagerState& state = State();
  state.tweenCapacity = tweens;
  state.sequenceCapacity = sequences;
  // Tweens and sequences share one list, hence the sum.
  state.tweens.reserve(size_t(tweens) + size_t(sequences));
}

int TweenManager::TweenCapacity() { return State().tweenCapacity; }

int TweenManager::SequenceCapacity() { return State().sequenceCapacity; }

void TweenManager::SetTimeScale(float scale) {
  if (!(scale >= 0.0f)) throw ArgumentError("tween time scale must be 0 or more");
  State().timeScale = scale;
}

float TweenManager::TimeScale() { return State().timeScale; }

void TweenManager::Add(Tween* tween) {
  ManagerState& state = State();
  // The hooks go with the scene layer when it is reset; the next tween installs them again.
  auto& hook = FrameLoop::Hook(FramePhase::AfterUpdate);
  // A second entry would step the tweens twice a frame.
  if (!hook.Contains(&StepAll)) hook.Add(&StepAll);
  (state.updating ? state.added : state.tweens).push_back(Ref<Tween>(tween));
}

void TweenManager::Update(float deltaTime, float unscaledDeltaTime) {
  ManagerState& state = State();
  // A nested pass would clear `updating` and erase entries under the outer loop.
  if (state.updating) throw StateError("tweens are already being updated");
  state.updating = true;
  size_t count = state.tweens.size();
  for (size_t i = 0; i < count; ++i) {
    // A local reference: callbacks may add tweens (growing the list) or kill this one.
    Ref<Tween> tween = state.tweens[i];
    if (tween->_killed || tween->_parent) continue;
    float step = tween->_unscaled ? unscaledDeltaTime : deltaTime;
    try {
      // Scales multiply: a delta of 0.02, a manager scale of 0.5 and a tween scale of 2 move it by
      // 0.02.
      tween->Step(step * state.timeScale);
    } catch (const std::exception& error) {
      // A getter or setter that fails ends its tween; the others run on.
      LogError("tween stopped: {}", error.what());
      tween->MarkKilled();
    }
  }
  state.updating = false;
  // An adopted tween lives on through the reference its sequence holds.
  std::erase_if(state.tweens, [](const Ref<Tween>& tween) {
    return tween.Raw()->_killed || tween.Raw()->_parent;
  });
  for (Ref<Tween>& tween : state.added)
    state.tweens.push_back(std::move(tween));
  state.added.clear();
}

// Children count as part of their sequence, and killed tweens awaiting removal are left out.
int TweenManager::ActiveCount() {
  int count = 0;
  for (auto* list : {&State().tweens, &State().added}) {
    for (const Ref<Tween>& tween : *list) {
      if (tween.Raw()->IsActive() && !tween.Raw()->_parent) ++count;
    }
  }
  return count;
}

namespace {
// Copied because callbacks fired by Kill or Complete may add tweens and change the lists during
// the loop.
std::vector<Ref<Tween>> Snapshot() {
  std::vector<Ref<Tween>> all = State().tweens;
  all.insert(all.end(), State().added.begin(), State().added.end());
  return all;
}
}  // namespace

int TweenManager::KillAll(const Object* owner) {
  int count = 0;
  for (const Ref<Tween>& tween : Snapshot()) {
    Tween* raw = tween.Raw();
    // Tested at each turn, as an earlier tween's callback may have killed this one.
    if (!raw->IsActive() || raw->InSequence()) continue;
    if (owner && !(raw->_owner == owner)) continue;
    raw->Kill();
    ++count;
  }
  return count;
}

int TweenManager::CompleteAll(const Object* owner) {
  int count = 0;
  for (const Ref<Tween>& tween : Snapshot()) {
    Tween* raw = tween.Raw();
    // Null is compared like any owner here, whereas in KillAll it selects every tween.
    if (!raw->IsActive() || raw->InSequence() || !(raw->_owner == owner)) continue;
    raw->Complete();
    ++count;
  }
  return count;
}

namespace {
template <class T>
Tweener<T>* Make(const Object* owner, std::function<T()> getter, std::function<void(T)> setter,
                 T end, float duration) {
  auto* tween = new Tweener<T>(owner, std::move(getter), std::move(setter), end, duration);
  return tween;
}
}  // namespace

// One overload for each value type that can be tweened. Add takes the manager's reference to the
// new tween, so a caller who needs it after it is killed must hold one too.
#define VELK_TWEEN_TO(T)                                                                     \
  Tweener<T>* TweenManager::To(const Object* owner, std::function<T()> getter,               \
                               std::function<void(T)> setter, T end, float duration) {       \
    Tweener<T>* tween = Make<T>(owner, std::move(getter), std::move(setter), end, duration); \
    Add(tween);                                                                              \
    return tween;                                                                            \
  }
VELK_TWEEN_TO(float)
VELK_TWEEN_TO(Vector2)
VELK_TWEEN_TO(Vector3)
VELK_TWEEN_TO(Quaternion)
VELK_TWEEN_TO(Color)
#undef VELK_TWEEN_TO

Sequence* TweenManager::MakeSequence(const Object* owner) {
  auto* sequence = new Sequence(owner);
  // Fill the sequence before the next update: while empty its length is 0, and a playing one
  // completes at its first step.
  Add(sequence);
  return sequence;
}

}  // namespace velk
