/*
 * Turns numbers, booleans, strings and dates into text that does not depend on the locale, and
 * reads numbers back from text. `FormatComposite` walks a format string and hands the value of
 * each placeholder to `FormatValue`, whose visitor `ArgText` picks the shortest text, a standard
 * letter format or a custom pattern. The digit helpers work on magnitudes, and their callers add
 * the sign last, once it is known whether the rounded digits are all zero. The `TryParse`
 * functions return an empty optional on bad text where the `Parse` functions throw, and both kinds
 * share the same readers. The one piece of state kept between calls is a scratch buffer per
 * thread.
 */
#include "engine/base/format.h"

#include <charconv>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "engine/base/error.h"
#include "engine/base/text.h"

namespace velk {
namespace {

// This spelling and `kInfinity` are both written by the formatters and accepted by
// `TryParseDouble`, so a change here also changes which text can be read back.
constexpr std::string_view kNaN = "NaN";
// Widths and digit counts past these are refused or cut, so that a format from a script cannot ask
// for gigabytes.
constexpr int kMaxAlignment = 1'000'000;
// Keeps `FixedDigits` within its buffer: the largest double has 309 integer digits, and with the
// point, 340 places and 21 probe digits that makes 671 characters of the 1200.
constexpr int kMaxFractionDigits = 340;
constexpr std::string_view kInfinity = "Infinity";

// `[[noreturn]]` lets `FloatingStandard` end its switch here without returning a string.
[[noreturn]] void BadSpec(std::string_view specifier) {
  throw FormatError(fmt::format("format specifier \"{}\" is not valid here", specifier));
}

// A number as decimal digits and an exponent: value = 0.d1d2d3... x 10^(exponent + 1), so that
// `exponent` is the power of ten of the first digit.
struct Decimal {
  // Holds at least one digit and neither sign nor point; `ScientificText` reads the first one
  // unchecked.
  std::string digits;
  int exponent = 0;
};

// The shortest digits that read back as `value` (positive, finite).
template <class F>
Decimal ShortestDigits(F value) {
  // `F` must stay the caller's own type: 0.1f needs only the digit "1" as a float, but widened to
  // double it would need 0.10000000149011612.
  char buffer[64];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  const std::string_view text(buffer, size_t(result.ptr - buffer));
  const size_t e = text.find('e');
  Decimal d;
  for (char c : text.substr(0, e)) {
    if (c != '.') d.digits += c;
  }
  // `from_chars` accepts a minus but no plus, so a '+' after the 'e' is stepped over while a '-'
  // is left for it to read.
  std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(),
                  d.exponent);
  while (d.digits.size() > 1 && d.digits.back() == '0')
    d.digits.pop_back();
  return d;
}

// `count` significant digits of a positive finite value, the last one rounded half away from zero.
Decimal SignificantDigits(double value, int count) {
  char buffer[256];
  // Asks for 20 digits more than needed, so that the rounding `to_chars` does itself falls far
  // behind the digit that decides below. This also guarantees that `all[count]` exists.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                                    std::chars_format::scientific, count - 1 + 20);
  std::string_view text(buffer, size_t(result.ptr - buffer));
  const size_t e = text.find('e');
  std::string all;
  for (char c : text.substr(0, e)) {
    if (c != '.') all += c;
  }
  int exponent = 0;
  std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(),
                  exponent);
  Decimal d;
  d.digits = all.substr(0, size_t(count));
  d.exponent = exponent;
  if (all[size_t(count)] >= '5') {
    // Round up, carrying.
    int i = count - 1;
    while (i >= 0 && d.digits[size_t(i)] == '9')
      d.digits[size_t(i--)] = '0';
    // All the kept digits were nines and are now zeros. With 9.96 and a count of 2, "99" becomes
    // "00", then "100", and is cut to "10" while the exponent goes from 0 to 1, which reads as 10.
    if (i < 0) {
      d.digits.insert(d.digits.begin(), '1');
      d.digits.pop_back();
      ++d.exponent;
    } else {
      ++d.digits[size_t(i)];
    }
  }
  return d;
}

