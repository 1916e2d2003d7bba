// Composite formatting with numbered placeholders ("{0}", "{1,-8}", "{2:F2}") in the invariant
// culture: the text form shared by the logger, the string utilities and script-facing formatting.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace Velk::Text {

/// One argument of a composite format: nothing (null), a boolean, an integer, a number or text.
using FormatArg = std::variant<std::monostate, bool, int64_t, double, std::string>;

/// Fills the placeholders of `format` from `args`. "{{" and "}}" stand for single braces. An
/// alignment after a comma pads to that width (right-aligned, or left-aligned when negative). The
/// format strings understood are D, F, N, E, X (each with an optional precision) and "R"; others
/// are ignored. A placeholder beyond the arguments or a malformed one throws `velk::FormatError`.
std::string CompositeFormat(std::string_view format, std::span<const FormatArg> args);
/// Appends the filled text to `out` (which the caller may reuse between calls).
void AppendCompositeFormat(std::string& out, std::string_view format,
                           std::span<const FormatArg> args);

/// The default text of one argument ("True"/"False" for booleans, shortest round-trip numbers).
std::string ArgToString(const FormatArg& arg);

/// Converts a native value to an argument.
template <class T>
FormatArg ToFormatArg(const T& value) {
  if constexpr (std::is_same_v<T, bool>) {
    return value;
  } else if constexpr (std::is_integral_v<T>) {
    return static_cast<int64_t>(value);
  } else if constexpr (std::is_floating_point_v<T>) {
    return static_cast<double>(value);
  } else if constexpr (std::is_same_v<T, FormatArg>) {
    return value;
  } else if constexpr (std::is_same_v<T, std::nullptr_t>) {
    return std::monostate{};
  } else {
    return std::string(value);
  }
}

}  // namespace Velk::Text
