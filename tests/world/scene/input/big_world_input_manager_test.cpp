/*
 * Feeds touches into the world input frame by frame and checks the order of the events it sends,
 * the calls it makes on actors and the movement of the camera. A touch is injected first and takes
 * effect in the next Step, which runs the input before the camera. Picking goes through registered
 * handlers that turn a drawn object into a logic actor; a test that registers none sees bare
 * ground. InputLog empties the script log as it reads it, so each reading covers what happened
 * since the one before.
 */
#include "world/scene/input/big_world_input_manager.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "../control/camera_fixture.h"
#include "../control/script_fixture.h"
#include "common/camera/camera_manager.h"
#include "engine/physics/collider.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "world/actors/base/l_actor.h"
#include "world/actors/base/trans_agent.h"
#include "world/scene/camera/world_camera_helper.h"
#include "world/troops/arm/l_arm.h"

namespace camera_test {
namespace {

using velk::Input;
using velk::TouchPhase;
using velk::Vector2;
using velk::Vector3;

/// A logic actor that writes down what the input tells it.
class TouchedActor : public LActor {
 public:
  bool OnTouchBegin() override {
    calls.push_back("begin");
    return true;
  }
  // The answer decides who has the drag: true keeps the camera still, false leaves it to move.
  bool OnTouchDrag(float) override {
    calls.push_back("drag");
    return takesDrag;
  }
  void OnTouchEnd(WorldRayTarget rayType, LActor* rayActor, Vector3) override {
    // Writes the kind of target under the release and whether it is this same actor, so "end 5
    // self" is a tap that ended where it began.
    calls.push_back("end " + std::to_string(int(rayType)) + (rayActor == this ? " self" : ""));
  }
  std::vector<std::string> calls;
  bool takesDrag = false;
};

/// Knows one drawn object, the box "actor".
class OneActorHandler : public IEventCastHandler {
 public:
  bool OnCast(velk::SceneObject* castObj, LActor*& outActor) const override {
    outActor = castObj == drawn ? actor : nullptr;
    return outActor != nullptr;
  }
  bool OnCastArrar(const std::vector<velk::SceneObject*>& castObj, std::vector<LActor*>& out,
                   int& index, Vector3, bool) const override {
    // The index returned is the position within the objects cast, so the caller can tell which hit
    // the actor belongs to; -1 stands for none.
    for (size_t i = 0; i < castObj.size(); ++i) {
      if (castObj[i] && castObj[i] == drawn) {
        out.push_back(actor);
        index = int(i);
        return true;
      }
    }
    index = -1;
    return false;
  }
  velk::SceneObject* drawn = nullptr;
  LActor* actor = nullptr;
};

/// Two troops drawn in the same box: every troop for a ray that collects all, else the first.
class TwoTroopsHandler : public IEventCastHandler {
 public:
  bool OnCast(velk::SceneObject* castObj, LActor*& outActor) const override {
    outActor = castObj == drawn ? troops[0] : nullptr;
    return outActor != nullptr;
  }
  bool OnCastArrar(const std::vector<velk::SceneObject*>& castObj, std::vector<LActor*>& out,
                   int& index, Vector3, bool all) const override {
    // Set before the loop so that it holds when no object matches.
    index = -1;
    for (size_t i = 0; i < castObj.size(); ++i) {
      if (castObj[i] != drawn) continue;
      index = int(i);
      out.push_back(troops[0]);
      // Both troops share one drawn object, so a single index covers the two actors added.
      if (all) out.push_back(troops[1]);
      return true;
    }
    return false;
  }
  velk::SceneObject* drawn = nullptr;
  LActor* troops[2] = {nullptr, nullptr};
};

// Sets up a script environment, the world camera and a started input, plus an actor with its box
// at the camera's focus. The handler is not registered here; tests that want the actor picked do
// so themselves.
class BigWorldInputManagerTest : public CameraTest {
 protected:
  void SetUp() override {
    CameraTest::SetUp();
    // The scripts must exist before the world camera is loaded with them, and they are the last
    // thing released in the tear-down.
    scripts.emplace();
    LoadWorldCamera(*scripts);
    input = BigWorldInputManager::Instance();
    input->Start();
    // Drops what the start-up logged, so that a test's first reading holds only its own events.
    scripts->TakeLog();

    velk::SceneObject* box = velk::SceneObject::Create("actor");
    // The box is 4 high, so raising its middle by 2 puts its underside level with the focus.
    box->GetTransform()->SetPosition(Focus() + Vector3(0, 2, 0));
    box->AddComponent<velk::BoxCollider>()->SetSize({6, 4, 6});
    actor = velk::MakeRef<TouchedActor>();
    handler.drawn = box;
    // The handler keeps a plain pointer; the reference in the fixture is what keeps the actor
    // alive.
    handler.actor = actor.Get();
  }
  void TearDown() override {
    // The input is ended before the actor is released, since a registered handler still points at
    // it.
    input->End();
    if (CameraManager* cameras = CameraManager::TryInstance()) cameras->End();
    actor.Reset();
    CameraTest::TearDown();
    scripts.reset();
  }

