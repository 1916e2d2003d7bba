/*
 * Each reader copies the installed function under the mutex and calls the copy after letting go of
 * it, so a replacement clock may call back into these functions without a deadlock.
 */
#include "core/time/clock.h"

#include <mutex>

#include "engine/base/clock.h"

namespace Velk::Time {
namespace {

struct Clocks {
  std::mutex mutex;
  ClockFn realtime;
  ClockFn game;
};

// Built on first use, so a clock can be installed even during static initialisation.
Clocks& State() {
  static Clocks clocks;
  return clocks;
}

}  // namespace

double RealtimeSinceStartup() {
  auto& state = State();
  ClockFn clock;
  {
    std::lock_guard lock(state.mutex);
    clock = state.realtime;
  }
  if (clock) return clock();
  return velk::Time::RealtimeSinceStartupAsDouble();
}

double GameTime() {
  auto& state = State();
  ClockFn clock;
  {
    std::lock_guard lock(state.mutex);
    clock = state.game;
  }
  if (clock) return clock();
  return velk::Time::GameTimeAsDouble();
}

void SetRealtimeClock(ClockFn clock) {
  std::lock_guard lock(State().mutex);
  State().realtime = std::move(clock);
}

void SetGameClock(ClockFn clock) {
  std::lock_guard lock(State().mutex);
  State().game = std::move(clock);
}

}  // namespace Velk::Time
