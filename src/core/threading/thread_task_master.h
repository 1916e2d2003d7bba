// The worker pool for data-parallel work items: a fixed set of worker threads (processors - 1, at
// least 1) runs each item's `Execute`; the main thread runs its `OnFinish` in `Tick`. A module that
// the world scenes register; the pool owns its threads and joins them when it ends.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/threading/parallal_task.h"
#include "engine/base/object.h"
#include "engine/reflect/macros.h"

// TODO(core): derive from ModuleManager<ThreadTaskMaster> once the module host lands, so that Game
// calls Start, Tick and End; Instance/TryInstance/DestroyInstance then come from the base.
class VELK_REFLECT ThreadTaskMaster : public velk::Object {
 public:
  using SlaveFunc = Parallal::SlaveFunc;
  using FinishFunc = Parallal::FinishFunc;

  /// The worker-thread mode switch of the arm stress tool: false at start; while true, soldier
  /// groups skip their soldiers' tick.
  static inline bool isUSE_SLAVE = false;

  VELK_PROPERTY static ThreadTaskMaster& Instance();
  VELK_NATIVE static ThreadTaskMaster* TryInstance();
  /// Ends the pool (joining its workers); the next `Instance` makes a fresh one.
  VELK_NATIVE static void DestroyInstance();

  /// Number of worker threads: the larger of (processors - 1) and 1.
  static int32_t SLAVE_COUNT();
  VELK_NATIVE static int32_t SlaveCountFor(unsigned processors);

  /// Starts the workers.
  void Start();
  /// Queues a work item (reusing a finished one) and wakes a worker.
  VELK_NATIVE void AddTask(SlaveFunc taskFunc, FinishFunc cb, float arg1);
  /// Main thread, every frame: runs the finish step of every executed item.
  void Tick(float deltaTime);
  /// Stops the workers and waits for them; items still waiting are not executed.
  void End();
  void Dispose();

  VELK_NATIVE bool IsActive() const;
  /// Items waiting for a worker (for inspection).
  VELK_NATIVE size_t WaitingCount() const;

  VELK_NATIVE ThreadTaskMaster();
  ~ThreadTaskMaster() override;

 protected:
  void OnDestroy() override;

 private:
  void WorkerLoop();

  mutable std::mutex _lock;
  std::condition_variable _taskEvent;
  std::deque<std::unique_ptr<Parallal::Task>> _taskQueue;
  std::deque<std::unique_ptr<Parallal::Task>> _doneQueue;
  std::deque<std::unique_ptr<Parallal::FixedTask>> _tempQueue;
  std::vector<std::thread> _slaves;
  bool _isActive = false;
};