// Fixed-point text of |value| with `decimals` digits after the point, ties rounded away from
// zero (the exact binary value decides; 0.125 gives "0.13", 1.005 gives "1.00").
std::string FixedDigits(double value, int decimals) {
  value = std::fabs(value);
  // Scaling (percent) can overflow a finite argument.
  if (std::isnan(value)) return std::string(kNaN);
  if (std::isinf(value)) return std::string(kInfinity);
  // Reused by the calls on one thread; the result is copied into a string before returning, so no
  // view of the buffer may leave this function.
  static thread_local char buffer[1200];
  // The digits just past the precision tell whether the value lies exactly halfway.
  auto wide =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals + 21);
  std::string_view text(buffer, size_t(wide.ptr - buffer));
  const std::string_view tail = text.substr(text.size() - 21);
  // A tie is a 5 followed by twenty zeros. `to_chars` would round it to the even digit, so the
  // value is moved one step up first: 0.125 with 2 decimals then lies just above the middle and
  // gives 0.13. For 1.005 the tail starts with 4, because the stored value is slightly smaller,
  // and nothing is moved.
  const bool tie = tail[0] == '5' && tail.find_first_not_of('0', 1) == std::string_view::npos;
  if (tie) {
    value = std::nextafter(value, std::numeric_limits<double>::infinity());
  }
  auto exact =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  return std::string(buffer, size_t(exact.ptr - buffer));
}

// Takes bare digits: a sign would be counted as a digit, and "-123" would become "-,123". A comma
// goes in wherever a multiple of three digits remains, so "1234567" gets one before the 2 and one
// before the 5.
std::string Group(std::string_view integer) {
  std::string out;
  const size_t n = integer.size();
  for (size_t i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0) out += ',';
    out += integer[i];
  }
  return out;
}

// Also true for empty text, which `Custom` can produce from a pattern such as "#".
bool AllZeroDigits(std::string_view text) {
  return text.find_first_not_of("0.,") == std::string_view::npos;
}

// Looks at the rounded text, not at the value: -0.001 with two decimals is "0.00" and gets no
// minus.
std::string WithSign(bool negative, std::string text) {
  if (negative && !AllZeroDigits(text)) return "-" + text;
  return text;
}

// `minExponentDigits` pads with zeros and never cuts. Digits "15" with exponent 16 give "1.5E+16"
// for a minimum of 2 and "1.5E+016" for 3.
std::string ScientificText(const Decimal& d, bool upper, int minExponentDigits, bool plusSign) {
  std::string out(1, d.digits[0]);
  if (d.digits.size() > 1) {
    out += '.';
    out += d.digits.substr(1);
  }
  out += upper ? 'E' : 'e';
  if (d.exponent < 0) {
    out += '-';
  } else if (plusSign) {
    out += '+';
  }
  fmt::format_to(std::back_inserter(out), "{:0{}}", std::abs(d.exponent), minExponentDigits);
  return out;
}

// Fixed notation of digits with the first digit at power `exponent`.
std::string PlaceDigits(const Decimal& d) {
  std::string out;
  // Three cases, shown with digits "15": exponent -3 gives "0.0015" with two zeros filled in after
  // the point, exponent 3 gives "1500" padded at the end, and exponent 0 puts the point inside,
  // "1.5".
  if (d.exponent < 0) {
    out = "0.";
    out.append(size_t(-d.exponent - 1), '0');
    out += d.digits;
    return out;
  }
  const size_t integerDigits = size_t(d.exponent) + 1;
  if (d.digits.size() <= integerDigits) {
    out = d.digits;
    out.append(integerDigits - d.digits.size(), '0');
    return out;
  }
  out = d.digits.substr(0, integerDigits);
  out += '.';
  out += d.digits.substr(integerDigits);
  return out;
}

// Zero is answered early because `ShortestDigits` expects a positive value; negative zero compares
// equal to 0 and so also gives "0".
template <class F>
std::string Shortest(F value) {
  if (std::isnan(value)) return std::string(kNaN);
  if (std::isinf(value)) return value > 0 ? std::string(kInfinity) : "-" + std::string(kInfinity);
  if (value == 0) return "0";
  const bool negative = value < 0;
  const Decimal d = ShortestDigits(negative ? -value : value);
  // A double turns scientific at 1E+15 and a float at 1E+07. At the small end 0.0001 is still
  // written out, while 0.00001 becomes "1E-05".
  constexpr int kScientificFrom = std::is_same_v<F, float> ? 7 : 15;
  std::string text = d.exponent >= kScientificFrom || d.exponent < -4
                         ? ScientificText(d, true, 2, true)
                         : PlaceDigits(d);
  return negative ? "-" + text : text;
}

