// Number and composite text formatting in the invariant culture: the forms the interface, the logs
// and the scripts' texts use ("{0}", "{1,-8}", "{2:N2}", "{3:yyyy-MM-dd HH:mm:ss}"), and parsing of
// invariant number text. Results never depend on the device's language settings.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "engine/base/date_time.h"

namespace velk {

/// One argument of a composite format. Floats are kept apart from doubles because their shortest
/// text differs ("0.1" for 0.1f, not "0.100000001490116").
using FormatArg = std::variant<std::monostate, bool, int64_t, uint64_t, float, double,
                               std::string_view, DateTime>;

/// Fills the numbered placeholders of `format`: "{index[,alignment][:specifier]}", with "{{" and
/// "}}" for literal braces. Alignment pads to that many UTF-16 units, on the left when positive and
/// on the right when negative. Throws `FormatError` for a malformed format or an index beyond the
/// arguments.
std::string FormatComposite(std::string_view format, std::span<const FormatArg> args);

/// The text of one argument with a format specifier: for numbers the standard specifiers C, D, E,
/// F, G, N, P, R and X with an optional precision ("N2", "D3", "F1") or a custom pattern ("0.00",
/// "#,##0", "0%", sections split by ';'); for dates the date patterns. Booleans print
/// "True"/"False", null prints nothing. Throws `FormatError` for a specifier that does not apply (D
/// on a fraction).
std::string FormatValue(const FormatArg& arg, std::string_view specifier = {});

template <class T>
FormatArg ToFormatArg(const T& value) {
  if constexpr (std::is_same_v<T, bool>) {
    return value;
  } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
    return static_cast<int64_t>(value);
  } else if constexpr (std::is_integral_v<T>) {
    return static_cast<uint64_t>(value);
  } else if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>) {
    return value;
  } else if constexpr (std::is_same_v<T, FormatArg> || std::is_same_v<T, DateTime>) {
    return value;
  } else if constexpr (std::is_same_v<T, std::nullptr_t>) {
    return std::monostate{};
  } else if constexpr (std::is_enum_v<T>) {
    return static_cast<int64_t>(value);
  } else {
    return std::string_view(value);
  }
}

/// Composite formatting of native values: `Format("{0} of {1:N0}", done, total)`.
template <class... A>
std::string Format(std::string_view format, const A&... args) {
  const FormatArg list[] = {ToFormatArg(args)..., std::monostate{}};
  return FormatComposite(format, std::span<const FormatArg>(list, sizeof...(A)));
}

/// The shortest text that reads back as the same number ("12", "0.1", "1E+20", "NaN",
/// "Infinity").
std::string ToInvariantString(double value);
std::string ToInvariantString(float value);

/// Invariant number parsing. White space around the number is allowed; integers take an optional
/// sign and decimal digits, reals also a fraction, an exponent, "Infinity" and "NaN". The throwing
/// forms raise `FormatError` for bad text and `OverflowError` for an integer out of range.
std::optional<int64_t> TryParseInt64(std::string_view text);
std::optional<int32_t> TryParseInt32(std::string_view text);
std::optional<double> TryParseDouble(std::string_view text);
int64_t ParseInt64(std::string_view text);
int32_t ParseInt32(std::string_view text);
double ParseDouble(std::string_view text);
float ParseFloat(std::string_view text);

}  // namespace velk
