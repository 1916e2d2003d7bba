/*
 * Converts between tick counts and calendar dates, and formats them as text. DaysFromCivil and
 * CivilFromDays are inverse day-number conversions: the constructor uses the first, the calendar
 * getters and ToString the second. Additions and Unix-time imports go through AddTicksChecked,
 * which keeps results in the supported years. ToString first expands a one-letter standard pattern
 * to a custom one, then walks it run by run. The kind is carried along but never shifts the ticks.
 */
#include "engine/base/date_time.h"

#include <array>
#include <cmath>

#include <fmt/format.h>

#include "engine/base/convert.h"
#include "engine/base/error.h"

namespace velk {
namespace {

// Indexed by DayOfWeek, so Sunday must stay first.
constexpr std::array<std::string_view, 7> kDayNames = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                       "Thursday", "Friday", "Saturday"};
constexpr std::array<std::string_view, 12> kMonthNames = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};

// Days since 0001-01-01 of a proleptic Gregorian date.
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  // January and February count as the end of the previous year. Years then start in March, and a
  // leap day falls at their very end, where it shifts no other month.
  y -= m <= 2;
  // The calendar repeats every 400 years, or 146097 days. The adjustment for negative years makes
  // the division round down.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  // Day of the March-based year: 1 March gives 0, and 29 February gives 337 + 28 = 365.
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 719162 days lie between 0001-01-01 and 1970-01-01; the formula counts from 1970-01-01.
  return era * 146097 + doe - 719468 + 719162;
}

struct Civil {
  int year;
  int month;
  int day;
};

Civil CivilFromDays(int64_t days) {
  // Undoes the origin shift of DaysFromCivil: day 0 becomes 306, the distance from 1 March of year
  // 0 to 1 January of year 1.
  const int64_t z = days - 719162 + 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  // Takes out the leap days before dividing by 365. The last term keeps day 146096, the leap day
  // that closes the 400 years, in year 399 instead of 400.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Months count from March as 0: day 336 gives 10 (January), day 337 gives 11 (February).
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t d = doy - (153 * mp + 2) / 5 + 1;
  const int64_t m = mp < 10 ? mp + 3 : mp - 9;
  // January and February move back to the calendar year they belong to.
  return {int(yoe + era * 400 + (m <= 2)), int(m), int(d)};
}

int64_t AddTicksChecked(int64_t ticks, double add) {
  const double result = double(ticks) + add;
  constexpr double kMaxTicks = 3'155'378'975'999'999'999.0;
  // The negated test also refuses NaN.
  if (!(result >= 0.0 && result <= kMaxTicks)) {
    throw ArgumentError("the date would fall outside 0001-01-01 .. 9999-12-31");
  }
  // The sum is made in integers. Doubles near present-day tick counts are 128 apart, so returning
  // the double result would blur the low digits.
  return ticks + TruncToInt64(add);
}

void AppendPadded(std::string& out, int64_t value, int width) {
  fmt::format_to(std::back_inserter(out), "{:0{}}", value, width);
}

// Length of the run of `c` starting at `i`.
size_t RunLength(std::string_view format, size_t i) {
  // The count starts at 1, so i must lie inside the format, and a caller that skips the run always
  // moves on.
  size_t n = 1;
  while (i + n < format.size() && format[i + n] == format[i])
    ++n;
  return n;
}

