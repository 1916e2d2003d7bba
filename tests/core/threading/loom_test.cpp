/*
 * Drives Loom's main-thread queue by hand: the fixture supplies a fake game clock, and a frame is
 * one step of that clock followed by one Update. Actions append letters to a shared log, so its
 * spelling shows which ones ran and in what order.
 */
#include "core/threading/loom.h"

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <thread>

#include "core/time/clock.h"
#include "engine/base/log.h"

namespace {

struct LoomTest : ::testing::Test {
  void SetUp() override {
    Velk::Time::SetGameClock([this] { return now; });
    Loom::Initialize();
  }
  void TearDown() override {
    Loom::DestroyCurrent();
    Velk::Time::SetGameClock(nullptr);
    // The limit is static and outlives the fixture; one test lowers it to 1.
    Loom::maxThreads = 8;
  }
  void Frame(float dt) {
    now += dt;
    Loom::Current()->Update(dt);
  }
  Loom::Action Append(char c) {
    return [this, c] { log += c; };
  }
  double now = 10;
  std::string log;
};

TEST_F(LoomTest, ActionsFromAnotherThreadRunInOrderOnTheNextFrame) {
  std::thread producer([this] {
    for (char c : std::string("abcde"))
      Loom::QueueOnMainThread(Append(c));
  });
  // Joining first puts all five actions in the queue before the frame and keeps the log on one
  // thread.
  producer.join();
  EXPECT_EQ(log, "");
  Frame(0.016f);
  EXPECT_EQ(log, "abcde");
}

TEST_F(LoomTest, AnActionQueuedWhileRunningWaitsForTheNextFrame) {
  Loom::QueueOnMainThread([this] {
    log += 'a';
    Loom::QueueOnMainThread(Append('b'));
  });
  Frame(0.016f);
  EXPECT_EQ(log, "a");
  Frame(0.016f);
  EXPECT_EQ(log, "ab");
}

TEST_F(LoomTest, AThrowingActionIsLoggedAndTheBatchGoesOn) {
  velk::LogCapture capture;
  Loom::QueueOnMainThread([] { throw std::runtime_error("broken action"); });
  Loom::QueueOnMainThread(Append('b'));
  Frame(0.016f);
  EXPECT_EQ(log, "b");
  EXPECT_TRUE(capture.Contains("broken action", velk::LogLevel::Error));
  // A second frame would raise the error count to 2 if the failed action were still queued.
  Frame(0.016f);
  EXPECT_EQ(capture.Count(velk::LogLevel::Error), 1u);
}

TEST_F(LoomTest, AThrowingDelayedActionRunsOnce) {
  velk::LogCapture capture;
  int calls = 0;
  Loom::QueueOnMainThread(
      [&calls] {
        ++calls;
        throw std::runtime_error("broken delayed action");
      },
      0.1f);
  for (int i = 0; i < 5; ++i)
    Frame(0.3f);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(capture.Count(velk::LogLevel::Error), 1u);
  EXPECT_EQ(Loom::Current()->PendingCount(), 0u);
}

TEST_F(LoomTest, DelayedActionsWaitForTheWalkAndRunNewestFirst) {
  Loom::QueueOnMainThread(Append('a'), 0.1f);
  Loom::QueueOnMainThread(Append('b'), 0.1f);
  Loom::QueueOnMainThread(Append('n'), -1.0f);  // delayed, but due at once
  Loom::QueueOnMainThread(Append('z'), 5.0f);
  Frame(0.2f);  // 0.2 s accumulated: no walk yet
  EXPECT_EQ(log, "");
  // The total reaches 0.3 s and the delayed actions are walked: n, queued last of the due ones,
  // runs first, while z waits for its 5 s.
  Frame(0.1f);
  EXPECT_EQ(log, "nba");
  Frame(0.3f);
  EXPECT_EQ(log, "nba");
  Loom::DestroyCurrent();  // runs what is left, due or not
  EXPECT_EQ(log, "nbaz");
  EXPECT_EQ(Loom::TryCurrent(), nullptr);
}

TEST_F(LoomTest, WithoutALiveLoomActionsAreDropped) {
  Loom::Current()->OnDisable();
  Loom::QueueOnMainThread(Append('x'));
  EXPECT_EQ(Loom::TryCurrent(), nullptr);
  Loom::DestroyCurrent();
  // A fresh Loom must not inherit the x queued while none was live.
  Loom::Initialize();
  Frame(0.016f);
  EXPECT_EQ(log, "");
}

TEST_F(LoomTest, RunAsyncFallsBackToTheMainThreadAtTheLimit) {
  Loom::maxThreads = 1;
  std::promise<void> release;
  std::shared_future<void> gate = release.get_future().share();
  std::promise<std::thread::id> started;
  Loom::RunAsync([&started, gate] {
    started.set_value(std::this_thread::get_id());
    gate.wait();
  });
  // Waiting for the worker's id proves that the only slot is taken before the second RunAsync asks
  // for one.
  EXPECT_NE(started.get_future().get(), std::this_thread::get_id());
  std::thread::id ranOn;
  Loom::RunAsync([&ranOn] { ranOn = std::this_thread::get_id(); });
  Frame(0.016f);
  EXPECT_EQ(ranOn, std::this_thread::get_id());
  release.set_value();
  // The worker uses this test's locals, so the test may not return before it has finished.
  while (Loom::NumThreads() > 0)
    std::this_thread::yield();
}

}  // namespace
