/*
 * Runs work items on worker threads and their finish steps on the main thread. AddTask puts an
 * item in the task queue, a worker executes it and moves it to the done queue, and Tick runs its
 * finish step and keeps the emptied item for reuse. One mutex guards the three queues, the thread
 * list and the active flag; it is released while item code runs.
 */
#include "core/threading/thread_task_master.h"

#include <algorithm>

#include "core/logging/logger.h"

int32_t ThreadTaskMaster::SlaveCountFor(unsigned processors) {
  // The cast comes before the subtraction because hardware_concurrency may return 0: that gives
  // -1, raised to 1, where unsigned arithmetic would wrap. 8 processors give 7.
  return std::max(static_cast<int32_t>(processors) - 1, 1);
}

int32_t ThreadTaskMaster::SLAVE_COUNT() {
  static const int32_t count = SlaveCountFor(std::thread::hardware_concurrency());
  return count;
}

ThreadTaskMaster::~ThreadTaskMaster() { StopWorkers(); }

void ThreadTaskMaster::Start() {
  std::lock_guard lock(_lock);
  // A second Start adds no threads. Items added before Start stay queued until the workers exist.
  if (_isActive) return;
  _isActive = true;
  for (int i = 0; i < SLAVE_COUNT(); ++i)
    _slaves.emplace_back(&ThreadTaskMaster::WorkerLoop, this);
}

void ThreadTaskMaster::AddTask(SlaveFunc taskFunc, FinishFunc cb, float arg1) {
  {
    std::lock_guard lock(_lock);
    std::unique_ptr<Parallal::FixedTask> item;
    if (!_tempQueue.empty()) {
      item = std::move(_tempQueue.front());
      _tempQueue.pop_front();
      item->mainFunc = std::move(taskFunc);
      item->finishFunc = std::move(cb);
      item->arg1 = arg1;
      item->finished = false;
    } else {
      item = std::make_unique<Parallal::FixedTask>(std::move(taskFunc), std::move(cb), arg1);
    }
    _taskQueue.push_back(std::move(item));
  }
  _taskEvent.notify_one();
}

void ThreadTaskMaster::WorkerLoop() {
  for (;;) {
    std::unique_ptr<Parallal::Task> item;
    {
      std::unique_lock lock(_lock);
      _taskEvent.wait(lock, [this] { return !_isActive || !_taskQueue.empty(); });
      // Stopping takes precedence over waiting items, which stay in the queue.
      if (!_isActive) return;
      item = std::move(_taskQueue.front());
      _taskQueue.pop_front();
    }
    try {
      item->Execute();
    } catch (const std::exception& error) {
      Logger::LogError(std::string("work item failed: ") + error.what());
    } catch (...) {
      Logger::LogError("work item failed with an unknown exception");
    }
    // Set also after an exception, so a failed item still gets its finish step in Tick.
    item->finished = true;
    std::lock_guard lock(_lock);
    _doneQueue.push_back(std::move(item));
  }
}

void ThreadTaskMaster::Tick(float) {
  // Loops until the done queue is empty, so items that workers complete during this call are
  // handled too.
  for (;;) {
    std::unique_ptr<Parallal::Task> item;
    {
      std::lock_guard lock(_lock);
      if (_doneQueue.empty()) return;
      item = std::move(_doneQueue.front());
      _doneQueue.pop_front();
    }
    // An item whose finish step throws is not recycled; the exception leaves the tick.
    item->OnFinish();
    if (auto* fixed = dynamic_cast<Parallal::FixedTask*>(item.get())) {
      (void)item.release();  // back to the pool as `fixed`
      // Releases the captured objects before the lock is taken, so their destructors do not run
      // under it and the idle item holds nothing.
      fixed->mainFunc = nullptr;
      fixed->finishFunc = nullptr;
      std::lock_guard lock(_lock);
      _tempQueue.emplace_back(fixed);
    }
  }
}

void ThreadTaskMaster::End() {
  StopWorkers();
  ModuleManager<ThreadTaskMaster>::End();
}

void ThreadTaskMaster::Destroy() { StopWorkers(); }

void ThreadTaskMaster::StopWorkers() {
  std::vector<std::thread> slaves;
  {
    std::lock_guard lock(_lock);
    _isActive = false;
    // Taking the threads out leaves an empty list, so the repeated calls from End, Destroy and the
    // destructor join nothing twice.
    slaves.swap(_slaves);
  }
  _taskEvent.notify_all();
  // Workers finish their current item and leave; the queues outlive them.
  for (std::thread& slave : slaves) {
    // Joined without the lock, since a worker needs it to store its finished item and to see the
    // stop flag.
    if (slave.joinable()) slave.join();
  }
}

bool ThreadTaskMaster::IsActive() const {
  std::lock_guard lock(_lock);
  return _isActive;
}

size_t ThreadTaskMaster::WaitingCount() const {
  std::lock_guard lock(_lock);
  return _taskQueue.size();
}