std::string_view ExpandStandard(std::string_view format) {
  // Only a single character is a standard pattern; longer formats pass through unchanged.
  if (format.size() != 1) return format;
  switch (format[0]) {
    case 'd':
      return "MM/dd/yyyy";
    case 'D':
      return "dddd, dd MMMM yyyy";
    case 't':
      return "HH:mm";
    case 'T':
      return "HH:mm:ss";
    case 'f':
      return "dddd, dd MMMM yyyy HH:mm";
    case 'F':
      return "dddd, dd MMMM yyyy HH:mm:ss";
    case 'g':
      return "MM/dd/yyyy HH:mm";
    case 'G':
      return "MM/dd/yyyy HH:mm:ss";
    case 'M':
    case 'm':
      return "MMMM dd";
    case 'Y':
    case 'y':
      return "yyyy MMMM";
    case 's':
      return "yyyy'-'MM'-'dd'T'HH':'mm':'ss";
    case 'u':
      return "yyyy'-'MM'-'dd HH':'mm':'ss'Z'";
    case 'o':
    case 'O':
      return "yyyy'-'MM'-'dd'T'HH':'mm':'ss'.'fffffff";
    default:
      throw FormatError(fmt::format("unknown date format \"{}\"", format));
  }
}

}  // namespace

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second, int millisecond,
                   DateTimeKind kind)
    : kind(kind) {
  // The month is tested before DaysInMonth is called, since that throws its own error for a month
  // outside 1..12.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
      day > DaysInMonth(year, month) || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
      second < 0 || second > 59 || millisecond < 0 || millisecond > 999) {
    throw ArgumentError(fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}.{:03} is not a valid date",
                                    year, month, day, hour, minute, second, millisecond));
  }
  ticks = DaysFromCivil(year, month, day) * kTicksPerDay +
          ((hour * 60 + minute) * 60 + second) * kTicksPerSecond +
          millisecond * kTicksPerMillisecond;
}

DateTime DateTime::FromUnixMilliseconds(int64_t milliseconds) {
  return DateTime(AddTicksChecked(kUnixEpochTicks, double(milliseconds) * kTicksPerMillisecond),
                  DateTimeKind::Utc);
}

DateTime DateTime::FromUnixSeconds(double seconds) {
  // Parts of a second finer than one tick are cut off toward zero.
  return DateTime(AddTicksChecked(kUnixEpochTicks, seconds * kTicksPerSecond), DateTimeKind::Utc);
}

int64_t DateTime::ToUnixMilliseconds() const {
  // One tick before 1970 gives -1, as do 10,000 ticks; 10,001 give -2.
  const int64_t delta = ticks - kUnixEpochTicks;
  // Floor, so that instants before 1970 round toward the past as after it.
  return delta >= 0 ? delta / kTicksPerMillisecond
                    : -((-delta + kTicksPerMillisecond - 1) / kTicksPerMillisecond);
}

double DateTime::ToUnixSeconds() const { return double(ticks - kUnixEpochTicks) / kTicksPerSecond; }

int DateTime::Year() const { return CivilFromDays(ticks / kTicksPerDay).year; }
int DateTime::Month() const { return CivilFromDays(ticks / kTicksPerDay).month; }
int DateTime::Day() const { return CivilFromDays(ticks / kTicksPerDay).day; }
// 0001-01-01 was a Monday.
int DateTime::DayOfWeek() const { return int((ticks / kTicksPerDay + 1) % 7); }

int DateTime::DayOfYear() const {
  const Civil c = CivilFromDays(ticks / kTicksPerDay);
  // The added 1 makes 1 January day 1; 1 February is day 32.
  return int(ticks / kTicksPerDay - DaysFromCivil(c.year, 1, 1)) + 1;
}

DateTime DateTime::AddSeconds(double seconds) const {
  // The amount is rounded to whole milliseconds, so 1.2346 s adds 1235 ms and 0.0004 s adds
  // nothing. Finer ticks already in the value are kept.
  return DateTime(AddTicksChecked(ticks, std::round(seconds * 1000.0) * kTicksPerMillisecond),
                  kind);
}

DateTime DateTime::AddMilliseconds(double milliseconds) const {
  return DateTime(AddTicksChecked(ticks, std::round(milliseconds) * kTicksPerMillisecond), kind);
}

