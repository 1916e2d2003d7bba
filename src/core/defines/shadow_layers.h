// The rendering layers that sort shadow casters between the two shadow maps: static scenery is
// drawn into the kept map, which is redrawn only when asked; moving casters (troops, animated
// props) are drawn every frame over a copy of it. A renderer's own mask starts as the dynamic
// layer. The game's constants, the camera helpers, the shadow feature's settings and the content
// build all take their numbers from here.
#pragma once

#include <bit>
#include <cstdint>

namespace shadow_layers {

inline constexpr uint32_t kDynamicMask = 0x1;
inline constexpr uint32_t kStaticMask = 0x2;

/// The 1-based layer number of a one-bit mask, as renderer settings name layers.
constexpr int Number(uint32_t mask) { return std::countr_zero(mask) + 1; }

}  // namespace shadow_layers
