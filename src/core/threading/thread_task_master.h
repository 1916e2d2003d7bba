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

#include "core/framework/manager_base.h"
#include "core/threading/parallal_task.h"
#include "engine/reflect/macros.h"

class VELK_REFLECT ThreadTaskMaster : public ModuleManager<ThreadTaskMaster> {
 public:
  using SlaveFunc = Parallal::SlaveFunc;
  using FinishFunc = Parallal::FinishFunc;

  /// The worker-thread mode switch of the arm stress tool: false at start; while true, soldier
  /// groups skip their soldiers' tick.
  static inline bool isUSE_SLAVE = false;

  /// Number of worker threads: the larger of (processors - 1) and 1.
  static int32_t SLAVE_COUNT();
  VELK_NATIVE static int32_t SlaveCountFor(unsigned processors);

  /// Module start: starts the workers.
  void Start() override;
  /// Queues a work item (reusing a finished one) and wakes a worker.
  VELK_NATIVE void AddTask(SlaveFunc taskFunc, FinishFunc cb, float arg1);
  /// Main thread, every frame: runs the finish step of every executed item.
  void Tick(float deltaTime) override;
  /// Module end: stops the workers and waits for them (items still waiting are not executed),
  /// then ends the manager; the next `Instance` makes a fresh pool.
  void End() override;

  VELK_NATIVE bool IsActive() const;
  /// Items waiting for a worker (for inspection).
  VELK_NATIVE size_t WaitingCount() const;

  ~ThreadTaskMaster() override;

 protected:
  /// Teardown when the manager ends: the workers stop and are joined before the queues go.
  void Destroy() override;

 private:
  friend class ManagerBase<ThreadTaskMaster>;
  ThreadTaskMaster() = default;

  void StopWorkers();
  void WorkerLoop();

  mutable std::mutex _lock;
  std::condition_variable _taskEvent;
  std::deque<std::unique_ptr<Parallal::Task>> _taskQueue;
  std::deque<std::unique_ptr<Parallal::Task>> _doneQueue;
  std::deque<std::unique_ptr<Parallal::FixedTask>> _tempQueue;
  std::vector<std::thread> _slaves;
  bool _isActive = false;
};
