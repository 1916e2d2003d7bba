/*
 * Turns configuration text into numbers, lists, vectors and unescaped strings. Split is the base
 * of the list conversions, and StringToVector3 builds on the float list. Integers are parsed at 64
 * bits and then checked against the limits of the wanted type. No state is kept between calls.
 */
#include "core/text/u_string_convert.h"

#include "engine/base/format.h"

#include <limits>

// The parts are views into `str`, so its characters must outlive them. "a,,b," gives "a" and "b".
std::vector<std::string_view> UStringConvert::Split(std::string_view str, char separator) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (start <= str.size()) {
    size_t end = str.find(separator, start);
    if (end == std::string_view::npos) end = str.size();
    if (end > start) parts.push_back(str.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

int64_t UStringConvert::ParseInteger(std::string_view str, int64_t min, int64_t max) {
  const int64_t value = velk::ParseInt64(str);
  // The check precedes the caller's narrowing cast: as a 32-bit integer, "3000000000" parses but
  // exceeds 2147483647 and throws instead of wrapping.
  if (value < min || value > max) {
    throw velk::OverflowError("Value was either too large or too small: '" + std::string(str) +
                              "'");
  }
  return value;
}

double UStringConvert::ParseNumber(std::string_view str) { return velk::ParseDouble(str); }

std::vector<std::string> UStringConvert::StringToStringList(std::string_view str, char separator) {
  std::vector<std::string> parts;
  for (std::string_view part : Split(str, separator))
    parts.emplace_back(part);
  return parts;
}

velk::Vector3 UStringConvert::StringToVector3(std::string_view str, char separator) {
  const std::vector<float> values = StringToValueList<float>(str, separator);
  // Index 2 must exist, so fewer than three values throw here; values after the third are ignored.
  velk::CheckIndex(2, values.size());
  return velk::Vector3(values[0], values[1], values[2]);
}

bool UStringConvert::StringToBool(std::string_view str) { return StringToValue<int32_t>(str) > 0; }

std::vector<float> UStringConvert::StringToCodeParams(std::string_view str) {
  // Matches "{", an optional sign, digits, an optional point and decimals, "}".
  std::vector<float> values;
  for (size_t at = str.find('{'); at != std::string_view::npos; at = str.find('{', at + 1)) {
    size_t i = at + 1;
    if (i < str.size() && (str[i] == '-' || str[i] == '+')) ++i;
    const size_t digits = i;
    while (i < str.size() && str[i] >= '0' && str[i] <= '9')
      ++i;
    // At least one digit must follow the brace and sign, so "{x}" and "{.5}" are skipped. The
    // search resumes one character on, so "{{3}" still yields 3.
    if (i == digits) continue;
    if (i < str.size() && str[i] == '.') {
      ++i;
      while (i < str.size() && str[i] >= '0' && str[i] <= '9')
        ++i;
    }
    if (i >= str.size() || str[i] != '}') continue;
    values.push_back(static_cast<float>(ParseNumber(str.substr(at + 1, i - at - 1))));
    at = i;
  }
  return values;
}

std::string UStringConvert::ReplaceSpecialChar(std::string str) {
  const std::pair<std::string_view, char> escapes[] = {{"\\n", '\n'}, {"\\r", '\r'}, {"\\t", '\t'}};
  // One pass per escape, each over the previous result. A replacement never leaves a new escape
  // behind, so the order of the passes does not matter.
  for (const auto& [escape, control] : escapes) {
    std::string out;
    out.reserve(str.size());
    for (size_t i = 0; i < str.size(); ++i) {
      // At the end of the text compare sees fewer characters, so a lone trailing backslash does
      // not match and is copied.
      if (str.compare(i, escape.size(), escape) == 0) {
        out.push_back(control);
        i += escape.size() - 1;
      } else {
        out.push_back(str[i]);
      }
    }
    str = std::move(out);
  }
  return str;
}
