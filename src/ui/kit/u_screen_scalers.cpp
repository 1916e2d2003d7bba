/*
 * Sizes a canvas and its background for the current screen. The scaler picks width or height
 * matching when it is enabled, and each refresh turns the screen size, narrowed to the canvas
 * camera's viewport, into a scale factor. The background starts at the design size and grows in
 * `Fit`, called from `Start` with the last safe area or by a caller holding newer values. Both
 * read the screen size from the game settings.
 */
#include "ui/kit/u_screen_scalers.h"

#include <algorithm>
#include <cmath>

#include "core/defines/game_define.h"
#include "engine/gfx/camera.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/rect_transform.h"
#include "sdk/sdk_manager.h"
#include "shell/settings/game_settings.h"
#include "ui/kit/safe_area.h"

velk::Vector2 CanvasScalerExtend::ScreenSize() {
  return {float(GameSettings::GetScreenWidth()), float(GameSettings::GetScreenHeight())};
}

// For a 1920x1080 reference (1.78), a 2400x1080 screen (2.22) gives 1 and a 1024x768 screen (1.33)
// gives 0. A height of zero or less gives 0 before it can be divided by.
float CanvasScalerExtend::MatchFor(velk::Vector2 reference, velk::Vector2 screen) {
  if (reference.y <= 0.0f || screen.y <= 0.0f) return 0.0f;
  return reference.x / reference.y >= screen.x / screen.y ? 0.0f : 1.0f;
}

void CanvasScalerExtend::OnEnable() {
  // Chosen before the base class enables, so any scaling done there already uses it.
  SetMatchWidthOrHeight(MatchFor(GetReferenceResolution(), ScreenSize()));
  velk::CanvasScaler::OnEnable();
}

float CanvasScalerExtend::ScaleFor(velk::Vector2 screen) const {
  const velk::Vector2 reference = GetReferenceResolution();
  if (reference.x <= 0.0f || reference.y <= 0.0f || screen.x <= 0.0f || screen.y <= 0.0f) {
    return 1.0f;
  }
  switch (GetScreenMatchMode()) {
    case ScreenMatchMode::MatchWidthOrHeight: {
      const float m = std::clamp(GetMatchWidthOrHeight(), 0.0f, 1.0f);
      // Blending logarithms lets opposite changes cancel. A screen twice as wide and half as high
      // gives 1 and -1, so a match of 0.5 yields a scale of 1, where averaging the ratios would
      // give 1.25. The guard above keeps the logarithms' arguments positive.
      const float logWidth = std::log(screen.x / reference.x) / std::log(kLogBase);
      const float logHeight = std::log(screen.y / reference.y) / std::log(kLogBase);
      return std::pow(kLogBase, logWidth * (1.0f - m) + logHeight * m);
    }
    case ScreenMatchMode::Expand:
      return std::min(screen.x / reference.x, screen.y / reference.y);
    case ScreenMatchMode::Shrink:
      return std::max(screen.x / reference.x, screen.y / reference.y);
  }
  // A mode not listed above gives 0, which `HandleScaleWithScreenSize` skips, so the canvas keeps
  // its factor.
  return 0.0f;
}

void CanvasScalerExtend::HandleScaleWithScreenSize() {
  auto* canvas = GetSceneObject()->GetComponent<velk::Canvas>();
  if (!canvas) return;
  if (GetScaleMode() != ScaleMode::ScaleWithScreenSize) {
    canvas->SetScaleFactor(GetScaleFactor());
    return;
  }
  velk::Vector2 screen = ScreenSize();
  if (const velk::Camera* camera = canvas->GetWorldCamera()) {
    const velk::Rect viewport = camera->GetRect();
    screen.x *= viewport.width;
    screen.y *= viewport.height;
  }
  const float scale = ScaleFor(screen);
  if (scale > 0.0f) canvas->SetScaleFactor(scale);
}

velk::Vector2 BackgroundScaler::CoverSize(velk::Vector2 screen, SafeAreaValues safeArea,
                                          float notchHeight) {
  const velk::Vector2 design = GameDefine::UIBigBgImageSize;
  float a = safeArea.safeAreaHeight;
  // A safe area within a pixel of the full height shows no notch, so the height the platform
  // reports is taken off instead.
  if (std::fabs(screen.y - a) <= 1.0f) a -= notchHeight;
  if (screen.y <= 0.0f || design.x <= 0.0f || design.y <= 0.0f) return design;
  const float sx = safeArea.scaleX * screen.x / design.x;
  // Adds the strip outside the safe area to the height to cover. With a 2000 high screen and a
  // safe height of 1900 the factor is 1.05, so 2100 pixels at a `scaleY` of 1.
  const float sy = ((screen.y - a) / screen.y + 1.0f) * safeArea.scaleY * screen.y / design.y;
  if (sx <= 1.0f && sy <= 1.0f) return design;
  // One factor for both axes keeps the image's proportions; the larger one leaves no gap, and the
  // check above keeps the size from falling below the design.
  return design * std::max(sx, sy);
}

void BackgroundScaler::OnCreate() {
  _transform = dynamic_cast<velk::RectTransform*>(GetTransform());
  if (velk::RectTransform* own = _transform.Get()) {
    own->SetSizeDelta(GameDefine::UIBigBgImageSize);
  }
}

void BackgroundScaler::Start() {
  velk::RectTransform* own = _transform.Get();
  if (!own) return;
  own->SetLocalPosition({0.0f, 0.0f, own->GetPosition().z});
  // Without a safe area instance the background keeps the design size from `OnCreate`.
  if (const auto* safe = Velk::UI::SafeArea::Instance()) {
    Fit({safe->LastSafeArea.height, safe->scale_factory_x, safe->scale_factory_y});
  }
}

void BackgroundScaler::Fit(SafeAreaValues safeArea) {
  velk::RectTransform* own = _transform.Get();
  if (!own) return;
  const velk::Vector2 screen{float(GameSettings::GetScreenWidth()),
                             float(GameSettings::GetScreenHeight())};
  SDKManager* sdk = SDKManager::TryInstance();
  const float notch = sdk ? float(sdk->GetDeviceSafeArea()) : 0.0f;
  own->SetSizeDelta(CoverSize(screen, safeArea, notch));
}
