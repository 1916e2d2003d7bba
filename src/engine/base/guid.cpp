/*
 * Makes, reads and prints 128-bit identifiers. Random bytes come from `getrandom`, with
 * `std::random_device` behind it, and then receive their version and variant bits. Parsing and
 * printing share one layout, two hexadecimal digits a byte from the first byte on, so text that is
 * printed reads back as the same value.
 */
#include "engine/base/guid.h"

#include <sys/random.h>

#include <random>

#include <fmt/format.h>

#include "engine/base/error.h"

namespace velk {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

Guid Guid::NewGuid() {
  Guid guid;
  size_t filled = 0;
  while (filled < guid.bytes.size()) {
    const ssize_t got = getrandom(guid.bytes.data() + filled, guid.bytes.size() - filled, 0);
    if (got <= 0) break;
    filled += size_t(got);
  }
  // A partial fill is not continued: the fallback draws all 16 bytes anew.
  if (filled < guid.bytes.size()) {
    std::random_device device;
    for (uint8_t& b : guid.bytes)
      b = uint8_t(device());
  }
  // Version 4 takes the high half of byte 6 and the variant the top two bits of byte 8: 0xAB
  // becomes 0x4B, 0xFF becomes 0xBF. The other 122 bits stay random.
  guid.bytes[6] = uint8_t((guid.bytes[6] & 0x0F) | 0x40);
  guid.bytes[8] = uint8_t((guid.bytes[8] & 0x3F) | 0x80);
  return guid;
}

std::optional<Guid> Guid::TryParse(std::string_view text) {
  if (text.size() == 38 && ((text.front() == '{' && text.back() == '}') ||
                            (text.front() == '(' && text.back() == ')'))) {
    text = text.substr(1, 36);
  }
  // From here the length alone picks the form, so braces around 32 bare digits (34 characters) are
  // refused.
  const bool hyphens = text.size() == 36;
  if (!hyphens && text.size() != 32) return std::nullopt;
  Guid guid;
  size_t digit = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (hyphens && (i == 8 || i == 13 || i == 18 || i == 23)) {
      if (text[i] != '-') return std::nullopt;
      continue;
    }
    const int value = HexValue(text[i]);
    if (value < 0) return std::nullopt;
    // `digit` leaves the hyphens out: at i = 9 it is 8, the high half of byte 4. The OR needs
    // bytes that start at zero.
    guid.bytes[digit / 2] = uint8_t(guid.bytes[digit / 2] | (digit % 2 ? value : value << 4));
    ++digit;
  }
  return guid;
}

Guid Guid::Parse(std::string_view text) {
  if (auto guid = TryParse(text)) return *guid;
  throw FormatError(fmt::format("\"{}\" is not a GUID", text));
}

std::string Guid::ToString(std::string_view format) const {
  std::string digits;
  digits.reserve(32);
  // Two places per byte keep leading zeros, which the fixed offsets below count on.
  for (uint8_t b : bytes)
    fmt::format_to(std::back_inserter(digits), "{:02x}", b);
  if (format == "N" || format == "n") return digits;
  std::string hyphenated = digits.substr(0, 8) + "-" + digits.substr(8, 4) + "-" +
                           digits.substr(12, 4) + "-" + digits.substr(16, 4) + "-" +
                           digits.substr(20);
  if (format.empty() || format == "D" || format == "d") return hyphenated;
  if (format == "B" || format == "b") return "{" + hyphenated + "}";
  if (format == "P" || format == "p") return "(" + hyphenated + ")";
  throw FormatError(fmt::format("unknown GUID format \"{}\"", format));
}

}  // namespace velk
