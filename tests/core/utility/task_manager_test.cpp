/*
 * Steps a small counting routine through TaskManager one frame at a time and checks when the
 * finished handler runs and with which flag. CreateTask runs the routine up to its first yield at
 * once; each later tick resumes it by one step. A handler gets false when the routine ran out and
 * true when the task was stopped.
 */
#include "core/utility/task_manager.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/base/clock.h"
#include "engine/scene/frame_loop.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/scene_object.h"

namespace {

// Adds one per yield and one more at the end, so three yields count to 4. The counter is held by
// pointer and must outlive the routine.
velk::Routine Count(int* steps, int yields) {
  for (int i = 0; i < yields; ++i) {
    ++*steps;
    co_yield velk::NextFrame{};
  }
  ++*steps;
}

struct TaskManagerTest : ::testing::Test {
  void SetUp() override { velk::Time::SetFixedStep(1.0f / 30.0f); }
  void TearDown() override {
    TaskManager::DestroyHost();
    velk::SceneManager::Reset();
    velk::Time::SetFixedStep(0.0f);
    velk::ObjectHeap::FlushFrameEnd();
  }
  // The handler writes into this fixture, so TearDown ends the host, and with it the running
  // routines, while the fixture still exists.
  Task::FinishedHandler Record() {
    return Task::FinishedHandler::Closure(nullptr,
                                          [this](bool manual) { reports.push_back(manual); });
  }
  std::vector<bool> reports;
};

TEST_F(TaskManagerTest, FinishesOnTheStepAfterTheLastYield) {
  int steps = 0;
  velk::Ref<Task> task = TaskManager::CreateTask(Count(&steps, 3), Record());
  EXPECT_TRUE(task->Running());
  EXPECT_EQ(steps, 1);  // the first step runs inside CreateTask
  velk::FrameLoop::Tick();
  velk::FrameLoop::Tick();
  EXPECT_TRUE(reports.empty());
  // Step 1 ran at creation, so the third tick takes step 4, ends the routine and reports in the
  // same frame.
  velk::FrameLoop::Tick();
  EXPECT_EQ(steps, 4);
  EXPECT_EQ(reports, std::vector<bool>{false});
  EXPECT_FALSE(task->Running());
  velk::FrameLoop::Tick();
  EXPECT_EQ(reports.size(), 1u);
}

TEST_F(TaskManagerTest, StopReportsOnceAndPauseHoldsTheRoutine) {
  int steps = 0;
  velk::Ref<Task> task = TaskManager::CreateTask(Count(&steps, 10), Record());
  task->Pause();
  for (int i = 0; i < 5; ++i)
    velk::FrameLoop::Tick();
  EXPECT_EQ(steps, 1);
  task->Unpause();
  velk::FrameLoop::Tick();
  EXPECT_EQ(steps, 2);
  task->Stop();
  // Stop only marks the end: the report comes with the next tick, once, and the routine takes no
  // further step.
  EXPECT_TRUE(reports.empty());
  velk::FrameLoop::Tick();
  velk::FrameLoop::Tick();
  EXPECT_EQ(reports, std::vector<bool>{true});
  EXPECT_EQ(steps, 2);
}

TEST_F(TaskManagerTest, OneHostForAllTasksAndNullRoutinesFinish) {
  // The caller need not keep the handle: the task lives until it has reported.
  TaskManager::CreateTask(velk::Routine(), Record());
  // An empty routine has nothing to wait for, so its report arrives before CreateTask returns.
  EXPECT_EQ(reports, std::vector<bool>{false});
  int steps = 0;
  velk::Ref<Task> second = TaskManager::CreateTask(Count(&steps, 2), Record());
  EXPECT_EQ(velk::SceneObject::FindObjectsOfType<TaskManager>().size(), 1u);
  EXPECT_EQ(TaskManager::TryInstance()->GetSceneObject()->GetName(), "TaskManager");

  // Ending the host stops its routines without reports.
  TaskManager::DestroyHost();
  velk::FrameLoop::Tick();
  EXPECT_EQ(reports.size(), 1u);
  EXPECT_EQ(TaskManager::TryInstance(), nullptr);
}

}  // namespace
