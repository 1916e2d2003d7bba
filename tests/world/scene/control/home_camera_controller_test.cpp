/*
 * Tests the home's camera controller, which moves a virtual camera's rig while a brain carries the
 * result over to the engine camera. Scripts supply the view area, the height ranges and the curves
 * that turn height into pitch and field of view, and they receive the touch events whose order is
 * checked here. There are two modes, player and global, with their own height ranges and pitch
 * curves. Ground points are cast from the engine camera, so after the rig is placed by hand the
 * brain has to be updated before a focus is read.
 */
#include "world/scene/control/home_camera_controller.h"

#include <gtest/gtest.h>

#include "camera_fixture.h"
#include "engine/base/log.h"
#include "engine/gfx/virtual_camera.h"
#include "script_fixture.h"

namespace camera_test {
namespace {

using velk::Input;
using velk::TouchPhase;
using velk::Vector2;
using velk::Vector3;

constexpr int kHomeTerrainLayer = 9;

class HomeCameraControllerTest : public CameraTest {
 protected:
  void SetUp() override {
    CameraTest::SetUp();
    scripts.emplace();
    scripts->Run(R"(
      GlobalConfig = {
        GetHomeViewArea = function() return {{x = -100, y = -100}, {x = 200, y = 200}} end,
        GetHomeCameraFov = function() return {x = 20, y = 30, z = 25, w = 45} end,
        GetHomeRotationPlayerMode = function() return {{x = 12, y = 20}, {x = 35, y = 45}} end,
        GetHomeRotationGlocalModel = function() return {{x = 10, y = 30}, {x = 40, y = 60}} end,
      }
      values['GlobalConfig.GetHomeHeightAreaGlobal'] = {x = 10, y = 30}
      values['GlobalConfig.GetHomeHeightAreaPlayer'] = {x = 12, y = 20}
    )");
    velk::Layers::SetLayerName(kHomeTerrainLayer, GameDefine::HOME_TERRIAN_LAYER);
    velk::SceneObject* ground = velk::SceneObject::Find("ground");
    // The fixture's ground moves to the layer that carries the home's terrain name, so that casts
    // meant for the home's terrain can hit it.
    ground->SetLayer(kHomeTerrainLayer);

    brain = camera->GetSceneObject()->AddComponent<velk::CameraBrain>();
    // With automatic updates off, the engine camera follows the rig just when something updates
    // the brain: the test itself or the controller's step.
    brain->updateEveryFrame = false;
    velk::SceneObject* rig = velk::SceneObject::Create("HomeVirtualCamera");
    virtualCamera = rig->AddComponent<velk::VirtualCamera>();
    rig->GetTransform()->SetLocalPosition({0, 20, -20});
    home = velk::MakeRef<Exposed<HomeCameraController>>(camera);
    home->SetVirtualCamera(virtualCamera);
    home->UpdateCameraParams();
    brain->ManualUpdate();
    controller = home;
    // Drops whatever the setup logged, so that a test sees its own events alone.
    scripts->TakeLog();
  }
  void TearDown() override {
    // The base teardown releases the second reference, held in controller, so the scripts are
    // reset after it and outlive the controller.
    home.Reset();
    CameraTest::TearDown();
    scripts.reset();
  }

  Vector3 Rig() const { return virtualCamera->GetTransform()->GetLocalPosition(); }
  float RigPitch() const { return virtualCamera->GetTransform()->GetLocalEulerAngles().x; }
  /// The home's events only (the frame-rate policy sends its own meanwhile).
  std::string HomeLog() {
    std::string all = scripts->TakeLog();
    std::string out;
    for (size_t at = 0; at < all.size();) {
      const size_t end = all.find(' ', at);
      const std::string word = all.substr(at, end - at);
      // The rfind at position 0 is a prefix test; the first five characters are the event id, and
      // anything after them in the word is dropped.
      if (word.rfind("103", 0) == 0) out += word.substr(0, 5) + " ";
      at = end + 1;
    }
    return out;
  }

