/*
 * Compares the screen's height-over-width ratio with the design ratio and gives a camera a
 * centred, normalised viewport of the design's shape. Static initialisation installs a hook that
 * adds the component to camera objects while `IsNeedAdjust` is on. The touch test reads the
 * viewport back from the current camera, so it follows whatever rectangle that camera has.
 */
#include "ui/kit/screen_fit.h"

#include "common/camera/camera_manager.h"
#include "engine/gfx/camera.h"
#include "engine/scene/scene_object.h"
#include "render/camera/camera_fit_hooks.h"
#include "shell/settings/game_settings.h"

namespace Velk::UI {
namespace {

float ScreenWidth() { return static_cast<float>(GameSettings::GetScreenWidth()); }
float ScreenHeight() { return static_cast<float>(GameSettings::GetScreenHeight()); }

// The rendering's cameras are fitted through a hook of their own folder, below this one.
[[maybe_unused]] const bool kCameraFitHooksInstalled = [] {
  CameraFit().fitCamera = [](velk::SceneObject* object) {
    // The switch is read at each call, not at installation; the component check prevents a second
    // one on the same object.
    if (ScreenFit::IsNeedAdjust && !object->GetComponent<ScreenFit>()) {
      object->AddComponent<ScreenFit>();
    }
  };
  return true;
}();

}  // namespace

ScreenFit::ScreenFit()
    : DevelopRate(DevelopHeigh / DevelopWidth),
      curScreenHeight(GameSettings::GetScreenHeight()),
      curScreenWidth(GameSettings::GetScreenWidth()) {}

float ScreenFit::ScreenRate() const { return ScreenHeight() / ScreenWidth(); }

float ScreenFit::cameraRectHeightRate() const {
  // A 1920 x 1440 screen gives 1080 / 1440 = 0.75, and `FitCamera` then leaves 0.125 below and
  // above.
  return DevelopHeigh / (DevelopWidth / ScreenWidth() * ScreenHeight());
}

float ScreenFit::cameraRectWidthRate() const {
  // A 2400 x 1080 screen gives 1920 / 2400 = 0.8, leaving 0.1 on each side.
  return DevelopWidth / (DevelopHeigh / ScreenHeight() * ScreenWidth());
}

void ScreenFit::FitCamera(velk::Camera* camera) const {
  if (velk::IsNull(camera)) return;
  // Equal ratios land here too and give the full rectangle.
  if (DevelopRate <= ScreenRate()) {
    const float height = cameraRectHeightRate();
    camera->SetRect({0.0f, (1.0f - height) / 2.0f, 1.0f, height});
  } else {
    const float width = cameraRectWidthRate();
    camera->SetRect({(1.0f - width) / 2.0f, 0.0f, width, 1.0f});
  }
}

void ScreenFit::FitUICamera(velk::Camera* camera) const {
  if (velk::IsNull(camera)) return;
  FitCamera(camera);
  const velk::Rect rect = camera->GetRect();
  UICameraRect = {rect.width * ScreenWidth(), rect.height * ScreenHeight()};
}

bool ScreenFit::IsInputValidate(velk::Vector2 inputPos) {
  const auto* cameras = CameraManager::TryInstance();
  const velk::Camera* camera = cameras ? cameras->GetCurCamera() : nullptr;
  if (!camera) return false;
  const velk::Rect rect = camera->GetRect();
  const float x = inputPos.x / ScreenWidth();
  const float y = inputPos.y / ScreenHeight();
  return x > rect.x && x < rect.x + rect.width && y > rect.y && y < rect.y + rect.height;
}

}  // namespace Velk::UI
