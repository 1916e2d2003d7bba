/*
 * Checks two families of float and integer conversions: the ToInt helpers always give a number,
 * clamping what does not fit, while the Checked ones throw OverflowError.
 */
#include "engine/base/convert.h"

#include <limits>

#include <gtest/gtest.h>

namespace velk {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr int kMax = std::numeric_limits<int>::max();
constexpr int kMin = std::numeric_limits<int>::min();

TEST(Convert, FloatToIntHelpers) {
  struct Case {
    float in;
    int trunc, floor, ceil, round;
  };
  // Halves round to the even neighbour, so 1.5 and 2.5 both give 2. NaN becomes 0, and values
  // beyond the range, infinities included, stop at its nearest end.
  const Case cases[] = {
      {0.5f, 0, 0, 1, 0},
      {1.5f, 1, 1, 2, 2},
      {2.5f, 2, 2, 3, 2},
      {-0.5f, 0, -1, 0, 0},
      {-1.5f, -1, -2, -1, -2},
      {-2.7f, -2, -3, -2, -3},
      {kNaN, 0, 0, 0, 0},
      {kInf, kMax, kMax, kMax, kMax},
      {-kInf, kMin, kMin, kMin, kMin},
      {3e9f, kMax, kMax, kMax, kMax},
      {-3e9f, kMin, kMin, kMin, kMin},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(TruncToInt(c.in), c.trunc);
    EXPECT_EQ(FloorToInt(c.in), c.floor);
    EXPECT_EQ(CeilToInt(c.in), c.ceil);
    EXPECT_EQ(RoundToInt(c.in), c.round);
  }
  EXPECT_EQ(RoundToInt64(1e300), std::numeric_limits<int64_t>::max());
  EXPECT_EQ(TruncToInt64(-9.3e18), std::numeric_limits<int64_t>::min());
}

TEST(Convert, CheckedConversionsThrowOverflow) {
  EXPECT_EQ(CheckedRound<int32_t>(2.5), 2);
  EXPECT_EQ(CheckedRound<int32_t>(-3.5), -4);
  // The range is checked after the fraction is gone, so this fits although it is above the
  // maximum. In the same way 255.4 fits a byte, while 255.6 rounds to 256 and throws.
  EXPECT_EQ(CheckedTrunc<int32_t>(2147483647.9), kMax);
  EXPECT_EQ(CheckedRound<uint8_t>(255.4), 255);
  EXPECT_THROW(CheckedRound<uint8_t>(255.6), OverflowError);
  EXPECT_THROW(CheckedRound<int32_t>(double(kNaN)), OverflowError);
  EXPECT_THROW(CheckedRound<int64_t>(9.3e18), OverflowError);
  EXPECT_THROW(CheckedTrunc<uint32_t>(-1.0), OverflowError);
  EXPECT_EQ(CheckedNarrow<int16_t>(int64_t(-32768)), -32768);
  EXPECT_THROW(CheckedNarrow<int16_t>(int64_t(32768)), OverflowError);
  EXPECT_THROW(CheckedNarrow<uint32_t>(-1), OverflowError);
  EXPECT_THROW(CheckedNarrow<int64_t>(std::numeric_limits<uint64_t>::max()), OverflowError);
  // The remainder takes the sign of the dividend: -7 = -2 * 3 - 1.
  EXPECT_FLOAT_EQ(TruncatedRemainder(-7.0f, 3.0f), -1.0f);
}

}  // namespace
}  // namespace velk
