// The drive's clock: real time moves with the frames, and the shared random numbers repeat.
#include "drive_clock.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <thread>

#include "engine/base/clock.h"
#include "engine/math/random.h"

namespace {

constexpr float kStep = 0.02f;

// Each call moves the shared generator on by four numbers, so two calls under one clock give
// different runs. A repeat needs a new DriveClock in between.
std::array<uint32_t, 4> Draws() {
  std::array<uint32_t, 4> draws{};
  for (uint32_t& draw : draws)
    draw = velk::Random::Shared().NextUInt();
  return draws;
}

TEST(DriveClockTest, RealTimeMovesByTheStepAtEachFrameOnly) {
  // Taken before the clock is built, so the last check spans the whole test. Three steps of 0.02
  // make 60 ms, far more than the 5 ms slept here, so NextFrame has to wait for the rest.
  const auto before = std::chrono::steady_clock::now();
  DriveClock clock(kStep, DriveClock::kDefaultSeed);
  const double start = velk::Time::RealtimeSinceStartupAsDouble();
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(velk::Time::RealtimeSinceStartupAsDouble(), start) << "real time moved in a frame";

  for (int frame = 1; frame <= 3; ++frame) {
    clock.NextFrame();
    velk::Time::BeginFrame();
    EXPECT_FLOAT_EQ(velk::Time::UnscaledDeltaTime(), kStep);
    // The step is widened from the float on purpose. A plain 0.02 differs from it by about
    // 4.5e-10, which over three frames would exceed the 1e-9 tolerance.
    EXPECT_NEAR(velk::Time::RealtimeSinceStartupAsDouble() - start, frame * double(kStep), 1e-9);
  }
  // The servers run on the system's clock: the client never sees a time that it has not reached.
  EXPECT_GE(std::chrono::steady_clock::now() - before,
            std::chrono::duration<double>(3 * double(kStep)));
}

TEST(DriveClockTest, TheSeedRepeatsTheSharedNumbersAndTheSystemClockComesBack) {
  std::array<uint32_t, 4> first;
  {
    // The inner scope ends this clock before the time is read again below.
    DriveClock clock(kStep, DriveClock::kDefaultSeed);
    first = Draws();
  }
  const double afterwards = velk::Time::RealtimeSinceStartupAsDouble();
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_GT(velk::Time::RealtimeSinceStartupAsDouble(), afterwards) << "the system clock is back";

  DriveClock again(kStep, DriveClock::kDefaultSeed);
  EXPECT_EQ(Draws(), first);
  DriveClock other(kStep, DriveClock::kDefaultSeed + 1);
  EXPECT_NE(Draws(), first);
}

}  // namespace
