// The main-thread action queue: any thread queues actions that the main thread runs once a frame,
// optionally after a delay in game time; `RunAsync` runs an action on the thread pool with at most
// `maxThreads` in flight and falls back to the main-thread queue beyond that. One live `Loom` at a
// time, owned by the class itself; destroying it runs what is still queued.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "engine/base/object.h"
#include "engine/reflect/macros.h"

/// Marks code meant for the main thread. Carries no behaviour.
struct MainThread {};
/// Marks code meant for a worker thread. Carries no behaviour.
struct SlaveThread {};

class VELK_REFLECT Loom : public velk::Object {
 public:
  using Action = std::function<void()>;

  struct DelayedQueueItem {
    float time = 0;
    Action action;
  };

  /// Limit of actions on the thread pool at once; settable, also from the scripts.
  static inline int32_t maxThreads = 8;

  /// Makes the live `Loom` unless one exists.
  static void Initialize();
  /// The live `Loom` (made when missing).
  VELK_PROPERTY static Loom* Current();
  /// The live `Loom`, or null; never makes one.
  VELK_NATIVE static Loom* TryCurrent();
  /// Actions on the thread pool now.
  static int32_t NumThreads() { return numThreads.load(); }

  /// Queues the action for the next frame's run; from any thread. Dropped when no `Loom` is live.
  VELK_NATIVE static void QueueOnMainThread(Action action);
  /// With a `time` other than 0 the action waits until that much game time has passed; this form
  /// reads the game clock and is for the main thread.
  VELK_NATIVE static void QueueOnMainThread(Action action, float time);
  /// Runs the action on the thread pool, or queues it for the main thread when `maxThreads` are
  /// already running.
  VELK_NATIVE static void RunAsync(Action a);

  /// The per-frame step: runs the immediate actions queued before it, and every 0.3 s of frame time
  /// the due delayed actions, newest first. An action that throws is logged and dropped; the rest
  /// of the batch still runs.
  VELK_NATIVE void Update(float frameTime);
  /// The component was disabled: queued actions are dropped from now on.
  VELK_NATIVE void OnDisable();
  /// Ends the live `Loom`: runs every queued action, delayed ones too, then forgets it.
  VELK_NATIVE static void DestroyCurrent();

  /// Queued immediate and delayed actions (for inspection).
  VELK_NATIVE size_t PendingCount();

 protected:
  void OnDestroy() override;

 private:
  static void RunAction(Action action);
  void RunBatch();
  static void RunGuarded(const Action& action);

  static inline std::atomic<int32_t> numThreads{0};

  std::mutex _actionsLock;
  std::vector<Action> _actions;
  std::vector<Action> _currentActions;
  std::mutex _delayedLock;
  std::vector<DelayedQueueItem> _delayed;
  float _lastCheckDelayTime = 0;
};
