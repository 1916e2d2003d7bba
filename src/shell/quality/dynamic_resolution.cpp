#include "shell/quality/dynamic_resolution.h"

#include "engine/base/error.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/pipeline/render_pipeline.h"

namespace Velk::Quality {

void DynamicResolution::SetGlobalResolutionScale(float scale) {
  // The pipeline has one factor and no separate switch: full size stands for "off".
  velk::GraphicsSettings::Current()->renderScale = scale < 1.0f ? scale : 1.0f;
}

void DynamicResolution::SetResolutionScale(float scale, velk::Camera* camera) {
  if (!camera) throw velk::ArgumentError("camera");
  velk::CameraRenderSettings& settings = camera->Settings();
  settings.useRenderScale = scale < 1.0f;
  settings.renderScale = scale;
}

}  // namespace Velk::Quality
