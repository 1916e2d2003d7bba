// The drive's time and chance. Game time moves by the fixed step each frame, and so does real time
// since start-up: timers, routines, marches and battle steps that the game times in real time see
// the same frames on every play however long a frame takes. The shared random numbers start from
// one seed. Together they make two plays of one scenario draw the same pictures. Owned by the
// drive's frame loop; main thread only.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

#include "engine/base/clock.h"

class DriveClock {
 public:
  /// The seed of the shared random numbers in every play.
  static constexpr uint32_t kDefaultSeed = 20261231;

  /// Installs the clock with its fixed step (the engine's clocks start over from frame 0) and
  /// seeds the shared random numbers. `step` is the seconds a frame moves game and real time.
  DriveClock(float step, uint32_t seed);
  /// Gives the engine back the system's clocks and a frame step of real time.
  ~DriveClock();
  DriveClock(const DriveClock&) = delete;
  DriveClock& operator=(const DriveClock&) = delete;

  /// Moves real time on by one step; called before each frame. It then waits, when the frames
  /// run faster than the step, until that much time has passed since the last call: the servers
  /// run on the system's clock, and the game must not see a time that they have not reached.
  void NextFrame();

 private:
  /// Real time since start-up moves with the frames; the wall clock stays the system's, as the
  /// servers' stamps are.
  class Source final : public velk::TimeSource {
   public:
    double MonotonicSeconds() const override { return _seconds.load(); }
    int64_t UtcTicks() const override { return velk::SystemTimeSource().UtcTicks(); }
    int64_t LocalOffsetSeconds(int64_t utcTicks) const override {
      return velk::SystemTimeSource().LocalOffsetSeconds(utcTicks);
    }
    void Advance(double seconds) { _seconds.store(_seconds.load() + seconds); }

   private:
    std::atomic<double> _seconds{0.0};
  };

  Source _source;
  float _step;
  std::chrono::steady_clock::time_point _lastFrame;
};
