/*
 * Renders a ring sector into a 64 by 64 offscreen target and judges it by counting red pixels, not
 * by comparing it with a stored picture. The fixture sets up the device, a manual clock and a
 * pipeline asset, and the test then wires a camera and an indicator, renders one frame and reads
 * it back. Where no surfaceless context can be made, the test skips itself.
 */
#include <gtest/gtest.h>

#include <memory>

#include "battle/effects/indicator/indicator.h"
#include "engine/base/clock.h"
#include "engine/base/error.h"
#include "engine/base/object.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/device.h"
#include "engine/gfx/material.h"
#include "engine/gfx/mesh.h"
#include "engine/gfx/pipeline/render_pipeline.h"
#include "engine/gfx/renderer.h"
#include "engine/gfx/rgba_image.h"
#include "engine/gfx/shader.h"
#include "engine/gfx/texture.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace {

// Draws an indicator from straight above, offscreen, and reads the picture back.
class IndicatorDrawTest : public ::testing::Test {
 protected:
  static constexpr int kSize = 64;

  void SetUp() override {
    velk::GraphicsDeviceOptions options;
    options.width = kSize;
    options.height = kSize;
    try {
      _device = velk::GraphicsDevice::Create(options);
    } catch (const velk::StateError& error) {
      // Skipping here keeps the test body from running, but TearDown still runs, so its steps must
      // cope with a device, asset and clock that were never set.
      GTEST_SKIP() << "no surfaceless EGL context: " << error.what();
    }
    velk::Time::SetSource(&_clock);
    _asset = velk::MakeRef<velk::RenderPipelineAsset>();
    velk::GraphicsSettings::SetRenderPipeline(_asset.Get());
  }
  void TearDown() override {
    velk::GraphicsSettings::SetRenderPipeline(nullptr);
    _asset.Reset();
    velk::SceneManager::Reset();
    velk::ObjectHeap::FlushFrameEnd();
    velk::RenderTexture::ClearTemporaryPool();
    velk::Time::SetSource(nullptr);
    // The device goes last, so that the pipeline, the scene and the pooled textures are released
    // while it still exists.
    _device.reset();
  }

  std::unique_ptr<velk::GraphicsDevice> _device;
  velk::Ref<velk::RenderPipelineAsset> _asset;
  velk::ManualTimeSource _clock;
};

TEST_F(IndicatorDrawTest, SectorCoversItsOpeningOnly) {
  velk::SceneObject* camera = velk::SceneObject::Create("Camera");
  camera->GetTransform()->SetPosition({0.0f, 20.0f, 0.0f});
  // The view points straight down, parallel to the y axis, so +z has to serve as the up direction.
  camera->GetTransform()->LookAt(velk::Vector3::Zero(), {0.0f, 0.0f, 1.0f});
  auto* view = camera->AddComponent<velk::Camera>();
  view->SetClearFlags(velk::CameraClearFlags::SolidColor);
  view->SetBackgroundColor(velk::Color::Black());
  view->SetNearClipPlane(0.1f);
  view->SetFarClipPlane(100.0f);

  velk::SceneObject* area = velk::SceneObject::Create("Area");
  // The object stays inactive until the indicator has its mesh filter, so nothing that runs on
  // activation meets a half-wired component.
  area->SetActive(false);
  auto* filter = area->AddComponent<velk::MeshFilter>();
  auto* renderer = area->AddComponent<velk::MeshRenderer>();
  auto material = velk::MakeRef<velk::Material>(velk::Shader::Find("Velk/Unlit"));
  material->SetColor("_Color", velk::Color(1.0f, 0.2f, 0.0f, 1.0f));
  renderer->SetSharedMaterial(material.Get());
  auto* indicator = area->AddComponent<Indicator>();
  indicator->meshFilter = velk::Weak<velk::MeshFilter>(filter);
  area->SetActive(true);
  indicator->Radius = 6.0f;
  indicator->innerRadius = 2.0f;
  indicator->angleDegree = 90.0f;
  indicator->Reset();

  velk::RenderPipeline::RenderFrame();
  velk::ObjectHeap::FlushFrameEnd();
  const velk::RgbaImage image = velk::ReadScreen();
  velk::SavePng(::testing::TempDir() + "indicator_sector.png", image);
  // The sector spans +x to +z between radius 2 and 6; find its pixels by colour.
  int lit = 0;
  // Red alone tells the two colours apart: the material has full red and the cleared background
  // none, so 128 lies between them.
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x)
      lit += image.Channel(x, y, 0) > 128 ? 1 : 0;
  EXPECT_GT(lit, 20) << "the sector is drawn";
  // A quarter of the picture is 64 * 64 / 4 = 1024 pixels. Both bounds are loose, so small
  // differences along the edges don't matter.
  EXPECT_LT(lit, kSize * kSize / 4) << "a quarter ring, not a disc";
  EXPECT_LT(image.Channel(kSize / 2, kSize / 2, 0), 64) << "the inner radius stays empty";
}

}  // namespace
