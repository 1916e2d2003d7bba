#include "core/time/clock.h"

#include <chrono>
#include <mutex>

// TODO(engine/base): read the engine's injectable clocks here once they land, and keep this file
// only as the framework's view of them.

namespace Velk::Time {
namespace {

const auto kStart = std::chrono::steady_clock::now();

struct Clocks {
  std::mutex mutex;
  ClockFn realtime;
  ClockFn game;
  double gameTime = 0;
};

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
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - kStart).count();
}

double GameTime() {
  auto& state = State();
  ClockFn clock;
  {
    std::lock_guard lock(state.mutex);
    if (!state.game) return state.gameTime;
    clock = state.game;
  }
  return clock();
}

void SetRealtimeClock(ClockFn clock) {
  std::lock_guard lock(State().mutex);
  State().realtime = std::move(clock);
}

void SetGameClock(ClockFn clock) {
  std::lock_guard lock(State().mutex);
  State().game = std::move(clock);
}

void AdvanceGameTime(double deltaTime) {
  std::lock_guard lock(State().mutex);
  State().gameTime += deltaTime;
}

}  // namespace Velk::Time
