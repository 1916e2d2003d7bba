/*
 * Moves a manual clock by hand and checks what Time reports for it. Advance changes the source,
 * and BeginFrame turns the gap since the last frame into that frame's deltas, so real time follows
 * at once while game time waits for the next frame. DateTime is checked on its own, without a
 * clock.
 */
#include "engine/base/clock.h"

#include <gtest/gtest.h>

#include "engine/base/error.h"

namespace velk {
namespace {

class ClockTest : public testing::Test {
 protected:
  void SetUp() override { Time::SetSource(&_source); }
  void TearDown() override {
    Time::SetFixedStep(0);
    Time::SetSource(nullptr);
  }
  ManualTimeSource _source;
};

TEST_F(ClockTest, ScaledTimeIsFixedPerFrameAndRealTimeRuns) {
  Time::SetTimeScale(0.5f);
  _source.Advance(0.1);
  Time::BeginFrame();
  EXPECT_EQ(Time::FrameCount(), 1);
  EXPECT_FLOAT_EQ(Time::UnscaledDeltaTime(), 0.1f);
  EXPECT_FLOAT_EQ(Time::DeltaTime(), 0.05f);
  EXPECT_FLOAT_EQ(Time::GameTime(), 0.05f);
  // Within the frame only real time moves.
  _source.Advance(0.2);
  EXPECT_FLOAT_EQ(Time::GameTime(), 0.05f);
  EXPECT_NEAR(Time::RealtimeSinceStartup(), 0.3f, 1e-6f);
  // A paused game (scale 0) still has real time.
  Time::SetTimeScale(0);
  Time::BeginFrame();
  EXPECT_FLOAT_EQ(Time::DeltaTime(), 0.0f);
  // The 0.2 s that passed within the last frame is counted in this one, which brings unscaled time
  // to 0.1 + 0.2.
  EXPECT_FLOAT_EQ(Time::UnscaledDeltaTime(), 0.2f);
  EXPECT_FLOAT_EQ(Time::GameTime(), 0.05f);
  EXPECT_NEAR(Time::UnscaledTime(), 0.3f, 1e-6f);
  EXPECT_THROW(Time::SetTimeScale(-1), ArgumentError);
}

TEST_F(ClockTest, LongFramesAreClampedAndFixedStepsIgnoreRealTime) {
  _source.Advance(5);
  Time::BeginFrame();
  // The 5 s gap is cut to the maximum. With a fixed step the 2 s below are ignored altogether.
  EXPECT_FLOAT_EQ(Time::UnscaledDeltaTime(), Time::MaximumDeltaTime());
  Time::SetFixedStep(1.0f / 30);
  _source.Advance(2);
  Time::BeginFrame();
  EXPECT_FLOAT_EQ(Time::UnscaledDeltaTime(), 1.0f / 30);
}

TEST_F(ClockTest, WallClocks) {
  _source.SetUtc(DateTime(2026, 3, 1, 23, 30, 0, 0, DateTimeKind::Utc));
  _source.SetLocalOffsetSeconds(3600);
  _source.Advance(60);
  EXPECT_EQ(Time::UtcNow().ToString("yyyy-MM-dd HH:mm:ss"), "2026-03-01 23:31:00");
  // The offset of one hour carries local time over midnight into the next day.
  EXPECT_EQ(Time::Now().ToString("yyyy-MM-dd HH:mm:ss"), "2026-03-02 00:31:00");
  EXPECT_EQ(Time::Now().kind, DateTimeKind::Local);
}

TEST(DateTime, FormatsAndConverts) {
  const DateTime t(2024, 2, 29, 13, 5, 9, 42);
  struct Case {
    const char* format;
    const char* expected;
  };
  // Quoted or escaped characters are copied as they stand. A lone "s" is a whole standard format,
  // while within a longer format it means seconds.
  const Case cases[] = {
      {"yyyy-MM-dd HH:mm:ss", "2024-02-29 13:05:09"},
      {"yy/M/d h:m:s tt", "24/2/29 1:5:9 PM"},
      {"dddd, MMMM dd", "Thursday, February 29"},
      {"ddd MMM", "Thu Feb"},
      {"HH:mm:ss.fff", "13:05:09.042"},
      {"'Day' d", "Day 29"},
      {"\\y yyyy", "y 2024"},
      {"", "02/29/2024 13:05:09"},
      {"s", "2024-02-29T13:05:09"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(t.ToString(c.format), c.expected) << c.format;
  EXPECT_THROW(t.ToString("Q"), FormatError);
  EXPECT_THROW(DateTime(2023, 2, 29), ArgumentError);
  const DateTime epoch = DateTime::FromUnixMilliseconds(0);
  EXPECT_EQ(epoch.ToString("yyyy-MM-dd"), "1970-01-01");
  // Weekdays count from Sunday as 0, so this is a Thursday.
  EXPECT_EQ(epoch.DayOfWeek(), 4);
  EXPECT_EQ(DateTime::FromUnixMilliseconds(t.ToUnixMilliseconds()), t);
  EXPECT_EQ(DateTime(1, 1, 1).DayOfWeek(), 1);
  EXPECT_EQ(DateTime(9999, 12, 31).Year(), 9999);
  EXPECT_EQ(t.AddDays(1).ToString("yyyy-MM-dd"), "2024-03-01");
  // 31 days of January and 29 of February.
  EXPECT_EQ(t.DayOfYear(), 60);
}

}  // namespace
}  // namespace velk
