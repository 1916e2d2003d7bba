/*
 * Runs queued work items on worker threads and hands their completions to the thread that calls
 * `RunCompletions`. `Run` queues an item and may add a worker; `WorkerLoop` takes items in order,
 * runs them and pushes the completion, if there is one, to `_completions`. One mutex guards the
 * item queue, the worker list and the counters, and is released while an item runs.
 */
#include "engine/jobs/thread_pool.h"

#include <pthread.h>

#include <algorithm>

#include "engine/base/log.h"

namespace velk {
namespace {

void NameThisThread(std::string_view name) {
  // The kernel keeps 15 characters.
  const std::string shortName(name.substr(0, 15));
  // A longer name would make the call fail and leave the old name; the copy also supplies the
  // terminator that a string_view lacks.
  pthread_setname_np(pthread_self(), shortName.c_str());
}

std::mutex gSharedMutex;
ThreadPool* gShared = nullptr;

constexpr size_t kSharedMaxThreads = 64;

}  // namespace

ThreadPool::ThreadPool(size_t threads, size_t maxThreads, std::string_view name)
    : _maxThreads(std::max({threads, maxThreads, size_t(1)})), _name(name) {
  std::lock_guard lock(_mutex);
  _threads.reserve(_maxThreads);
  for (size_t i = 0; i < std::max(threads, size_t(1)); ++i)
    StartWorker();
}

// Called with the lock held.
void ThreadPool::StartWorker() {
  _threads.emplace_back([this](std::stop_token stop) {
    NameThisThread(_name);
    WorkerLoop(stop);
  });
}

ThreadPool::~ThreadPool() {
  {
    // Cleared before the stop request: the stop-aware wait still returns true while items are
    // queued, so the workers would otherwise run the whole backlog.
    std::lock_guard lock(_mutex);
    _items.clear();
  }
  std::vector<std::jthread> threads;
  {
    std::lock_guard lock(_mutex);
    threads.swap(_threads);
  }
  for (auto& thread : threads)
    thread.request_stop();
  _wake.notify_all();
  threads.clear();
}

size_t ThreadPool::DefaultThreadCount(unsigned processors) {
  // 8 processors give 7; 0, which the standard library reports when it can't tell, gives 1.
  return processors > 2 ? processors - 1 : 1;
}

ThreadPool& ThreadPool::Shared() {
  std::lock_guard lock(gSharedMutex);
  if (!gShared)
    gShared = new ThreadPool(DefaultThreadCount(std::thread::hardware_concurrency()),
                             kSharedMaxThreads, "velk-pool");
  return *gShared;
}

ThreadPool* ThreadPool::TryShared() {
  std::lock_guard lock(gSharedMutex);
  return gShared;
}

void ThreadPool::DestroyShared() {
  ThreadPool* pool = nullptr;
  {
    // Only the pointer is taken under the lock: deleting joins the workers, and an item still
    // running may itself call `Shared`.
    std::lock_guard lock(gSharedMutex);
    pool = std::exchange(gShared, nullptr);
  }
  delete pool;
}

void ThreadPool::Run(std::function<void()> work, std::function<void()> completion,
                     const Object* owner) {
  Item item;
  item.work = std::move(work);
  item.completion.step = std::move(completion);
  item.completion.owner = owner;
  item.completion.owned = owner != nullptr;
  {
    std::lock_guard lock(_mutex);
    _items.push_back(std::move(item));
    // A notified worker counts as idle until it wakes, so the queue length is compared: with 1
    // idle, a second item arriving before that adds a worker.
    if (_items.size() > _idleWorkers && _threads.size() < _maxThreads) StartWorker();
  }
  _wake.notify_one();
}

void ThreadPool::WorkerLoop(std::stop_token stop) {
  for (;;) {
    Item item;
    {
      std::unique_lock lock(_mutex);
      ++_idleWorkers;
      const bool got = _wake.wait(lock, stop, [this] { return !_items.empty(); });
      --_idleWorkers;
      if (!got) return;
      item = std::move(_items.front());
      _items.pop_front();
      ++_running;
    }
    try {
      if (item.work) item.work();
    } catch (const std::exception& error) {
      LogError("a pool work item failed: {}", error.what());
    } catch (...) {
      LogError("a pool work item failed with an unknown error");
    }
    // Pushed before `_running` drops, so that once `WaitIdle` returns the completions are already
    // there for `RunCompletions`.
    if (item.completion.step) _completions.Push(std::move(item.completion));
    {
      std::lock_guard lock(_mutex);
      --_running;
    }
    _drained.notify_all();
  }
}

size_t ThreadPool::RunCompletions() {
  size_t ran = 0;
  for (Completion& completion : _completions.Drain()) {
    // `owned` tells an item that never had an owner from one whose owner is gone; `owner` is null
    // in both.
    if (completion.owned && !completion.owner) continue;
    try {
      completion.step();
    } catch (const std::exception& error) {
      LogError("a pool completion failed: {}", error.what());
    } catch (...) {
      LogError("a pool completion failed with an unknown error");
    }
    ++ran;
  }
  return ran;
}

void ThreadPool::WaitIdle() {
  std::unique_lock lock(_mutex);
  _drained.wait(lock, [this] { return _items.empty() && _running == 0; });
}

size_t ThreadPool::ThreadCount() const {
  std::lock_guard lock(_mutex);
  return _threads.size();
}

size_t ThreadPool::BusyCount() const {
  std::lock_guard lock(_mutex);
  return _items.size() + _running;
}

Thread::Thread(std::string name, std::function<void(std::stop_token)> body)
    : _name(std::move(name)), _running(std::make_shared<std::atomic<bool>>(true)) {
  // The lambda captures copies and not `this`, so a `Thread` can be moved while its body runs.
  _thread = std::jthread(
      [name = _name, running = _running, body = std::move(body)](std::stop_token stop) {
        NameThisThread(name);
        try {
          body(stop);
        } catch (const std::exception& error) {
          LogError("thread {} ended with an error: {}", name, error.what());
        } catch (...) {
          LogError("thread {} ended with an unknown error", name);
        }
        running->store(false);
      });
}

}  // namespace velk
