/*
 * Checks three ways of keeping time, all without real waiting. The timer system reads a fake
 * realtime clock that tests move before calling Tick, the Timer kinds are stepped by plain deltas,
 * and GameTimeManager is fed by script hooks with the game clock as its fallback. The timer system
 * is shared between tests, so its fixture has to empty it each time.
 */
#include "core/time/timer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/time/clock.h"
#include "core/time/game_time_manager.h"
#include "core/time/timer_system.h"
#include "engine/base/error.h"
#include "engine/base/log.h"

namespace {

struct TimerSystemTest : ::testing::Test {
  void SetUp() override {
    Velk::Time::SetRealtimeClock([this] { return now; });
  }
  void TearDown() override {
    // Leave no timer behind for the next test.
    now += 1e6;
    // The jump makes leftover timers overdue, so this Tick fires them while the log they write to
    // still exists.
    TimerSystem::Instance().Tick(0);
    Velk::Time::SetRealtimeClock(nullptr);
  }
  TimerCallback Append(char name) {
    return TimerCallback::Closure(nullptr, [this, name] { log += name; });
  }
  double now = 100;
  std::string log;
  TimerSystem& timers = TimerSystem::Instance();
};

TEST_F(TimerSystemTest, IdsCountUpAndNullCallbacksAreRefused) {
  const int first = timers.DelaySeconds(0, Append('a'));
  EXPECT_EQ(timers.DelaySeconds(0, Append('b')), first + 1);
  velk::LogCapture capture;
  // A null callback is reported by id -1 and an error in the log, not by an exception.
  EXPECT_EQ(timers.DelaySeconds(1, nullptr), -1);
  EXPECT_TRUE(capture.Contains("callback is null", velk::LogLevel::Error));
}

TEST_F(TimerSystemTest, EqualDelaysFireInSchedulingOrderOnlyOnceDue) {
  timers.DelaySeconds(0.5f, Append('A'));
  timers.DelaySeconds(0.5f, Append('B'));
  timers.DelaySeconds(0.5f, Append('C'));
  timers.Tick(0);
  EXPECT_EQ(log, "");
  now += 0.5;  // not strictly past
  // 100 + 0.5 is exact in binary, so the clock equals the due time here, and a timer fires only
  // once that time is passed.
  timers.Tick(0);
  EXPECT_EQ(log, "");
  now += 0.01;
  timers.Tick(0);
  EXPECT_EQ(log, "ABC");
  now += 10;
  timers.Tick(0);
  EXPECT_EQ(log, "ABC");
}

TEST_F(TimerSystemTest, CancelledTimersNeverFire) {
  const int waiting = timers.DelaySeconds(0, Append('w'));
  // This timer is cancelled before any Tick has seen it; the one below is cancelled after a Tick.
  timers.DelTimer(waiting);
  const int active = timers.DelaySeconds(1, Append('x'));
  timers.Tick(0);
  // A callback that cancels a timer lower in the list stops it in the same tick.
  int victim = 0;
  // The closure holds victim by reference, so it sees the id assigned on the next line. With equal
  // delays the canceller, scheduled first, also runs first.
  timers.DelaySeconds(1, TimerCallback::Closure(nullptr, [&] { timers.DelTimer(victim); }));
  victim = timers.DelaySeconds(1, Append('v'));
  timers.DelTimer(active);
  // An unknown id is ignored.
  timers.DelTimer(999999);
  now += 5;
  timers.Tick(0);
  now += 5;
  timers.Tick(0);
  EXPECT_EQ(log, "");
}

TEST_F(TimerSystemTest, AThrowingCallbackIsGoneAfterItsTick) {
  int calls = 0;
  timers.DelaySeconds(0, TimerCallback::Closure(nullptr, [&] {
                        ++calls;
                        throw velk::StateError("boom");
                      }));
  now += 1;
  // The exception leaves Tick, yet the timer must already be gone or the next Tick would call it
  // again.
  EXPECT_THROW(timers.Tick(0), velk::StateError);
  now += 1;
  timers.Tick(0);
  EXPECT_EQ(calls, 1);
}

TEST_F(TimerSystemTest, ATimerScheduledByACallbackWaitsForTheNextTick) {
  timers.DelaySeconds(0, TimerCallback::Closure(nullptr, [&] {
                        log += 'a';
                        timers.DelaySeconds(0, Append('b'));
                      }));
  now += 1;
  timers.Tick(0);
  EXPECT_EQ(log, "a");
  now += 1;
  timers.Tick(0);
  EXPECT_EQ(log, "ab");
}

// Feeds equal steps and records which updates fired, so a whole schedule compares as one row of
// flags.
std::vector<bool> Ticks(Timer& timer, float step, int ticks) {
  std::vector<bool> fired;
  for (int i = 0; i < ticks; ++i)
    fired.push_back(timer.Update(step));
  return fired;
}

TEST(Timer, KindsFireAsScheduled) {
  // Overshoot is dropped at each firing: 3 x 0.4 = 1.2 passes the interval of 1 and counting
  // restarts from zero. If the extra 0.2 were kept, the third firing would come at 3.2, on the
  // eighth step and not the ninth.
  RepeatTimer repeat(0, 1);
  EXPECT_EQ(Ticks(repeat, 0.4f, 9),
            (std::vector<bool>{false, false, true, false, false, true, false, false, true}));
  // After a delay of 1 the timer reports for a duration of 2: at 1.5, 2, 2.5 and 3 s, but not at
  // exactly 1 s.
  DurationTimer duration(1, 2);
  EXPECT_EQ(Ticks(duration, 0.5f, 7),
            (std::vector<bool>{false, false, true, true, true, true, false}));
  EXPECT_TRUE(duration.IsOver());
  OnceTimer once(1);
  EXPECT_EQ(Ticks(once, 0.6f, 3), (std::vector<bool>{false, true, false}));
  // Once 0.5 s has passed, at 0.6, every further update fires.
  ForeverTimer forever(0.5f);
  EXPECT_EQ(Ticks(forever, 0.3f, 3), (std::vector<bool>{false, true, true}));
}

TEST(Timer, PauseResetAndRemaining) {
  OnceTimer once(2);
  once.Update(0.5f);
  once.Pause();
  EXPECT_FALSE(once.Update(5));
  // The 5 s given while paused do not count: 2 - 0.5 = 1.5.
  EXPECT_FLOAT_EQ(once.Remaining(), 1.5f);
  once.Resume();
  EXPECT_TRUE(once.Update(2));
  // 2.5 s have run against a length of 2, and the remainder stops at 0 instead of going negative.
  EXPECT_EQ(once.Remaining(), 0);
  once.Reset();
  EXPECT_FALSE(once.IsOver());
  EXPECT_FLOAT_EQ(once.Remaining(), 2);
}

}  // namespace

