// A calendar date and time of day, to 100 ns, in UTC or local time. Used for wall-clock stamps,
// file times, logs and the "yyyy-MM-dd HH:mm:ss" texts that the interface shows.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/reflect/macros.h"

namespace velk {

enum class DateTimeKind : uint8_t { Unspecified, Utc, Local };

struct VELK_REFLECT DateTime {
  static constexpr int64_t kTicksPerMillisecond = 10'000;
  static constexpr int64_t kTicksPerSecond = 10'000'000;
  static constexpr int64_t kTicksPerDay = kTicksPerSecond * 86'400;
  /// Ticks from 0001-01-01 to 1970-01-01.
  static constexpr int64_t kUnixEpochTicks = 621'355'968'000'000'000;

  /// 100-nanosecond intervals since 0001-01-01 00:00.
  VELK_FIELD int64_t ticks = 0;
  VELK_FIELD DateTimeKind kind = DateTimeKind::Unspecified;

  constexpr DateTime() = default;
  constexpr explicit DateTime(int64_t ticks, DateTimeKind kind = DateTimeKind::Unspecified)
      : ticks(ticks), kind(kind) {}
  /// Throws `ArgumentError` for a date that does not exist (month 13, 30 February, year 0...).
  DateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
           int millisecond = 0, DateTimeKind kind = DateTimeKind::Unspecified);

  static DateTime FromUnixMilliseconds(int64_t milliseconds);
  static DateTime FromUnixSeconds(double seconds);
  int64_t ToUnixMilliseconds() const;
  double ToUnixSeconds() const;

  int Year() const;
  int Month() const;
  int Day() const;
  /// 0 is Sunday.
  int DayOfWeek() const;
  int DayOfYear() const;
  int Hour() const { return int(ticks / (kTicksPerSecond * 3600) % 24); }
  int Minute() const { return int(ticks / (kTicksPerSecond * 60) % 60); }
  int Second() const { return int(ticks / kTicksPerSecond % 60); }
  int Millisecond() const { return int(ticks / kTicksPerMillisecond % 1000); }
  /// Midnight of the same day.
  DateTime Date() const { return DateTime(ticks - ticks % kTicksPerDay, kind); }

  DateTime AddSeconds(double seconds) const;
  DateTime AddMilliseconds(double milliseconds) const;
  DateTime AddDays(double days) const;
  /// Seconds from `other` to this.
  double SecondsSince(const DateTime& other) const {
    return double(ticks - other.ticks) / kTicksPerSecond;
  }

  static bool IsLeapYear(int year);
  static int DaysInMonth(int year, int month);

  /// Formats with the invariant culture: standard patterns ("d", "D", "t", "T", "g", "G", "s", "u",
  /// "o") or custom ones ("yyyy-MM-dd HH:mm:ss", "MMM d", "hh:mm tt", quoted literals, '\\'
  /// escapes). The empty pattern is "G". Throws `FormatError` for an unknown standard pattern.
  std::string ToString(std::string_view format = {}) const;

  friend constexpr auto operator<=>(const DateTime& a, const DateTime& b) {
    return a.ticks <=> b.ticks;
  }
  friend constexpr bool operator==(const DateTime& a, const DateTime& b) {
    return a.ticks == b.ticks;
  }
};

}  // namespace velk
