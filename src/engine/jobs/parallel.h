// Data-parallel loops on the shared worker threads. The calls return when every index has run, so
// a job scheduled in a frame is joined within it. Work split into batches of consecutive indices;
// each batch runs in ascending order on one thread, which lets a caller keep per-batch state.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>

#include "engine/jobs/function_ref.h"

namespace velk {

/// Calls `body(begin, end)` for consecutive batches of [0, count) of `batchSize` indices (the last
/// may be shorter), in parallel. The first exception thrown by a batch is rethrown here after the
/// others finished or were skipped. A batch size of 0 means 1.
void ParallelForBatches(size_t count, size_t batchSize, FunctionRef<void(size_t, size_t)> body);

/// Calls `body(i)` for every i in [0, count), batch by batch as `ParallelForBatches` does.
void ParallelFor(size_t count, size_t batchSize, FunctionRef<void(size_t)> body);

/// The number of threads that parallel loops use, the calling thread included.
size_t ParallelConcurrency();

class JobHandle;

/// Runs `work` on a worker thread once `dependsOn` has completed.
JobHandle Schedule(std::function<void()> work, JobHandle dependsOn);
/// `ParallelForBatches` as a job: returns at once; `Complete` joins it.
JobHandle ScheduleParallelFor(size_t count, size_t batchSize,
                              std::function<void(size_t, size_t)> body, JobHandle dependsOn);

/// A job running on the worker threads. `Complete` waits for it (and rethrows what it threw). Wait
/// from the thread that schedules, not from inside a job. Dropping every handle lets the job run
/// on unobserved.
class JobHandle {
 public:
  JobHandle() = default;
  /// Waits for the job (a scheduled job starts only after its dependency finished). Rethrows the
  /// job's exception once.
  void Complete();
  /// True when the job has finished (or there is none).
  bool IsCompleted() const;
  explicit operator bool() const { return _state != nullptr; }

  /// A handle that completes when both have.
  static JobHandle Combine(JobHandle a, JobHandle b);

 private:
  struct State;
  static void Finish(const std::shared_ptr<State>& state);
  /// Runs `continuation` once the job has finished (at once when it has).
  void OnFinished(std::function<void()> continuation) const;
  friend JobHandle ScheduleParallelFor(size_t, size_t, std::function<void(size_t, size_t)>,
                                       JobHandle);
  friend JobHandle Schedule(std::function<void()>, JobHandle);
  std::shared_ptr<State> _state;
};

}  // namespace velk
