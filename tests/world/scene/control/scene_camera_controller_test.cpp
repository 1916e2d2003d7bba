/*
 * Exercises the shared camera controller in three groups: scripted moves with their limits,
 * callbacks and shakes; touch drags, flings and pinches; and following an agent. A test makes a
 * controller, places the camera, starts a move or injects touches, then steps frames until the
 * camera rests. Results are read from the camera transform, from callbacks and from events
 * captured off the bus. Recorders and callbacks have to be attached before the move starts,
 * because some reports arrive inside the starting call itself.
 */
#include "world/scene/control/scene_camera_controller.h"

#include <gtest/gtest.h>

#include <cmath>

#include "camera_fixture.h"
#include "engine/math/mathf.h"
#include "world/actors/base/dynamic_actor.h"
#include "world/actors/base/trans_agent.h"

namespace camera_test {
namespace {

using velk::Vector3;

class SceneCameraControllerTest : public CameraTest {};

TEST_F(SceneCameraControllerTest, ALockedControllerDoesNotStepAndKeepsItsAnswer) {
  TestController* c = Make();
  Place(c, {500, 50, 400});
  c->IsTick = true;
  c->LockCamPos = true;
  c->StopCamera();
  // The lock makes Tick return before it touches IsTick, so the flag set above survives. Once
  // unlocked, the next Tick does run, finds no move pending and clears the flag itself.
  EXPECT_FALSE(c->Tick(kStep));
  EXPECT_TRUE(c->IsTick);
  c->LockCamPos = false;
  EXPECT_FALSE(c->Tick(kStep)) << "nothing left to do";
  EXPECT_FALSE(c->IsTick);
}

TEST_F(SceneCameraControllerTest, FieldOfViewAndPitchFollowTheHeightAndStayAtTheEnds) {
  TestController* c = Make();
  struct Case {
    float height, fov, pitch;
  };
  // The cases follow a straight line between heights 10 and 110. Height 60 has rate (60 - 10) /
  // 100 = 0.5, giving a field of view of 4 + 0.5 * 26 = 17 and a pitch of 40 + 0.5 * 20 = 50.
  // Heights 0 and 300 lie outside the range and get the end values.
  for (const Case& k :
       {Case{10, 4, 40}, Case{110, 30, 60}, Case{60, 17, 50}, Case{0, 4, 40}, Case{300, 30, 60}}) {
    camera->GetTransform()->SetLocalPosition({500, k.height, 400});
    c->UpdateCameraParams();
    EXPECT_NEAR(camera->GetFieldOfView(), k.fov, 1e-3) << k.height;
    EXPECT_NEAR(camera->GetTransform()->GetEulerAngles().x, k.pitch, 1e-3) << k.height;
  }
  // A mode that sets no heights has every rate at 0, never a division by zero.
  c->MinCameraHeight = c->MaxCameraHeight = 0.0f;
  camera->GetTransform()->SetLocalPosition({500, 70, 400});
  c->UpdateCameraParams();
  EXPECT_EQ(c->GetCurrRat(), 0.0f);
  EXPECT_NEAR(camera->GetFieldOfView(), 4.0f, 1e-4);
  EXPECT_NEAR(camera->GetTransform()->GetEulerAngles().x, 40.0f, 1e-3);
}

TEST_F(SceneCameraControllerTest, AParameterUpdateKeepsTheGroundPointUnderTheScreenCentre) {
  TestController* c = Make();
  Place(c, {500, 50, 400});
  // Higher up with the old pitch, then turned to the pitch of the new height.
  camera->GetTransform()->SetLocalPosition({500, 90, 380});
  // Taken while the camera still has the pitch of height 50, so the update has a real turn to
  // compensate for. The new pitch comes from the rate (90 - 10) / 100 = 0.8, which gives 40 + 0.8
  // * 20 = 56.
  const Vector3 before = Focus();
  c->UpdateCameraParams();
  EXPECT_NEAR(camera->GetTransform()->GetEulerAngles().x, 56.0f, 0.5f);
  const Vector3 after = Focus();
  EXPECT_NEAR(after.x, before.x, 0.05f);
  EXPECT_NEAR(after.z, before.z, 0.05f);
}

TEST_F(SceneCameraControllerTest, AGlideBringsThePointUnderTheCentreAndReportsTheLongMove) {
  TestController* c = Make();
  Place(c, {500, 50, 400});
  // Has to exist before the glide starts, or the opening "true" of the long move would be missed.
  BusRecorder longMoves(EEventType::CamLongMoving);
  const Vector3 target = Focus() + Vector3(30, 7, 20);
  int finished = 0;
  EXPECT_TRUE(c->SetTargetPos(
      target, SceneCameraController::MoveCallback::Closure(nullptr, [&] { ++finished; }), nullptr));
  EXPECT_LT(RunUntilRest(c), 200);
  EXPECT_EQ(finished, 1);
  const Vector3 focus = Focus();
  EXPECT_NEAR(focus.x, target.x, 0.5f);
  EXPECT_NEAR(focus.z, target.z, 0.5f);
  EXPECT_NEAR(Local().y, 50.0f, 1e-3) << "a glide to a point keeps the height";
  EXPECT_EQ(longMoves.moving, (std::vector<bool>{true, false}));
  EXPECT_FLOAT_EQ(c->move2PosDur, 0.1f);
  EXPECT_FLOAT_EQ(c->_camDistance, 1.0f) << "the glide settings go back to (0.1, 1)";
  // A glide of zero length still arrives, in the next step.
  c->SetTargetPos(
      Focus(), SceneCameraController::MoveCallback::Closure(nullptr, [&] { ++finished; }), nullptr);
  // Finishing is left to the next step even when there is no distance to cover, so a caller does
  // not get its callback from inside this SetTargetPos call.
  Frame(c);
  EXPECT_EQ(finished, 2);
}

TEST_F(SceneCameraControllerTest, CallbacksMayStartTheNextMove) {
  TestController* c = Make();
  Place(c, {500, 50, 400});
  const Vector3 start = Focus();
  const Vector3 first = start + Vector3(40, 0, 0);
  const Vector3 second = start + Vector3(0, 0, 40);
  const Vector3 third = start + Vector3(-40, 0, 0);
  std::vector<std::string> calls;
  using Cb = SceneCameraController::MoveCallback;
  // The first glide's finish starts the second.
  c->SetTargetPos(
      first,
      Cb::Closure(nullptr,
                  [&] {
                    // Starting a move from inside a finish callback means the controller must have
                    // let go of the first glide's callbacks by now. Otherwise this new
                    // SetTargetPos would also fire "break first", which the final list rules out.
                    calls.push_back("finish first");
                    c->SetTargetPos(
                        second, Cb::Closure(nullptr, [&] { calls.push_back("finish second"); }),
                        Cb::Closure(nullptr, [&] {
                          calls.push_back("break second");
                          // The break of the second starts the third.
                          c->SetTargetPos(
                              third, Cb::Closure(nullptr, [&] { calls.push_back("finish third"); }),
                              nullptr);
                        }));
                  }),
      Cb::Closure(nullptr, [&] { calls.push_back("break first"); }));
  // Stops at the first callback, so the second glide has only just begun and is still running when
  // it is stopped below.
  for (int frame = 0; frame < 100 && calls.empty(); ++frame)
    Frame(c);
  ASSERT_EQ(calls, std::vector<std::string>{"finish first"});
  Frame(c);
  // The break callback runs inside this call and starts the third glide. The stop must not wipe
  // that new glide on its way out, or "finish third" would never arrive.
  c->StopMoveCamera();
  EXPECT_EQ(calls.back(), "break second");
  RunUntilRest(c);
  EXPECT_EQ(calls, (std::vector<std::string>{"finish first", "break second", "finish third"}));
  EXPECT_NEAR(Focus().x, third.x, 0.5f);
  EXPECT_NEAR(Focus().z, third.z, 0.5f);
}

TEST_F(SceneCameraControllerTest, ANewGlideBreaksTheRunningOneOnce) {
  TestController* c = Make();
  Place(c, {500, 50, 400});
  int broken = 0;
  int finished = 0;
  using Cb = SceneCameraController::MoveCallback;
  c->SetTargetPos(Focus() + Vector3(50, 0, 0), Cb::Closure(nullptr, [&] { ++finished; }),
                  Cb::Closure(nullptr, [&] { ++broken; }));
  Frame(c);
  c->SetTargetPos(Focus() + Vector3(0, 0, 50), nullptr, nullptr);
  // The break callback comes during the second SetTargetPos, with no frame in between. The count
  // is checked again after the rest to show that it is not repeated when the new glide ends.
  EXPECT_EQ(broken, 1);
  RunUntilRest(c);
  EXPECT_EQ(broken, 1);
  EXPECT_EQ(finished, 0);
}

TEST_F(SceneCameraControllerTest, AFallFromAboveTheControlHeightReportsADiveToThatHeight) {
  TestController* c = Make();
  Place(c, {500, 100, 300});
  BusRecorder dives(EEventType::CamDiveEvent);
  std::vector<std::pair<float, float>> lods;
  c->OnNeedUpdateLod = SceneCameraController::LodCallback::Closure(
      nullptr, [&](float rate, float height) { lods.emplace_back(rate, height); });
  int finished = 0;
  c->SetTargetHeight(
      30.0f, SceneCameraController::MoveCallback::Closure(nullptr, [&] { ++finished; }), nullptr);
  // The start of the dive is posted inside SetTargetHeight, before any frame has run. The event
  // carries the control height of 60, not the requested 30.
  ASSERT_EQ(dives.dives.size(), 1u);
  EXPECT_TRUE(dives.dives[0].IsDive);
  EXPECT_FLOAT_EQ(dives.dives[0].TargetPos.y, 60.0f) << "reported at the control height";
  ASSERT_GE(lods.size(), 2u);
  // The detail level is asked for at the reported height, not at the camera's own: (60 - 10) / 100
  // = 0.5. Listeners can thus prepare for the end of the dive while the camera is still near 100.
  EXPECT_FLOAT_EQ(lods.back().first, 0.5f);
  EXPECT_FLOAT_EQ(lods.back().second, 60.0f);
  RunUntilRest(c);
  EXPECT_EQ(finished, 1);
  EXPECT_NEAR(Local().y, 30.0f, 1.0f) << "the camera itself goes all the way";
  // Arrival sends a second event with both IsDive and IsStop false, which sets a completed dive
  // apart from a stopped one.
  ASSERT_EQ(dives.dives.size(), 2u);
  EXPECT_FALSE(dives.dives[1].IsDive);
  EXPECT_FALSE(dives.dives[1].IsStop);
  EXPECT_TRUE(c->diveTargetData.IsLodChangeDone);

  // From at or below the control height there is no dive; the same height is done at once.
  c->SetTargetHeight(50.0f, nullptr, nullptr);
  RunUntilRest(c);
  EXPECT_EQ(dives.dives.size(), 2u);
  const Vector3 here = Local();
  c->SetTargetHeight(here.y + 0.005f,
                     SceneCameraController::MoveCallback::Closure(nullptr, [&] { ++finished; }),
                     nullptr);
  // No frame has run since the call, so the callback came from inside SetTargetHeight. A
  // difference of 0.005 counts as already there and starts no move, unlike a zero-length glide to
  // a point, which finishes in the next step.
  EXPECT_EQ(finished, 2);
  EXPECT_FALSE(c->_isMoving2Pos);
}

TEST_F(SceneCameraControllerTest, AStoppedDiveIsReportedAsStopped) {
  TestController* c = Make();
  Place(c, {500, 100, 300});
  BusRecorder dives(EEventType::CamDiveEvent);
  c->SetTargetHeight(20.0f, nullptr, nullptr);
  Frame(c);
  c->StopMoveCamera();
  ASSERT_EQ(dives.dives.size(), 2u);
  EXPECT_TRUE(dives.dives[1].IsStop);
  EXPECT_FALSE(dives.dives[1].IsDive);
  // A stopped dive reports the height at which the camera really is, not the 20 it was heading
  // for.
  EXPECT_NEAR(dives.dives[1].TargetPos.y, camera->GetTransform()->GetPosition().y, 1e-4);
}

TEST_F(SceneCameraControllerTest, AZoomFromTheGroundKeepsItsPlaceInsteadOfDividingByZero) {
  TestController* c = Make();
  // Equal ends fix the pitch at 45 degrees for any height, so a turn of the camera cannot shift
  // the z that is checked below.
  c->MinRotation = c->MaxRotation = 45.0f;
  Place(c, {500, 0, 400});
  c->PlaceZoomed(Local(), {500, -5, 400});
  const Vector3 now = Local();
  EXPECT_FALSE(std::isnan(now.z));
  EXPECT_NEAR(now.y, 10.0f, 1e-4) << "on the lowest height";
  EXPECT_NEAR(now.z, 400.0f, 1e-3) << "with no line to follow, the z stays";
}

TEST_F(SceneCameraControllerTest, AViewCentreOnTheBorderIsOutOfBoundsButNotClamped) {
  TestController* c = Make();
  Place(c, {500, 50, 400});
  const float tan = c->camTanValue();
  // Starts as true so that the check below proves AdjustView writes the flag even when it changes
  // nothing.
  bool clamped = true;
  // The view centre lies height * tan ahead of the camera in z. Placing the camera at 1000 - 50 *
  // tan therefore puts the centre exactly on the far corner, at (1000, 1000).
  const Vector3 onBorder(1000, 50, 1000 - 50 * tan);
  Vector3 result = c->AdjustView(onBorder, clamped);
  EXPECT_FALSE(clamped);
  EXPECT_TRUE(c->CheckIsOutBounds());
  EXPECT_NEAR(result.z, onBorder.z, 1e-3);
  result = c->AdjustView({1200, 50, 1200}, clamped);
  EXPECT_TRUE(clamped);
  EXPECT_NEAR(result.x, 1000, 1e-3);
  // The limit applies to the view centre rather than to the camera, so the camera's own z ends up
  // 50 * tan short of 1000.
  EXPECT_NEAR(result.z + 50 * tan, 1000, 1e-3);
  c->AdjustView({500, 50, 400}, clamped);
  EXPECT_FALSE(c->CheckIsOutBounds());
}

TEST_F(SceneCameraControllerTest, ShakesEndAtTheOriginAndANewOneSilencesTheOld) {
  TestController* c = Make();
  Place(c, {500, 50, 400});
  // Shakes move the camera's parent and leave the local position to the controller's moves, which
  // is why the offset is read here and not through Local().
  velk::Transform* rig = camera->GetTransform()->GetParent();
  int first = 0;
  int second = 0;
  using Cb = SceneCameraController::MoveCallback;
  c->SetCanShakeCam(false);
  c->ShakeCamera(0.5f, 2.0f, 10, Cb::Closure(nullptr, [&] { ++first; }));
  EXPECT_EQ(first, 1) << "switched off: the callback comes at once";
  EXPECT_EQ(rig->GetPosition(), Vector3(0, 0, 0));
  c->SetCanShakeCam(true);
  c->ShakeCamera(0.5f, 2.0f, 10, Cb::Closure(nullptr, [&] { ++first; }));
  for (int frame = 0; frame < 5; ++frame)
    Frame(c);
  EXPECT_NE(rig->GetPosition(), Vector3(0, 0, 0));
  c->ShakeCamera(0.5f, 2.0f, 10, Cb::Closure(nullptr, [&] { ++second; }));
  for (int frame = 0; frame < 30; ++frame)
    Frame(c);
  // The replaced shake never calls back: the count is still the 1 from the switched-off call. Code
  // that waits for a shake to end must therefore allow for another shake taking its place.
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 1);
  EXPECT_EQ(rig->GetPosition(), Vector3(0, 0, 0));
}

}  // namespace
}  // namespace camera_test

