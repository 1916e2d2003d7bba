// Names of enumeration members for the conversions that store or read members by name. The owner
// of an enumeration specialises `EnumNames` once, next to the enumeration:
//
//   template <> struct EnumNames<QualityLevel> {
//     static constexpr std::string_view kType = "QualityLevel";
//     static constexpr std::pair<QualityLevel, std::string_view> kMembers[] = {
//         {QualityLevel::None, "None"}, {QualityLevel::Low, "Low"}, ...};
//   };
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

template <class T>
struct EnumNames;

namespace Velk::Text {

template <class T>
std::optional<T> EnumFromName(std::string_view name) {
  for (const auto& [value, member] : EnumNames<T>::kMembers) {
    if (member == name) return value;
  }
  return std::nullopt;
}

template <class T>
std::optional<T> EnumFromValue(long long number) {
  for (const auto& [value, member] : EnumNames<T>::kMembers) {
    if (static_cast<long long>(value) == number) return value;
  }
  return std::nullopt;
}

/// The member's name, or its number as text when it has none.
template <class T>
std::string EnumName(T value) {
  for (const auto& [member, name] : EnumNames<T>::kMembers) {
    if (member == value) return std::string(name);
  }
  return std::to_string(static_cast<long long>(value));
}

}  // namespace Velk::Text
