// The screen blur behind a panel on a surfaceless GPU: the capture of what a camera drew, the
// frames of the request, the blur's own pixels, and every pooled texture given back however the
// capture ends.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/base/clock.h"
#include "engine/base/error.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/device.h"
#include "engine/gfx/material.h"
#include "engine/gfx/pipeline/render_pipeline.h"
#include "engine/gfx/rgba_image.h"
#include "engine/gfx/texture.h"
#include "engine/scene/frame_loop.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "shell/quality/game_quality.h"
#include "ui/kit/fx_shaders.h"
#include "ui/kit/u_screen_blur.h"

namespace {

using Velk::UI::UScreenBlur;

constexpr int kSize = 64;

struct Calls : velk::Object {
  int count = 0;
  void Done() { ++count; }
};

class UScreenBlurTest : public ::testing::Test {
 protected:
  // One device for the suite: shaders and materials keep their GPU programs between tests.
  static void SetUpTestSuite() {
    velk::GraphicsDeviceOptions options;
    options.width = kSize;
    options.height = kSize;
    try {
      _device = velk::GraphicsDevice::Create(options);
    } catch (const velk::StateError& error) {
      _device.reset();
    }
  }
  static void TearDownTestSuite() { _device.reset(); }
  void SetUp() override {
    if (!_device) GTEST_SKIP() << "no surfaceless EGL context";
    velk::Time::SetSource(&_clock);
    velk::Time::SetFixedStep(1.0f / 30.0f);
    velk::RenderPipeline::InstallFrameHook();
    GameQuality::Instance()->SetUIBlur(true);

    // The world: left half white, right half dark blue, kept in the camera's target.
    _world = velk::MakeRef<velk::RenderTexture>(kSize, kSize, 0);
    auto picture = velk::MakeRef<velk::Texture2D>(kSize, kSize);
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) {
        bool left = x < kSize / 2;
        picture->SetPixel(x, y, left ? velk::Color(1, 1, 1, 1) : velk::Color(0, 0, 0.4f, 1));
      }
    }
    picture->Apply();
    velk::Graphics::Blit(picture.Get(), _world.Get());
    auto* cameraObject = velk::SceneObject::Create("Main Camera");
    _camera = cameraObject->AddComponent<velk::Camera>();
    _camera->SetTargetTexture(_world.Get());
    _camera->SetClearFlags(velk::CameraClearFlags::Nothing);

    auto* panel = velk::RectTransform::CreateObject("Panel");
    static_cast<velk::RectTransform*>(panel->GetTransform())->SetSizeDelta({kSize, kSize});
    auto* holder = velk::RectTransform::CreateObject("Blur", panel->GetTransform());
    static_cast<velk::RectTransform*>(holder->GetTransform())->SetSizeDelta({kSize, kSize});
    _image = holder->AddComponent<velk::RawImage>();
    _blur = holder->AddComponent<UScreenBlur>();
    _blur->camera = _camera;
    _blur->panelRoot = panel;
    _blur->BlurMat = velk::MakeRef<velk::Material>(Velk::UI::fx_shaders::Find("VelkUI/Blur"));
    _calls = velk::MakeRef<Calls>();
    Frames(1);
  }
  void TearDown() override {
    velk::SceneManager::Reset();
    velk::ObjectHeap::FlushFrameEnd();
    velk::RenderTexture::ClearTemporaryPool();
    velk::Time::SetFixedStep(0.0f);
    velk::Time::SetSource(nullptr);
  }
  static void Frames(int count) {
    for (int i = 0; i < count; ++i)
      velk::FrameLoop::Tick();
  }
  void Request() { _blur->manualReset(UScreenBlur::FinishAction(_calls.Get(), &Calls::Done)); }

  static inline std::unique_ptr<velk::GraphicsDevice> _device;
  velk::ManualTimeSource _clock;
  velk::Ref<velk::RenderTexture> _world;
  velk::Camera* _camera = nullptr;
  velk::RawImage* _image = nullptr;
  UScreenBlur* _blur = nullptr;
  velk::Ref<Calls> _calls;
};

// The caller hears of the capture the frame after the request, when the picture is already
// blurred: a panel shown then shows the blur. Before, the blur came a frame later, and the panel
// showed the still empty texture (black) meanwhile.
TEST_F(UScreenBlurTest, CaptureRunsOverTwoFramesAndIsBlurredWhenTheCallerHears) {
  // Full-size steps, so that only the blur passes can soften the edge.
  _blur->BlurIteration = 1;
  _blur->downScaleF = 1.0f;
  Request();
  Frames(1);
  EXPECT_TRUE(_blur->IsCapturing());
  EXPECT_EQ(_calls->count, 0);
  EXPECT_FLOAT_EQ(_blur->panelRoot->GetTransform()->GetLocalPosition().x, UScreenBlur::kOutOfViewX);
  Frames(1);
  EXPECT_EQ(_calls->count, 1);
  ASSERT_FALSE(_blur->IsCapturing());
  ASSERT_NE(_blur->GetResult(), nullptr);
  EXPECT_EQ(_image->GetTexture(), _blur->GetResult());

  velk::RgbaImage result = _blur->GetResult()->ReadPixels();
  const int row = kSize / 2;
  EXPECT_GT(result.Channel(4, row, 0), 240);
  EXPECT_LT(result.Channel(kSize - 5, row, 0), 15);
  EXPECT_GT(result.Channel(kSize - 5, row, 2), 80);
  // Both sides of the edge take some of the other.
  EXPECT_LT(result.Channel(kSize / 2 - 1, row, 0), 235);
  EXPECT_GT(result.Channel(kSize / 2, row, 0), 20);
  EXPECT_EQ(_calls->count, 1);
}

