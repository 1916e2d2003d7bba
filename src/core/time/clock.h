// The two clocks the framework reads: real time since start-up (keeps running while the
// application is paused) and game time (the frame clock). By default they are the engine's frame
// clock (`velk::Time`); both can be replaced, for tests.
#pragma once

#include <functional>

namespace Velk::Time {

using ClockFn = std::function<double()>;

/// Seconds of real time since the process started.
double RealtimeSinceStartup();
/// Seconds of scaled game time since start, as of the beginning of the frame.
double GameTime();

/// Replaces the real-time clock; an empty function restores the engine's.
void SetRealtimeClock(ClockFn clock);
/// Replaces the game clock; an empty function restores the engine's.
void SetGameClock(ClockFn clock);

}  // namespace Velk::Time