// Needs a precision of at least 1, which `FloatingStandard` ensures. The precision also sets where
// scientific notation starts: 1234.5 with 3 digits has exponent 3 and gives "1.23E+03".
std::string General(double value, int precision) {
  if (std::isnan(value)) return std::string(kNaN);
  if (std::isinf(value)) return value > 0 ? std::string(kInfinity) : "-" + std::string(kInfinity);
  if (value == 0) return "0";
  const bool negative = value < 0;
  Decimal d = SignificantDigits(std::fabs(value), precision);
  while (d.digits.size() > 1 && d.digits.back() == '0')
    d.digits.pop_back();
  std::string text = d.exponent >= precision || d.exponent < -4 ? ScientificText(d, true, 2, true)
                                                                : PlaceDigits(d);
  return negative ? "-" + text : text;
}

// A precision of -1 means that none was written, which differs from 0: "F" uses two decimals and
// "F0" none.
struct Standard {
  char letter = 0;
  int precision = -1;
};

// Accepts one ASCII letter and at most two digits, so a precision is never above 99. An empty
// result is no error: `ArgText` then reads the specifier as a custom pattern.
std::optional<Standard> ParseStandard(std::string_view specifier) {
  if (specifier.empty() || specifier.size() > 3) return std::nullopt;
  const char letter = specifier[0];
  if (!((letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z'))) return std::nullopt;
  Standard s{letter, -1};
  if (specifier.size() > 1) {
    int precision = 0;
    for (char c : specifier.substr(1)) {
      if (c < '0' || c > '9') return std::nullopt;
      precision = precision * 10 + (c - '0');
    }
    s.precision = precision;
  }
  return s;
}

std::string FloatingStandard(double value, bool isFloat, Standard s, std::string_view specifier) {
  // Clearing this bit folds a lower-case letter to upper case. It holds for ASCII letters only,
  // which `ParseStandard` has checked; `s.letter` keeps the case for 'E'.
  const char upper = char(s.letter & ~0x20);
  if (std::isnan(value)) return std::string(kNaN);
  if (std::isinf(value)) return value > 0 ? std::string(kInfinity) : "-" + std::string(kInfinity);
  const bool negative = std::signbit(value);
  switch (upper) {
    case 'R':
      // The value came in widened from float; narrowing it restores the same float, so the
      // shortest digits are those of the float.
      return isFloat ? Shortest(float(value)) : Shortest(value);
    case 'G':
      if (s.precision <= 0) return isFloat ? Shortest(float(value)) : Shortest(value);
      return General(value, s.precision);
    case 'F':
      return WithSign(negative, FixedDigits(value, s.precision < 0 ? 2 : s.precision));
    case 'N':
    case 'C': {
      const std::string fixed = FixedDigits(value, s.precision < 0 ? 2 : s.precision);
      const size_t point = fixed.find('.');
      std::string grouped = Group(std::string_view(fixed).substr(0, point));
      if (point != std::string::npos) grouped += fixed.substr(point);
      if (upper == 'C') {
        grouped = "\u00A4" + grouped;
        return negative && !AllZeroDigits(fixed) ? "(" + grouped + ")" : grouped;
      }
      return WithSign(negative, grouped);
    }
    case 'P':
      // The product can overflow to infinity, which `FixedDigits` answers with a word instead of
      // digits. An example without overflow: 0.125 with "P0" is 12.5, a tie, and gives "13 %".
      return WithSign(negative, FixedDigits(value * 100.0, s.precision < 0 ? 2 : s.precision)) +
             " %";
    case 'E': {
      const int precision = s.precision < 0 ? 6 : s.precision;
      // `SignificantDigits` needs a positive value, so the zeros are built by hand. Plain "E" then
      // gives "0.000000E+000", also for negative zero.
      if (value == 0) {
        Decimal zero{std::string(size_t(precision) + 1, '0'), 0};
        return ScientificText(zero, s.letter == 'E', 3, true);
      }
      const Decimal d = SignificantDigits(std::fabs(value), precision + 1);
      return (negative ? "-" : "") + ScientificText(d, s.letter == 'E', 3, true);
    }
    default:
      BadSpec(specifier);
  }
}

// For an unsigned argument `value` carries only the bits of the `uint64_t`, and `isUnsigned` tells
// how to read them. Whole-number formats work on the integer itself, so large values keep all
// their digits.
std::string IntegerStandard(int64_t value, bool isUnsigned, Standard s,
                            std::string_view specifier) {
  // Subtracting in unsigned arithmetic also works for the smallest int64, whose positive
  // counterpart does not fit in int64.
  const uint64_t magnitude =
      isUnsigned ? uint64_t(value) : (value < 0 ? 0 - uint64_t(value) : uint64_t(value));
  const bool negative = !isUnsigned && value < 0;
  const char upper = char(s.letter & ~0x20);
  switch (upper) {
    case 'D':
    case 'G':
    case 'R': {
      std::string digits = std::to_string(magnitude);
      // The precision is a minimum count of digits without the sign: -42 with "D5" gives "-00042".
      if (upper == 'D' && s.precision > int(digits.size())) {
        digits.insert(0, size_t(s.precision) - digits.size(), '0');
      }
      return negative ? "-" + digits : digits;
    }
    case 'X': {
      // A negative number is written as its 64-bit two's complement, so -1 gives sixteen F digits
      // and no minus.
      std::string digits = s.letter == 'X' ? fmt::format("{:X}", uint64_t(value))
                                           : fmt::format("{:x}", uint64_t(value));
      if (s.precision > int(digits.size())) {
        digits.insert(0, size_t(s.precision) - digits.size(), '0');
      }
      return digits;
    }
    case 'N':
    case 'F':
    case 'C': {
      std::string integer = std::to_string(magnitude);
      if (upper != 'F') integer = Group(integer);
      const int precision = s.precision < 0 ? 2 : s.precision;
      if (precision > 0) integer += "." + std::string(size_t(precision), '0');
      if (upper == 'C') {
        integer = "\u00A4" + integer;
        return negative ? "(" + integer + ")" : integer;
      }
      return negative ? "-" + integer : integer;
    }
    default: {
      // Letters without an integer form, such as 'E' and 'P', go through the floating formatter,
      // which throws for those it does not know either.
      const double asDouble = isUnsigned ? double(uint64_t(value)) : double(value);
      return FloatingStandard(asDouble, false, s, specifier);
    }
  }
}

// Custom numeric patterns: '0' and '#' digit places, '.', ',' grouping, '%', quoted and escaped
// literals, and up to three ';' sections (positive, negative, zero). Literal text is kept before
// and after the number.
std::string Custom(double value, std::string_view specifier) {
  if (!std::isfinite(value)) return Shortest(value);
  std::vector<std::string_view> sections;
  size_t start = 0;
  bool quoted = false;
  char quote = 0;
  // Splits at ';' only outside quotes and escapes, so that a quoted semicolon stays literal text.
  // At least one section always results.
  for (size_t i = 0; i < specifier.size(); ++i) {
    const char c = specifier[i];
    if (quoted) {
      if (c == quote) quoted = false;
    } else if (c == '\'' || c == '"') {
      quoted = true;
      quote = c;
    } else if (c == '\\') {
      ++i;
    } else if (c == ';') {
      sections.push_back(specifier.substr(start, i - start));
      start = i + 1;
    }
  }
  sections.push_back(specifier.substr(start));
  std::string_view pattern = sections[0];
  bool negativeSection = false;
  // An empty section falls back to the first. A negative section must bring its own sign or
  // parentheses, since no minus is added for it.
  if (value < 0 && sections.size() > 1 && !sections[1].empty()) {
    pattern = sections[1];
    negativeSection = true;
  }
  if (value == 0 && sections.size() > 2 && !sections[2].empty()) pattern = sections[2];

  std::string prefix, suffix;
  int integerZeros = 0;
  int fractionZeros = 0;
  int fractionPlaces = 0;
  bool grouping = false;
  bool percent = false;
  bool seenDigit = false;
  bool seenPoint = false;
  for (size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    std::string& literal = seenDigit ? suffix : prefix;
    switch (c) {
      case '0':
      case '#':
        seenDigit = true;
        if (seenPoint) {
          ++fractionPlaces;
          // The last '0' place decides how many decimals must stay. "0.0#" has two places and one
          // required, so 1.5 gives "1.5" and 2 gives "2.0".
          if (c == '0') fractionZeros = fractionPlaces;
        } else if (c == '0' || integerZeros > 0) {
          // Once a '0' is seen, a later '#' counts as a required place too, so "0##" pads to three
          // digits.
          ++integerZeros;
        }
        break;
      case '.':
        seenPoint = true;
        break;
      case ',':
        // A comma before the first digit place or after the point has no effect and is not copied
        // as text.
        if (seenDigit && !seenPoint) grouping = true;
        break;
      case '%':
        percent = true;
        literal += '%';
        break;
      case '\'':
      case '"': {
        const size_t end = pattern.find(c, i + 1);
        if (end == std::string_view::npos) BadSpec(specifier);
        literal += pattern.substr(i + 1, end - i - 1);
        i = end;
        break;
      }
      case '\\':
        if (i + 1 < pattern.size()) literal += pattern[++i];
        break;
      default:
        literal += c;
        break;
    }
  }
  fractionPlaces = std::min(fractionPlaces, kMaxFractionDigits);
  fractionZeros = std::min(fractionZeros, fractionPlaces);
  const double scaled = percent ? value * 100.0 : value;
  if (!std::isfinite(scaled)) return Shortest(scaled);
  std::string fixed = FixedDigits(scaled, fractionPlaces);
  const size_t point = fixed.find('.');
  std::string integer = fixed.substr(0, point);
  std::string fraction = point == std::string::npos ? "" : fixed.substr(point + 1);
  // Drops the zeros that only '#' places asked for. `fractionZeros` is never negative, so the loop
  // stops before `back()` could meet an empty string.
  while (int(fraction.size()) > fractionZeros && fraction.back() == '0')
    fraction.pop_back();
  // Without a '0' place before the point a lone zero is left out: 0.5 with "#.##" gives ".5".
  if (integer == "0" && integerZeros == 0) integer.clear();
  if (int(integer.size()) < integerZeros) {
    integer.insert(0, size_t(integerZeros) - integer.size(), '0');
  }
  // Must follow the padding, so that filled-in zeros are grouped too: 12 with "0,000" becomes
  // "0012" and then "0,012".
  if (grouping) integer = Group(integer);
  std::string number = integer;
  if (!fraction.empty()) number += "." + fraction;
  // The minus stands before the prefix, not directly before the digits.
  const bool showMinus = value < 0 && !negativeSection && !AllZeroDigits(number);
  return (showMinus ? "-" : "") + prefix + number + suffix;
}

// One overload for each kind of argument. Booleans, strings and the empty argument ignore the
// specifier, and a date interprets it itself.
struct ArgText {
  std::string_view specifier;
  std::string operator()(std::monostate) const { return {}; }
  std::string operator()(bool b) const { return b ? "True" : "False"; }
  std::string operator()(int64_t v) const {
    if (specifier.empty()) return std::to_string(v);
    if (auto s = ParseStandard(specifier)) return IntegerStandard(v, false, *s, specifier);
    return Custom(double(v), specifier);
  }
  std::string operator()(uint64_t v) const {
    if (specifier.empty()) return std::to_string(v);
    if (auto s = ParseStandard(specifier)) return IntegerStandard(int64_t(v), true, *s, specifier);
    return Custom(double(v), specifier);
  }
  std::string operator()(float v) const {
    if (specifier.empty()) return Shortest(v);
    if (auto s = ParseStandard(specifier)) return FloatingStandard(v, true, *s, specifier);
    return Custom(v, specifier);
  }
  std::string operator()(double v) const {
    if (specifier.empty()) return Shortest(v);
    if (auto s = ParseStandard(specifier)) return FloatingStandard(v, false, *s, specifier);
    return Custom(v, specifier);
  }
  std::string operator()(std::string_view v) const { return std::string(v); }
  std::string operator()(const DateTime& v) const { return v.ToString(specifier); }
};

[[noreturn]] void BadFormat(std::string_view format) {
  throw FormatError(fmt::format("input string was not in a correct format: \"{}\"", format));
}

// Strips ASCII white space only and returns a view into the caller's text.
std::string_view Trim(std::string_view text) {
  const auto space = [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
  };
  while (!text.empty() && space(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && space(text.back()))
    text.remove_suffix(1);
  return text;
}

enum class IntParse { Ok, Bad, Overflow };

// `out` is written only on `Ok`. One sign is allowed, directly before the digits.
IntParse ParseInteger(std::string_view text, int64_t& out) {
  text = Trim(text);
  if (text.empty()) return IntParse::Bad;
  bool negative = false;
  if (text[0] == '+' || text[0] == '-') {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return IntParse::Bad;
  uint64_t magnitude = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return IntParse::Bad;
    // Tests before multiplying, since unsigned overflow would wrap unnoticed. The magnitude then
    // stays at the maximum while the loop runs on, so that a stray letter after too many digits
    // still reports `Bad` and not `Overflow`.
    if (magnitude > (std::numeric_limits<uint64_t>::max() - uint64_t(c - '0')) / 10) {
      magnitude = std::numeric_limits<uint64_t>::max();
      continue;
    }
    magnitude = magnitude * 10 + uint64_t(c - '0');
  }
  // The negative side reaches one further: -9223372036854775808 is accepted, the same digits
  // without the minus overflow.
  const uint64_t limit = negative ? uint64_t(std::numeric_limits<int64_t>::max()) + 1
                                  : uint64_t(std::numeric_limits<int64_t>::max());
  if (magnitude > limit) return IntParse::Overflow;
  out = negative ? int64_t(0 - magnitude) : int64_t(magnitude);
  return IntParse::Ok;
}

}  // namespace

std::string FormatValue(const FormatArg& arg, std::string_view specifier) {
  return std::visit(ArgText{specifier}, arg);
}

// A placeholder is {index,alignment:specifier}, the last two optional. Doubled braces give one
// brace; a single '}' outside a placeholder throws.
std::string FormatComposite(std::string_view format, std::span<const FormatArg> args) {
  std::string out;
  out.reserve(format.size() + 16 * args.size());
  for (size_t i = 0; i < format.size(); ++i) {
    const char c = format[i];
    if (c == '}') {
      if (i + 1 < format.size() && format[i + 1] == '}') {
        out += '}';
        ++i;
        continue;
      }
      BadFormat(format);
    }
    if (c != '{') {
      out += c;
      continue;
    }
    if (i + 1 < format.size() && format[i + 1] == '{') {
      out += '{';
      ++i;
      continue;
    }
    // The placeholder ends at the first '}', so a specifier cannot contain one.
    const size_t close = format.find('}', i);
    if (close == std::string_view::npos) BadFormat(format);
    std::string_view item = format.substr(i + 1, close - i - 1);
    i = close;
    std::string_view specifier;
    // The specifier is cut off before the comma is looked for, because it may hold commas itself.
    // In "{0,8:#,##0}" this leaves "0,8", and 1234 becomes "1,234" with three spaces before it.
    if (const size_t colon = item.find(':'); colon != std::string_view::npos) {
      specifier = item.substr(colon + 1);
      item = item.substr(0, colon);
    }
    int alignment = 0;
    if (const size_t comma = item.find(','); comma != std::string_view::npos) {
      const std::string_view width = Trim(item.substr(comma + 1));
      const auto parsed = TryParseInt32(width);
      if (!parsed || width.empty()) BadFormat(format);
      alignment = *parsed;
      // Also keeps `std::abs` below away from the smallest int, which has no positive counterpart.
      if (alignment <= -kMaxAlignment || alignment >= kMaxAlignment) {
        throw FormatError(fmt::format("alignment {} in \"{}\" is too wide", alignment, format));
      }
      item = item.substr(0, comma);
    }
    item = Trim(item);
    // `TryParseInt64` alone would accept "-1", which passes the upper bound check below and would
    // then index far outside `args`.
    if (item.empty() || item.find_first_not_of("0123456789") != std::string_view::npos) {
      BadFormat(format);
    }
    const auto index = TryParseInt64(item);
    if (!index || *index >= int64_t(args.size())) {
      throw FormatError(
          fmt::format("placeholder {{{}}} refers past the {} argument(s) given to \"{}\"", item,
                      args.size(), format));
    }
    const std::string text = FormatValue(args[size_t(*index)], specifier);
    const size_t width = size_t(std::abs(alignment));
    const size_t length = Utf16Length(text);
    // Text wider than the alignment is kept whole, never cut. A positive alignment pads on the
    // left, a negative one on the right.
    const size_t pad = width > length ? width - length : 0;
    if (alignment > 0) out.append(pad, ' ');
    out += text;
    if (alignment < 0) out.append(pad, ' ');
  }
  return out;
}

// The overloads keep float and double apart, so that each gets the shortest digits of its own
// type.
std::string ToInvariantString(double value) { return Shortest(value); }
std::string ToInvariantString(float value) { return Shortest(value); }

std::optional<int64_t> TryParseInt64(std::string_view text) {
  int64_t value = 0;
  if (ParseInteger(text, value) != IntParse::Ok) return std::nullopt;
  return value;
}

// Returns the same empty result for bad text and for a number out of range; `ParseInt32` tells
// them apart.
std::optional<int32_t> TryParseInt32(std::string_view text) {
  const auto value = TryParseInt64(text);
  if (!value || *value < std::numeric_limits<int32_t>::min() ||
      *value > std::numeric_limits<int32_t>::max()) {
    return std::nullopt;
  }
  return int32_t(*value);
}

std::optional<double> TryParseDouble(std::string_view text) {
  text = Trim(text);
  if (text.empty()) return std::nullopt;
  bool negative = false;
  std::string_view body = text;
  if (body[0] == '+' || body[0] == '-') {
    negative = body[0] == '-';
    body.remove_prefix(1);
  }
  if (body == kInfinity || body == "\u221E") {
    return negative ? -std::numeric_limits<double>::infinity()
                    : std::numeric_limits<double>::infinity();
  }
  if (body == kNaN) return std::numeric_limits<double>::quiet_NaN();
  // Rejects a second sign and the words "inf" and "nan", which `from_chars` would accept.
  if (body.empty() || !((body[0] >= '0' && body[0] <= '9') || body[0] == '.')) return std::nullopt;
  double value = 0;
  const auto result =
      std::from_chars(body.data(), body.data() + body.size(), value, std::chars_format::general);
  // The whole text must be used up, so "1.5x" is no number.
  if (result.ec == std::errc::invalid_argument || result.ptr != body.data() + body.size()) {
    return std::nullopt;
  }
  // Out of range reads as infinity or zero, as the framework's parser gives.
  if (result.ec == std::errc::result_out_of_range) {
    // `from_chars` leaves `value` unchanged on this error and does not say which end of the range
    // was passed, so the text is consulted: "1e-999" gives 0 and "1e999" infinity.
    const bool tiny =
        body.find("e-") != std::string_view::npos || body.find("E-") != std::string_view::npos;
    value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
  }
  return negative ? -value : value;
}

int64_t ParseInt64(std::string_view text) {
  int64_t value = 0;
  switch (ParseInteger(text, value)) {
    case IntParse::Ok:
      return value;
    case IntParse::Overflow:
      throw OverflowError(fmt::format("\"{}\" is outside the range of int64", text));
    default:
      throw FormatError(fmt::format("\"{}\" is not an integer", text));
  }
}

// `ParseInt64` throws first for bad text or a number beyond int64, so the check here only meets
// values that fit in int64 but not in int32.
int32_t ParseInt32(std::string_view text) {
  const int64_t value = ParseInt64(text);
  if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) {
    throw OverflowError(fmt::format("\"{}\" is outside the range of int32", text));
  }
  return int32_t(value);
}

// A number too large for a double does not throw, unlike in the integer parsers; it comes back as
// infinity.
double ParseDouble(std::string_view text) {
  if (auto value = TryParseDouble(text)) return *value;
  throw FormatError(fmt::format("\"{}\" is not a number", text));
}

float ParseFloat(std::string_view text) { return float(ParseDouble(text)); }

}  // namespace velk