namespace camera_test {
namespace {

using velk::Input;
using velk::TouchPhase;
using velk::Vector2;
using velk::Vector3;

// Injects touches and compares the ground points under them. Injected touches take effect when the
// following Frame runs, so a test sets the finger first and steps afterwards.
class CameraTouchTest : public CameraTest {
 protected:
  Vector3 GroundUnder(Vector2 screen) const {
    return GameUtility::ConvertScreenToTerrianPos(camera, screen, GameDefine::TERRIAN_LAYER);
  }
};

TEST_F(CameraTouchTest, ADragCarriesTheGroundWithTheFingerFromItsSecondFrame) {
  TestController* c = Make();
  Place(c, {500, 50, 400});
  Vector2 finger(500, 250);
  Input::InjectTouch(1, TouchPhase::Began, finger);
  EXPECT_TRUE(Frame(c)) << "a press stops the camera";
  finger.y -= 12;
  Input::InjectTouch(1, TouchPhase::Moved, finger);
  const Vector3 before = Local();
  EXPECT_TRUE(Frame(c));
  EXPECT_EQ(Local(), before) << "the first drag frame only primes";
  finger.y -= 12;
  Input::InjectTouch(1, TouchPhase::Moved, finger);
  EXPECT_TRUE(Frame(c));
  EXPECT_NE(Local(), before);
  // Measured only after the priming frame and one real drag step. From here on, the ground point
  // under the finger has to stay the same while the finger travels by (30, -50) over five frames.
  const Vector3 held = GroundUnder(finger);
  for (int frame = 0; frame < 5; ++frame) {
    finger += Vector2(6, -10);
    Input::InjectTouch(1, TouchPhase::Moved, finger);
    EXPECT_TRUE(Frame(c));
  }
  const Vector3 now = GroundUnder(finger);
  EXPECT_NEAR(now.x, held.x, 0.05f);
  EXPECT_NEAR(now.z, held.z, 0.05f);
  EXPECT_NEAR(Local().y, 50.0f, 1e-3);

  // Let go: the fling carries on and dies out.
  Input::InjectTouch(1, TouchPhase::Ended, finger);
  const Vector3 released = Local();
  EXPECT_TRUE(Frame(c));
  EXPECT_EQ(Local(), released) << "the frame of the release itself does not move";
  EXPECT_TRUE(Frame(c));
  EXPECT_NE(Local(), released);
  EXPECT_LT(RunUntilRest(c), 300);
  // Coming to rest means that the speed is exactly zero, not merely small, so a later frame cannot
  // creep on.
  EXPECT_EQ(c->_inertiaSpeed, Vector3(0, 0, 0));
}

TEST_F(CameraTouchTest, ADragStepWithoutFrameTimeLeavesNoFlingSpeed) {
  TestController* c = Make();
  Place(c, {500, 50, 400});
  Vector2 finger(500, 250);
  Input::InjectTouch(1, TouchPhase::Began, finger);
  Frame(c);
  for (int frame = 0; frame < 2; ++frame) {
    finger.y -= 12;
    Input::InjectTouch(1, TouchPhase::Moved, finger);
    Frame(c);
  }
  finger.y -= 12;
  Input::InjectTouch(1, TouchPhase::Moved, finger);
  // The parts of a frame are run by hand here so that both the touch input and the controller get
  // a step of 0. The finger has still moved 12 pixels, so a speed worked out as distance over time
  // would divide by zero.
  velk::Time::BeginFrame();
  Input::BeginFrame();
  UInput::Instance()->Tick(0.0f);
  EXPECT_TRUE(c->Tick(0.0f));
  EXPECT_EQ(c->_inertiaSpeed, Vector3(0, 0, 0)) << "no speed from a frame of no time";
  EXPECT_FALSE(std::isnan(Local().x) || std::isnan(Local().z));
}

TEST_F(CameraTouchTest, APressStopsAFling) {
  TestController* c = Make();
  Place(c, {500, 50, 400});
  // Sets the speed directly, which gives a running fling without having to drag and release first.
  c->_inertiaSpeed = Vector3(30, 0, 10);
  EXPECT_TRUE(Frame(c));
  const Vector3 flung = Local();
  Input::InjectTouch(1, TouchPhase::Began, {500, 250});
  EXPECT_TRUE(Frame(c));
  EXPECT_EQ(Local(), flung);
  EXPECT_EQ(c->_inertiaSpeed, Vector3(0, 0, 0));
  // The tracked position has to be brought to where the camera stopped. If it kept an older value,
  // the next move would begin from the wrong place.
  EXPECT_EQ(c->_trackPos, flung);
}

TEST_F(CameraTouchTest, AFlingIntoTheSpringBandGlidesBack) {
  TestController* c = Make();
  c->springLength = 20.0f;
  Place(c, {120, 50, 400});
  c->_inertiaSpeed = Vector3(-600, 0, 0);
  RunUntilRest(c);
  const Vector3 focus = Focus();
  // The area's left border is at 0 and the band is 20 wide, so the view centre settles at 0 + 20.
  // With the band at 0 further down, the same fling ends at the border itself.
  EXPECT_NEAR(focus.x, 20.0f, 0.5f) << "back at the inner edge of the band";
  // Without a band the fling stays clamped at the border.
  c->springLength = 0.0f;
  Place(c, {120, 50, 400});
  c->_inertiaSpeed = Vector3(-600, 0, 0);
  RunUntilRest(c);
  EXPECT_NEAR(c->_curViewArea.x, 0.0f, 1e-3);
}

TEST_F(CameraTouchTest, APinchPastTheLowestHeightLandsOnItOnTheLineToThePinchCentre) {
  TestController* c = Make();
  c->MinRotation = c->MaxRotation = 45.0f;
  Place(c, {500, 50, 400});
  Input::InjectTouch(1, TouchPhase::Began, {400, 250});
  Input::InjectTouch(2, TouchPhase::Began, {600, 250});
  Frame(c);
  const Vector3 start = Local();
  // Has to be read before the pinch moves the camera, because the expected line runs from this
  // ground point through the starting position.
  const Vector3 centre = GroundUnder({500, 250});
  Input::InjectTouch(2, TouchPhase::Moved, {900, 250});
  EXPECT_TRUE(Frame(c));
  const Vector3 now = Local();
  EXPECT_NEAR(now.y, 10.0f, 1e-3);
  EXPECT_NEAR(now.x, start.x, 1e-3);
  // On the line from the ground point through the camera where it started.
  const float expectedZ = centre.z - 10.0f * (centre.z - start.z) / start.y;
  // The start height is 50 and the end height 10, so the camera keeps 10 / 50, a fifth, of its
  // starting z distance to the pinch centre.
  EXPECT_NEAR(now.z, expectedZ, 1e-2);
  // Spreading the other way stops at the highest height.
  Input::InjectTouch(2, TouchPhase::Moved, {400, 250});
  // Both fingers now sit on the same point, so their distance is 0 in this frame and 10 in the
  // next. The height limit has to hold through such an extreme change of scale.
  Frame(c);
  Input::InjectTouch(2, TouchPhase::Moved, {410, 250});
  Frame(c);
  EXPECT_LE(Local().y, 110.0f + 1e-3);
}

}  // namespace
}  // namespace camera_test

