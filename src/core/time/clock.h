// The two clocks the framework reads: real time since start-up (keeps running while the
// application is paused) and game time (the frame clock). Both can be replaced, for tests and for
// the fixed-step drive.
#pragma once

#include <functional>

namespace Velk::Time {

using ClockFn = std::function<double()>;

/// Seconds of real time since the process started.
double RealtimeSinceStartup();
/// Seconds of game time since start (the shell advances it each frame).
double GameTime();

/// Replaces the real-time clock; an empty function restores the steady clock.
void SetRealtimeClock(ClockFn clock);
/// Replaces the game clock; an empty function restores the default, which follows
/// `AdvanceGameTime`.
void SetGameClock(ClockFn clock);
/// Moves the default game clock forward by one frame's time.
void AdvanceGameTime(double deltaTime);

}  // namespace Velk::Time
