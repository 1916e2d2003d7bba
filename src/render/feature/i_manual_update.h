// The frame every rendering feature shares: the per-camera feature bits, the update modes, and the
// base of the features' static parameter objects, through which game code steers a feature it
// never holds.
#pragma once

#include <cstdint>

#include "engine/gfx/pipeline/render_pass.h"
#include "engine/reflect/macros.h"

/// Bits of a camera's feature mask; each switches a feature on for that camera (0x1 is unused).
enum class VELK_REFLECT EnumFeatureMask : int32_t {
  KMixDirectionShadow = 0x2,
  ColorGradingLut = 0x4,
  WaterActive = 0x8,
  ScreenSpaceFog = 0x10,
  FOGMASK = 0x20,
  BigWorldLandBake = 0x40,
  WarFog = 0x80,
  HomePerObjShadow = 0x100,
};

/// Whether a feature redoes its work on every qualifying camera frame or only when asked.
enum class VELK_REFLECT UpdateFeatureMode : int32_t { PerFrame = 1, Manual = 2 };

/// Base of the features' parameter objects: one per feature type, alive for the whole process.
class VELK_REFLECT IManualUpdate : public velk::Object {
 public:
  /// The one-shot redraw flag: any code raises it to ask for one redraw.
  VELK_FIELD bool immediately = false;

  /// The flag, lowered in the same step.
  bool Valid() {
    const bool raised = immediately;
    immediately = false;
    return raised;
  }
  /// Releases what the feature holds (or nothing).
  virtual void Clear() = 0;
};

/// The camera tests that features make, on the frame data of the camera being drawn.
namespace feature_camera {
inline bool IsBase(const velk::CameraData& data) {
  return data.renderType == velk::CameraRenderType::Base;
}
inline bool IsGame(const velk::CameraData& data) { return data.cameraType == 1; }
inline bool HasBit(const velk::CameraData& data, EnumFeatureMask bit) {
  return (data.featureMask & static_cast<int32_t>(bit)) != 0;
}
/// Whether a feature that passed its other tests redoes its work on this camera frame: always in
/// per-frame mode; in manual mode only when its flag was raised, which this consumes.
inline bool ShouldRedo(UpdateFeatureMode mode, IManualUpdate& params) {
  if (mode == UpdateFeatureMode::PerFrame) return true;
  return params.Valid();
}
}  // namespace feature_camera
