/*
 * Checks how UInput turns the engine's touch list into presses, drags, releases and pinches. Tests
 * queue touches with InjectTouch and then run a frame, in which BeginFrame makes the touch list
 * and Tick derives the state from it. Much of that state is a comparison with the tick before, so
 * an extra Frame changes what the next check sees. The tests that call BeginFrame without Tick
 * read queries that need only the touch list.
 */
#include "ui/kit/u_input.h"

#include <gtest/gtest.h>

#include "../control/camera_fixture.h"
#include "core/defines/game_define.h"
#include "engine/input/input.h"
#include "ui/kit/screen_fit.h"

namespace {

using velk::Input;
using velk::TouchPhase;
using velk::Vector2;

using camera_test::kHeight;
using camera_test::kWidth;

class UInputTest : public camera_test::CameraTest {
 protected:
  void SetUp() override {
    CameraTest::SetUp();
    input = UInput::Instance();
  }

  /// One frame: the queued events become the touch list, then the state is rebuilt.
  void Frame() {
    Input::BeginFrame();
    input->Tick(0.0f);
  }

  UInput* input = nullptr;
};

// Press and release each last one tick: the second Frame, with the finger still down, reports no
// press, and the Frame after the lift clears the release and the touch count.
TEST_F(UInputTest, ATapPressesAndReleasesWithoutDragging) {
  Input::InjectTouch(1, TouchPhase::Began, {500, 200});
  Frame();
  EXPECT_TRUE(input->isPress());
  EXPECT_TRUE(input->isTouchChange);
  EXPECT_EQ(input->curTouchPos, Vector2(500, 200));
  Frame();
  EXPECT_FALSE(input->isPress());
  EXPECT_FALSE(input->isDrag());
  Input::InjectTouch(1, TouchPhase::Ended, {500, 200});
  Frame();
  EXPECT_TRUE(input->isRelease());
  EXPECT_FALSE(input->isDrag());
  Frame();
  EXPECT_FALSE(input->isRelease());
  EXPECT_EQ(input->curTouchCount, 0);
}

// The first move of (2, 0) adds 4 to the sum and is still a tap; the next of (0, 1) adds 1, and
// the total of 5 is a drag.
TEST_F(UInputTest, TheDragThresholdSumsSquaredMovesOverFrames) {
  Input::InjectTouch(1, TouchPhase::Began, {500, 200});
  Frame();
  Input::InjectTouch(1, TouchPhase::Moved, {502, 200});
  Frame();
  EXPECT_FALSE(input->isDrag()) << "4 squared pixels";
  EXPECT_FALSE(input->isMoving());
  EXPECT_EQ(input->dragDelta, Vector2(2, 0));
  Input::InjectTouch(1, TouchPhase::Moved, {502, 201});
  Frame();
  EXPECT_TRUE(input->isDrag()) << "5 squared pixels";
  EXPECT_TRUE(input->isMoving());
  EXPECT_EQ(input->oldTouchPos, Vector2(502, 200));
  Frame();
  EXPECT_TRUE(input->isDrag()) << "a resting finger still drags";
  EXPECT_FALSE(input->isMoving()) << "but does not move";
  input->banDragScreen = true;
  EXPECT_FALSE(input->isDrag());
  EXPECT_TRUE(input->isTapScreen()) << "the bans leave the raw state";
  Input::InjectTouch(1, TouchPhase::Ended, {502, 201});
  Frame();
  // Lifted before the second touch, as the last check would otherwise hold because of the ban and
  // say nothing about the sum.
  input->banDragScreen = false;
  // The next touch starts its sum afresh.
  Input::InjectTouch(2, TouchPhase::Began, {500, 200});
  Frame();
  Input::InjectTouch(2, TouchPhase::Moved, {502, 200});
  Frame();
  // A sum carried over from the first touch would be 5 + 4 = 9 and count as a drag; started afresh
  // it is 4.
  EXPECT_FALSE(input->isDrag());
}

TEST_F(UInputTest, SideBandTouchesCountOnlyWhenAlone) {
  // The bands are 5 % of 1000 pixels on each side.
  Input::InjectTouch(1, TouchPhase::Began, {20, 200});
  Input::InjectTouch(2, TouchPhase::Began, {400, 200});
  Input::BeginFrame();
  // Finger 1 at x = 20 lies inside the left band of 50 pixels, so finger 2 alone is counted.
  EXPECT_EQ(input->GetTouchCount(), 1);
  EXPECT_EQ(input->GetTouch(0).fingerId, 2);
  // TapPosition goes by the engine's own touch count, which is still two here, and not by the
  // filtered count of one.
  EXPECT_EQ(input->TapPosition(), Vector2(0, 0)) << "two engine touches";
  Input::InjectTouch(2, TouchPhase::Ended, {400, 200});
  Input::BeginFrame();
  // The first pass delivers finger 2 in its ended phase; it takes this second one to drop it from
  // the list and leave finger 1 alone.
  Input::BeginFrame();
  EXPECT_EQ(input->GetTouchCount(), 1);
  EXPECT_EQ(input->GetTouch(0).fingerId, 1);
  EXPECT_EQ(input->TapPosition(), Vector2(20, 200));
}

TEST_F(UInputTest, APinchMeasuresTheChangeOfDistanceBetweenItsTicks) {
  Input::InjectTouch(1, TouchPhase::Began, {400, 200});
  Input::InjectTouch(2, TouchPhase::Began, {600, 200});
  Frame();
  EXPECT_TRUE(input->isTouchChange);
  EXPECT_FALSE(input->isInputScale()) << "the first tick only records";
  EXPECT_EQ(input->scaleCenterPos, Vector2(500, 200));
  EXPECT_EQ(input->curTouchCount, 2);
  Input::InjectTouch(2, TouchPhase::Moved, {610, 200});
  Frame();
  EXPECT_TRUE(input->isInputScale());
  // The distance grew from 200 to 210 pixels, and the change of 10 is reported as 50, a factor of
  // 5 on this screen.
  EXPECT_FLOAT_EQ(input->scaleValue, 50.0f);
  Frame();
  EXPECT_FALSE(input->isInputScale()) << "no finger moved";
  Input::InjectTouch(1, TouchPhase::Moved, {420, 200});
  Frame();
  // From 210 to 190 pixels is -20, times 5 gives -100; measured from the start of the pinch (200)
  // it would be -50.
  EXPECT_FLOAT_EQ(input->scaleValue, -100.0f) << "since the last pinch tick, not the start";
  input->banScaleScreen = true;
  EXPECT_FALSE(input->isInputScale());
  input->banScaleScreen = false;
  // Both fingers lifted together while moving: that tick measures nothing, so it pinches no more.
  Input::InjectTouch(1, TouchPhase::Moved, {410, 200});
  Frame();
  ASSERT_TRUE(input->isInputScale());
  Input::InjectTouch(1, TouchPhase::Ended, {410, 200});
  Input::InjectTouch(2, TouchPhase::Ended, {610, 200});
  Frame();
  EXPECT_TRUE(input->isTouchChange);
  EXPECT_FALSE(input->isInputScale()) << "the last tick's pinch is not repeated";
}

TEST_F(UInputTest, LiftingOneFingerOfAPinchResumesTheDragWithoutAJump) {
  Input::InjectTouch(1, TouchPhase::Began, {400, 200});
  Input::InjectTouch(2, TouchPhase::Began, {600, 200});
  Frame();
  Frame();
  Input::InjectTouch(2, TouchPhase::Ended, {600, 200});
  Frame();
  // The first tick with one finger left, which moved meanwhile.
  Input::InjectTouch(1, TouchPhase::Moved, {450, 260});
  Frame();
  EXPECT_EQ(input->curTouchCount, 1);
  // The finger went from (400, 200) to (450, 260), but the old position is set to the new one, so
  // that the drag resumes with a zero step.
  EXPECT_EQ(input->oldTouchPos, input->curTouchPos);
  EXPECT_EQ(input->curTouchPos, Vector2(450, 260));
}

TEST_F(UInputTest, TwoStillFingersLiftedTogetherReleaseInTheNextTick) {
  Input::InjectTouch(1, TouchPhase::Began, {400, 200});
  Input::InjectTouch(2, TouchPhase::Began, {600, 200});
  Frame();
  Frame();
  Input::InjectTouch(1, TouchPhase::Ended, {400, 200});
  Input::InjectTouch(2, TouchPhase::Ended, {600, 200});
  Frame();
  // The ended touches are still in the list during this tick; the release is reported once the
  // list is empty.
  EXPECT_FALSE(input->isRelease());
  Frame();
  EXPECT_TRUE(input->isRelease());
  EXPECT_EQ(input->curTouchCount, 0);
}

TEST_F(UInputTest, ATouchOutsideTheFittedCameraCancelsTheFrameWithoutARelease) {
  Input::InjectTouch(1, TouchPhase::Began, {400, 200});
  Input::InjectTouch(2, TouchPhase::Began, {600, 200});
  Frame();
  Frame();
  // Fitted to the design aspect with no camera to fit to, every touch lies outside.
  Velk::UI::ScreenFit::IsNeedAdjust = true;
  Frame();
  Velk::UI::ScreenFit::IsNeedAdjust = false;
  // The cancelled frame leaves no touches, just as a lift would, yet must not be taken for the
  // delayed release that two still fingers give.
  EXPECT_FALSE(input->isRelease()) << "two still fingers are not lifted by it";
  EXPECT_FALSE(input->isTapScreen());
  EXPECT_EQ(input->curTouchCount, 0);
}

TEST_F(UInputTest, TheTapBanHidesPressAndReleaseButNotTheActivity) {
  input->banTapScreen = true;
  Input::InjectTouch(1, TouchPhase::Began, {500, 200});
  Frame();
  EXPECT_FALSE(input->isPress());
  EXPECT_TRUE(input->isTapScreen());
  EXPECT_TRUE(input->isTap3DInput());
  Input::InjectTouch(1, TouchPhase::Ended, {500, 200});
  Frame();
  EXPECT_FALSE(input->isRelease());
  EXPECT_TRUE(input->isTapScreen());
}

TEST_F(UInputTest, TheScreenEdgeIsATenthOfTheScreen) {
  struct Case {
    Vector2 at;
    bool edge;
  };
  // The limits belong to the edge: of 1000 pixels, x = 100 and x = 900 count as edge while 101
  // does not.
  for (const Case& c : {Case{{500, 250}, false}, Case{{100, 250}, true}, Case{{101, 250}, false},
                        Case{{900, 250}, true}, Case{{500, 50}, true}, Case{{500, 449}, false}}) {
    // Each case begins finger 1 anew, so the touch of the case before has to go first.
    Input::Reset();
    Input::InjectTouch(1, TouchPhase::Began, c.at);
    Input::BeginFrame();
    EXPECT_EQ(input->CheckDragScreenEdge(), c.edge) << c.at.x << ", " << c.at.y;
  }
}

}  // namespace
