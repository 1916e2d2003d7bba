// Whether a layer is among those of a culling or filtering mask: the one test of cameras, passes
// and crowds.
#pragma once

#include <cstdint>

namespace velk::detail {

inline bool LayerIn(uint32_t mask, int layer) {
  return layer >= 0 && layer < 32 && (mask & (1u << layer)) != 0;
}

}  // namespace velk::detail
