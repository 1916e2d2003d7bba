/*
 * Puts the engine on a stepped time source and a fixed seed, and paces frames against the steady
 * clock.
 */
#include "drive_clock.h"

#include <algorithm>
#include <thread>

#include "engine/math/random.h"

DriveClock::DriveClock(float step, uint32_t seed)
    : _step(step), _lastFrame(std::chrono::steady_clock::now()) {
  velk::Time::SetFixedStep(step);
  velk::Time::SetSource(&_source);
  velk::Random::InitState(seed);
}

DriveClock::~DriveClock() {
  // The engine must let go of `_source` before it is destroyed.
  velk::Time::SetSource(nullptr);
  velk::Time::SetFixedStep(0.0f);
}

void DriveClock::NextFrame() {
  const auto due = _lastFrame + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                    std::chrono::duration<double>(_step));
  std::this_thread::sleep_until(due);
  // After a slow frame the next wait counts from now, so lost time is not made up by a burst of
  // frames without waits.
  _lastFrame = std::max(due, std::chrono::steady_clock::now());
  _source.Advance(_step);
}
