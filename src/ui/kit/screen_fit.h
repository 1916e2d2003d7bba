// The game's design resolution (1920 x 1080, landscape) and the arithmetic that letterboxes or
// pillarboxes a camera to it and tells whether a touch falls inside the fitted camera. A component
// on a camera's object; the switch `IsNeedAdjust` decides whether input and cameras use it, and
// nothing in the client turns it on.
#pragma once

#include <cstdint>

#include "engine/math/vector2.h"
#include "engine/reflect/macros.h"
#include "engine/scene/component.h"

namespace velk {
class Camera;
}  // namespace velk

namespace Velk::UI {

class VELK_REFLECT ScreenFit : public velk::Component {
 public:
  ScreenFit();

  /// Screen height over width.
  VELK_PROPERTY float ScreenRate() const;
  /// The camera height that keeps the design aspect on a relatively taller screen.
  VELK_PROPERTY float cameraRectHeightRate() const;
  /// The camera width that keeps the design aspect on a relatively wider screen.
  VELK_PROPERTY float cameraRectWidthRate() const;
  /// Bars above and below, or left and right, so that the camera shows the design aspect.
  void FitCamera(velk::Camera* camera) const;
  /// `FitCamera`, then remembers the fitted rectangle's size in pixels.
  void FitUICamera(velk::Camera* camera) const;
  /// True when the touch lies strictly inside the current camera's fitted rectangle.
  static bool IsInputValidate(velk::Vector2 inputPos);

  inline static float DevelopWidth = 1920.0f;
  inline static float DevelopHeigh = 1080.0f;
  inline static bool IsNeedAdjust = false;
  inline static velk::Vector2 UICameraRect{1.0f, 1.0f};

  VELK_FIELD float DevelopRate = 0.0f;
  VELK_FIELD int32_t curScreenHeight = 0;
  VELK_FIELD int32_t curScreenWidth = 0;
};

}  // namespace Velk::UI
