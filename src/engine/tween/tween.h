// Value tweens: a value moves from where it is to an end value over a duration, through a getter
// and a setter, with an easing, a start delay and loops. A tween belongs to an owner object and
// ends silently with it, so it never touches a freed target. `TweenManager` runs every playing
// tween once a frame; a `Sequence` runs the tweens put into it on its own timeline.
#pragma once

#include <functional>
#include <vector>

#include "engine/base/delegate.h"
#include "engine/base/object.h"
#include "engine/math/color.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"
#include "engine/tween/ease.h"

namespace velk {

class Sequence;

class VELK_REFLECT Tween : public Object {
 public:
  ~Tween() override;

  // Settings; each returns the tween for chaining. Changing them after the start is allowed but
  // only the delay's effect waits for the next restart.
  Tween* SetDelay(float seconds);
  /// `loops` cycles in all (-1: for ever; 0 and 1: once).
  Tween* SetLoops(int loops, LoopType type = LoopType::Restart);
  Tween* SetEase(Ease ease, float overshoot = kDefaultOvershoot, float period = 0.0f);
  /// Reads the unscaled frame step instead of the scaled one.
  Tween* SetUpdate(bool unscaledTime);
  /// Multiplies this tween's step.
  Tween* SetTimeScale(float scale);
  /// Off: the tween stays (paused, complete) after it finishes, so it can be played again.
  Tween* SetAutoKill(bool autoKill);

  // Callbacks. They may start, kill or change any tween, this one included.
  Tween* OnStart(Delegate<void()> callback);
  Tween* OnUpdate(Delegate<void()> callback);
  /// After each cycle.
  Tween* OnStepComplete(Delegate<void()> callback);
  Tween* OnComplete(Delegate<void()> callback);
  /// When played backwards back to the start.
  Tween* OnRewind(Delegate<void()> callback);
  Tween* OnKill(Delegate<void()> callback);

  // Control.
  void Play();
  void Pause();
  void PlayForward();
  void PlayBackward();
  /// Back to the start and playing forward; the delay runs again when `includeDelay`.
  void Restart(bool includeDelay = true);
  /// Ends the tween; `complete` first moves it to its end with the completion callbacks.
  void Kill(bool complete = false);
  /// Moves to the end (the end of every loop) and completes; ignored for endless loops.
  void Complete();
  /// Moves to `seconds` into the tween (loops included, delay not) without callbacks, then plays
  /// or pauses.
  void Goto(float seconds, bool andPlay = false);

  // State.
  /// False once killed (also when its owner is gone).
  bool IsActive() const;
  bool IsPlaying() const;
  bool IsComplete() const { return _complete; }
  bool IsBackwards() const { return _backwards; }
  float Delay() const { return _delay; }
  /// One cycle, or every loop when `includeLoops` (-1 for endless loops).
  float Duration(bool includeLoops = true) const;
  /// Seconds into the tween, loops included, delay not.
  float Elapsed() const { return _position; }
  int CompletedLoops() const;
  int Loops() const { return _loops; }
  LoopType GetLoopType() const { return _loopType; }
  bool InSequence() const { return _parent != nullptr; }

 protected:
  Tween(const Object* owner, float duration);

  /// Reads the start values; runs once, when the tween first leaves its delay.
  virtual void Startup() {}
  /// Shows cycle `cycle` at eased fraction `eased` (raw fraction `t`).
  virtual void Apply(int cycle, float eased, float t) = 0;
  void SetDuration(float seconds) { _duration = seconds < 0.0f ? 0.0f : seconds; }

  float _duration = 0.0f;
  Ease _ease = kDefaultEase;
  /// True while `Apply` runs for a move without callbacks.
  bool _silentApply = false;

 private:
  friend class TweenManager;
  friend class Sequence;

  bool OwnerGone() const { return _hasOwner && !_owner; }
  float Total() const;
  /// Advances by one frame step; false once the tween is finished with.
  void Step(float seconds);
  /// Puts the tween at `position` (clamped to [0, total]); fires callbacks unless silent.
  void MoveTo(float position, bool silent);
  void Fire(const Delegate<void()>& callback);
  void MarkKilled();
  /// Ends whatever the tween runs in turn (a sequence's tweens).
  virtual void KillChildren() {}

  Weak<Object> _owner;
  bool _hasOwner = false;
  Sequence* _parent = nullptr;
  float _delay = 0.0f;
  float _delayElapsed = 0.0f;
  int _loops = 1;
  LoopType _loopType = LoopType::Restart;
  float _overshoot = kDefaultOvershoot;
  float _period = 0.0f;
  bool _unscaled = false;
  float _timeScale = 1.0f;
  bool _autoKill = true;
  float _position = 0.0f;
  bool _started = false;
  bool _playing = true;
  bool _backwards = false;
  bool _complete = false;
  bool _killed = false;
  Delegate<void()> _onStart, _onUpdate, _onStep, _onComplete, _onRewind, _onKill;
};

namespace detail {
inline float TweenLerp(float a, float b, float t) { return a + (b - a) * t; }
inline Vector2 TweenLerp(Vector2 a, Vector2 b, float t) { return Vector2::LerpUnclamped(a, b, t); }
inline Vector3 TweenLerp(Vector3 a, Vector3 b, float t) { return Vector3::LerpUnclamped(a, b, t); }
inline Color TweenLerp(Color a, Color b, float t) { return Color::LerpUnclamped(a, b, t); }
inline Quaternion TweenLerp(Quaternion a, Quaternion b, float t) {
  return Quaternion::SlerpUnclamped(a, b, t);
}
// The start of cycle `cycle` of an incremental tween.
template <class T>
T TweenShift(T start, T end, int cycle) {
  return start + (end - start) * float(cycle);
}
Quaternion TweenShift(Quaternion start, Quaternion end, int cycle);
}  // namespace detail

/// A tween of one value of type `T` (float, Vector2, Vector3, Quaternion, Color).
template <class T>
class Tweener final : public Tween {
 public:
  using Getter = std::function<T()>;
  using Setter = std::function<void(T)>;

