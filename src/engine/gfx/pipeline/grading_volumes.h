// The colour-grading settings of post-processing volumes, besides the colour adjustments: channel
// mixer, colour curves, lift-gamma-gain, shadows-midtones-highlights, split toning, tonemapping and
// white balance. A grading feature reads them from the volumes that affect a camera and bakes them
// into a colour table.
#pragma once

#include <cstdint>

#include "engine/gfx/pipeline/post_process.h"
#include "engine/math/animation_curve.h"
#include "engine/math/vector4.h"

namespace velk {

/// How much of each input channel goes into each output channel, in percent.
class VELK_REFLECT ChannelMixer : public VolumeComponent {
 public:
  VELK_FIELD float redOutRedIn = 100.0f;
  VELK_FIELD float redOutGreenIn = 0.0f;
  VELK_FIELD float redOutBlueIn = 0.0f;
  VELK_FIELD float greenOutRedIn = 0.0f;
  VELK_FIELD float greenOutGreenIn = 100.0f;
  VELK_FIELD float greenOutBlueIn = 0.0f;
  VELK_FIELD float blueOutRedIn = 0.0f;
  VELK_FIELD float blueOutGreenIn = 0.0f;
  VELK_FIELD float blueOutBlueIn = 100.0f;
};

/// Curves over [0, 1]. A curve without keys changes nothing: the value curves then read as the
/// identity, the hue and saturation curves as 0.5 (no shift, no change).
class VELK_REFLECT ColorCurves : public VolumeComponent {
 public:
  VELK_FIELD AnimationCurve master;
  VELK_FIELD AnimationCurve red;
  VELK_FIELD AnimationCurve green;
  VELK_FIELD AnimationCurve blue;
  VELK_FIELD AnimationCurve hueVsHue;
  VELK_FIELD AnimationCurve hueVsSat;
  VELK_FIELD AnimationCurve satVsSat;
  VELK_FIELD AnimationCurve lumVsSat;
};

/// Trackballs: colour in xyz, a uniform offset in w; (1, 1, 1, 0) is neutral.
class VELK_REFLECT LiftGammaGain : public VolumeComponent {
 public:
  VELK_FIELD Vector4 lift{1, 1, 1, 0};
  VELK_FIELD Vector4 gamma{1, 1, 1, 0};
  VELK_FIELD Vector4 gain{1, 1, 1, 0};
};

/// Trackballs for three luminance ranges, with the limits of the shadow and highlight ranges.
class VELK_REFLECT ShadowsMidtonesHighlights : public VolumeComponent {
 public:
  VELK_FIELD Vector4 shadows{1, 1, 1, 0};
  VELK_FIELD Vector4 midtones{1, 1, 1, 0};
  VELK_FIELD Vector4 highlights{1, 1, 1, 0};
  VELK_FIELD float shadowsStart = 0.0f;
  VELK_FIELD float shadowsEnd = 0.3f;
  VELK_FIELD float highlightsStart = 0.55f;
  VELK_FIELD float highlightsEnd = 1.0f;
};

/// Tints for the dark and the bright part of the picture; balance from -100 (all shadows) to 100.
class VELK_REFLECT SplitToning : public VolumeComponent {
 public:
  VELK_FIELD Color shadows{0.5f, 0.5f, 0.5f, 1};
  VELK_FIELD Color highlights{0.5f, 0.5f, 0.5f, 1};
  VELK_FIELD float balance = 0.0f;
};

enum class VELK_REFLECT TonemappingMode : int32_t { None = 0, Neutral = 1, ACES = 2 };

class VELK_REFLECT Tonemapping : public VolumeComponent {
 public:
  VELK_FIELD TonemappingMode mode = TonemappingMode::None;
};

/// Colour temperature and green-magenta tint, each from -100 to 100.
class VELK_REFLECT WhiteBalance : public VolumeComponent {
 public:
  VELK_FIELD float temperature = 0.0f;
  VELK_FIELD float tint = 0.0f;
};

/// The component of that type that counts for a camera: the active one of the volume with the
/// highest priority that affects the camera, or null.
template <class T>
T* FindVolumeComponent(const Camera& camera) {
  T* found = nullptr;
  for (Volume* volume : VolumeManager::Instance()->VolumesFor(camera)) {
    T* component = volume->GetProfile()->Get<T>();
    if (component && component->active && volume->weight > 0.0f) found = component;
  }
  return found;
}

}  // namespace velk
