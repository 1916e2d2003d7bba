// The engine's clocks. `Time` is the frame clock that gameplay, tweens, routines and timers read:
// the main loop calls `Time::BeginFrame` once a frame and everything in that frame sees the same
// scaled time. Real time and the wall clock come from a `TimeSource`, which tests and the
// fixed-step drive replace with a `ManualTimeSource`.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/base/date_time.h"
#include "engine/reflect/macros.h"

namespace velk {

/// Where time comes from. Implementations must be safe to read from any thread.
class TimeSource {
 public:
  virtual ~TimeSource() = default;
  /// Seconds on a clock that never goes back; the origin is arbitrary.
  virtual double MonotonicSeconds() const = 0;
  /// The wall clock, in 100 ns ticks since 0001-01-01 UTC.
  virtual int64_t UtcTicks() const = 0;
  /// The local zone's offset from UTC at the given instant, in seconds east.
  virtual int64_t LocalOffsetSeconds(int64_t utcTicks) const = 0;
};

/// The operating system's clocks.
TimeSource& SystemTimeSource();

/// A clock that moves only when told to.
class ManualTimeSource final : public TimeSource {
 public:
  double MonotonicSeconds() const override { return _seconds.load(); }
  int64_t UtcTicks() const override;
  int64_t LocalOffsetSeconds(int64_t) const override { return _offset.load(); }

  /// Moves both the monotonic and the wall clock forward.
  void Advance(double seconds);
  void SetUtc(DateTime utc) { _utcAtZero = utc.ticks - int64_t(_seconds.load() * 1e7); }
  void SetLocalOffsetSeconds(int64_t seconds) { _offset = seconds; }

 private:
  std::atomic<double> _seconds{0.0};
  std::atomic<int64_t> _utcAtZero{DateTime(2026, 1, 1, 0, 0, 0, 0).ticks};
  std::atomic<int64_t> _offset{0};
};

/// The frame clock. Main thread, except `RealtimeSinceStartup`, `UtcNow` and `Now`, which any
/// thread may call.
class VELK_REFLECT Time {
 public:
  /// Reads from `source` from now on (null: the system clocks) and starts over as `Reset` does.
  /// The source must outlive its use.
  VELK_NATIVE static void SetSource(TimeSource* source);
  VELK_NATIVE static TimeSource& Source();
  /// Starts over: frame 0, all times 0, real time counted from now, time scale 1.
  VELK_NATIVE static void Reset();
  /// Advances to the next frame. The unscaled step is the real time since the last frame, at most
  /// `MaximumDeltaTime`, or exactly the fixed step when one is set.
  VELK_NATIVE static void BeginFrame();
  /// A fixed unscaled step for every frame (the headless drive); 0 goes back to real time.
  VELK_NATIVE static void SetFixedStep(float seconds);
  /// Marks the moment a scene finished loading, for `TimeSinceLevelLoad`.
  VELK_NATIVE static void MarkLevelLoaded();

  /// The scaled step of this frame.
  static float DeltaTime();
  static float UnscaledDeltaTime();
  /// Scaled seconds since start, as of the beginning of this frame.
  static float GameTime();
  static double GameTimeAsDouble();
  /// Unscaled seconds since start, as of the beginning of this frame.
  static float UnscaledTime();
  /// Scaled seconds since the last scene load, as of the beginning of this frame.
  static float TimeSinceLevelLoad();
  /// Real seconds since start, read now: it advances within a frame and while the game is paused.
  static float RealtimeSinceStartup();
  static double RealtimeSinceStartupAsDouble();
  /// Frames begun since start (0 before the first).
  static int FrameCount();

  static float TimeScale();
  /// Throws `ArgumentError` for a negative or non-finite scale.
  static void SetTimeScale(float scale);
  static float MaximumDeltaTime();
  static void SetMaximumDeltaTime(float seconds);

  static DateTime UtcNow();
  static DateTime Now();
};

}  // namespace velk
