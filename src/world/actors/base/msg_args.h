// Reading the arguments of a numbered actor message. Messages come from native senders and from
// the scripts, so every read checks the count and the kind and logs what it refuses; a message
// whose arguments do not fit is skipped by its receiver.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "engine/base/convert.h"
#include "engine/base/log.h"
#include "world/actors/base/l_actor.h"

namespace msg_args {

/// Reads argument `index` of message `message` for `receiver` into `out`. Integers and numbers
/// both read as floats; a number reads as an integer only when it is whole. A value that the
/// target type cannot hold (an infinity or NaN for an integer, 1e300 for a float, 2^40 for a
/// 32-bit integer) is refused like a wrong kind: converting it would be undefined.
template <class T>
bool Read(const ActorMsgParams& ps, size_t index, T& out, const char* receiver, int message) {
  if (index >= ps.size()) {
    velk::LogError("{} message {}: argument {} is missing ({} given)", receiver, message, index,
                   ps.size());
    return false;
  }
  const ActorMsgParam& value = ps[index];
  if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>) {
    if (const double* number = std::get_if<double>(&value)) {
      if (std::isfinite(*number) && std::fabs(*number) > std::numeric_limits<T>::max()) {
        velk::LogError("{} message {}: argument {} ({}) is out of range", receiver, message, index,
                       *number);
        return false;
      }
      out = T(*number);
      return true;
    }
    if (const int64_t* integer = std::get_if<int64_t>(&value)) {
      out = T(*integer);
      return true;
    }
  } else if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) {
    std::optional<T> read;
    if (const int64_t* integer = std::get_if<int64_t>(&value)) {
      if (std::in_range<T>(*integer)) read = T(*integer);
    } else if (const double* number = std::get_if<double>(&value)) {
      if (std::isfinite(*number) && std::trunc(*number) == *number &&
          velk::detail::FitsIntegral<T>(*number)) {
        read = T(*number);
      }
    }
    if (read) {
      out = *read;
      return true;
    }
    if (std::holds_alternative<int64_t>(value) || std::holds_alternative<double>(value)) {
      velk::LogError("{} message {}: argument {} is not a whole number that fits", receiver,
                     message, index);
      return false;
    }
  } else {
    if (const T* typed = std::get_if<T>(&value)) {
      out = *typed;
      return true;
    }
  }
  velk::LogError("{} message {}: argument {} has the wrong kind", receiver, message, index);
  return false;
}

}  // namespace msg_args