// Inherits the millisecond rounding and the range check from AddSeconds.
DateTime DateTime::AddDays(double days) const { return AddSeconds(days * 86'400.0); }

bool DateTime::IsLeapYear(int year) {
  // 2000 is a leap year, 1900 is not.
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DateTime::DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) throw ArgumentError(fmt::format("month {} does not exist", month));
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

std::string DateTime::ToString(std::string_view format) const {
  // Filled in before expansion, so the loop below gets a complete custom pattern.
  if (format.empty()) format = "G";
  format = ExpandStandard(format);
  const Civil c = CivilFromDays(ticks / kTicksPerDay);
  std::string out;
  for (size_t i = 0; i < format.size();) {
    const char ch = format[i];
    const size_t n = RunLength(format, i);
    switch (ch) {
      case 'y':
        // One or two letters print the year within its century: 2005 gives "5" for y and "05" for
        // yy.
        if (n <= 2) {
          AppendPadded(out, c.year % 100, int(n));
        } else {
          AppendPadded(out, c.year, int(n));
        }
        break;
      case 'M':
        if (n <= 2) {
          AppendPadded(out, c.month, int(n));
        } else {
          const std::string_view name = kMonthNames[c.month - 1];
          // Three letters give the short name, "Jan"; four or more give the full one.
          out += n == 3 ? name.substr(0, 3) : name;
        }
        break;
      case 'd':
        if (n <= 2) {
          AppendPadded(out, c.day, int(n));
        } else {
          const std::string_view name = kDayNames[DayOfWeek()];
          out += n == 3 ? name.substr(0, 3) : name;
        }
        break;
      case 'H':
        // Longer runs print like two letters, so HHH gives the same text as HH.
        AppendPadded(out, Hour(), int(std::min<size_t>(n, 2)));
        break;
      case 'h':
        // Hours 0 and 12 both show as 12, and 13 shows as 1.
        AppendPadded(out, Hour() % 12 == 0 ? 12 : Hour() % 12, int(std::min<size_t>(n, 2)));
        break;
      case 'm':
        AppendPadded(out, Minute(), int(std::min<size_t>(n, 2)));
        break;
      case 's':
        AppendPadded(out, Second(), int(std::min<size_t>(n, 2)));
        break;
      case 'f':
      case 'F': {
        // A tick is the seventh decimal of a second, so there are no further digits to print.
        if (n > 7) throw FormatError(fmt::format("too many '{}' in date format", ch));
        int64_t fraction = ticks % kTicksPerSecond;
        // Drops digits without rounding: 1,234,567 ticks with fff become 123.
        for (size_t k = n; k < 7; ++k)
          fraction /= 10;
        // With F a zero fraction prints nothing and takes back the dot before it, so "ss.FFF"
        // gives "05" and not "05.".
        if (ch == 'F' && fraction == 0) {
          if (!out.empty() && out.back() == '.') out.pop_back();
        } else {
          AppendPadded(out, fraction, int(n));
        }
        break;
      }
      case 't': {
        const std::string_view designator = Hour() < 12 ? "AM" : "PM";
        out += n == 1 ? designator.substr(0, 1) : designator;
        break;
      }
      case 'K':
      case 'z':
        // Offsets are not kept with the value; UTC values print "Z" for K.
        if (ch == 'K' && kind == DateTimeKind::Utc) out += 'Z';
        break;
      case '\'':
      case '"': {
        // Looks for the same quote character, so the other kind can stand inside the literal.
        const size_t end = format.find(ch, i + 1);
        if (end == std::string_view::npos) {
          throw FormatError(fmt::format("unterminated quote in date format \"{}\"", format));
        }
        out += format.substr(i + 1, end - i - 1);
        // Skips past the closing quote itself; adding n would be wrong, since for '' the run
        // already covers both quotes.
        i = end + 1;
        continue;
      }
      case '\\':
        // The escaped character is copied as it is; a backslash at the very end prints nothing.
        if (i + 1 < format.size()) out += format[i + 1];
        i += 2;
        continue;
      case '%':
        // A lone custom specifier: "%d" is the day, not the standard pattern "d".
        i += 1;
        continue;
      default:
        // Separators and unknown letters are copied, repeats included.
        out.append(n, ch);
        break;
    }
    i += n;
  }
  return out;
}

}  // namespace velk
