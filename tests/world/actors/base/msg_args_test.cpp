/*
 * Checks which numbers a message parameter may be read into. Each row holds one value and says for
 * four target types whether the read must succeed; a refusal must leave the target alone and log
 * an error.
 */
#include "world/actors/base/msg_args.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Wraps the value as a one-entry parameter list and reads index 0. The name and number given last
// appear in the logged error as "test message 1".
template <class T>
bool ReadOne(ActorMsgParam value, T& out) {
  const ActorMsgParams ps{std::move(value)};
  return msg_args::Read(ps, 0, out, "test", 1);
}

TEST(MsgArgs, NumbersThatTheTargetCannotHoldAreRefused) {
  struct Case {
    ActorMsgParam value;
    bool asInt32;
    bool asInt64;
    bool asUint8;
    bool asFloat;
  };
  // The rows sit on the edges of the ranges: 2^31 is one more than int32_t can hold while -2^31 is
  // its minimum, and 2^63 is one too many for int64_t. A float takes infinities and NaN, but not
  // the finite 1e300, which is beyond its range.
  const Case cases[] = {
      {int64_t{7}, true, true, true, true},
      {3.0, true, true, true, true},
      {2.5, false, false, false, true},
      {kInf, false, false, false, true},
      {-kInf, false, false, false, true},
      {kNaN, false, false, false, true},
      {1e300, false, false, false, false},
      {-1e300, false, false, false, false},
      {std::ldexp(1.0, 63), false, false, false, true},
      {int64_t{1} << 40, false, true, false, true},
      {std::ldexp(1.0, 31), false, true, false, true},
      {-std::ldexp(1.0, 31), true, true, false, true},
      {int64_t{256}, true, true, false, true},
      {int64_t{-1}, true, true, false, true},
      {std::numeric_limits<int64_t>::min(), false, true, false, true},
      {std::string("7"), false, false, false, false},
  };
  velk::LogCapture log;
  for (const Case& c : cases) {
    // The starting values appear in no row, so an untouched target can be told from a written one.
    int32_t i32 = -5;
    int64_t i64 = -5;
    uint8_t u8 = 5;
    float f = -5.0f;
    EXPECT_EQ(ReadOne(c.value, i32), c.asInt32) << c.value.index();
    EXPECT_EQ(ReadOne(c.value, i64), c.asInt64) << c.value.index();
    EXPECT_EQ(ReadOne(c.value, u8), c.asUint8) << c.value.index();
    EXPECT_EQ(ReadOne(c.value, f), c.asFloat) << c.value.index();
    // A refused read leaves the target as it was.
    if (!c.asInt32) EXPECT_EQ(i32, -5);
    if (!c.asFloat) EXPECT_EQ(f, -5.0f);
  }
  EXPECT_TRUE(log.Contains("test message 1", velk::LogLevel::Error));
  int32_t value = 0;
  EXPECT_TRUE(ReadOne(-std::ldexp(1.0, 31), value));
  EXPECT_EQ(value, std::numeric_limits<int32_t>::min());
}

}  // namespace
