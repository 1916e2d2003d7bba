/*
 * Checks rules that four mode-specific camera controllers bring: limits taken from script values,
 * a field of view tied to height, a position lock and an orbit around a point. A test builds its
 * controller on the fixture's camera, drives it with Tick or Frame or asks it directly, and
 * compares the numbers. Script values must be in place before the controller that reads them is
 * built.
 */
#include <gtest/gtest.h>

#include "camera_fixture.h"
#include "script_fixture.h"
#include "world/scene/control/card_camera_controller.h"
#include "world/scene/control/editor_city_camera_controller.h"
#include "world/scene/control/endless_camera_controller.h"
#include "world/scene/control/guide_world_camera_controller.h"

namespace camera_test {
namespace {

using velk::Vector3;

class ModeCameraControllersTest : public CameraTest {};

TEST_F(ModeCameraControllersTest, TheEndlessAreaIsTheMapLessItsBoundAroundItsCentre) {
  TestScripts scripts;
  scripts.Run("values['GlobalConfig.EndlessMapWorldSize'] = {x = 100, y = 80}");
  scripts.Run("values['GlobalConfig.EndlessMapWorldBound'] = {x = 5, y = 5}");
  scripts.Run("values['GlobalConfig.EndlessMapCenter'] = {x = 50, y = 40}");
  scripts.Run("values['GlobalConfig.GetEndlessHeightArea'] = {x = 12, y = 40}");
  // The limits are read during construction, as nothing is called between this line and the
  // checks. The area starts at centre minus half the size plus the bound, 50 - 50 + 5 = 5, and
  // loses the bound on both sides: 100 - 2 * 5 = 90 wide, 80 - 2 * 5 = 70 deep.
  auto endless = velk::MakeRef<Exposed<EndlessCameraController>>(camera);
  EXPECT_EQ(endless->_viewArea, velk::Rect(5, 5, 90, 70));
  EXPECT_FLOAT_EQ(endless->MinCameraHeight, 12.0f);
  EXPECT_FLOAT_EQ(endless->MaxCameraHeight, 40.0f);
  EXPECT_FLOAT_EQ(endless->springLength, 1.0f);
}

TEST_F(ModeCameraControllersTest, TheCityEditorLooksNarrowerAsItGoesDown) {
  EditorCityCameraController editor(camera);
  EXPECT_FLOAT_EQ(editor.GetFovByRate(editor.GetRatByHeight(8.0f)), 8.0f);
  EXPECT_FLOAT_EQ(editor.GetFovByRate(editor.GetRatByHeight(12.0f)), 12.0f);
  // Height 20 gives the same 12 as height 12, so the rate stops at its upper end.
  EXPECT_FLOAT_EQ(editor.GetFovByRate(editor.GetRatByHeight(20.0f)), 12.0f);
}

TEST_F(ModeCameraControllersTest, ALockedCardControllerAnswersFalse) {
  auto card = velk::MakeRef<CardCameraController>(camera);
  camera->GetTransform()->SetLocalPosition({0, 8, 0});
  EXPECT_TRUE(card->Tick(kStep));
  card->LockCamPos = true;
  EXPECT_FALSE(card->Tick(kStep));
  EXPECT_EQ(Local(), Vector3(0, 8, 0));
}

TEST_F(ModeCameraControllersTest, AFullOrbitReturnsTheCameraAndReportsEveryStep) {
  auto guide = velk::MakeRef<GuideWorldCameraController>(camera);
  camera->GetTransform()->SetPosition({10, 20, -30});
  camera->GetTransform()->SetEulerAngles({30, 0, 0});
  const Vector3 startPosition = camera->GetTransform()->GetPosition();
  int views = 0;
  int finished = 0;
  guide->OnCameraParamChange =
      SceneCameraController::MoveCallback::Closure(nullptr, [&] { ++views; });
  guide->SetCameraRotateAround(
      {0, 0, 0}, {0, 1, 0}, 360.0f, 2.0f,
      SceneCameraController::MoveCallback::Closure(nullptr, [&] { ++finished; }));
  int steps = 0;
  bool halfway = false;
  for (; steps < 70 && finished == 0; ++steps) {
    EXPECT_TRUE(Frame(guide.Get()));
    if (steps == 30) {
      // The orbit's horizontal radius is about 31.6, so near half a turn the camera is some 63
      // units from its start. Without this check, a camera that never moved would also pass the
      // end position checks.
      halfway = (camera->GetTransform()->GetPosition() - startPosition).Magnitude() > 20.0f;
    }
  }
  EXPECT_TRUE(halfway);
  EXPECT_NEAR(steps, 60, 1);
  EXPECT_EQ(views, steps);
  EXPECT_EQ(finished, 1);
  const Vector3 end = camera->GetTransform()->GetPosition();
  EXPECT_NEAR(end.x, startPosition.x, 1e-3);
  EXPECT_NEAR(end.z, startPosition.z, 1e-3);
  EXPECT_NEAR(camera->GetTransform()->GetEulerAngles().x, 30.0f, 1e-3);
  Frame(guide.Get());
  EXPECT_EQ(views, steps) << "the orbit is over";
}

}  // namespace
}  // namespace camera_test
