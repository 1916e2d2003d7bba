// Routines: functions that run across frames. A routine is a C++ coroutine returning `Routine`; it
// hands its runner a wait with `co_yield` or `co_await` (both mean the same):
//
//   Routine Blink(Weak<Label> label) {
//     for (int i = 0; i < 3; ++i) {
//       label->SetVisible(false);
//       co_yield WaitForSeconds{0.2f};
//       label->SetVisible(true);
//       co_yield NextFrame{};
//     }
//   }
//
// A `RoutineRunner` starts routines (the first step runs inside `Start`), resumes them when their
// waits are over, and drops them silently when their owner is gone. An exception ends the routine
// and is logged. `Routine::Step` lets other code drive a routine by hand and see what it yields.
#pragma once

#include <atomic>
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/base/object.h"

namespace velk {

/// Resume on the next frame (also what `co_yield nullptr` means).
struct NextFrame {};
/// Resume after this frame was drawn.
struct EndOfFrame {};
/// Resume once this many seconds of scaled game time have passed. Holds no state of its own, so one
/// value can be shared by any number of routines.
struct WaitForSeconds {
  float seconds = 0.0f;
};
/// Resume once this many seconds of real time have passed (runs while the game is paused).
struct WaitForRealSeconds {
  float seconds = 0.0f;
};
/// Resume on the first frame on which the predicate is true.
struct WaitUntil {
  std::function<bool()> done;
};

/// Anything a routine can wait on by polling: downloads, loads, requests. `IsDone` is asked once a
/// frame on the main thread.
class Pollable {
 public:
  virtual ~Pollable() = default;
  virtual bool IsDone() const = 0;
};

/// Names a routine that a runner started, for `Stop`, `IsRunning` and waiting on it.
struct RoutineId {
  uint64_t value = 0;
  explicit operator bool() const { return value != 0; }
  friend bool operator==(RoutineId, RoutineId) = default;
};

/// A flag that one side raises and routines (or any other work) watch. Copies share the flag; a
/// default token is never cancelled.
class CancellationToken {
 public:
  CancellationToken() = default;
  bool IsCancellationRequested() const { return _flag && _flag->load(); }

 private:
  friend class CancellationSource;
  explicit CancellationToken(std::shared_ptr<std::atomic<bool>> flag) : _flag(std::move(flag)) {}
  std::shared_ptr<std::atomic<bool>> _flag;
};

/// Raises the flag of the tokens it hands out. Any thread may cancel.
class CancellationSource {
 public:
  CancellationSource() : _flag(std::make_shared<std::atomic<bool>>(false)) {}
  CancellationToken Token() const { return CancellationToken(_flag); }
  void Cancel() { _flag->store(true); }
  bool IsCancellationRequested() const { return _flag->load(); }

 private:
  std::shared_ptr<std::atomic<bool>> _flag;
};

class Yield;

/// A routine body. Move-only; destroying it ends the routine where it stands (its locals are
/// destroyed, nothing more runs).
class [[nodiscard]] Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  Routine(Routine&& other) noexcept : _handle(std::exchange(other._handle, nullptr)) {}
  Routine& operator=(Routine&& other) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();

  /// Runs the body to its next wait. True when it yielded one (see `Current`), false when the body
  /// has ended or there is none. An exception from the body ends it and leaves through here.
  bool Step();
  /// True when there is no body or it has ended.
  bool Done() const;
  /// What the body yielded last. Valid after `Step` returned true.
  Yield& Current();
  /// Moves out what the body yielded last (to forward it to another runner).
  Yield TakeCurrent();
  explicit operator bool() const { return _handle != nullptr; }

 private:
  explicit Routine(Handle handle) : _handle(handle) {}
  Handle _handle;
};

/// What a routine waits on.
class Yield {
 public:
  enum class Kind : uint8_t {
    NextFrame,
    EndOfFrame,
    Seconds,
    RealSeconds,
    Until,
    Poll,
    Nested,
    Running
  };

