/*
 * Runs each task's routine inside a driver coroutine on one host component, which is created on
 * first use. `Task` owns the `TaskState`, while the state points back weakly, and the running
 * driver holds both. `Start` hands the driver to the host's runner, the flags in the state steer
 * it from then on, and its end travels through `TaskStateFinished` to the subscribers.
 */
#include "core/utility/task_manager.h"

#include "engine/scene/frame_loop.h"
#include "engine/scene/scene_object.h"

TaskManager& TaskManager::Host() {
  if (TaskManager* host = singleton.Get()) return *host;
  velk::SceneObject* object = velk::SceneObject::Create("TaskManager");
  object->KeepAcrossSceneLoads();
  TaskManager* host = object->AddComponent<TaskManager>();
  singleton = host;
  return *host;
}

velk::Ref<Task> TaskManager::CreateTask(velk::Routine routine,
                                        TaskState::FinishedHandler Finished) {
  Host();
  auto task = velk::MakeRef<Task>(std::move(routine));
  // Subscribed before `Start`, so that even a routine ending in its first step is reported.
  if (Finished.Body()) task->Finished += std::move(Finished);
  task->Start();
  return task;
}

void TaskManager::DestroyHost() {
  TaskManager* host = singleton.Get();
  if (!host) return;
  if (velk::SceneObject* object = host->GetSceneObject()) object->Destroy();
  singleton.Reset();
}

// `handle` is unused in the body, but as a coroutine parameter it lives in the frame and keeps the
// `Task` alive until the driver ends.
velk::Routine TaskManager::Drive(velk::Ref<TaskState> state, velk::Ref<velk::Object> handle) {
  (void)handle;
  velk::Routine routine = std::move(state->_routine);
  while (state->running) {
    if (state->paused) {
      // `running` is tested again after each paused frame, so a paused task can still be stopped.
      co_yield velk::NextFrame{};
      continue;
    }
    if (routine.Step()) {
      co_yield routine.TakeCurrent();
    } else {
      state->running = false;
    }
  }
  // Copied first: the handler may drop the last reference to the state.
  TaskState::FinishedHandler finished = state->Finished;
  finished(state->stopped);
}

void TaskManager::TaskState::Start() {
  running = true;
  Host()._runner.Start(Drive(velk::Ref<TaskState>(this), _handle.Lock()), this);
}

void TaskManager::TaskState::Stop() {
  stopped = true;
  running = false;
  _routine = velk::Routine();
}

void TaskManager::OnCreate() {
  velk::FrameLoop::Hook(velk::FramePhase::EndOfFrame) +=
      velk::Delegate<void()>(this, &TaskManager::EndOfFrame);
}

void TaskManager::Update() { _runner.Update(); }

void TaskManager::OnDestroy() {
  velk::FrameLoop::Hook(velk::FramePhase::EndOfFrame) -=
      velk::Delegate<void()>(this, &TaskManager::EndOfFrame);
  _runner.StopAll();
  unusedTaskQueue = {};
  velk::Component::OnDestroy();
}

Task::Task(velk::Routine routine)
    : taskState(velk::MakeRef<TaskManager::TaskState>(std::move(routine))) {
  taskState->Finished = TaskManager::TaskState::FinishedHandler(this, &Task::TaskStateFinished);
  taskState->_handle = velk::Weak<velk::Object>(this);
}

void Task::Stop(velk::RoutineId enumerator) {
  Stop();
  if (TaskManager* host = TaskManager::TryInstance()) host->StopRoutine(enumerator);
}

void Task::TaskStateFinished(bool manual) {
  // A subscriber may drop its own reference; this one keeps the members valid for the line after
  // it.
  velk::Ref<Task> keep(this);
  Finished(manual);
  TaskManager::RecyleTask(*taskState);
}
