// The troops ask the guide through the world's hooks, which the home installs.
#include <gtest/gtest.h>

#include "../../world/troops/arm/arm_fixture.h"
#include "common/camera/camera_manager.h"
#include "common/hooks/home_hooks.h"
#include "core/defines/game_define.h"
#include "engine/base/error.h"
#include "engine/input/input.h"
#include "home/guide/guide_manager.h"
#include "home/home_install.h"
#include "ui/kit/u_input.h"
#include "world/scene/facade/big_world_manager.h"
#include "world/scene/input/big_world_input_manager.h"

namespace {

constexpr int32_t kLongDragEvent = 9040;
constexpr float kStep = 1.0f / 30.0f;

class GuideTroopsTest : public ArmFixture {
 protected:
  void SetUp() override {
    ArmFixture::SetUp();
    GameDefine::SetScreenSizeSource([] { return velk::Vector2Int(1000, 500); });
    InstallHome();
  }
  void TearDown() override {
    HomeHooks() = WorldHomeHooks();
    if (auto* guide = GuideManager::TryInstance()) guide->End();
    if (auto* world = BigWorldManager::TryInstance()) world->OnDestroy();
    if (auto* input = BigWorldInputManager::TryInstance()) input->End();
    if (auto* cameras = CameraManager::TryInstance()) cameras->End();
    if (auto* touches = UInput::TryInstance()) touches->OnDestroy();
    velk::Input::Reset();
    GameDefine::SetScreenSizeSource(nullptr);
    GameDefine::ResetScreenValues();
    ArmFixture::TearDown();
  }
  /// One frame of touch input with the finger at `at`, then the arm's drag.
  void Touch(velk::TouchPhase phase, velk::Vector2 at) {
    velk::Input::InjectTouch(1, phase, at);
    velk::Input::BeginFrame();
    UInput::Instance()->Tick(kStep);
  }
  /// Drags the pressed arm for `frames` frames, a few pixels each.
  void Drag(LArm* arm, int frames) {
    for (int i = 0; i < frames; ++i) {
      finger.x += 3.0f;
      Touch(velk::TouchPhase::Moved, finger);
      // The drag's target ray needs the world camera, which this world leaves out; the ray
      // comes after the long drag is counted.
      try {
        arm->OnTouchDrag(kStep);
      } catch (const velk::NullReferenceError&) {
      }
    }
  }

  velk::Vector2 finger{100, 100};
};

TEST_F(GuideTroopsTest, ALongDragWaitsForTheGuidesEnd) {
  LArm* arm = Spawn(1);
  Frame(0.1f);
  BigWorldManager::Instance()->SetNewGuideFinish(false);
  Touch(velk::TouchPhase::Began, finger);
  ASSERT_TRUE(arm->OnTouchBegin());
  events.clear();
  Drag(arm, 45);
  EXPECT_TRUE(EventsOf(kLongDragEvent).empty()) << "1.5 s of drag during the guide";

  BigWorldManager::Instance()->SetNewGuideFinish(true);
  Drag(arm, 45);
  EXPECT_EQ(EventsOf(kLongDragEvent).size(), 1u) << "once the guide is finished";
}

TEST_F(GuideTroopsTest, WithoutTheHomeTheTroopsTakeTheGuideAsFinished) {
  HomeHooks() = WorldHomeHooks();
  EXPECT_TRUE(HomeHooks().NewGuideFinish());
  EXPECT_FALSE(HomeHooks().IsNewGuideAnimation());
  LArm* arm = Spawn(1);
  Frame(0.1f);
  Touch(velk::TouchPhase::Began, finger);
  ASSERT_TRUE(arm->OnTouchBegin());
  events.clear();
  Drag(arm, 45);
  EXPECT_EQ(EventsOf(kLongDragEvent).size(), 1u);
}

}  // namespace
