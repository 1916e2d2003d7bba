// Why a bake of the ground (the big world's land, a city's road) is held off for a while; the
// scripts add and remove these keys.
#pragma once

#include <cstdint>

#include "engine/reflect/macros.h"

enum class VELK_REFLECT PauseBakeKey : int32_t {
  EnvChange = 0,
  CameraShake = 1,
  MainCityRelocation = 2,
};