  std::optional<TestScripts> scripts;
  velk::CameraBrain* brain = nullptr;
  velk::VirtualCamera* virtualCamera = nullptr;
  velk::Ref<Exposed<HomeCameraController>> home;
};

TEST_F(HomeCameraControllerTest, TheScriptsGiveTheAreaRangesAndCurves) {
  EXPECT_FLOAT_EQ(home->MinCameraHeight, 11.0f) << "the player range widened by one";
  EXPECT_FLOAT_EQ(home->MaxCameraHeight, 21.0f);
  // Global mode at height 20: halfway up both the field of view and the pitch curve.
  EXPECT_NEAR(virtualCamera->GetFieldOfView(), 35.0f, 1e-3);
  // The global heights run from 10 to 30 and the pitches from 40 to 60, so height 20 gives 40 +
  // 0.5 * 20 = 50.
  EXPECT_NEAR(RigPitch(), 50.0f, 1e-3);
  EXPECT_EQ(home->cameraTRS(), virtualCamera->GetTransform());
  bool clamped = false;
  // The area's second pair is a size and not a corner: the right edge is -100 + 200 = 100, and x =
  // 300 is pulled back to it.
  const Vector3 kept = home->AdjustView({300, 20, 0}, clamped);
  EXPECT_TRUE(clamped);
  EXPECT_NEAR(kept.x, 100.0f, 1e-3);
}

TEST_F(HomeCameraControllerTest, ATapReportsPressAndReleaseButNoDrag) {
  Input::InjectTouch(1, TouchPhase::Began, {500, 250});
  Frame(home.Get());
  Input::InjectTouch(1, TouchPhase::Ended, {500, 250});
  Frame(home.Get());
  EXPECT_EQ(HomeLog(), "10301 10303 10307 ");
}

TEST_F(HomeCameraControllerTest, ADragMovesTheRigAndIsReportedOnceAsStarted) {
  Vector2 finger(500, 250);
  Input::InjectTouch(1, TouchPhase::Began, finger);
  Frame(home.Get());
  const Vector3 start = Rig();
  for (int frame = 0; frame < 4; ++frame) {
    finger.x += 15;
    Input::InjectTouch(1, TouchPhase::Moved, finger);
    Frame(home.Get());
  }
  EXPECT_LT(Rig().x, start.x) << "the ground moves with the finger, the rig the other way";
  // Frame itself does not update the brain, so this holds because the controller's step does.
  EXPECT_NEAR(camera->GetTransform()->GetPosition().x, Rig().x, 1e-3) << "the brain followed";
  Input::InjectTouch(1, TouchPhase::Ended, finger);
  Frame(home.Get());
  // 10301 comes with the press, 10302 with each of the four moves and 10303 with the release.
  // 10306 appears once, after the second move of 15 pixels, and 10307 closes the gesture as it
  // does for a tap.
  EXPECT_EQ(HomeLog(), "10301 10302 10302 10306 10302 10302 10303 10307 ");
}

TEST_F(HomeCameraControllerTest, ThePlayerMoveModeNeitherDragsNorReportsDrags) {
  home->SetPlayerMoveMode(true);
  EXPECT_FLOAT_EQ(home->MaxCameraHeight, 21.0f);
  Vector2 finger(500, 250);
  Input::InjectTouch(1, TouchPhase::Began, finger);
  Frame(home.Get());
  const Vector3 start = Rig();
  for (int frame = 0; frame < 3; ++frame) {
    finger.x += 15;
    Input::InjectTouch(1, TouchPhase::Moved, finger);
    Frame(home.Get());
  }
  Input::InjectTouch(1, TouchPhase::Ended, finger);
  Frame(home.Get());
  // Compared exactly: the rig must not move at all, not even by a rounding step.
  EXPECT_EQ(Rig(), start);
  // The three moves are still reported as touches, but 10306 and 10307 are both missing in this
  // mode.
  EXPECT_EQ(HomeLog(), "10301 10302 10302 10302 10303 ");
}

TEST_F(HomeCameraControllerTest, SwitchingModesClampsTheHeightAndStopsTheFling) {
  home->SetPlayerMoveMode(false);
  // Height 30 is legal in global mode, whose range is 9 to 31, but above the player's limit of 20
  // + 1 = 21.
  virtualCamera->GetTransform()->SetLocalPosition({0, 30, -20});
  home->_inertiaSpeed = Vector3(5, 0, 0);
  home->SetPlayerMoveMode(true);
  EXPECT_FLOAT_EQ(Rig().y, 21.0f);
  EXPECT_EQ(home->_inertiaSpeed, Vector3(0, 0, 0));
  // The player curve ends at height 20 with 45 degrees. Height 21 lies past its end and keeps that
  // value instead of running on.
  EXPECT_NEAR(RigPitch(), 45.0f, 1e-3) << "the player curve's top";
}

TEST_F(HomeCameraControllerTest, ARestingCameraNearTheEndOfItsRangeGlidesBackInside) {
  home->SetPlayerMoveMode(false);  // range 9 to 31
  // 9.5 is inside the range but within one unit of its end; the camera should come to rest at 9 +
  // 1 = 10.
  virtualCamera->GetTransform()->SetLocalPosition({0, 9.5f, -20});
  home->UpdateCameraParams();
  brain->ManualUpdate();
  GameUtility::UpdateScreenCenterToTerrainPos(camera);
  const Vector3 focus = Focus();
  for (int frame = 0; frame < 90; ++frame)
    Frame(home.Get());
  EXPECT_NEAR(Rig().y, 10.0f, 0.05f);
  brain->ManualUpdate();
  // Both heights have a pitch of 40 degrees, so rising by 0.5 without stepping back would shift
  // the focus by 0.5 / tan 40 = 0.6, more than the tolerance.
  EXPECT_NEAR(Focus().z, focus.z, 0.5f) << "keeping its ground focus";
  // The home has no height glides.
  int finished = 0;
  // The finish callback runs within the call and the height stays, so a caller waiting for the
  // glide to end is not left hanging.
  home->SetTargetHeight(
      25.0f, SceneCameraController::MoveCallback::Closure(nullptr, [&] { ++finished; }), nullptr);
  EXPECT_EQ(finished, 1);
  EXPECT_NEAR(Rig().y, 10.0f, 0.05f);
}

TEST_F(HomeCameraControllerTest, TheScriptsReachTheHomeOperationsByTheirNames) {
  scripts->Give("home", home.Get());
  scripts->Give("lens", virtualCamera);
  // UpdateCameraViewArea takes the limits of the area, not a size, so x = 100 is clamped to 30.
  // AdjustView's clamped flag, an output argument in C++, reaches the script as a second result.
  scripts->Run(R"(
    home:SetVirtualCamera(lens)
    assert(home.cameraTRS == lens:GetTransform(), "the virtual camera's transform is moved")
    assert(home.cameraBrain ~= nil, "the brain on the engine camera")
    home:SetPlayerMoveMode(true)
    assert(home.MaxCameraHeight == 21)
    home:SetIsMoving(true)
    home:UpdateCameraViewArea(-10, -20, 30, 40)
    local kept, clamped = home:AdjustView(Native.Vector3(100, 15, 0), false)
    assert(clamped and math.abs(kept.x - 30) < 1e-3, "the area's right edge")
    home:SetCamFov(33)
    assert(math.abs(lens:GetFieldOfView() - 33) < 1e-3)
    home:ChangeLOD(2)
    home:UpdateCameraParams()
    local finished = false
    assert(home:SetTargetHeight(5, function() finished = true end, nil))
    assert(finished, "the home has no height glides")
  )");
}

TEST_F(HomeCameraControllerTest, ABrokenPitchCurveIsReportedAndLeavesThePitch) {
  // The curve needs two rows, the heights and then the pitches; with one row left there is nothing
  // to interpolate.
  home->homeRotationGlobalModeSetting.resize(1);
  const float before = RigPitch();
  velk::LogCapture log;
  home->UpdateCameraParams();
  EXPECT_TRUE(log.Contains("pitch curve", velk::LogLevel::Error));
  EXPECT_FLOAT_EQ(RigPitch(), before);
  // Equal heights give the low end, not a division by zero.
  home->homeRotationGlobalModeSetting = {{20, 20, 0}, {40, 60, 0}};
  // The rig is still at height 20, exactly where both ends of the height row meet.
  home->UpdateCameraParams();
  EXPECT_NEAR(RigPitch(), 40.0f, 1e-3);
}

}  // namespace
}  // namespace camera_test