  /// One frame of the world input (the touch state, the picking and the camera step).
  void Step() {
    // The clock and the touch state move on first, so that the input and the camera work on the
    // new frame.
    velk::Time::BeginFrame();
    Input::BeginFrame();
    input->Tick(kStep);
    CameraManager::Instance()->Tick(kStep);
  }
  void Tap(Vector2 at) {
    // Press and release need a frame each, so that the input sees the touch begin before it ends.
    Input::InjectTouch(1, TouchPhase::Began, at);
    Step();
    Input::InjectTouch(1, TouchPhase::Ended, at);
    Step();
  }
  /// The input's own events of the log, in order (the camera helper and the frame-rate policy
  /// send theirs meanwhile).
  std::string InputLog() {
    static const std::set<std::string> ours = {"9009", "9010", "9011",  "9014", "9024", "9025",
                                               "9027", "9031", "9037",  "9039", "9044", "9047",
                                               "9048", "9049", "10311", "10312"};
    // Points show as their class: which events come, in order, is what these tests read.
    static const std::regex point(R"((Vector[23])\([^()]*\))");
    std::string out;
    for (const std::string& entry : scripts->TakeEvents()) {
      // The event's number is the text before the first bracket; an entry without one is compared
      // whole.
      if (ours.contains(entry.substr(0, entry.find('('))))
        out += std::regex_replace(entry, point, "$1") + " ";
    }
    return out;
  }
  /// The screen point over the actor's box, the middle of the screen.
  static Vector2 Centre() { return {kWidth * 0.5f, kHeight * 0.5f}; }

