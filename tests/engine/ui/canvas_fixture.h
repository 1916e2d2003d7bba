// A surfaceless GPU device with a canvas covering its screen, for tests that look at what the
// canvas draws; skipped with a message when EGL cannot start or no fonts are installed.
#pragma once

#include <memory>

#include "engine/gfx/device.h"
#include "engine/gfx/rgba_image.h"
#include "engine/math/color.h"
#include "ui_fixture.h"

namespace velk {
class Canvas;
}  // namespace velk

namespace velk::test {

class CanvasDrawTest : public UITest {
 protected:
  CanvasDrawTest(int width, int height) : _width(width), _height(height) {}
  void SetUp() override;
  void TearDown() override;

  /// Lays out, batches and draws the canvas on a cleared screen, and reads the screen back;
  /// `_draws` holds the device draws it took.
  RgbaImage Draw(Color background = Color(0.0f, 0.0f, 0.0f, 1.0f));
  /// Pixels in a screen rectangle brighter than `threshold` in red, or in red, green and blue
  /// (`allChannels`, white glyphs on colour).
  static int Lit(const RgbaImage& image, int x0, int y0, int x1, int y1, int threshold = 128,
                 bool allChannels = false);

  std::unique_ptr<GraphicsDevice> _device;
  Canvas* _canvas = nullptr;
  RectTransform* _root = nullptr;
  int _width;
  int _height;
  int _draws = 0;
};

}  // namespace velk::test
