// Developer labels and scroll areas on the developer overlay, for the modules' debug pass
// (`IModuel::DebugGUI`). Every call works only inside the overlay's GUI pass; elsewhere it does
// nothing. Main thread only.
#pragma once

#include <string>

#include "engine/math/vector2.h"

class UIDebug {
 public:
  /// The label size of every developer line, in pixels.
  static constexpr float kFontSize = 30.0f;

  /// White rich text at the label size.
  static void GUILogLabel(const std::string& text);
  /// The text in red at the label size.
  static void GUIErrorLabel(const std::string& text);
  /// The text in yellow at the label size.
  static void GUIWarnLable(const std::string& text);
  /// Opens a scroll area as wide as the screen and `fixedViewHeight` pixels high, scrolled to
  /// `pos`; returns the scroll after this frame's drag.
  static velk::Vector2 BeginScrollView(velk::Vector2 pos, float fixedViewHeight);
  static void EndScrollView();
};
