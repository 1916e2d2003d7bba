/*
 * Checks that equal seeds give equal sequences and that each kind of draw stays within its limits.
 * One seeded stream feeds the whole loop, and the static generator is then compared with a stream
 * of the same seed.
 */
#include "engine/math/random.h"

#include <gtest/gtest.h>

#include "engine/math/quaternion.h"
#include "engine/math/vector2.h"

namespace velk {
namespace {

TEST(Random, SeedsRepeatAndRangesHoldTheirEnds) {
  RandomStream a(42);
  RandomStream b(42);
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(a.NextUInt(), b.NextUInt());
  RandomStream c(43);
  EXPECT_NE(RandomStream(42).NextUInt(), c.NextUInt());

  RandomStream r(7);
  bool sawLow = false;
  bool sawHigh = false;
  for (int i = 0; i < 2000; ++i) {
    const int v = r.Range(3, 6);
    ASSERT_GE(v, 3);
    ASSERT_LT(v, 6);
    sawLow |= v == 3;
    sawHigh |= v == 5;
    // The first argument stays included and the second excluded even when reversed, so this draws
    // 4, 5 or 6.
    const int reversed = r.Range(6, 3);
    ASSERT_GT(reversed, 3);
    ASSERT_LE(reversed, 6);
    const float f = r.Range(2.0f, -2.0f);
    ASSERT_GE(f, -2.0f);
    ASSERT_LE(f, 2.0f);
    const double d = r.NextDouble();
    ASSERT_GE(d, 0.0);
    ASSERT_LT(d, 1.0);
    ASSERT_LE(r.InsideUnitSphere().SqrMagnitude(), 1.0f);
    ASSERT_NEAR(r.OnUnitSphere().Magnitude(), 1.0f, 1e-5f);
    ASSERT_LE(r.InsideUnitCircle().SqrMagnitude(), 1.0f);
    const Quaternion q = r.Rotation();
    ASSERT_NEAR(Quaternion::Dot(q, q), 1.0f, 1e-5f);
  }
  EXPECT_TRUE(sawLow && sawHigh);
  EXPECT_EQ(r.Range(0, 0), 0);
  EXPECT_EQ(r.Range(1, 1), 1);
  EXPECT_EQ(r.Range(5.0f, 5.0f), 5.0f);
  // Both sides must make the same draws in the same order, since each draw advances the generator.
  Random::InitState(9);
  RandomStream same(9);
  EXPECT_EQ(Random::Range(0, 1000), same.Range(0, 1000));
  EXPECT_EQ(Random::Value(), same.Value());
}

}  // namespace
}  // namespace velk