  std::optional<TestScripts> scripts;
  BigWorldInputManager* input = nullptr;
  velk::Ref<TouchedActor> actor;
  OneActorHandler handler;
};

TEST_F(BigWorldInputManagerTest, APressOnTheGroundIsReportedByTheCameraHeightBand) {
  Tap({100, 100});
  std::string log = InputLog();
  EXPECT_EQ(log, "9044(-1) 9010(Vector2,Vector3) 9024() 9025(0) ")
      << "height 50 is outside the band";
  // With the lower limit at 20 the camera height of 50 falls within the band, and the same tap
  // gains a 9047 ahead of the rest.
  input->pressTerrainLow = 20;
  Tap({100, 100});
  log = InputLog();
  EXPECT_EQ(log, "9047(Vector2,Vector3) 9044(-1) 9010(Vector2,Vector3) 9024() 9025(0) ");
}

TEST_F(BigWorldInputManagerTest, APressThatHitsNothingIsNotReported) {
  velk::SceneObject::Find("ground")->Destroy();
  Tap({100, 100});
  const std::string log = InputLog();
  EXPECT_EQ(log, "9024() 9025(0) ") << "no 9044 and no terrain tap";
}

TEST_F(BigWorldInputManagerTest, ATapOnAnActorEndsAtTheActor) {
  input->RegisterEventModule(&handler, -1, 0);
  Tap(Centre());
  // The actor gets one begin and one end, and the log lacks the 9010 that a tap on the ground
  // sends.
  EXPECT_EQ(actor->calls, (std::vector<std::string>{"begin", "end 5 self"}));
  EXPECT_EQ(InputLog(), "9044(-1) 9024() 9025(0) ");
  // A handler registered twice stays in its first slot.
  input->RegisterEventModule(&handler, -1, 1);
  actor->calls.clear();
  Tap(Centre());
  // Two calls again, not four: the second registration did not make the handler answer twice.
  EXPECT_EQ(actor->calls.size(), 2u);
}

TEST_F(BigWorldInputManagerTest, ATapThroughSeveralOtherPlayersTroopsLetsTheScriptsChoose) {
  // These are troop objects and not the recording actor, so the script events are the only
  // evidence of what the tap did.
  auto first = velk::MakeRef<LArm>();
  auto second = velk::MakeRef<LArm>();
  TwoTroopsHandler troops;
  troops.drawn = handler.drawn;
  troops.troops[0] = first.Get();
  troops.troops[1] = second.Get();
  input->RegisterEventModule(&troops, -1, 0);
  Tap(Centre());
  EXPECT_EQ(InputLog(), "9044(-1) 9049(list2) 9024() 9025(0) ");
  // With one of them the player's own, the tap ends at the pressed troop as a single hit does.
  second->IsMyself = true;
  Tap(Centre());
  EXPECT_EQ(InputLog(), "9044(-1) 9024() 9025(0) ");
}

TEST_F(BigWorldInputManagerTest, ADragMovesTheCameraAndEndsWithoutATap) {
  input->RegisterEventModule(&handler, -1, 0);
  // The press starts away from the middle of the screen, where the actor's box is.
  Vector2 finger(200, 150);
  const Vector3 start = Local();
  Input::InjectTouch(1, TouchPhase::Began, finger);
  Step();
  for (int frame = 0; frame < 4; ++frame) {
    finger.y -= 20;
    Input::InjectTouch(1, TouchPhase::Moved, finger);
    Step();
  }
  Input::InjectTouch(1, TouchPhase::Ended, finger);
  Step();
  EXPECT_NE(Local(), start);
  const std::string log = InputLog();
  // The first of the four moves starts the drag with 9009 and the other three send 9027. The
  // release sends 9025 without the 9024 that comes with a tap.
  EXPECT_EQ(log, "9044(-1) 9009() 9027() 9027() 9027() 9025(0) ");
  EXPECT_TRUE(actor->calls.empty());
}

TEST_F(BigWorldInputManagerTest, ADragFromThePanelOntoTheWorldLeavesTheNextTapWhole) {
  velk::SceneObject::Create("events")->AddComponent<velk::EventSystem>();
  velk::SceneObject* panel = velk::RectTransform::CreateObject("panel", nullptr);
  auto* rect = static_cast<velk::RectTransform*>(panel->GetTransform());
  rect->SetSizeDelta({200, 200});
  // The finger goes down at the panel's own position, then moves by 100 a frame to x = 500, well
  // outside the panel's width of 200.
  rect->SetPosition({100, 100, 0});
  panel->AddComponent<velk::Image>();
  Vector2 finger(100, 100);
  Input::InjectTouch(1, TouchPhase::Began, finger);
  Step();
  for (int frame = 0; frame < 4; ++frame) {
    finger.x += 100;
    Input::InjectTouch(1, TouchPhase::Moved, finger);
    Step();
  }
  Input::InjectTouch(1, TouchPhase::Ended, finger);
  Step();
  std::string log = InputLog();
  EXPECT_EQ(log.substr(0, 5), "9037(") << log;
  EXPECT_NE(log.find("9009() "), std::string::npos) << "the finger dragged over the world: " << log;
  // State left over from the drag would show here, as this tap must give the same events as one on
  // untouched ground.
  Tap({700, 300});
  log = InputLog();
  EXPECT_EQ(log, "9044(-1) 9010(Vector2,Vector3) 9024() 9025(0) ") << "a tap, not a drag's end";
}

TEST_F(BigWorldInputManagerTest, AnActorThatTakesTheDragKeepsTheCameraStill) {
  input->RegisterEventModule(&handler, -1, 0);
  actor->takesDrag = true;
  Vector2 finger = Centre();
  Input::InjectTouch(1, TouchPhase::Began, finger);
  Step();
  // Taken after the press, so the comparison covers the drag alone.
  const Vector3 start = Local();
  for (int frame = 0; frame < 3; ++frame) {
    finger.x += 20;
    Input::InjectTouch(1, TouchPhase::Moved, finger);
    Step();
  }
  EXPECT_EQ(Local(), start);
  EXPECT_EQ(actor->calls, (std::vector<std::string>{"begin", "drag", "drag", "drag"}));
  const std::string log = InputLog();
  // The actor is told of all three moves. The screen's own drag runs beside it: 9009 on the first
  // move and 9027 on the other two.
  EXPECT_EQ(log, "9044(-1) 9009() 9031() 9027() 9027() ") << "the screen still drags";
}

TEST_F(BigWorldInputManagerTest, APinchIsReportedOncePerTouch) {
  Input::InjectTouch(1, TouchPhase::Began, {400, 250});
  Input::InjectTouch(2, TouchPhase::Began, {600, 250});
  Step();
  for (int frame = 0; frame < 4; ++frame) {
    // The fingers start 200 apart and go to 210, 220, 230 and 240; four changes still give a
    // single 9048 and a single 9039.
    Input::InjectTouch(2, TouchPhase::Moved, {610.0f + 10 * frame, 250});
    Step();
  }
  const std::string log = InputLog();
  EXPECT_EQ(log, "9048() 9039() ") << "the fingers' change, then the pinch once";
}

TEST_F(BigWorldInputManagerTest, CameraMotionReportsItsViewCentreEveryTenthFrameAndItsStop) {
  // A follow keeps the camera ticking until it is cleared: 25 frames of motion.
  TransAgent agent;
  agent.SetPosition(Focus());
  // The agent stands at the focus, so it is the running follow, not a distance to cover, that
  // counts as motion.
  input->TrackWorldTransform(&agent, 1.0f, 0.0f);
  for (int frame = 0; frame < 25; ++frame)
    Step();
  input->ClearTrackObj();
  // The stop shows up only in frames after the follow is cleared; the second of them would reveal
  // a repeated 9031.
  Step();
  Step();
  const std::string log = InputLog();
  size_t centres = 0;
  for (size_t at = log.find("9014("); at != std::string::npos; at = log.find("9014(", at + 1))
    ++centres;
  // With a report every tenth frame, 25 frames give one at 10 and one at 20.
  EXPECT_EQ(centres, 2u) << log;
  EXPECT_EQ(log.find("9014(0,0)"), std::string::npos) << "the view centre: " << log;
  EXPECT_NE(log.find("9031() "), std::string::npos) << log;
  EXPECT_EQ(log.find("9031"), log.rfind("9031")) << "one stop";
}

TEST_F(BigWorldInputManagerTest, TheScriptsSetTheReportIntervalAndTheHeightBandByName) {
  scripts->Run(R"(
    local input = Native.BigWorldInputManager.Instance
    input:SetLuaEventInterval(5)
    input:LimitCamHeight(true, 50, 80)
  )");
  Vector3 target(500, 40, 400);
  // The target is changed in place: its height of 40 lies below the band of 50 to 80 set by the
  // script and is raised to the lower limit.
  CameraManager::Instance()->GetCurCameraController()->UpdateCameraHeight(target);
  EXPECT_FLOAT_EQ(target.y, 50.0f) << "lifted into the band";
  TransAgent agent;
  agent.SetPosition(Focus());
  input->TrackWorldTransform(&agent, 1.0f, 0.0f);
  for (int frame = 0; frame < 10; ++frame)
    Step();
  input->ClearTrackObj();
  const std::string log = InputLog();
  size_t centres = 0;
  for (size_t at = log.find("9014("); at != std::string::npos; at = log.find("9014(", at + 1))
    ++centres;
  // Ten frames at an interval of 5 give two reports; the usual interval of 10 would give one at
  // most.
  EXPECT_EQ(centres, 2u) << "every fifth frame: " << log;
}

TEST_F(BigWorldInputManagerTest, AFlyWaitingForTheServerMovesOnlyWhenItsDataCome) {
  const Vector3 near = Focus() + Vector3(5, 0, 5);
  int finished = 0;
  int broken = 0;
  using Action = BigWorldInputManager::Action;
  // The last argument makes the flight wait. One callback is for arrival, the other for a flight
  // broken off.
  input->MoveCameraToWorldPos(near, Action::Closure(nullptr, [&] { ++finished; }),
                              Action::Closure(nullptr, [&] { ++broken; }), true);
  const Vector3 start = Local();
  for (int frame = 0; frame < 10; ++frame)
    Step();
  EXPECT_EQ(Local(), start);
  // Cancelling calls the second callback at once, without another frame, and never the first.
  input->OnCancelWaitAoi();
  EXPECT_EQ(broken, 1);
  EXPECT_EQ(finished, 0);

  input->MoveCameraToWorldPos(near, Action::Closure(nullptr, [&] { ++finished; }),
                              Action::Closure(nullptr, [&] { ++broken; }), true);
  // The arrival of the data releases the second flight, which then has 60 frames to finish.
  input->OnRecevieWaitAoiData();
  for (int frame = 0; frame < 60; ++frame)
    Step();
  EXPECT_EQ(finished, 1);
  // Still 1 from the cancelled flight: the completed one does not also report itself as broken.
  EXPECT_EQ(broken, 1);
  EXPECT_NEAR(Focus().x, near.x, 0.5f);
  EXPECT_NEAR(Focus().z, near.z, 0.5f);
}

}  // namespace
}  // namespace camera_test
