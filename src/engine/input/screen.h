// The screen the game draws on: its size in pixels, its density and the safe area that notches and
// rounded corners leave. The window layer keeps it current; tests and the drive may set a safe area
// to play a notched phone.
#pragma once

#include <vector>

#include "engine/math/rect.h"
#include "engine/reflect/macros.h"

namespace velk {

/// A screen mode: pixels and refresh rate (0 when the display does not say).
struct VELK_REFLECT Resolution {
  VELK_FIELD int width = 0;
  VELK_FIELD int height = 0;
  VELK_FIELD int refreshRate = 0;
};

class VELK_REFLECT Screen {
 public:
  /// Pixels of the drawing surface; the current graphics device's size unless it was set.
  static int Width();
  static int Height();
  /// Dots per inch; 160 where the platform does not say.
  static float Dpi();
  /// The part of the screen free of notches and rounded corners, in pixels from the bottom left.
  /// The whole screen unless insets were set.
  static Rect SafeArea();
  /// The surface's size with the display's refresh rate.
  static Resolution CurrentResolution();
  /// The display's full-screen modes, largest first; none without a display.
  VELK_NATIVE static std::vector<Resolution> Resolutions();

  /// Set by the window layer when the surface changes size; 0 returns to the device's size.
  VELK_NATIVE static void SetSize(int width, int height);
  VELK_NATIVE static void SetDpi(float dpi);
  /// Insets from each edge in pixels (a notch at the top: `top` of about 90 on a phone).
  static void SetSafeAreaInsets(float left, float right, float top, float bottom);
};

}  // namespace velk