  Yield() = default;
  Yield(std::nullptr_t) {}
  Yield(NextFrame) {}
  Yield(EndOfFrame) : _kind(Kind::EndOfFrame) {}
  Yield(WaitForSeconds wait) : _kind(Kind::Seconds), _seconds(wait.seconds) {}
  Yield(WaitForRealSeconds wait) : _kind(Kind::RealSeconds), _seconds(wait.seconds) {}
  Yield(WaitUntil wait) : _kind(Kind::Until), _until(std::move(wait.done)) {}
  /// A nested routine: it runs in place of its caller until it ends.
  Yield(Routine&& nested) : _kind(Kind::Nested), _nested(std::move(nested)) {}
  /// A routine already running on the same runner: wait until it has ended.
  Yield(RoutineId running) : _kind(Kind::Running), _running(running) {}
  /// A pollable object, kept alive by the wait. A destroyed object counts as done.
  template <class T>
    requires std::is_base_of_v<Object, T> && std::is_base_of_v<Pollable, T>
  Yield(const Ref<T>& object)
      : _kind(Kind::Poll), _object(object), _poll(static_cast<const Pollable*>(object.Raw())) {}
  /// A pollable that is not an engine object.
  Yield(std::shared_ptr<const Pollable> poll)
      : _kind(Kind::Poll), _shared(std::move(poll)), _poll(_shared.get()) {}

  Kind GetKind() const { return _kind; }
  float Seconds() const { return _seconds; }
  Routine& Nested() { return _nested; }
  RoutineId Running() const { return _running; }
  /// For `Until` and `Poll`: whether the wait is over. A missing predicate or object is done.
  bool Satisfied() const;

 private:
  Kind _kind = Kind::NextFrame;
  float _seconds = 0.0f;
  std::function<bool()> _until;
  Routine _nested;
  RoutineId _running;
  Ref<Object> _object;
  std::shared_ptr<const Pollable> _shared;
  const Pollable* _poll = nullptr;
};

struct Routine::promise_type {
  Yield current;
  std::exception_ptr error;

  Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
  std::suspend_always initial_suspend() noexcept { return {}; }
  std::suspend_always final_suspend() noexcept { return {}; }
  void return_void() {}
  void unhandled_exception() { error = std::current_exception(); }

  template <class W>
    requires std::is_constructible_v<Yield, W&&>
  std::suspend_always yield_value(W&& wait) {
    current = Yield(std::forward<W>(wait));
    return {};
  }
  /// `co_await` of any wait is the same as `co_yield` of it.
  template <class W>
    requires std::is_constructible_v<Yield, W&&>
  std::suspend_always await_transform(W&& wait) {
    current = Yield(std::forward<W>(wait));
    return {};
  }
};

/// Runs routines for one host (a scene, a task manager). Main thread only. Routines started during
/// a pass first resume in a later pass; a routine stopped during a pass (also by itself) is dropped
/// when it next gets control back to the runner.
class RoutineRunner {
 public:
  RoutineRunner();
  ~RoutineRunner();
  RoutineRunner(const RoutineRunner&) = delete;
  RoutineRunner& operator=(const RoutineRunner&) = delete;

  /// Starts `routine` and runs its first step now. With an owner, the routine ends silently once
  /// the owner is destroyed; with a token, once it is cancelled (both are looked at whenever the
  /// routine would resume, and after each step). Returns its id; the id of a routine that ended in
  /// its first step is no longer running.
  RoutineId Start(Routine routine, const Object* owner = nullptr, CancellationToken token = {});
  /// Ends a routine (and the routines nested in it) without running any more of it. False when
  /// it was not running.
  bool Stop(RoutineId id);
  void StopAll();
  /// Ends every routine of `owner`.
  void StopAllOwnedBy(const Object* owner);
  bool IsRunning(RoutineId id) const;
  size_t Count() const;

  /// Resumes the routines whose wait is over: next frame, seconds, predicates, polls and routines
  /// waited on. Call once a frame, after the frame clock moved.
  void Update();
  /// Resumes the routines waiting for the end of the frame. Call once a frame after drawing.
  void EndOfFrame();

 private:
  struct Entry;
  static bool Abandoned(const Entry& entry);
  void Advance(Entry& entry);
  bool Ready(Entry& entry) const;
  void Drop(Entry& entry);
  void Compact();

  std::vector<std::unique_ptr<Entry>> _entries;
  uint64_t _nextId = 1;
  int _depth = 0;
};

}  // namespace velk
