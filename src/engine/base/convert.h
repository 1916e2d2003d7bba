// Number conversions with defined results. Float-to-int helpers saturate: NaN gives 0, infinities
// and out-of-range values give the type's limits, so no conversion is undefined behaviour. The
// checked forms throw `OverflowError` instead. Rounding is half to even throughout.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>
#include <utility>

#include "engine/base/error.h"

namespace velk {

namespace detail {
[[noreturn]] void ThrowOverflow(const char* type, const std::string& valueText);

template <class I>
constexpr const char* IntName() {
  if constexpr (std::is_same_v<I, int8_t>) return "int8";
  if constexpr (std::is_same_v<I, uint8_t>) return "uint8";
  if constexpr (std::is_same_v<I, int16_t>) return "int16";
  if constexpr (std::is_same_v<I, uint16_t>) return "uint16";
  if constexpr (std::is_same_v<I, int32_t>) return "int32";
  if constexpr (std::is_same_v<I, uint32_t>) return "uint32";
  if constexpr (std::is_same_v<I, int64_t>) return "int64";
  if constexpr (std::is_same_v<I, uint64_t>) return "uint64";
  return "integer";
}

/// True when the already integral-valued `value` fits I. The upper limit of a 64-bit type is not
/// exactly representable in double, so the test is against 2^bits, which is.
template <class I>
constexpr bool FitsIntegral(double value) {
  constexpr double kLow = double(std::numeric_limits<I>::min());
  constexpr double kHighExclusive =
      std::is_signed_v<I> ? -kLow : 2.0 * (double(I(1) << (sizeof(I) * 8 - 1)));
  return value >= kLow && value < kHighExclusive;
}
}  // namespace detail

/// Rounds half to even ("banker's rounding"), as the framework's arithmetic does.
inline double RoundHalfEven(double value) { return std::nearbyint(value); }
inline float RoundHalfEven(float value) { return std::nearbyintf(value); }

/// A whole-valued double to I, saturating; NaN gives 0.
template <class I>
inline I SaturateToInt(double wholeValue) {
  if (std::isnan(wholeValue)) return I(0);
  if (wholeValue <= double(std::numeric_limits<I>::min())) return std::numeric_limits<I>::min();
  if (!detail::FitsIntegral<I>(wholeValue)) return std::numeric_limits<I>::max();
  return I(wholeValue);
}

/// Toward zero, as a plain cast does, but saturating.
inline int TruncToInt(float value) { return SaturateToInt<int>(std::trunc(double(value))); }
inline int FloorToInt(float value) { return SaturateToInt<int>(std::floor(double(value))); }
inline int CeilToInt(float value) { return SaturateToInt<int>(std::ceil(double(value))); }
/// Half to even: 0.5 gives 0, 1.5 and 2.5 give 2.
inline int RoundToInt(float value) { return SaturateToInt<int>(RoundHalfEven(double(value))); }
inline int64_t TruncToInt64(double value) { return SaturateToInt<int64_t>(std::trunc(value)); }
inline int64_t FloorToInt64(double value) { return SaturateToInt<int64_t>(std::floor(value)); }
inline int64_t RoundToInt64(double value) { return SaturateToInt<int64_t>(RoundHalfEven(value)); }

/// Rounds half to even and converts, throwing `OverflowError` for NaN, infinity or a value that
/// does not fit I.
template <class I>
I CheckedRound(double value) {
  const double whole = RoundHalfEven(value);
  if (!std::isfinite(whole) || !detail::FitsIntegral<I>(whole)) {
    detail::ThrowOverflow(detail::IntName<I>(), std::to_string(value));
  }
  return I(whole);
}
/// Truncates toward zero and converts, throwing `OverflowError` when the result does not fit.
template <class I>
I CheckedTrunc(double value) {
  const double whole = std::trunc(value);
  if (!std::isfinite(whole) || !detail::FitsIntegral<I>(whole)) {
    detail::ThrowOverflow(detail::IntName<I>(), std::to_string(value));
  }
  return I(whole);
}

/// Narrows one integer type to another, throwing `OverflowError` when the value does not fit.
template <class To, class From>
  requires std::is_integral_v<To> && std::is_integral_v<From>
To CheckedNarrow(From value) {
  if (!std::in_range<To>(value)) {
    detail::ThrowOverflow(detail::IntName<To>(), std::to_string(value));
  }
  return static_cast<To>(value);
}

/// The remainder with the sign of the dividend, as C's `%` and `fmod` give.
inline float TruncatedRemainder(float a, float b) { return std::fmod(a, b); }

}  // namespace velk
