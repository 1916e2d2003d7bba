// The safe-area panel and the design-resolution fit: what a notched screen applies, that an
// unchanged screen changes nothing, and the letterbox and pillarbox rectangles.
#include <gtest/gtest.h>

#include <memory>

#include "engine/gfx/camera.h"
#include "engine/gfx/device.h"
#include "engine/input/screen.h"
#include "kit_fixture.h"
#include "ui/kit/safe_area.h"
#include "ui/kit/screen_fit.h"

namespace velk::test {
namespace {

using Velk::UI::SafeArea;
using Velk::UI::ScreenFit;

class ScreenShapeTest : public KitTest {
 protected:
  void TearDown() override {
    Screen::SetSafeAreaInsets(0, 0, 0, 0);
    _device.reset();
    KitTest::TearDown();
  }
  void UseScreen(int width, int height) {
    _device.reset();
    GraphicsDeviceOptions options;
    options.backend = GraphicsBackend::Null;
    options.width = width;
    options.height = height;
    _device = GraphicsDevice::Create(options);
  }
  /// A canvas-sized parent with the safe panel inside, started.
  SafeArea* StartSafeArea(Vector2 canvasSize) {
    canvas = MakeRect("canvas", nullptr, canvasSize);
    SceneObject* panel = RectTransform::CreateObject("safe", canvas);
    auto* safe = panel->AddComponent<SafeArea>();
    Frame();
    return safe;
  }

  std::unique_ptr<GraphicsDevice> _device;
  RectTransform* canvas = nullptr;
};

TEST_F(ScreenShapeTest, ANotchedScreenAnchorsThePanelToItsSafeAreaAndStaysNotched) {
  UseScreen(2400, 1080);
  Screen::SetSafeAreaInsets(80, 0, 0, 0);
  SafeArea* safe = StartSafeArea({1920, 1080});
  ASSERT_EQ(SafeArea::Instance(), safe);
  safe->Refresh();

  EXPECT_EQ(safe->LastSafeArea, (Rect{80, 0, 2320, 1080}));
  EXPECT_NEAR(safe->Panel->GetAnchorMin().x, 80.0f / 2400.0f, 1e-6f);
  EXPECT_EQ(safe->Panel->GetAnchorMax(), (Vector2{1, 1}));
  EXPECT_FLOAT_EQ(safe->scale_factory_x, 0.8f);
  EXPECT_FLOAT_EQ(safe->scale_factory_y, 1.0f);
  EXPECT_TRUE(safe->CheckAlienScreen());

  // Nothing changed on the screen: the factors are not recomputed from the resized canvas.
  canvas->SetSizeDelta({960, 540});
  safe->Refresh();
  EXPECT_FLOAT_EQ(safe->scale_factory_x, 0.8f);

  // The notch going away does not make the screen plain again.
  Screen::SetSafeAreaInsets(0, 0, 0, 0);
  safe->Refresh();
  EXPECT_EQ(safe->LastSafeArea, (Rect{0, 0, 2400, 1080}));
  EXPECT_FLOAT_EQ(safe->scale_factory_x, 0.4f);
  EXPECT_TRUE(safe->CheckAlienScreen());
}

TEST_F(ScreenShapeTest, APanelThatIgnoresAnAxisKeepsTheWholeScreenOnIt) {
  UseScreen(2400, 1080);
  Screen::SetSafeAreaInsets(80, 40, 0, 30);
  SafeArea* safe = StartSafeArea({1920, 1080});
  safe->ConformX = false;
  safe->Refresh();
  EXPECT_EQ(safe->LastSafeArea, (Rect{0, 30, 2400, 1050}));
  EXPECT_FALSE(safe->CheckAlienScreen());
}

TEST_F(ScreenShapeTest, TheFitLetterboxesTallScreensAndPillarboxesWideOnes) {
  const struct {
    int width, height;
    Rect expected;
  } cases[] = {
      {2400, 1080, {0.1f, 0.0f, 0.8f, 1.0f}},
      {1440, 1080, {0.0f, 0.125f, 1.0f, 0.75f}},
      {1920, 1080, {0.0f, 0.0f, 1.0f, 1.0f}},
  };
  for (const auto& c : cases) {
    UseScreen(c.width, c.height);
    SceneObject* object = SceneObject::Create("camera");
    auto* camera = object->AddComponent<Camera>();
    auto* fit = object->AddComponent<ScreenFit>();
    fit->FitUICamera(camera);
    const Rect rect = camera->GetRect();
    EXPECT_NEAR(rect.x, c.expected.x, 1e-5f) << c.width;
    EXPECT_NEAR(rect.y, c.expected.y, 1e-5f) << c.width;
    EXPECT_NEAR(rect.width, c.expected.width, 1e-5f) << c.width;
    EXPECT_NEAR(rect.height, c.expected.height, 1e-5f) << c.width;
    EXPECT_NEAR(ScreenFit::UICameraRect.x, c.expected.width * float(c.width), 1e-2f);
    object->Destroy();
  }
  EXPECT_FALSE(ScreenFit::IsNeedAdjust);
  // Without a current camera no touch counts as inside.
  EXPECT_FALSE(ScreenFit::IsInputValidate({10, 10}));
}

}  // namespace
}  // namespace velk::test
