// 128-bit unique identifiers: random ones for installs, uploads and requests, parsed ones from
// manifests and servers. Text is the usual 8-4-4-4-12 hexadecimal form.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/reflect/macros.h"

namespace velk {

struct VELK_REFLECT Guid {
  /// In the order the text shows them.
  std::array<uint8_t, 16> bytes{};

  /// A random (version 4) identifier from the operating system's random source.
  static Guid NewGuid();
  static constexpr Guid Empty() { return {}; }
  /// Accepts "N" (32 digits), "D" (with hyphens), "B" (braces) and "P" (parentheses) forms, in
  /// either case. Empty for anything else.
  static std::optional<Guid> TryParse(std::string_view text);
  /// As `TryParse`, throwing `FormatError`.
  static Guid Parse(std::string_view text);

  /// "D" (default), "N", "B" or "P", in lower case; throws `FormatError` for other formats.
  std::string ToString(std::string_view format = "D") const;
  bool IsEmpty() const { return *this == Empty(); }

  friend constexpr bool operator==(const Guid& a, const Guid& b) = default;
  friend constexpr auto operator<=>(const Guid& a, const Guid& b) = default;
};

}  // namespace velk

template <>
struct std::hash<velk::Guid> {
  size_t operator()(const velk::Guid& guid) const noexcept {
    uint64_t a = 0;
    uint64_t b = 0;
    for (int i = 0; i < 8; ++i) {
      a = (a << 8) | guid.bytes[size_t(i)];
      b = (b << 8) | guid.bytes[size_t(i + 8)];
    }
    return std::hash<uint64_t>()(a ^ (b * 0x9E3779B97F4A7C15ull));
  }
};
