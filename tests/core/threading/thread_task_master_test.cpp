/*
 * Exercises the worker pool from the main thread: work callbacks run on workers, and finish
 * callbacks run inside Tick on the thread that calls it. The pool is a shared instance, so a test
 * that obtains one also calls End, after which Instance supplies another.
 */
#include "core/threading/thread_task_master.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

#include "engine/base/log.h"

namespace {

TEST(ThreadTaskMaster, WorkerCountIsProcessorsLessOneButAtLeastOne) {
  EXPECT_EQ(ThreadTaskMaster::SlaveCountFor(0), 1);
  EXPECT_EQ(ThreadTaskMaster::SlaveCountFor(1), 1);
  EXPECT_EQ(ThreadTaskMaster::SlaveCountFor(8), 7);
  EXPECT_GE(ThreadTaskMaster::SLAVE_COUNT(), 1);
  EXPECT_FALSE(ThreadTaskMaster::isUSE_SLAVE);
}

TEST(ThreadTaskMaster, WorkRunsOnWorkersAndFinishesOnTheMainThread) {
  ThreadTaskMaster& pool = *ThreadTaskMaster::Instance();
  pool.Start();
  const auto main = std::this_thread::get_id();
  constexpr int kItems = 64;
  std::atomic<int> executed{0};
  std::atomic<bool> anyOnMain{false};
  std::atomic<float> sum{0};
  // A plain int is enough because finish callbacks run only inside Tick on this thread; the
  // atomics above are touched by workers.
  int finished = 0;
  velk::LogCapture capture;
  for (int i = 0; i < kItems; ++i) {
    pool.AddTask(
        [&, i](float arg) {
          if (std::this_thread::get_id() == main) anyOnMain = true;
          float expected = sum.load();
          // A failed exchange reloads expected, so the retry adds to the newest sum.
          while (!sum.compare_exchange_weak(expected, expected + arg)) {
          }
          ++executed;
          // The throw comes after the counting, and the item's finish callback must still arrive
          // or the loop below would never reach 64.
          if (i == 7) throw std::runtime_error("item seven failed");
        },
        [&] {
          EXPECT_EQ(std::this_thread::get_id(), main);
          ++finished;
        },
        1.0f);
  }
  while (finished < kItems) {
    pool.Tick(0.016f);
    std::this_thread::yield();
  }
  EXPECT_EQ(executed.load(), kItems);
  EXPECT_FALSE(anyOnMain.load());
  EXPECT_FLOAT_EQ(sum.load(), kItems);
  EXPECT_TRUE(capture.Contains("item seven failed", velk::LogLevel::Error));

  // Finished items are reused, and the pool still works after a throwing item.
  int again = 0;
  // An item without work still gets its finish callback.
  pool.AddTask(
      nullptr, [&] { ++again; }, 0);
  while (again == 0) {
    pool.Tick(0.016f);
    std::this_thread::yield();
  }
  pool.End();
  EXPECT_EQ(ThreadTaskMaster::TryInstance(), nullptr);
}

TEST(ThreadTaskMaster, EndJoinsTheWorkersAndLeavesWaitingItems) {
  ThreadTaskMaster& pool = *ThreadTaskMaster::Instance();
  // Not started: items wait.
  std::atomic<int> executed{0};
  for (int i = 0; i < 3; ++i)
    pool.AddTask([&](float) { ++executed; }, nullptr, 0);
  pool.End();
  // These reads rely on the pool object outliving End, although TryInstance no longer returns it.
  EXPECT_FALSE(pool.IsActive());
  EXPECT_EQ(pool.WaitingCount(), 3u);
  EXPECT_EQ(executed.load(), 0);
  EXPECT_EQ(ThreadTaskMaster::TryInstance(), nullptr);
  EXPECT_NE(ThreadTaskMaster::Instance(), &pool);
  ThreadTaskMaster::Instance()->End();
}

}  // namespace
