/*
 * Covers the world map's camera controller, whose limits come partly from scripts: the move area,
 * the guide area and the height band. Tests put values into the script state, let the controller
 * read them, and check both the corrected positions and the events that reach the script log.
 * Other tests cover the height rule away from cities and the moment a detail level update is asked
 * for. Reading the log also empties it, so each check sees just what happened since the previous
 * one.
 */
#include "world/scene/control/world_camera_controller.h"

#include <gtest/gtest.h>

#include "camera_fixture.h"
#include "engine/base/log.h"
#include "script_fixture.h"

namespace camera_test {
namespace {

using velk::Vector3;

class WorldCamera : public Exposed<WorldCameraController> {
 public:
  using Exposed::Exposed;
  using WorldCameraController::_outCityCamHeight;
};

class WorldCameraControllerTest : public CameraTest {
 protected:
  void SetUp() override {
    CameraTest::SetUp();
    scripts.emplace();
    scripts->Run("values['GlobalConfig.GetCameraMoveArea'] = {x = 900, y = 800}");
  }
  void TearDown() override {
    // The base fixture goes first, while the script state is still alive. Resetting the scripts
    // ends the script managers, so anything that might still send events or read values has to be
    // finished by then.
    CameraTest::TearDown();
    scripts.reset();
  }
  WorldCamera* MakeWorld() {
    WorldCamera* c = Make<WorldCamera>();
    // Reads the move area from the script values, so it must come after SetUp has filled them in.
    c->RestoreCameraViewArea();
    return c;
  }
  std::optional<TestScripts> scripts;
};

TEST_F(WorldCameraControllerTest, TheMoveAreaComesFromTheScriptsInsetByTheMargin) {
  MakeWorld();
  const velk::Rect area = static_cast<WorldCamera&>(*controller)._viewArea;
  EXPECT_NEAR(area.x, 0.3f, 1e-6);
  EXPECT_NEAR(area.y, 0.3f, 1e-6);
  // The margin of 0.3 shifts only the near edges. The far edges stay at 900 and 800, which leaves
  // a width of 899.7.
  EXPECT_NEAR(area.x + area.width, 900.0f, 1e-3);
  EXPECT_NEAR(area.y + area.height, 800.0f, 1e-3);
}

TEST_F(WorldCameraControllerTest, TheScriptsBandLiftsTargetsAndReportsEachEndOncePerEntry) {
  WorldCamera* c = MakeWorld();
  c->SetCamHeightRangeLimit(true, 50.0f, 80.0f);
  Vector3 target(100, 40, 200);
  EXPECT_FLOAT_EQ(c->UpdateCameraHeight(target), 50.0f);
  EXPECT_FLOAT_EQ(target.y, 50.0f);
  // Lifting the target from 40 to 50 also pulls it back in z by 10 * 0.9656888, to about 190.34.
  // The rise thus follows a slanted line instead of going straight up.
  EXPECT_NEAR(target.z, 200.0f - 10.0f * 0.9656888f, 1e-4);
  // The argument names the end that was hit: -1 for the lower one, and 1 for the upper one further
  // down.
  EXPECT_EQ(scripts->TakeLog(), "9108(-1) ");
  target = Vector3(100, 50, 200);
  c->UpdateCameraHeight(target);
  EXPECT_EQ(scripts->TakeLog(), "") << "reported once until the band is entered again";
  target = Vector3(100, 60, 200);
  c->UpdateCameraHeight(target);
  EXPECT_FLOAT_EQ(target.y, 60.0f);
  target = Vector3(100, 90, 200);
  c->UpdateCameraHeight(target);
  EXPECT_FLOAT_EQ(target.y, 80.0f);
  EXPECT_EQ(scripts->TakeLog(), "9108(1) ");

  // A band with an end at 0 is refused and the old one stays; switching off always works.
  velk::LogCapture log;
  c->SetCamHeightRangeLimit(true, 0.0f, 70.0f);
  EXPECT_TRUE(log.Contains("positive ends", velk::LogLevel::Error));
  target = Vector3(100, 90, 200);
  c->UpdateCameraHeight(target);
  EXPECT_FLOAT_EQ(target.y, 80.0f);
  c->SetCamHeightRangeLimit(false, 0.0f, 0.0f);
  target = Vector3(100, 90, 200);
  c->UpdateCameraHeight(target);
  EXPECT_FLOAT_EQ(target.y, 90.0f);
}

TEST_F(WorldCameraControllerTest, AwayFromCitiesARestingCameraRisesToTheOutOfCityHeight) {
  WorldCamera* c = MakeWorld();
  Vector3 high(100, 45, 200);
  // The return value is the lowest height that applies at this point, and the target itself is
  // left alone in both cases. A camera at 45 gets 10, while one at 20 gets the out-of-city 30.
  EXPECT_FLOAT_EQ(c->UpdateCameraHeight(high), 10.0f) << "far above: the world's lowest";
  EXPECT_EQ(high, Vector3(100, 45, 200));
  Vector3 low(100, 20, 200);
  EXPECT_FLOAT_EQ(c->UpdateCameraHeight(low), 30.0f) << "no city in the world";
  EXPECT_EQ(low, Vector3(100, 20, 200));

  Place(c, {450, 20, 300});
  // A glide of no length runs the height rule, which a resting camera then follows.
  c->SetTargetPos(Focus(), nullptr, nullptr);
  RunUntilRest(c);
  // The next step at rest (the world input's, on the finger's release) springs it up.
  EXPECT_TRUE(Frame(c));
  RunUntilRest(c);
  EXPECT_NEAR(Local().y, 31.1f, 0.3f);
}

TEST_F(WorldCameraControllerTest, APinchOutFromBelowTheFloorClimbsTowardIt) {
  WorldCamera* c = MakeWorld();
  // Entered at 20, with no city in the world: the floor here is the out-of-city height, 30.
  Place(c, {450, 20, 300});
  velk::Input::InjectTouch(1, velk::TouchPhase::Began, {400, 250});
  velk::Input::InjectTouch(2, velk::TouchPhase::Began, {600, 250});
  Frame(c);
  // The finger distance shrinks from 200 to 160, which zooms out. The later move to 640 widens it
  // to 240, which asks for a lower height than the camera has and is refused.
  velk::Input::InjectTouch(2, velk::TouchPhase::Moved, {560, 250});
  Frame(c);
  const float climbed = Local().y;
  EXPECT_GT(climbed, 21.0f) << "the fingers close: the camera climbs, though not yet to 30";
  EXPECT_LT(climbed, 30.0f);
  velk::Input::InjectTouch(2, velk::TouchPhase::Moved, {640, 250});
  Frame(c);
  EXPECT_NEAR(Local().y, climbed, 0.1f) << "further below the floor stays refused";
}

TEST_F(WorldCameraControllerTest, TheGuideAreaReplacesTheMoveAreaAndReportsItsBorder) {
  WorldCamera* c = MakeWorld();
  scripts->Run("values['GetGuideCameraViewAreaMin'] = {x = 100, y = 200}");
  scripts->Run("values['GetGuideCameraViewAreaMax'] = {x = 300, y = 500}");
  Place(c, {200, 50, 300});
  c->SetCameraGuideViewArea();
  EXPECT_EQ(c->_viewArea, velk::Rect(100, 200, 200, 300));
  // Puts the view centre at x = 300, right on the guide area's border, and at z = 350, well inside
  // 200 to 500. The same view is silent at the end of the test, when the wider move area is back.
  c->AdjustView(Vector3(300, 50, 350 - 50 * c->camTanValue()));
  c->FireCameraEvent();
  EXPECT_EQ(scripts->TakeLog(), "9302() ") << "a view centre on the border is outside";
  c->AdjustView(Vector3(200, 50, 350 - 50 * c->camTanValue()));
  c->FireCameraEvent();
  EXPECT_EQ(scripts->TakeLog(), "");
  c->RestoreCameraViewArea();
  EXPECT_NEAR(c->_viewArea.width, 899.7f, 1e-3);
  c->AdjustView(Vector3(300, 50, 350 - 50 * c->camTanValue()));
  c->FireCameraEvent();
  EXPECT_EQ(scripts->TakeLog(), "");
}

TEST_F(WorldCameraControllerTest, AZoomAsksForADetailLevelUpdateAtTheNextReportButNotInADive) {
  WorldCamera* c = MakeWorld();
  Place(c, {450, 50, 300});
  int updates = 0;
  c->OnNeedUpdateLod =
      SceneCameraController::LodCallback::Closure(nullptr, [&](float, float) { ++updates; });
  c->SetCameraParamsChange(true);
  c->FireCameraEvent();
  EXPECT_EQ(updates, 1);
  c->FireCameraEvent();
  EXPECT_EQ(updates, 1) << "once per request";
  c->SetCameraParamsChange(false);
  c->FireCameraEvent();
  EXPECT_EQ(updates, 1) << "a drag that did not zoom";
  // Marks a dive as still running, so the request made below is held back from the callback.
  c->diveTargetData.IsLodChangeDone = false;
  c->SetCameraParamsChange(true);
  c->FireCameraEvent();
  EXPECT_EQ(updates, 1) << "a dive sends its own";
}

}  // namespace
}  // namespace camera_test
