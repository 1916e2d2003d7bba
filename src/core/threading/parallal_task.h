// Work items of the worker pool: `Execute` runs on a worker thread, `OnFinish` on the main thread.
#pragma once

#include <functional>

namespace Parallal {

class Task {
 public:
  virtual ~Task() = default;
  virtual void Execute() {}
  virtual void OnFinish() {}

  bool finished = false;
};

/// The work function of a pool item: takes one float.
using SlaveFunc = std::function<void(float)>;
/// The finish step of a pool item, on the main thread.
using FinishFunc = std::function<void()>;

/// The item that `ThreadTaskMaster::AddTask` makes; finished items are refilled and reused.
class FixedTask : public Task {
 public:
  FixedTask(SlaveFunc workFunc, FinishFunc finishCallback, float arg)
      : mainFunc(std::move(workFunc)), finishFunc(std::move(finishCallback)), arg1(arg) {}

  void Execute() override {
    if (mainFunc) mainFunc(arg1);
  }
  void OnFinish() override {
    if (finishFunc) finishFunc();
  }

  SlaveFunc mainFunc;
  FinishFunc finishFunc;
  float arg1 = 0;
};

/// A work item with one argument of any type.
template <class T>
class ThreadTask : public Task {
 public:
  ThreadTask(std::function<void(T)> workFunc, std::function<void()> finishCallback, T arg)
      : mainFunc(std::move(workFunc)),
        finishFunc(std::move(finishCallback)),
        arg1(std::move(arg)) {}

  void Execute() override {
    if (mainFunc) mainFunc(arg1);
  }
  void OnFinish() override {
    if (finishFunc) finishFunc();
  }

  std::function<void(T)> mainFunc;
  std::function<void()> finishFunc;
  T arg1;
};

}  // namespace Parallal
