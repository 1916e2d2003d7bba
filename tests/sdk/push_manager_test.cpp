/*
 * Checks when a notification is due, as a table of times and answers without sending any.
 */
#include "sdk/push_manager.h"

#include <gtest/gtest.h>

namespace {

TEST(PushFireTime, OnceAfterSecondsOrDailyAtTheNextHour) {
  using velk::DateTime;
  // With `repeat` off, `time` counts seconds from now; with it on, it is an hour from 0 to 23. At
  // exactly 20:00 the hour 20 means tomorrow, and 24 or -1 gives no time.
  struct Case {
    DateTime now;
    int32_t time;
    bool repeat;
    std::optional<DateTime> fires;
  };
  const DateTime day(2026, 5, 4);
  const Case cases[] = {
      {DateTime(2026, 5, 4, 10, 15), 3600, false, DateTime(2026, 5, 4, 11, 15)},
      {DateTime(2026, 5, 4, 19, 59), 20, true, DateTime(2026, 5, 4, 20, 0)},
      {DateTime(2026, 5, 4, 20, 0), 20, true, DateTime(2026, 5, 5, 20, 0)},
      {DateTime(2026, 5, 4, 20, 30), 20, true, DateTime(2026, 5, 5, 20, 0)},
      {DateTime(2026, 5, 31, 23, 0), 0, true, DateTime(2026, 6, 1, 0, 0)},
      {day, 24, true, std::nullopt},
      {day, -1, true, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PushAndroid::FireTime(c.now, c.time, c.repeat), c.fires) << c.now.ToString();
}

}  // namespace
