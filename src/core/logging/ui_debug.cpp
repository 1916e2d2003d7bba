/*
 * Draws log, error and warning labels and forwards scroll areas to the overlay singleton, keeping
 * no state.
 */
#include "core/logging/ui_debug.h"

#include "engine/ui/dev_overlay.h"

void UIDebug::GUILogLabel(const std::string& text) {
  velk::DevLabelStyle style;
  style.fontSize = kFontSize;
  style.richText = true;
  velk::DevOverlay::Instance().Label(text, style);
}

void UIDebug::GUIErrorLabel(const std::string& text) {
  // The size is written in the markup, here and in the warning label, so a change of `kFontSize`
  // must be repeated in both.
  velk::DevOverlay::Instance().Label("<size=30><color=red>" + text + "</color></size>");
}

void UIDebug::GUIWarnLable(const std::string& text) {
  velk::DevOverlay::Instance().Label("<size=30><color=yellow>" + text + "</color></size>");
}

velk::Vector2 UIDebug::BeginScrollView(velk::Vector2 pos, float fixedViewHeight) {
  return velk::DevOverlay::Instance().BeginScrollView(pos, fixedViewHeight);
}

void UIDebug::EndScrollView() { velk::DevOverlay::Instance().EndScrollView(); }
