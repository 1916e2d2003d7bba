/*
 * Keeps one process-wide record of the surface size, density and edge insets and answers the
 * screen queries from it. A size of 0 means "not set", and the query then asks the current
 * graphics device, or gives 0 without one. Refresh rates and mode lists are read from SDL's
 * display 0 at each call.
 */
#include "engine/input/screen.h"

#include <SDL.h>

#include <algorithm>

#include "engine/gfx/device.h"

namespace velk {
namespace {

struct ScreenState {
  int width = 0;
  int height = 0;
  float dpi = 160.0f;
  float left = 0, right = 0, top = 0, bottom = 0;
};

ScreenState& S() {
  static ScreenState state;
  return state;
}

}  // namespace

int Screen::Width() {
  if (S().width > 0) return S().width;
  const GraphicsDevice* device = GraphicsDevice::Current();
  return device ? device->Width() : 0;
}

int Screen::Height() {
  if (S().height > 0) return S().height;
  const GraphicsDevice* device = GraphicsDevice::Current();
  return device ? device->Height() : 0;
}

float Screen::Dpi() { return S().dpi; }

// The insets are clamped against the size at query time, so they may be set before it is known. On
// 1000x2000 with `top` 90, yMax is 1910; with `left` 1200, xMin and xMax both become 1000, an
// empty area but never an inverted one.
Rect Screen::SafeArea() {
  const ScreenState& s = S();
  const auto w = static_cast<float>(Width());
  const auto h = static_cast<float>(Height());
  const float xMin = std::min(s.left, w);
  const float yMin = std::min(s.bottom, h);
  const float xMax = std::max(xMin, w - s.right);
  const float yMax = std::max(yMin, h - s.top);
  return Rect::MinMaxRect(xMin, yMin, xMax, yMax);
}

void Screen::SetSize(int width, int height) {
  S().width = std::max(0, width);
  S().height = std::max(0, height);
}

void Screen::SetDpi(float dpi) { S().dpi = dpi > 0 ? dpi : 160.0f; }

void Screen::SetSafeAreaInsets(float left, float right, float top, float bottom) {
  // NaN fails the comparison too and becomes 0.
  auto clean = [](float v) { return v > 0 ? v : 0.0f; };
  S().left = clean(left);
  S().right = clean(right);
  S().top = clean(top);
  S().bottom = clean(bottom);
}

Resolution Screen::CurrentResolution() {
  Resolution current{Width(), Height(), 0};
  SDL_DisplayMode mode{};
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0 && SDL_GetCurrentDisplayMode(0, &mode) == 0) {
    current.refreshRate = mode.refresh_rate;
  }
  return current;
}

std::vector<Resolution> Screen::Resolutions() {
  std::vector<Resolution> modes;
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return modes;
  // A negative count on failure skips the loop and leaves the list empty.
  const int count = SDL_GetNumDisplayModes(0);
  for (int i = 0; i < count; ++i) {
    SDL_DisplayMode mode{};
    if (SDL_GetDisplayMode(0, i, &mode) == 0) modes.push_back({mode.w, mode.h, mode.refresh_rate});
  }
  return modes;
}

}  // namespace velk
