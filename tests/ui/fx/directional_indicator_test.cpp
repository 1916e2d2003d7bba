// The edge pointer: where the line from the screen centre to the target leaves the screen, how its
// arrow turns and its pivot keeps it inside, and how a declared panel area pushes it inwards.
#include <gtest/gtest.h>

#include <memory>

#include "../kit/kit_fixture.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/device.h"
#include "engine/scene/layers.h"
#include "engine/ui/canvas.h"
#include "ui/fx/directional_indicator.h"
#include "ui/kit/safe_area.h"

namespace velk::test {
namespace {

using Velk::UI::DirectionalIndicator;
using Velk::UI::IndicatorArea;
using Velk::UI::SafeArea;

class IndicatorTest : public KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    GraphicsDeviceOptions options;
    options.backend = GraphicsBackend::Null;
    options.width = 1080;
    options.height = 1920;
    _device = GraphicsDevice::Create(options);
    // A safe area whose canvas has the screen's size: UI units are pixels.
    RectTransform* canvas = MakeRect("canvas", nullptr, {1080, 1920});
    RectTransform::CreateObject("safe", canvas)->AddComponent<SafeArea>();
    Frame();
    SafeArea::Instance()->Refresh();

    SceneObject* eye = SceneObject::Create("camera");
    camera = eye->AddComponent<Camera>();
    camera->SetAspect(1080.0f / 1920.0f);
    SceneObject* holder = RectTransform::CreateObject("indicator");
    indicator = holder->AddComponent<DirectionalIndicator>();
    pointer = MakeRect("pointer", holder->GetTransform(), {80, 80});
    arrow = MakeRect("arrow", pointer, {40, 40});
    indicator->pointerRectTransform = pointer;
    indicator->arrowRectTransform = arrow;
  }
  void TearDown() override {
    KitTest::TearDown();
    _device.reset();
  }

  std::unique_ptr<GraphicsDevice> _device;
  Camera* camera = nullptr;
  DirectionalIndicator* indicator = nullptr;
  RectTransform* pointer = nullptr;
  RectTransform* arrow = nullptr;
};

TEST_F(IndicatorTest, ThePointerSitsOnTheEdgeTowardsTheTargetAndLeansInwards) {
  // Far to the right of the view.
  indicator->targetPosition = {1000.0f, 0.0f, 10.0f};
  indicator->MoveIndicator(camera);
  EXPECT_NEAR(pointer->GetLocalPosition().x, 1080.0f, 0.5f);
  EXPECT_NEAR(pointer->GetLocalPosition().y, 960.0f, 0.5f);
  EXPECT_NEAR(arrow->GetLocalEulerAngles().z, 90.0f, 0.5f);
  // Its pivot keeps it on the inner side, a quarter further in on the touched edge.
  EXPECT_NEAR(pointer->GetPivot().x, 1.25f, 1e-3f);
  EXPECT_NEAR(pointer->GetPivot().y, 0.5f, 1e-3f);

  // Straight up.
  indicator->targetPosition = {0.0f, 1000.0f, 10.0f};
  indicator->MoveIndicator(camera);
  EXPECT_NEAR(pointer->GetLocalPosition().x, 540.0f, 0.5f);
  EXPECT_NEAR(pointer->GetLocalPosition().y, 1920.0f, 0.5f);
  EXPECT_NEAR(arrow->GetLocalEulerAngles().z, 180.0f, 0.5f);

  // Behind the camera it is still shown, on the side the brought-forward point falls.
  indicator->targetPosition = {-50.0f, 0.0f, -10.0f};
  indicator->MoveIndicator(camera);
  EXPECT_NEAR(pointer->GetLocalPosition().x, 0.0f, 0.5f);
  indicator->MoveIndicator(nullptr);  // no camera: nothing moves
  EXPECT_NEAR(pointer->GetLocalPosition().x, 0.0f, 0.5f);
}

TEST_F(IndicatorTest, ADeclaredAreaPushesThePointerToItsFarEdge) {
  SceneObject* ui = RectTransform::CreateObject("panel");
  ui->SetLayer(5);
  ui->AddComponent<Canvas>();
  RectTransform* area = MakeRect("menu", ui->GetTransform(), {100, 120});
  area->SetPosition({1030.0f, 960.0f, 0.0f});
  area->GetSceneObject()->AddComponent<IndicatorArea>();
  RectTransform* hidden = MakeRect("off", ui->GetTransform(), {600, 600});
  hidden->SetPosition({1000.0f, 960.0f, 0.0f});
  hidden->GetSceneObject()->AddComponent<IndicatorArea>()->SetEnabled(false);
  indicator->SetRayCastPanel("menu", ui->GetTransform());

  indicator->targetPosition = {1000.0f, 0.0f, 10.0f};
  indicator->MoveIndicator(camera);
  EXPECT_NEAR(pointer->GetLocalPosition().x, 980.0f, 0.5f);
  EXPECT_NEAR(pointer->GetLocalPosition().y, 960.0f, 0.5f);
  EXPECT_NEAR(pointer->GetPivot().x, 1.0f, 1e-3f);  // no edge nudge away from the edge

  indicator->ClearRayCstPanel("menu");
  indicator->ClearRayCstPanel("unknown");
  indicator->MoveIndicator(camera);
  EXPECT_NEAR(pointer->GetLocalPosition().x, 1080.0f, 0.5f);
}

}  // namespace
}  // namespace velk::test
