#include "shell/debug/particle_debug_tools.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/defines/game_define.h"
#include "engine/base/clock.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/device.h"
#include "engine/particles/particle_system.h"
#include "engine/scene/frame_loop.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/ui/dev_overlay.h"

namespace {

struct ParticleDebugToolsTest : ::testing::Test {
  void SetUp() override {
    velk::Time::SetSource(&clock);
    velk::Time::SetFixedStep(0.1f);
    velk::GraphicsDeviceOptions options;
    options.backend = velk::GraphicsBackend::Null;
    options.width = 640;
    options.height = 360;
    graphics = velk::GraphicsDevice::Create(options);
    velk::SceneObject* eye = velk::SceneObject::Create("camera");
    eye->SetTag("MainCamera");
    eye->AddComponent<velk::Camera>();
    velk::DevOverlay::Instance().SetVisible(true);
  }
  void TearDown() override {
    velk::DevOverlay::Instance().OnGui().Clear();
    velk::DevOverlay::Instance().SetVisible(false);
    velk::SceneManager::Reset();
    velk::ObjectHeap::FlushFrameEnd();
    graphics.reset();
    velk::Time::SetFixedStep(0.0f);
    velk::Time::SetSource(nullptr);
  }

  static velk::ParticleSystem* System(const char* name, velk::Transform* parent, velk::Vector3 at) {
    velk::SceneObject* object = velk::SceneObject::Create(name, parent);
    object->GetTransform()->SetPosition(at);
    return object->AddComponent<velk::ParticleSystem>();
  }
  /// A frame, then the overlay's pass as a drawn frame runs it.
  static void Frame() {
    velk::FrameLoop::Tick();
    velk::DevOverlay::Instance().RunGuiPass();
  }

  velk::ManualTimeSource clock;
  std::unique_ptr<velk::GraphicsDevice> graphics;
};

TEST_F(ParticleDebugToolsTest, MarksTheSystemsOnScreenAndSwitchesThem) {
  velk::SceneObject* fx = velk::SceneObject::Create("fx");
  velk::ParticleSystem* centre = System("centre", fx->GetTransform(), {0.0f, 0.0f, 10.0f});
  velk::ParticleSystem* beside = System("beside", fx->GetTransform(), {1.0f, 1.0f, 10.0f});
  System("behind the edge", fx->GetTransform(), {100.0f, 0.0f, 10.0f});
  velk::ParticleSystem* off = System("switched off", nullptr, {0.0f, 0.0f, 10.0f});
  off->GetSceneObject()->SetActive(false);

  auto* tools = velk::SceneObject::Create("tools")->AddComponent<ParticleDebugTools>();
  Frame();
  EXPECT_TRUE(tools->RenderParticleSystems().empty()) << "inert until switched on";
  tools->IsShowDebug = true;
  // The lists wait until 0.6 s of overlay time have passed.
  for (int i = 0; i < 5; ++i)
    Frame();
  EXPECT_TRUE(tools->RenderParticleSystems().empty());
  Frame();
  EXPECT_EQ(tools->RenderParticleSystems().size(), 4u);
  ASSERT_EQ(tools->OnScreenParticleSystems().size(), 2u);
  EXPECT_EQ(tools->OnScreenParticleSystems()[0].Get(), centre);
  EXPECT_EQ(tools->OnScreenParticleSystems()[1].Get(), beside);
  // Both marked systems share their parent's group, whose area spans their points from the top.
  ASSERT_EQ(tools->SameRoot().size(), 1u);
  const auto& [parent, info] = tools->SameRoot()[0];
  EXPECT_EQ(parent, fx->GetTransform());
  EXPECT_EQ(info.Child.size(), 2u);
  EXPECT_NEAR(info.AreaRect.XMin(), 320.0f, 0.5f);
  EXPECT_NEAR(info.AreaRect.YMax(), 180.0f, 0.5f);
  EXPECT_GT(info.AreaRect.XMax(), 330.0f);
  EXPECT_LT(info.AreaRect.YMin(), 170.0f);

  // Closing all turns the marked systems off; opening turns them on again.
  tools->IsCloseAll = true;
  Frame();
  EXPECT_TRUE(centre->GetSceneObject()->GetActiveSelf());
  tools->IsCloseAll = false;
  Frame();
  EXPECT_FALSE(centre->GetSceneObject()->GetActiveSelf());
  EXPECT_FALSE(beside->GetSceneObject()->GetActiveSelf());
  EXPECT_TRUE(tools->SameRoot().empty()) << "switched-off systems are not marked";

  // A destroyed tool leaves the overlay's pass.
  tools->GetSceneObject()->Destroy();
  Frame();
}

}  // namespace
