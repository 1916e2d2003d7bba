// Worker threads for work items that take a while (unpacking, file and socket waits), and named
// long-running threads. A pool item may carry a completion step that runs on the main thread in
// `RunCompletions`, once a frame; it is skipped when the item's owner is gone by then.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/base/object.h"
#include "engine/jobs/concurrent.h"

namespace velk {

class ThreadPool {
 public:
  /// Starts `threads` workers (at least 1). When an item arrives while every worker is busy, the
  /// pool adds workers up to `maxThreads`, so that items that block (socket waits) cannot starve
  /// the others.
  explicit ThreadPool(size_t threads, size_t maxThreads = 0, std::string_view name = "velk-pool");
  /// Lets each worker finish its current item, drops the items still waiting, and joins.
  ~ThreadPool();
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;

  /// The process-wide pool (processors - 1 workers, at least 1, growing to 64), made on first use.
  static ThreadPool& Shared();
  /// The shared pool if it exists, for teardown.
  static ThreadPool* TryShared();
  /// Ends the shared pool (as the destructor does); the next `Shared` makes a fresh one.
  static void DestroyShared();
  /// Worker count for a machine with this many processors.
  static size_t DefaultThreadCount(unsigned processors);

  /// Runs `work` on a worker. An exception from it is logged, and the completion still runs. With
  /// an owner, the completion is skipped once the owner is destroyed.
  void Run(std::function<void()> work, std::function<void()> completion = {},
           const Object* owner = nullptr);
  /// Main thread: runs the completions of the items finished so far, in the order they finished.
  /// An exception from one is logged and the rest still run. Returns how many ran.
  size_t RunCompletions();
  /// Blocks until no item is waiting or running (shutdown, tests).
  void WaitIdle();

  size_t ThreadCount() const;
  /// Items waiting for a worker or running.
  size_t BusyCount() const;

 private:
  struct Completion {
    std::function<void()> step;
    Weak<const Object> owner;
    bool owned = false;
  };
  struct Item {
    std::function<void()> work;
    Completion completion;
  };

  void StartWorker();
  void WorkerLoop(std::stop_token stop);

  mutable std::mutex _mutex;
  std::condition_variable_any _wake;
  std::condition_variable _drained;
  std::deque<Item> _items;
  size_t _running = 0;
  size_t _idleWorkers = 0;
  size_t _maxThreads = 1;
  std::string _name;
  ConcurrentQueue<Completion> _completions;
  std::vector<std::jthread> _threads;
};

/// A named long-running thread. Destroying it asks it to stop and joins it; the body should watch
/// its stop token. An exception that leaves the body is logged.
class Thread {
 public:
  Thread() = default;
  Thread(std::string name, std::function<void(std::stop_token)> body);
  Thread(Thread&&) noexcept = default;
  Thread& operator=(Thread&&) noexcept = default;
  ~Thread() = default;

  void RequestStop() { _thread.request_stop(); }
  void Join() {
    if (_thread.joinable()) _thread.join();
  }
  bool Joinable() const { return _thread.joinable(); }
  /// True while the body has not returned.
  bool IsRunning() const { return _running && _running->load(); }
  const std::string& Name() const { return _name; }

 private:
  std::string _name;
  std::shared_ptr<std::atomic<bool>> _running;
  std::jthread _thread;
};

}  // namespace velk
