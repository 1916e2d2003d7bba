// Render textures for the rendering features: pooled ones at the quality's anti-aliasing, and
// plain ones that the caller owns.
#pragma once

#include <cstdint>

#include "engine/base/object.h"
#include "engine/reflect/macros.h"

namespace velk {
class RenderTexture;
}

class VELK_REFLECT URenderUtility {
 public:
  /// A pooled texture with the quality's render-texture anti-aliasing (multisample storage kept
  /// memoryless from 2 samples up); null, logged, for a bad size or format.
  static velk::Ref<velk::RenderTexture> GetTemporary(int32_t width, int32_t hight, int32_t depth,
                                                     int32_t format);
  /// A new texture that is not pooled; null, logged, for a bad size or format.
  static velk::Ref<velk::RenderTexture> GetRenderTexture(int32_t width, int32_t hight,
                                                         int32_t depth, int32_t format);
};
