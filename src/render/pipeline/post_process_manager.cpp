/*
 * Points weak handles at the bloom and colour-adjustment components of a camera's volume profile
 * so that game code can change them while it runs. Init fills the handles, and the setters write
 * straight into the profile's component.
 */
#include "render/pipeline/post_process_manager.h"

#include "engine/gfx/camera.h"
#include "engine/gfx/pipeline/post_process.h"

void PostProcessManager::Init(velk::Camera* mainCamera) {
  // The reset comes first so that after an Init that finds no volume or profile the setters do
  // nothing, rather than writing into the previous camera's profile.
  _bloom.Reset();
  _colorAdjustments.Reset();
  if (!mainCamera) return;
  auto* volume = mainCamera->GetSceneObject()->GetComponent<velk::Volume>();
  velk::VolumeProfile* profile = volume ? volume->GetProfile() : nullptr;
  if (!profile) return;
  _bloom = profile->Get<velk::Bloom>();
  _colorAdjustments = profile->Get<velk::ColorAdjustments>();
}

void PostProcessManager::Destroy() {
  if (_tornDown) return;
  _tornDown = true;
  OnDestroy();
}

void PostProcessManager::SetColorAdjustmentsColorFilter(velk::Color color) {
  if (velk::ColorAdjustments* adjustments = _colorAdjustments.Get())
    adjustments->colorFilter = color;
}

void PostProcessManager::SetColorAdjustmentsConstrast(float value) {
  if (velk::ColorAdjustments* adjustments = _colorAdjustments.Get()) adjustments->contrast = value;
}

void PostProcessManager::SetColorAdjustmentsSaturation(float value) {
  if (velk::ColorAdjustments* adjustments = _colorAdjustments.Get())
    adjustments->saturation = value;
}
