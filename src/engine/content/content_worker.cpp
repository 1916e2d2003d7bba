/*
 * Runs posted functions on a small set of detached threads that share one locked queue; the first
 * post starts them. Work is taken in the order it was posted, but with two threads a later piece
 * may finish before an earlier one.
 */
#include "engine/content/content_worker.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "engine/base/log.h"

namespace velk::detail {
namespace {

constexpr int kWorkerThreads = 2;

struct Workers {
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<std::function<void()>> queue;

  Workers() {
    for (int i = 0; i < kWorkerThreads; ++i)
      std::thread([this] { Run(); }).detach();
  }

  void Run() {
    for (;;) {
      std::function<void()> work;
      {
        std::unique_lock lock(mutex);
        wake.wait(lock, [this] { return !queue.empty(); });
        work = std::move(queue.front());
        queue.pop_front();
      }
      try {
        // Runs with the lock released, so that a long read holds up neither the other thread nor
        // those posting.
        work();
      } catch (const std::exception& e) {
        // An exception that left the thread's function would end the process; here it is logged
        // and the thread goes on to the next piece.
        LogError("content worker: {}", e.what());
      }
    }
  }
};

Workers& TheWorkers() {
  // Never destroyed: the threads may still wait on it while the process exits.
  static Workers* workers = new Workers;
  return *workers;
}

}  // namespace

void PostContentWork(std::function<void()> work) {
  Workers& workers = TheWorkers();
  {
    std::lock_guard lock(workers.mutex);
    workers.queue.push_back(std::move(work));
  }
  workers.wake.notify_one();
}

}  // namespace velk::detail
