// The facade's switches of the side modes' cameras.
#include <gtest/gtest.h>

#include "../camera/helper_fixture.h"
#include "common/camera/camera_manager.h"
#include "core/framework/game.h"
#include "world/scene/facade/big_world_manager.h"
#include "world/scene/input/big_world_input_manager.h"

namespace {

class FacadeModesTest : public helper_test::HelperTest {
 protected:
  void SetUp() override {
    HelperTest::SetUp();
    cameras = CameraManager::Instance();
    world = BigWorldManager::Instance();
    cameras->LoadCamera(CamEnum::BIGWORLD);
  }
  void TearDown() override {
    if (BigWorldManager* facade = BigWorldManager::TryInstance()) facade->OnDestroy();
    if (BigWorldInputManager* input = BigWorldInputManager::TryInstance()) input->OnDestroy();
    Game::Instance()->Destroy();
    HelperTest::TearDown();
  }
  CamEnum Current() const { return cameras->GetCurCameraEnum(); }

  CameraManager* cameras = nullptr;
  BigWorldManager* world = nullptr;
};

TEST_F(FacadeModesTest, SideModesComeBackToTheWorldAndLeaveNoCameraBehind) {
  world->ChangeHomeModel(true);
  EXPECT_EQ(Current(), CamEnum::Home);
  world->ChangeHomeModel(false);
  EXPECT_EQ(Current(), CamEnum::BIGWORLD);
  EXPECT_EQ(cameras->GetSceneCameraInfo(CamEnum::Home), nullptr);

  // Entering the editor twice loads it once: a second load would enter and exit it again and
  // leave its camera hidden, with the editor as the mode before.
  world->ChangeEditorModel(true, true);
  world->ChangeEditorModel(true, true);
  EXPECT_EQ(Current(), CamEnum::EDITORCITYBUILDING);
  EXPECT_EQ(cameras->GetLastCameraEnum(), CamEnum::BIGWORLD);
  world->ChangeEditorModel(false, true);
  EXPECT_EQ(Current(), CamEnum::BIGWORLD);
  EXPECT_EQ(cameras->GetSceneCameraInfo(CamEnum::EDITORCITYBUILDING), nullptr);

  // A side battle opened from the guide map goes back to the guide map.
  world->ChangeGuideCamera(true);
  world->ChangePVEModel(true);
  world->ChangePVEModel(false);
  EXPECT_EQ(Current(), CamEnum::GUIDEWORLD);
  EXPECT_EQ(cameras->GetSceneCameraInfo(CamEnum::PVEBATTLE), nullptr);
}

}  // namespace
