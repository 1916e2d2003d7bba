// Fits a UI panel to the part of the screen that notches and rounded corners leave free, and keeps
// what it applied for the rest of the UI: the safe area in pixels, the panel's factors from screen
// pixels to UI units and whether the screen is notched. One live instance, on the UI root's safe
// panel, whose parent has the canvas's size; it refreshes on orientation changes.
#pragma once

#include <cstdint>

#include "engine/base/object.h"
#include "engine/math/rect.h"
#include "engine/math/vector_int.h"
#include "engine/reflect/macros.h"
#include "engine/scene/component.h"

class IMessage;

namespace velk {
class RectTransform;
}  // namespace velk

namespace Velk::UI {

/// How the screen is held. `AutoRotation` names no real orientation.
enum class VELK_REFLECT ScreenOrientation : int32_t {
  Portrait = 1,
  PortraitUpsideDown = 2,
  LandscapeLeft = 3,
  LandscapeRight = 4,
  AutoRotation = 5,
};

class VELK_REFLECT SafeArea : public velk::Component {
 public:
  /// Seconds after start of the two refreshes that catch a platform reporting its area late.
  VELK_NATIVE static constexpr float kFirstRefreshDelay = 0.01f;
  VELK_NATIVE static constexpr float kSecondRefreshDelay = 5.0f;

  /// The last started instance, or null.
  VELK_PROPERTY static SafeArea* Instance() { return _instance.Get(); }

  /// Whether the screen is notched; once set it stays set.
  bool CheckAlienScreen() const { return bAlienScreen; }
  /// The orientation the screen is held in, from its shape.
  static ScreenOrientation GetScreenOrientation();
  /// Applies the platform's safe area when it, the screen size or the orientation changed.
  void Refresh();
  /// `Refresh` on an orientation change, then tells the scripts.
  VELK_NATIVE void EventRefresh(IMessage* message);
  /// The platform's safe area in pixels, less the notch when the platform leaves no vertical
  /// margin.
  velk::Rect GetSafeArea() const;

  VELK_FIELD velk::Weak<velk::RectTransform> Panel;
  VELK_FIELD velk::Weak<velk::RectTransform> canvasPanel;
  VELK_FIELD float scale_factory_x = 0.0f;
  VELK_FIELD float scale_factory_y = 0.0f;
  VELK_FIELD velk::Rect LastSafeArea{0.0f, 0.0f, 0.0f, 0.0f};
  VELK_FIELD velk::Vector2Int LastScreenSize{0, 0};
  VELK_FIELD ScreenOrientation LastOrientation = ScreenOrientation::AutoRotation;
  VELK_FIELD bool ConformX = true;
  VELK_FIELD bool ConformY = true;
  VELK_FIELD bool Logging = false;

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  void ApplySafeArea(velk::Rect area);

  inline static velk::Weak<SafeArea> _instance;
  bool bAlienScreen = false;
  bool _listening = false;
  int32_t _refreshTimers[2] = {-1, -1};
};

}  // namespace Velk::UI
