/*
 * Drives a RoutineRunner through simulated frames on a manual clock and checks when routines
 * resume, finish or are ended from outside. Start runs a body up to its first wait; after that,
 * each Frame() advances the clock, lets Update() resume what is due and then lets EndOfFrame()
 * resume those waiting for it. The bodies are mostly lambdas that report through captured
 * counters, flags or _trace, and the checks between frames read those.
 */
#include "engine/base/routine.h"

#include <string>

#include <gtest/gtest.h>

#include "engine/base/clock.h"
#include "engine/base/error.h"
#include "engine/base/log.h"

namespace velk {
namespace {

class Owner : public Object {};

// A wait whose end the test decides: a routine that yields it stays suspended until done is set.
class Download : public Object, public Pollable {
 public:
  bool IsDone() const override { return done; }
  bool done = false;
};

// Sets a flag when the routine's frame is destroyed.
struct Sentinel {
  bool* destroyed;
  ~Sentinel() { *destroyed = true; }
};

class RoutineTest : public testing::Test {
 protected:
  void SetUp() override {
    Time::SetSource(&_clock);
    _maximumDelta = Time::MaximumDeltaTime();
    // Raised so that long frames such as Frame(2) count in full; a lower cap would cut the step
    // and leave waits unfinished.
    Time::SetMaximumDeltaTime(10);
  }
  void TearDown() override {
    ObjectHeap::FlushFrameEnd();
    Time::SetMaximumDeltaTime(_maximumDelta);
    // The source is a member of this fixture, so the global pointer must be dropped before the
    // fixture goes.
    Time::SetSource(nullptr);
  }
  // One frame of the main loop.
  void Frame(double seconds = 0.1) {
    _clock.Advance(seconds);
    Time::BeginFrame();
    _runner.Update();
    _runner.EndOfFrame();
  }

