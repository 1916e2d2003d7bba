// The game's canvas scaler and the full-screen background fit. `CanvasScalerExtend` scales a
// canvas with the screen like the toolkit's scaler, but decides itself from the screen's aspect
// whether to match width or height and takes the screen size from the game's settings.
// `BackgroundScaler` makes a background of the fixed design size cover the screen, the area behind
// a notch included. Components of the canvas and of the background.
#pragma once

#include "engine/math/vector2.h"
#include "engine/reflect/macros.h"
#include "engine/scene/component.h"
#include "engine/ui/canvas.h"

namespace velk {
class RectTransform;
}  // namespace velk

class VELK_REFLECT CanvasScalerExtend : public velk::CanvasScaler {
 public:
  static constexpr float kLogBase = 2.0f;

  /// Rescales the canvas now.
  void Refresh() { HandleScaleWithScreenSize(); }
  /// Width (0) when the reference is at least as wide as the screen, else height (1).
  VELK_NATIVE static float MatchFor(velk::Vector2 reference, velk::Vector2 screen);
  /// The canvas scale for a screen of `screen` by the match mode.
  VELK_NATIVE float ScaleFor(velk::Vector2 screen) const;

 protected:
  void OnEnable() override;
  void Update() override { HandleScaleWithScreenSize(); }

 private:
  void HandleScaleWithScreenSize();
  static velk::Vector2 ScreenSize();
};

class VELK_REFLECT BackgroundScaler : public velk::Component {
 public:
  /// What the safe area tells the fit.
  struct SafeAreaValues {
    float safeAreaHeight = 0.0f;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
  };

  /// The size that covers a screen of `screen` pixels, given the safe area and the notch the
  /// platform reports.
  VELK_NATIVE static velk::Vector2 CoverSize(velk::Vector2 screen, SafeAreaValues safeArea,
                                             float notchHeight);
  VELK_NATIVE void Fit(SafeAreaValues safeArea);

 protected:
  void OnCreate() override;
  void Start() override;

 private:
  velk::Weak<velk::RectTransform> _transform;
};
