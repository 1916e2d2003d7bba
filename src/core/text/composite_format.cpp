/*
 * Expands format strings with numbered items such as {0,8:F2} into text. AppendCompositeFormat
 * copies plain characters, splits each item into index, width and spec, and has FormatNumber turn
 * the argument into text, which it then pads. FormatNumber handles the letters D, F, N, E and X
 * with an optional precision and leaves everything else to ArgToString. A malformed item or an
 * index without an argument throws, while an unknown spec falls back to the plain text.
 */
#include "core/text/composite_format.h"

#include <fmt/format.h>
#include <cmath>

#include "engine/base/error.h"

namespace Velk::Text {
namespace {

std::string GroupThousands(std::string digits) {
  // digits: optional '-', integer part, optional fraction.
  size_t start = digits[0] == '-' ? 1 : 0;
  size_t point = digits.find('.');
  size_t end = point == std::string::npos ? digits.size() : point;
  // Works from the right, so each insertion leaves the positions still to be visited unchanged.
  // "-1234567.89" becomes "-1234,567.89" and then "-1,234,567.89"; the start + 3 bound prevents a
  // comma right after the sign or at the very front.
  for (size_t at = end; at > start + 3;) {
    at -= 3;
    digits.insert(at, ",");
  }
  return digits;
}

std::string FormatNumber(const FormatArg& arg, std::string_view spec) {
  const bool isInt = std::holds_alternative<int64_t>(arg);
  const bool isDouble = std::holds_alternative<double>(arg);
  if (spec.empty() || (!isInt && !isDouble)) return ArgToString(arg);
  const char kind = spec[0];
  // -1 means that no precision was given, and each letter then uses its own default: 1 digit for D
  // and X, 2 for F and N, 6 for E.
  int precision = -1;
  if (spec.size() > 1) {
    precision = 0;
    for (char c : spec.substr(1)) {
      if (c < '0' || c > '9') return ArgToString(arg);
      precision = precision * 10 + (c - '0');
      // Checked after each digit, so a long run of digits cannot overflow the int.
      if (precision > 99) return ArgToString(arg);
    }
  }
  const double number = isInt ? static_cast<double>(std::get<int64_t>(arg)) : std::get<double>(arg);
  switch (kind) {
    case 'D':
    case 'd': {
      if (!isInt) return ArgToString(arg);
      const int64_t v = std::get<int64_t>(arg);
      // Negated as unsigned because the lowest int64_t has no positive counterpart. The sign is
      // added after padding and does not count as a digit: -42 with D5 gives "-00042".
      std::string digits = fmt::format("{:0{}}", v < 0 ? -static_cast<uint64_t>(v) : uint64_t(v),
                                       precision < 0 ? 1 : precision);
      return v < 0 ? "-" + digits : digits;
    }
    case 'F':
    case 'f':
      return fmt::format("{:.{}f}", number, precision < 0 ? 2 : precision);
    case 'N':
    case 'n':
      return GroupThousands(fmt::format("{:.{}f}", number, precision < 0 ? 2 : precision));
    case 'E':
    case 'e': {
      std::string text = fmt::format("{:.{}e}", number, precision < 0 ? 6 : precision);
      // Three exponent digits, as the invariant culture writes them.
      const size_t e = text.find('e');
      // e + 2 skips the letter and the sign. 1234.5 with E2 is first "1.23e+03", then "1.23E+003";
      // infinities and NaN have no exponent and skip this step.
      if (e != std::string::npos && e + 2 < text.size()) {
        std::string exponent = text.substr(e + 2);
        while (exponent.size() < 3)
          exponent.insert(0, "0");
        text = text.substr(0, e + 2) + exponent;
      }
      if (kind == 'E') {
        for (char& c : text)
          c = c == 'e' ? 'E' : c;
      }
      return text;
    }
    case 'X':
    case 'x': {
      if (!isInt) return ArgToString(arg);
      // Negative values show their 64-bit two's complement form, so -1 gives sixteen F digits; 255
      // with X4 gives "00FF".
      const uint64_t v = static_cast<uint64_t>(std::get<int64_t>(arg));
      return kind == 'X' ? fmt::format("{:0{}X}", v, precision < 0 ? 1 : precision)
                         : fmt::format("{:0{}x}", v, precision < 0 ? 1 : precision);
    }
    default:
      return ArgToString(arg);
  }
}

// Never returns, so the parser can call it in the middle of a check and go on as if the input were
// valid.
[[noreturn]] void Malformed(std::string_view format) {
  throw velk::FormatError("Input string was not in a correct format: " + std::string(format));
}

}  // namespace

std::string ArgToString(const FormatArg& arg) {
  struct Visitor {
    std::string operator()(std::monostate) const { return {}; }
    std::string operator()(bool b) const { return b ? "True" : "False"; }
    std::string operator()(int64_t v) const { return fmt::format("{}", v); }
    std::string operator()(double v) const {
      if (std::isnan(v)) return "NaN";
      if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
      return fmt::format("{}", v);
    }
    std::string operator()(const std::string& s) const { return s; }
  };
  return std::visit(Visitor{}, arg);
}

// Appends as it parses, so when it throws, out keeps the text written up to the bad item.
void AppendCompositeFormat(std::string& out, std::string_view format,
                           std::span<const FormatArg> args) {
  size_t i = 0;
  while (i < format.size()) {
    const char c = format[i];
    // Doubled braces stand for single ones: "{{0}}" gives "{0}" and uses no argument. A single "}"
    // outside an item is malformed.
    if (c == '}') {
      if (i + 1 < format.size() && format[i + 1] == '}') {
        out.push_back('}');
        i += 2;
        continue;
      }
      Malformed(format);
    }
    if (c != '{') {
      out.push_back(c);
      ++i;
      continue;
    }
    if (i + 1 < format.size() && format[i + 1] == '{') {
      out.push_back('{');
      i += 2;
      continue;
    }
    const size_t close = format.find('}', i);
    if (close == std::string_view::npos) Malformed(format);
    std::string_view body = format.substr(i + 1, close - i - 1);
    i = close + 1;

    std::string_view spec;
    // The spec is cut off before the comma is looked for, so a comma inside the spec is not taken
    // for a width.
    if (size_t colon = body.find(':'); colon != std::string_view::npos) {
      spec = body.substr(colon + 1);
      body = body.substr(0, colon);
    }
    int width = 0;
    if (size_t comma = body.find(','); comma != std::string_view::npos) {
      std::string_view align = body.substr(comma + 1);
      body = body.substr(0, comma);
      while (!align.empty() && align.front() == ' ')
        align.remove_prefix(1);
      // A minus sign means left-aligned. Spaces are allowed before the width but not after it.
      bool negative = !align.empty() && align.front() == '-';
      if (negative) align.remove_prefix(1);
      if (align.empty()) Malformed(format);
      for (char d : align) {
        if (d < '0' || d > '9') Malformed(format);
        width = width * 10 + (d - '0');
        // The limit is tested after each digit, which keeps the next multiplication within int;
        // the index below is bounded in the same way.
        if (width > 1000000) Malformed(format);
      }
      if (negative) width = -width;
    }
    while (!body.empty() && body.back() == ' ')
      body.remove_suffix(1);
    if (body.empty()) Malformed(format);
    size_t index = 0;
    for (char d : body) {
      if (d < '0' || d > '9') Malformed(format);
      index = index * 10 + static_cast<size_t>(d - '0');
      if (index > 1000000) Malformed(format);
    }
    if (index >= args.size()) {
      throw velk::FormatError(
          "Index (zero based) must be greater than or equal to zero and less "
          "than the size of the argument list.");
    }
    std::string text = FormatNumber(args[index], spec);
    // The width is a minimum, and longer text is not cut. For 3.14159, {0,8:F2} gives "3.14" after
    // four spaces, and {0,-8:F2} puts the four spaces behind it.
    const size_t pad = static_cast<size_t>(std::abs(width));
    if (text.size() < pad && width > 0) out.append(pad - text.size(), ' ');
    out += text;
    if (text.size() < pad && width < 0) out.append(pad - text.size(), ' ');
  }
}

std::string CompositeFormat(std::string_view format, std::span<const FormatArg> args) {
  std::string out;
  out.reserve(format.size() + 16);
  AppendCompositeFormat(out, format, args);
  return out;
}

}  // namespace Velk::Text
