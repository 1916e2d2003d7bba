// Conversions of configuration text into values, lists, enumeration members and escape-free text,
// always in the invariant number form (decimal point ".", no group separators), whatever the
// device's language. Bad text throws `velk::FormatError`, numbers out of range
// `velk::OverflowError`.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/text/enum_names.h"
#include "engine/base/error.h"
#include "engine/math/vector3.h"

class UStringConvert {
 public:
  /// The text as a number (32-bit or 64-bit integer, float, double), a boolean ("True"/"False",
  /// any case) or text.
  template <class T>
  static T StringToValue(std::string_view str);

  /// The non-empty parts between separators, each converted; empty for empty text.
  template <class T>
  static std::vector<T> StringToValueList(std::string_view str, char separator) {
    std::vector<T> values;
    for (std::string_view part : Split(str, separator))
      values.push_back(StringToValue<T>(part));
    return values;
  }
  static std::vector<std::string> StringToStringList(std::string_view str, char separator);
  /// The first three floats of the list; fewer is an `velk::IndexError`.
  static velk::Vector3 StringToVector3(std::string_view str, char separator);
  /// The text as a 32-bit integer, true when above 0.
  static bool StringToBool(std::string_view str);
  static std::string StringToString(std::string str) { return str; }
  /// Every braced number ("{1.5}", "{-2}") in order, as floats.
  static std::vector<float> StringToCodeParams(std::string_view str);
  /// Backslash-n, backslash-r and backslash-t turned into line feed, carriage return and tab.
  static std::string ReplaceSpecialChar(std::string str);

  template <class T>
  static T IndexToEnum(int index) {
    if (auto member = Velk::Text::EnumFromValue<T>(index)) return *member;
    throw velk::ArgumentError("Enum " + std::string(EnumNames<T>::kType) +
                              " is not defined index " + std::to_string(index));
  }
  template <class T>
  static T IndexToEnum(std::string_view index) {
    return IndexToEnum<T>(StringToValue<int32_t>(index));
  }
  /// The member of exactly that name (case-sensitive).
  template <class T>
  static T NameToEnum(std::string_view name) {
    if (auto member = Velk::Text::EnumFromName<T>(name)) return *member;
    throw velk::ArgumentError("Enum " + std::string(EnumNames<T>::kType) + " is not defined name " +
                              std::string(name));
  }

  /// The non-empty parts of the text between separators.
  static std::vector<std::string_view> Split(std::string_view str, char separator);
  static int64_t ParseInteger(std::string_view str, int64_t min, int64_t max);
  static double ParseNumber(std::string_view str);
};

template <class T>
T UStringConvert::StringToValue(std::string_view str) {
  if constexpr (std::is_same_v<T, bool>) {
    std::string lowered;
    for (char c : str) {
      if (c != ' ' && c != '\t') lowered += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    }
    if (lowered == "true") return true;
    if (lowered == "false") return false;
    throw velk::FormatError("String '" + std::string(str) +
                            "' was not recognized as a valid Boolean.");
  } else if constexpr (std::is_integral_v<T>) {
    return static_cast<T>(ParseInteger(str, std::numeric_limits<T>::min(),
                                       static_cast<int64_t>(std::numeric_limits<T>::max())));
  } else if constexpr (std::is_floating_point_v<T>) {
    return static_cast<T>(ParseNumber(str));
  } else {
    return T(str);
  }
}