  Tweener(const Object* owner, Getter getter, Setter setter, T end, float duration)
      : Tween(owner, duration), _getter(std::move(getter)), _setter(std::move(setter)), _end(end) {}

  /// Starts from `from` instead of the value read at the start.
  Tweener* From(T from) {
    _start = from;
    _hasFrom = true;
    return this;
  }
  T StartValue() const { return _start; }
  T EndValue() const { return _end; }

 protected:
  void Startup() override {
    if (!_hasFrom && _getter) _start = _getter();
  }
  void Apply(int cycle, float eased, float) override {
    if (!_setter) return;
    T a = _start, b = _end;
    if (cycle > 0 && GetLoopType() == LoopType::Incremental) {
      a = detail::TweenShift(_start, _end, cycle);
      b = detail::TweenShift(_start, _end, cycle + 1);
    }
    _setter(detail::TweenLerp(a, b, eased));
  }

 private:
  Getter _getter;
  Setter _setter;
  T _start{};
  T _end;
  bool _hasFrom = false;
};

/// A timeline of tweens and callbacks. Tweens put into it are run by it alone; its own easing
/// (linear unless set) maps its time.
class VELK_REFLECT Sequence final : public Tween {
 public:
  /// After everything so far.
  Sequence* Append(Tween* tween);
  /// At `seconds` from the start; the sequence grows to fit.
  Sequence* Insert(float seconds, Tween* tween);
  /// At the start time of the last appended or inserted tween.
  Sequence* Join(Tween* tween);
  /// Before everything so far, moving it all later.
  Sequence* Prepend(Tween* tween);
  Sequence* AppendInterval(float seconds);
  Sequence* PrependInterval(float seconds);
  Sequence* AppendCallback(Delegate<void()> callback);
  Sequence* InsertCallback(float seconds, Delegate<void()> callback);

 protected:
  void Apply(int cycle, float eased, float t) override;
  void KillChildren() override;

 private:
  friend class Tween;
  friend class TweenManager;
  explicit Sequence(const Object* owner);
  struct Item {
    Ref<Tween> tween;
    Delegate<void()> callback;
    float start = 0.0f;
    float Span() const;
  };
  void Adopt(Tween* tween);
  void Grow(float end);
  void Shift(float seconds);
  /// Moves the timeline from `from` to `to`, running what lies between.
  void Show(float from, float to);

  std::vector<Item> _items;
  float _lastStart = 0.0f;
  float _shown = -1.0f;
  int _shownCycle = 0;
};

/// Runs the playing tweens. The frame loop calls `Update` after the scripts' `Update`.
class VELK_REFLECT TweenManager {
 public:
  /// Room reserved for this many tweens and sequences; more still fit.
  static void SetCapacity(int tweens, int sequences);
  static int TweenCapacity();
  static int SequenceCapacity();
  /// Scales every tween's step (after the frame clock's own scale).
  static void SetTimeScale(float scale);
  static float TimeScale();

  /// Advances every tween by one frame; tweens made during the pass begin on the next one.
  VELK_NATIVE static void Update(float deltaTime, float unscaledDeltaTime);
  /// Tweens and sequences running (not in a sequence, not killed).
  static int ActiveCount();
  /// Kills every tween (without completion); `owner` non-null: only that owner's.
  static int KillAll(const Object* owner = nullptr);
  /// Completes every tween of `owner`.
  static int CompleteAll(const Object* owner);

  // Tweens of values through closures, playing at once. `owner` may be null (the tween then
  // lives until it ends or is killed).
  VELK_NATIVE static Tweener<float>* To(const Object* owner, std::function<float()> getter,
                                        std::function<void(float)> setter, float end,
                                        float duration);
  VELK_NATIVE static Tweener<Vector2>* To(const Object* owner, std::function<Vector2()> getter,
                                          std::function<void(Vector2)> setter, Vector2 end,
                                          float duration);
  VELK_NATIVE static Tweener<Vector3>* To(const Object* owner, std::function<Vector3()> getter,
                                          std::function<void(Vector3)> setter, Vector3 end,
                                          float duration);
  VELK_NATIVE static Tweener<Quaternion>* To(const Object* owner,
                                             std::function<Quaternion()> getter,
                                             std::function<void(Quaternion)> setter, Quaternion end,
                                             float duration);
  VELK_NATIVE static Tweener<Color>* To(const Object* owner, std::function<Color()> getter,
                                        std::function<void(Color)> setter, Color end,
                                        float duration);
  static Sequence* MakeSequence(const Object* owner);

 private:
  friend class Tween;
  friend class Sequence;
  friend class WaypointTween;
  static void Add(Tween* tween);
  static void Remove(Tween* tween);
};

}  // namespace velk
