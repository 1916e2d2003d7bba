// The big world's table that tells each block which base decoration tree it builds on: an entry of
// 1000 or more shares the whole structure of base tree (entry - 1000); a smaller entry takes only
// the bodies of the base tree of the same row and column parities.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/base/object.h"
#include "engine/reflect/macros.h"

class VELK_REFLECT MapQuadTreeIndexConfig : public velk::Object {
 public:
  /// Entries that name a base tree by its index plus this offset share that tree's nodes.
  static constexpr int32_t kSharedBaseOffset = 1000;

  MapQuadTreeIndexConfig() { IndexConfig.reserve(100); }

  /// One entry per block id.
  VELK_FIELD std::vector<int32_t> IndexConfig;
};
