// What the rendering features ask of the game's quality settings, which belong to the shell above
// them. The shell installs the answers with its quality settings; until then, and for an entry
// left empty, a question answers the default stated here and a request does nothing. Main thread
// only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

struct RenderQualityHooks {
  /// The current quality level, 0 the lowest; with `make`, the settings are made first when there
  /// are none yet. Empty without quality settings.
  std::function<std::optional<int32_t>(bool make)> qualityLevel;
  /// Applies the shader level of detail that the distance bands chose, unless a lock holds it.
  std::function<void(int32_t lod)> setShaderLod;
  /// Applies the main light's shadow-map resolution again, unless a lock holds it.
  std::function<void()> defaultShadowMapResolution;
  /// The anti-aliasing samples of the temporary render textures; 2 by default.
  std::function<int32_t()> renderTextureSamples;
};

RenderQualityHooks& RenderQuality();