  ManualTimeSource _clock;
  float _maximumDelta = 0;
  RoutineRunner _runner;
  std::vector<std::string> _trace;
};

TEST_F(RoutineTest, RunsSynchronouslyUntilItsFirstWaitThenOncePerWait) {
  auto body = [this]() -> Routine {
    _trace.push_back("start");
    co_yield nullptr;
    _trace.push_back("frame");
    co_yield EndOfFrame{};
    _trace.push_back("end of frame");
    co_await WaitForSeconds{0.25f};
    _trace.push_back("seconds");
  };
  const RoutineId id = _runner.Start(body());
  EXPECT_EQ(_trace, (std::vector<std::string>{"start"}));
  Frame();
  EXPECT_EQ(_trace.size(), 3u) << "next frame, then the end of the same frame";
  Frame();
  Frame();
  EXPECT_EQ(_trace.size(), 3u);
  EXPECT_TRUE(_runner.IsRunning(id));
  // The 0.25 seconds began at the end of the first frame: 0.1 and 0.2 fall short, and this third
  // frame since then brings 0.3.
  Frame();
  EXPECT_EQ(_trace.back(), "seconds");
  EXPECT_FALSE(_runner.IsRunning(id));
  EXPECT_EQ(_runner.Count(), 0u);
}

TEST_F(RoutineTest, SharedWaitObjectsHoldNoState) {
  static const WaitForSeconds kOneSecond{1.0f};
  int done = 0;
  auto wait = [&]() -> Routine {
    co_yield kOneSecond;
    ++done;
  };
  _runner.Start(wait());
  Frame(0.5);
  // Starts half a second after the first on the same wait object, so it is due at 1.5 seconds and
  // the first at 1.0; a deadline kept in kOneSecond would mix them up.
  _runner.Start(wait());
  Frame(0.5);
  EXPECT_EQ(done, 1);
  Frame(0.5);
  EXPECT_EQ(done, 2);
}

TEST_F(RoutineTest, NestedRoutinesPollsAndPredicatesAndRunningRoutines) {
  auto inner = [this]() -> Routine {
    _trace.push_back("inner");
    co_yield nullptr;
    _trace.push_back("inner done");
  };
  auto download = MakeRef<Download>();
  bool flag = false;
  auto outer = [&, this]() -> Routine {
    co_yield inner();
    _trace.push_back("after inner");
    co_yield download;
    _trace.push_back("downloaded");
    co_yield WaitUntil{[&] { return flag; }};
    _trace.push_back("flag");
  };
  _runner.Start(outer());
  EXPECT_EQ(_trace, (std::vector<std::string>{"inner"}));
  // inner ends in this frame and outer goes on in the same one, without losing a frame to the
  // hand-over.
  Frame();
  EXPECT_EQ(_trace.back(), "after inner");
  Frame();
  Frame();
  EXPECT_EQ(_trace.back(), "after inner");
  download->done = true;
  Frame();
  EXPECT_EQ(_trace.back(), "downloaded");
  flag = true;
  Frame();
  EXPECT_EQ(_trace.back(), "flag");

  // The lambda object is gone after this statement, which the routine survives because nothing is
  // captured.
  const RoutineId slow = _runner.Start([]() -> Routine { co_yield WaitForSeconds{1}; }());
  bool waited = false;
  auto waiter = [&]() -> Routine {
    co_yield slow;
    waited = true;
  };
  _runner.Start(waiter());
  Frame(0.5);
  EXPECT_FALSE(waited);
  Frame(0.6);
  // slow ends at 1.1 seconds; the extra frame allows for a waiter that notices only in the next
  // one.
  Frame();
  EXPECT_TRUE(waited);
}

TEST_F(RoutineTest, OwnerDestroyedMidWaitEndsTheRoutineSilently) {
  LogCapture log;
  auto owner = MakeRef<Owner>();
  bool destroyed = false;
  bool resumed = false;
  // Coroutine lambdas keep their captures in the lambda object, so it must outlive the routine.
  auto waiting = [&]() -> Routine {
    Sentinel sentinel{&destroyed};
    co_yield WaitForSeconds{1};
    resumed = true;
  };
  _runner.Start(waiting(), owner.Get());
  Frame();
  owner->Destroy();
  // Well past the 1 second wait, so the routine would resume here if its owner were still alive.
  Frame(2);
  EXPECT_FALSE(resumed);
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(_runner.Count(), 0u);
  EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
  // A routine that destroys its own owner stops at its next wait.
  auto other = MakeRef<Owner>();
  int steps = 0;
  auto selfDestroying = [&]() -> Routine {
    ++steps;
    other->Destroy();
    co_yield nullptr;
    ++steps;
  };
  _runner.Start(selfDestroying(), other.Get());
  Frame();
  EXPECT_EQ(steps, 1);
}

TEST_F(RoutineTest, CancellationEndsTheRoutineAtItsNextResumption) {
  CancellationSource cancel;
  int steps = 0;
  auto body = [&]() -> Routine {
    for (;;) {
      ++steps;
      if (steps == 3) cancel.Cancel();
      co_yield nullptr;
    }
  };
  // steps is 1 after Start, 2 after the first frame and 3 in the second, where the token is
  // cancelled; the yield that follows is never resumed.
  const RoutineId id = _runner.Start(body(), nullptr, cancel.Token());
  Frame();
  EXPECT_TRUE(_runner.IsRunning(id));
  Frame();
  EXPECT_FALSE(_runner.IsRunning(id)) << "cancelled from inside its own step";
  Frame();
  EXPECT_EQ(steps, 3);
  // A token cancelled before the start: the routine never runs.
  EXPECT_FALSE(_runner.IsRunning(_runner.Start(body(), nullptr, cancel.Token())));
  EXPECT_EQ(steps, 3);
  EXPECT_FALSE(CancellationToken().IsCancellationRequested());
}

TEST_F(RoutineTest, AnExceptionEndsTheRoutineWithALog) {
  LogCapture log;
  bool destroyed = false;
  bool after = false;
  auto failing = [&]() -> Routine {
    Sentinel sentinel{&destroyed};
    co_yield nullptr;
    throw StateError("broken wall");
    after = true;
  };
  auto caller = [&]() -> Routine {
    // The exception from the nested routine ends this one as well, so the line after the wait is
    // not reached.
    co_yield failing();
    after = true;
  };
  const RoutineId id = _runner.Start(caller());
  Frame();
  EXPECT_TRUE(log.Contains("broken wall", LogLevel::Error));
  EXPECT_FALSE(_runner.IsRunning(id));
  EXPECT_TRUE(destroyed);
  EXPECT_FALSE(after);
}

TEST_F(RoutineTest, StoppingDuringAStepIsSafe) {
  // Set only once Start has returned, and the first step runs inside Start, so the body waits for
  // its second step to stop itself.
  RoutineId self;
  int steps = 0;
  auto stopsItself = [&]() -> Routine {
    for (;;) {
      ++steps;
      if (steps == 2) _runner.Stop(self);
      co_yield nullptr;
    }
  };
  self = _runner.Start(stopsItself());
  Frame();
  Frame();
  EXPECT_EQ(steps, 2);
  EXPECT_FALSE(_runner.IsRunning(self));
  // A routine that stops every routine, itself included, from inside a pass.
  int others = 0;
  auto counting = [&]() -> Routine {
    for (;;) {
      ++others;
      co_yield nullptr;
    }
  };
  auto stopsAll = [&]() -> Routine {
    co_yield nullptr;
    _runner.StopAll();
    co_yield nullptr;
  };
  // Started first, so it steps once in Start and once in the frame in which StopAll runs: others
  // ends at 2.
  _runner.Start(counting());
  _runner.Start(stopsAll());
  Frame();
  Frame();
  EXPECT_EQ(others, 2);
  EXPECT_EQ(_runner.Count(), 0u);
}

TEST_F(RoutineTest, RoutinesCanBeSteppedByHandAndTheirWaitsForwarded) {
  auto body = []() -> Routine {
    co_yield WaitForSeconds{0.5f};
    co_yield EndOfFrame{};
  };
  Routine routine = body();
  ASSERT_TRUE(routine.Step());
  EXPECT_EQ(routine.Current().GetKind(), Yield::Kind::Seconds);
  EXPECT_FLOAT_EQ(routine.Current().Seconds(), 0.5f);
  ASSERT_TRUE(routine.Step());
  EXPECT_EQ(routine.Current().GetKind(), Yield::Kind::EndOfFrame);
  EXPECT_FALSE(routine.Step());
  EXPECT_TRUE(routine.Done());
  EXPECT_FALSE(Routine().Step());

  // A driver that steps another routine and hands on what it yields keeps its waits working.
  int steps = 0;
  auto driven = [&]() -> Routine {
    ++steps;
    co_yield WaitForSeconds{1};
    ++steps;
  };
  // Taken by value, inner is moved into this coroutine's frame and lives as long as the driver
  // does.
  auto driver = [](Routine inner) -> Routine {
    while (inner.Step())
      co_yield inner.TakeCurrent();
  };
  _runner.Start(driver(driven()));
  EXPECT_EQ(steps, 1);
  Frame(0.5);
  EXPECT_EQ(steps, 1);
  Frame(0.6);
  EXPECT_EQ(steps, 2);
}

}  // namespace
}  // namespace velk
