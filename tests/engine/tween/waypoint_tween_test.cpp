/*
 * Checks punches, shakes and paths on a Vector3 by stepping the tween manager by hand. Get and Set
 * hand the tweens closures over the fixture's `value`, Run advances both clocks equally, and
 * ExpectNear compares the result by component. TearDown clears the shared manager between tests.
 */
#include "engine/tween/waypoint_tween.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/random.h"

namespace velk {
namespace {

class WaypointTweenTest : public ::testing::Test {
 protected:
  void TearDown() override {
    TweenManager::KillAll();
    TweenManager::Update(0.0f, 0.0f);
    ObjectHeap::FlushFrameEnd();
  }
  WaypointTween::Getter Get() {
    return [this] { return value; };
  }
  WaypointTween::Setter Set() {
    return [this](Vector3 v) { value = v; };
  }
  void Run(float seconds) { TweenManager::Update(seconds, seconds); }
  // Starts away from the origin, so a tween that wrote bare offsets instead of start plus offset
  // would be noticed.
  Vector3 value{1.0f, 2.0f, 3.0f};
};

void ExpectNear(Vector3 actual, Vector3 expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4f);
  EXPECT_NEAR(actual.y, expected.y, 1e-4f);
  EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

TEST_F(WaypointTweenTest, PunchSwingsBackPastTheStartAndSettles) {
  Vector3 start = value;
  // 1 s at 10 a second: out by the punch at 0.1 s, back past the start by 8/9 of it at 0.2 s.
  TweenEffects::Punch(nullptr, Get(), Set(), 1.0f, {0.0f, 1.0f, 0.0f}, 10, 0.5f);
  Run(0.1f);
  ExpectNear(value, start + Vector3{0.0f, 1.0f, 0.0f});
  Run(0.1f);
  // The factor 0.5 is the last argument given to Punch: 0.5 * 8/9 puts `value` about 0.444 below
  // the start.
  ExpectNear(value, start + Vector3{0.0f, -0.5f * 8.0f / 9.0f, 0.0f});
  Run(1.0f);
  ExpectNear(value, start);
}

TEST_F(WaypointTweenTest, ShakeStaysWithinStrengthAndEndsAtTheStart) {
  // A fixed seed makes the random shake the same on each run.
  Random::InitState(7);
  Vector3 start = value;
  Vector3 strength{2.0f, 0.0f, 0.5f};
  TweenEffects::Shake(nullptr, Get(), Set(), 1.0f, strength, 20, 90.0f, true);
  float moved = 0.0f;
  // 40 steps of 0.025 s cover the whole 1 s, so the last one lands back on the start.
  for (int i = 0; i < 40; ++i) {
    Run(0.025f);
    Vector3 offset = value - start;
    EXPECT_LE(std::fabs(offset.x), strength.x + 1e-4f);
    EXPECT_FLOAT_EQ(offset.y, 0.0f);
    EXPECT_LE(std::fabs(offset.z), strength.z + 1e-4f);
    moved = std::max(moved, offset.Magnitude());
  }
  // Guards against a shake that never moves, which would pass the limits above.
  EXPECT_GT(moved, 0.1f);
  ExpectNear(value, start);
}

TEST_F(WaypointTweenTest, PathMovesAtAnEvenSpeedThroughItsPoints) {
  value = {};
  auto* tween = WaypointTween::Path(nullptr, Get(), Set(), {{1.0f, 0.0f, 0.0f}, {1.0f, 2.0f, 0.0f}},
                                    3.0f, PathType::Linear);
  tween->SetEase(Ease::Linear);
  Run(1.5f);
  // The path begins at the current value, so its legs are 1 and 2 long and 3 s means one unit a
  // second. After 1.5 s it is 0.5 up the second leg; equal time for each leg would put it at the
  // corner.
  ExpectNear(value, {1.0f, 0.5f, 0.0f});
  Run(1.5f);
  ExpectNear(value, {1.0f, 2.0f, 0.0f});

  // A curved path passes through its points.
  value = {};
  // The setter only records, so `value` stays at the origin. Samples fall near the middle point
  // and not necessarily on it, hence the tolerance of 0.05.
  std::vector<Vector3> seen;
  WaypointTween::Path(
      nullptr, Get(), [&](Vector3 v) { seen.push_back(v); },
      {{1.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 0.0f}}, 1.0f, PathType::CatmullRom)
      ->SetEase(Ease::Linear);
  for (int i = 0; i < 100; ++i)
    Run(0.01f);
  ASSERT_FALSE(seen.empty());
  ExpectNear(seen.back(), {1.0f, 1.0f, 0.0f});
  float nearest = 10.0f;
  for (Vector3 v : seen)
    nearest = std::min(nearest, Vector3::Distance(v, {1.0f, 0.0f, 0.0f}));
  EXPECT_LT(nearest, 0.05f);
}

TEST_F(WaypointTweenTest, EmptyPointListsAreRejected) {
  EXPECT_THROW(WaypointTween::Path(nullptr, Get(), Set(), {}, 1.0f), ArgumentError);
  EXPECT_THROW(WaypointTween::Offsets(nullptr, Get(), Set(), {}, 1.0f), ArgumentError);
}

}  // namespace
}  // namespace velk
