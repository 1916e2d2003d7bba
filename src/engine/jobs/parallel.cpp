/*
 * Runs loops and jobs on TBB. Loops split their range into batches and block until those are done;
 * jobs are enqueued into one arena and tracked by a shared state that their handles point to. When
 * a job ends, `Finish` marks the state finished, wakes threads blocked in `Complete` and runs the
 * stored continuations, which is how a dependent job gets submitted. Errors stay in the state
 * until `Complete` rethrows them, so a failed job still releases the jobs that depend on it.
 */
#include "engine/jobs/parallel.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

#include <tbb/blocked_range.h>
#include <tbb/info.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

namespace velk {

struct JobHandle::State {
  std::mutex mutex;
  std::condition_variable finishedChanged;
  bool finished = false;
  std::exception_ptr error;
  // What runs once this job has finished (dependent jobs being submitted).
  std::vector<std::function<void()>> continuations;
  // Jobs that `Complete` waits for first.
  std::vector<JobHandle> dependencies;
  std::atomic<int> pending{0};
};

namespace {

tbb::task_arena& Arena() {
  // Never deleted, so a job that is still running at process exit does not find the arena
  // destroyed.
  static tbb::task_arena* arena = new tbb::task_arena();
  return *arena;
}

}  // namespace

void JobHandle::Finish(const std::shared_ptr<State>& state) {
  std::vector<std::function<void()>> continuations;
  {
    // One lock covers the flag and the swap, so `OnFinished` either gets its continuation into the
    // list taken here or sees `finished` and runs it itself. The list then runs unlocked, since a
    // continuation may lock another state.
    std::lock_guard lock(state->mutex);
    state->finished = true;
    continuations.swap(state->continuations);
  }
  state->finishedChanged.notify_all();
  for (auto& continuation : continuations)
    continuation();
}

void JobHandle::OnFinished(std::function<void()> continuation) const {
  if (_state) {
    std::unique_lock lock(_state->mutex);
    if (!_state->finished) {
      _state->continuations.push_back(std::move(continuation));
      return;
    }
  }
  continuation();
}

void ParallelForBatches(size_t count, size_t batchSize, FunctionRef<void(size_t, size_t)> body) {
  if (count == 0) return;
  if (batchSize == 0) batchSize = 1;
  // Rounds up: 10 indices in batches of 4 give (10 + 3) / 4 = 3 batches, [0, 4), [4, 8) and [8,
  // 10).
  const size_t batches = (count + batchSize - 1) / batchSize;
  if (batches == 1) {
    body(0, count);
    return;
  }
  tbb::parallel_for(
      tbb::blocked_range<size_t>(0, batches, 1),
      [&](const tbb::blocked_range<size_t>& range) {
        for (size_t batch = range.begin(); batch != range.end(); ++batch) {
          const size_t begin = batch * batchSize;
          body(begin, std::min(count, begin + batchSize));
        }
      },
      tbb::simple_partitioner());
}

void ParallelFor(size_t count, size_t batchSize, FunctionRef<void(size_t)> body) {
  ParallelForBatches(count, batchSize, [&](size_t begin, size_t end) {
    for (size_t i = begin; i < end; ++i)
      body(i);
  });
}

size_t ParallelConcurrency() { return size_t(tbb::info::default_concurrency()); }

JobHandle Schedule(std::function<void()> work, JobHandle dependsOn) {
  JobHandle handle;
  auto state = std::make_shared<JobHandle::State>();
  handle._state = state;
  if (dependsOn) state->dependencies.push_back(dependsOn);
  // A job that depends on another is submitted when that one finishes, so that no worker ever
  // blocks waiting for another job.
  dependsOn.OnFinished([state, work = std::move(work)]() mutable {
    Arena().enqueue([state, work = std::move(work)] {
      try {
        if (work) work();
      } catch (...) {
        // Written without the lock: `Finish` locks the mutex next, and `Complete` reads the error
        // only after it has seen `finished` under that mutex.
        state->error = std::current_exception();
      }
      JobHandle::Finish(state);
    });
  });
  return handle;
}

JobHandle ScheduleParallelFor(size_t count, size_t batchSize,
                              std::function<void(size_t, size_t)> body, JobHandle dependsOn) {
  return Schedule(
      [count, batchSize, body = std::move(body)] {
        ParallelForBatches(count, batchSize, [&](size_t begin, size_t end) { body(begin, end); });
      },
      std::move(dependsOn));
}

void JobHandle::Complete() {
  if (!_state) return;
  std::exception_ptr error;
  {
    std::unique_lock lock(_state->mutex);
    _state->finishedChanged.wait(lock, [this] { return _state->finished; });
    error = std::exchange(_state->error, nullptr);
  }
  // A job's own error comes first; then those of the jobs it was combined from.
  for (JobHandle& dependency : _state->dependencies) {
    if (!error) {
      try {
        dependency.Complete();
      } catch (...) {
        error = std::current_exception();
      }
    }
  }
  if (error) std::rethrow_exception(error);
}

bool JobHandle::IsCompleted() const {
  if (!_state) return true;
  std::lock_guard lock(_state->mutex);
  return _state->finished;
}

JobHandle JobHandle::Combine(JobHandle a, JobHandle b) {
  JobHandle handle;
  auto state = std::make_shared<State>();
  handle._state = state;
  state->pending = 2;
  state->dependencies = {a, b};
  // An empty handle counts down at once; `pending` is 2 before either part is attached, so the
  // state can't finish early.
  for (const JobHandle& part : {a, b}) {
    part.OnFinished([state] {
      if (state->pending.fetch_sub(1) == 1) Finish(state);
    });
  }
  return handle;
}

}  // namespace velk