namespace {

struct GameTimeManagerTest : ::testing::Test {
  void SetUp() override {
    Velk::Time::SetGameClock([] { return 12.5; });
  }
  void TearDown() override {
    // The hooks refer to locals of the finished test body, so they are removed before anything
    // else happens here.
    GameTimeManager::SetScriptHooks(nullptr, nullptr);
    GameTimeManager::Instance()->Dispose();
    Velk::Time::SetGameClock(nullptr);
  }
};

TEST_F(GameTimeManagerTest, FallsBackToGameTimeUntilTheScriptsAnswer) {
  GameTimeManager& time = *GameTimeManager::Instance();
  // The fallback is the game clock in milliseconds: 12.5 s gives 12500.
  EXPECT_EQ(time.GetServerTime(), 12500.0);
  EXPECT_EQ(time.GetFormatUtcServerTime("yyyy"), "");
  EXPECT_EQ(time.GetCurNetWorkDelay(), 0);

  bool alive = true;
  bool fail = false;
  GameTimeManager::SetScriptHooks(
      [&]() -> std::optional<GameTimeManager::Handlers> {
        return GameTimeManager::Handlers{
            [&] {
              if (fail) throw velk::ScriptError("NetSystem.GetServerTime failed");
              return 1.7e12;
            },
            [](const std::string& format) { return "utc:" + format; },
            [&]() -> double {
              if (fail) throw velk::ScriptError("delay failed");
              return 42.0;
            }};
      },
      [&] { return alive; });
  time.Init();
  EXPECT_EQ(time.GetServerTime(), 1.7e12);
  EXPECT_EQ(time.GetFormatUtcServerTime("HH"), "utc:HH");
  EXPECT_EQ(time.GetCurNetWorkDelay(), 42.0);

  fail = true;
  velk::LogCapture capture;
  // The two getters treat a failing script differently: server time logs the error and falls back
  // to the game clock, while the network delay lets the exception out.
  EXPECT_EQ(time.GetServerTime(), 12500.0);
  EXPECT_TRUE(capture.Contains("GetServerTime failed", velk::LogLevel::Error));
  EXPECT_THROW(time.GetCurNetWorkDelay(), velk::ScriptError);
  alive = false;
  // The handler would still throw, so a result of 0 shows that it is not called once the scripts
  // are no longer alive.
  EXPECT_EQ(time.GetCurNetWorkDelay(), 0);
}

}  // namespace
