// The device grades and the quality levels that grading hands to the quality settings. Both are
// stored in the player's preferences by member name.
#pragma once

#include <cstdint>
#include <string_view>
#include <utility>

#include "core/text/enum_names.h"
#include "engine/reflect/macros.h"

enum class VELK_REFLECT DeviceLevelEnum : int32_t {
  None = 0,
  High = 1,
  Middle = 2,
  Low = 3,
  Black = 4,
};

enum class VELK_REFLECT QualityLevel : int32_t {
  None = -1,
  Low = 0,
  Normal = 1,
  High = 2,
  Ultimate = 3,
  Max = 4,
};

template <>
struct EnumNames<DeviceLevelEnum> {
  static constexpr std::string_view kType = "DeviceLevelEnum";
  static constexpr std::pair<DeviceLevelEnum, std::string_view> kMembers[] = {
      {DeviceLevelEnum::None, "None"},     {DeviceLevelEnum::High, "High"},
      {DeviceLevelEnum::Middle, "Middle"}, {DeviceLevelEnum::Low, "Low"},
      {DeviceLevelEnum::Black, "Black"},
  };
};

template <>
struct EnumNames<QualityLevel> {
  static constexpr std::string_view kType = "QualityLevel";
  static constexpr std::pair<QualityLevel, std::string_view> kMembers[] = {
      {QualityLevel::None, "None"},         {QualityLevel::Low, "Low"},
      {QualityLevel::Normal, "Normal"},     {QualityLevel::High, "High"},
      {QualityLevel::Ultimate, "Ultimate"}, {QualityLevel::Max, "Max"},
  };
};
