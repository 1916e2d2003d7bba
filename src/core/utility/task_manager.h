// Resumable routines with stop, pause and a finish notification, all run by one persistent host
// component on the scene object "TaskManager". Downloads, start-up checks, SDK requests and map
// effects start their routines through `TaskManager::CreateTask`; the caller keeps the `Task`.
#pragma once

#include <queue>

#include "engine/base/delegate.h"
#include "engine/base/object.h"
#include "engine/base/routine.h"
#include "engine/scene/component.h"

class Task;

class TaskManager : public velk::Component {
 public:
  /// One running routine and its flags.
  class TaskState : public velk::Object {
   public:
    using FinishedHandler = velk::Delegate<void(bool)>;

    explicit TaskState(velk::Routine routine) : _routine(std::move(routine)) {}

    /// Called once with `manual` = true when the routine ended through `Stop`.
    FinishedHandler Finished;

    bool Running() const { return running; }
    bool Paused() const { return paused; }
    void Pause() { paused = true; }
    void Unpause() { paused = false; }
    /// Starts the driver on the host.
    void Start();
    /// Stops at the driver's next step, which reports `Finished(true)`.
    void Stop();
    /// Replaces the routine; a driver already started keeps the one it began with.
    void ChangeTask(velk::Routine routine) { _routine = std::move(routine); }

   private:
    friend class TaskManager;
    friend class Task;
    velk::Routine _routine;
    // The task handle, kept alive by the driver while it runs.
    velk::Weak<velk::Object> _handle;
    bool running = false;
    bool paused = false;
    bool stopped = false;
  };

  /// Creates the host when there is none, starts `routine` at once and returns its handle.
  static velk::Ref<Task> CreateTask(velk::Routine routine,
                                    TaskState::FinishedHandler Finished = nullptr);
  /// The host, or null.
  static TaskManager* TryInstance() { return singleton.Get(); }
  /// Destroys the host's object: its routines stop without reporting.
  static void DestroyHost();

  /// A wait until the end of the current frame, and one of a second of game time.
  inline static const velk::EndOfFrame EndFrame{};
  inline static const velk::WaitForSeconds WaitOneSecond{1.0f};

  /// Ends a finished task's state: its routine goes and no driver runs it again.
  static void RecyleTask(TaskState& state) { state.Stop(); }

  /// Stops an engine routine that the host runs.
  void StopRoutine(velk::RoutineId id) { _runner.Stop(id); }
  size_t RunningCount() const { return _runner.Count(); }

 protected:
  void OnCreate() override;
  void Update() override;
  void OnDestroy() override;

 private:
  static TaskManager& Host();
  static velk::Routine Drive(velk::Ref<TaskState> state, velk::Ref<velk::Object> handle);
  void EndOfFrame() { _runner.EndOfFrame(); }

  inline static velk::Weak<TaskManager> singleton;
  velk::RoutineRunner _runner;
  // Tasks are not pooled; the queue stays empty and is cleared with the host.
  std::queue<velk::Ref<Task>> unusedTaskQueue;
};

/// The handle of a task: its flags and its finish subscribers.
class Task : public velk::Object {
 public:
  using FinishedHandler = velk::Delegate<void(bool)>;

  explicit Task(velk::Routine routine);

  bool Running() const { return taskState->Running(); }
  bool Paused() const { return taskState->Paused(); }
  void Start() { taskState->Start(); }
  void Stop() { taskState->Stop(); }
  /// As `Stop`, and the host stops the given engine routine too.
  void Stop(velk::RoutineId enumerator);
  void Pause() { taskState->Pause(); }
  void Unpause() { taskState->Unpause(); }

  velk::MulticastDelegate<void(bool)> Finished;
  TaskManager::TaskState& State() { return *taskState; }

 private:
  void TaskStateFinished(bool manual);

  velk::Ref<TaskManager::TaskState> taskState;
};
