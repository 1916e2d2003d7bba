// The configuration of one building model, as the scripts describe it. Copied by value wherever it
// is handed out; the building manager caches one per model id.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/reflect/macros.h"

struct VELK_REFLECT ModelConfInfo {
  /// Asset path of the model; also the key of the render-building pool.
  std::string skin;
  /// Turn about the vertical axis, in degrees.
  float rotate = 0.0f;
  float scale = 0.0f;
  /// Scale of the model while the city is not expanded.
  float inCityScale = 0.0f;
  /// Footprint data kept for the scripts.
  std::vector<int32_t> area;
  /// Role id of the model's baked animation.
  int32_t rolemodelid = 0;
  /// Whether the baked animation plays its idle variations.
  bool playidle = false;
};