// After another test: the render hook must be there again in the fresh world, or the capture
// never happens and the picture is black.
TEST_F(UScreenBlurTest, ShrinkingBlurWritesAScreenshot) {
  // Fifteen steps would take a picture this small down to one texel for good; halving keeps
  // every step on even sizes.
  _blur->BlurIteration = 4;
  _blur->downScaleF = 0.5f;
  Request();
  Frames(3);
  ASSERT_NE(_blur->GetResult(), nullptr);
  velk::RgbaImage result = _blur->GetResult()->ReadPixels();
  auto path = std::filesystem::temp_directory_path() / "velk-screen-blur.png";
  velk::SavePng(path.string(), result);
  // The steps smear the edge over much of the picture, without losing its two ends.
  const int row = kSize / 2;
  EXPECT_GT(result.Channel(0, row, 0), result.Channel(kSize - 1, row, 0) + 60);
  EXPECT_GT(result.Channel(kSize / 2 + 4, row, 0), 40);
}

TEST_F(UScreenBlurTest, EveryEndOfACaptureGivesItsTexturesBack) {
  enum class End { Release, ReleaseTwice, SecondRequest, Destroy };
  struct Case {
    End end;
    int framesBefore;  // 1: hooked, 2: done, 3: done a frame ago
  };
  const Case cases[] = {{End::Release, 1},      {End::Release, 2},       {End::Release, 3},
                        {End::ReleaseTwice, 3}, {End::SecondRequest, 1}, {End::SecondRequest, 3},
                        {End::Destroy, 1},      {End::Destroy, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.end) << " after " << c.framesBefore);
    if (!_blur) {
      _blur = _image->GetSceneObject()->AddComponent<UScreenBlur>();
      _blur->camera = _camera;
      _blur->panelRoot = _image->GetSceneObject()->GetTransform()->GetParent()->GetSceneObject();
      _blur->BlurMat = velk::MakeRef<velk::Material>(Velk::UI::fx_shaders::Find("VelkUI/Blur"));
      Frames(1);
    }
    ASSERT_EQ(UScreenBlur::OutstandingTextures(), 0);
    Request();
    Frames(c.framesBefore);
    velk::Ref<velk::RenderTexture> first(_blur->GetResult());
    ASSERT_TRUE(first);
    switch (c.end) {
      case End::Release:
        _blur->ReleaseCapture();
        break;
      case End::ReleaseTwice:
        _blur->ReleaseCapture();
        _blur->ReleaseCapture();
        break;
      case End::SecondRequest:
        Request();
        Frames(3);
        EXPECT_NE(_blur->GetResult(), nullptr);
        EXPECT_EQ(_image->GetTexture(), _blur->GetResult());
        _blur->ReleaseCapture();
        break;
      case End::Destroy:
        _blur->Destroy();
        _blur = nullptr;
        break;
    }
    Frames(3);
    EXPECT_TRUE(first->IsInPool());
    EXPECT_EQ(_image->GetTexture(), nullptr);
    EXPECT_EQ(UScreenBlur::OutstandingTextures(), 0);
  }
}

TEST_F(UScreenBlurTest, WithoutBlurOrWhenInactiveTheCallerIsToldAtOnce) {
  _blur->SetEnabled(false);
  Request();
  EXPECT_EQ(_calls->count, 1);
  Frames(1);
  EXPECT_EQ(_blur->GetResult(), nullptr);

  _blur->SetEnabled(true);
  GameQuality::Instance()->SetUIBlur(false);
  Request();
  Frames(1);
  EXPECT_EQ(_calls->count, 2);
  EXPECT_FALSE(_blur->IsCapturing());
  EXPECT_FLOAT_EQ(_blur->panelRoot->GetTransform()->GetLocalPosition().x, UScreenBlur::kOutOfViewX);
  _blur->ReleaseCapture();
  EXPECT_EQ(UScreenBlur::OutstandingTextures(), 0);
}

TEST_F(UScreenBlurTest, IterationsAreCappedAndTinyCapturesStayOnePixel) {
  _blur->BlurIteration = 25;
  Request();
  Frames(3);
  EXPECT_EQ(_blur->BlurIteration, UScreenBlur::kMaxIteration);
  _blur->ReleaseCapture();

  _blur->BlurIteration = 3;
  _blur->rectWidth = 1;
  _blur->rectHeight = 1;
  Request();
  Frames(3);
  ASSERT_NE(_blur->GetResult(), nullptr);
  EXPECT_EQ(_blur->GetResult()->Width(), 1);
  EXPECT_GT(_blur->GetResult()->ReadPixels().Channel(0, 0, 3), 0);
  _blur->ReleaseCapture();
  EXPECT_EQ(UScreenBlur::OutstandingTextures(), 0);
}

}  // namespace