namespace camera_test {
namespace {

using velk::Vector3;

class CameraFollowTest : public CameraTest {};

TEST_F(CameraFollowTest, AFollowKeepsTheAgentUnderTheCentreAtTheAskedHeight) {
  TestController* c = Make();
  Place(c, {500, 50, 400});
  TransAgent agent;
  agent.SetPosition({560, 3, 480});
  EXPECT_TRUE(c->TrackTransform(&agent, 40.0f, 1.0f));
  for (int frame = 0; frame < 20; ++frame)
    EXPECT_TRUE(Frame(c));
  EXPECT_NEAR(Local().y, 40.0f, 0.5f);
  Vector3 focus = Focus();
  EXPECT_NEAR(focus.x, 560.0f, 0.5f);
  EXPECT_NEAR(focus.z, 480.0f, 1.5f);
  // Moves the agent without calling TrackTransform again: the controller reads the agent's
  // position anew as frames pass instead of keeping the one from the start.
  agent.SetPosition({600, 0, 500});
  for (int frame = 0; frame < 20; ++frame)
    Frame(c);
  focus = Focus();
  EXPECT_NEAR(focus.x, 600.0f, 0.5f);
  EXPECT_FALSE(c->ClearTrackObject());
  const Vector3 left = Local();
  Frame(c);
  // Ending the follow leaves no leftover speed behind, so the camera stays exactly where it was.
  EXPECT_EQ(Local(), left) << "no follow, no fling";
}

TEST_F(CameraFollowTest, AFollowEndsWithTheActorItFollows) {
  TestController* c = Make();
  Place(c, {500, 50, 400});
  auto actor = velk::MakeRef<DynamicActor>();
  actor->transAgent().SetPosition({560, 3, 480});
  c->TrackTransform(&actor->transAgent(), 40.0f, 1.0f);
  Frame(c);
  EXPECT_EQ(c->TrackedAgent(), &actor->transAgent());
  actor->Destroy();
  actor.Reset();
  velk::ObjectHeap::FlushFrameEnd();  // the actor and its agent are freed
  Frame(c);
  // Nobody calls ClearTrackObject here. The controller has to notice by itself that the agent is
  // gone and drop it during the frame, before reading a position from freed memory.
  EXPECT_EQ(c->TrackedAgent(), nullptr);
}

}  // namespace
}  // namespace camera_test
