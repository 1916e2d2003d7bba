/*
 * Sets up a device and a root canvas, draws the canvas and counts bright pixels in the result.
 * SetUp must succeed before Draw can be used, and Lit works on the image that Draw returns.
 */
#include "canvas_fixture.h"

#include "engine/base/error.h"
#include "engine/gfx/draw_context.h"
#include "engine/text/font.h"
#include "engine/ui/canvas.h"

namespace velk::test {

void CanvasDrawTest::SetUp() {
  UITest::SetUp();
  GraphicsDeviceOptions options;
  options.width = _width;
  options.height = _height;
  try {
    _device = GraphicsDevice::Create(options);
  } catch (const StateError& error) {
    // The skip returns from SetUp, leaving `_canvas` and `_root` null; the test body does not run,
    // but TearDown does.
    GTEST_SKIP() << "no surfaceless EGL context: " << error.what();
  }
  if (!Font::Default()) GTEST_SKIP() << "no fonts installed";
  SceneObject* root = RectTransform::CreateObject("canvas");
  _canvas = root->AddComponent<Canvas>();
  _canvas->SetScreenSize({float(_width), float(_height)});
  _root = static_cast<RectTransform*>(root->GetTransform());
}

void CanvasDrawTest::TearDown() {
  // The base fixture is torn down while the device still exists.
  UITest::TearDown();
  _device.reset();
}

RgbaImage CanvasDrawTest::Draw(Color background) {
  Canvas::ForceUpdateCanvases();
  DrawContext& draw = DrawContext::Get();
  draw.SetRenderTarget(nullptr);
  draw.Clear(true, true, background);
  // Reset after the clear, so `_draws` counts only what Render issues.
  _device->ResetStats();
  _canvas->Render();
  _draws = static_cast<int>(_device->Stats().draws);
  return ReadScreen();
}

int CanvasDrawTest::Lit(const RgbaImage& image, int x0, int y0, int x1, int y1, int threshold,
                        bool allChannels) {
  int count = 0;
  // The right and bottom limits are exclusive: 0 to 40 covers 40 columns.
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      bool lit = image.Channel(x, y, 0) > threshold;
      if (allChannels) {
        lit = lit && image.Channel(x, y, 1) > threshold && image.Channel(x, y, 2) > threshold;
      }
      count += lit ? 1 : 0;
    }
  }
  return count;
}

}  // namespace velk::test
