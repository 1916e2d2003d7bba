/*
 * Steps the timed actions by hand and checks where each stands after a tick, when it counts as
 * done and how often its callback runs. Counted builds an action of a given type and length whose
 * callback raises the fixture's counter. A case then sets the ends, begins with Start or
 * DelayStart, and feeds seconds to Tick.
 */
#include "world/actors/base/game_action.h"

#include <gtest/gtest.h>

#include "engine/base/log.h"
#include "engine/base/object.h"

namespace {

using namespace GameAction;

class GameActionTest : public ::testing::Test {
 protected:
  void TearDown() override { velk::ObjectHeap::FlushFrameEnd(); }

  // Delay is the length of the wait or of the motion. The callback captures the fixture, and all
  // actions of one case share the same counter, so its final value is their sum.
  template <class T>
  velk::Ref<T> Counted(float duration) {
    auto action = velk::MakeRef<T>();
    action->Delay = duration;
    action->CallBack = velk::Delegate<void()>::Closure(nullptr, [this] { ++fired; });
    return action;
  }

  int fired = 0;
};

TEST_F(GameActionTest, AZeroLengthTranslationEndsOnStartAtItsOrigin) {
  auto move = Counted<TranslationAction>(0.0f);
  move->From = {1, 2, 3};
  move->To = {4, 5, 6};
  // With no length there is no motion: Start itself finishes the action and fires, and the
  // position stays at From, not at To.
  move->Start();
  EXPECT_TRUE(move->IsDone());
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(move->GetCurrent(), velk::Vector3(1, 2, 3));
}

TEST_F(GameActionTest, TheStartDelayEndsBeforeTheMotionBeginsFromZero) {
  auto move = Counted<TranslationAction>(2.0f);
  move->From = {0, 0, 0};
  move->To = {10, 0, 0};
  move->DelayStart(1.0f);
  move->Tick(0.5f);
  EXPECT_EQ(move->GetCurrent(), velk::Vector3(0, 0, 0)) << "still waiting";
  // The waiting reaches 1.25 of 1.0 seconds, but the extra 0.25 is not carried into the motion.
  // The next full second is therefore half of the two-second move, which gives x = 5.
  move->Tick(0.75f);
  EXPECT_EQ(move->GetCurrent(), velk::Vector3(0, 0, 0)) << "the delay ran out: factor 0";
  move->Tick(1.0f);
  EXPECT_EQ(move->GetCurrent(), velk::Vector3(5, 0, 0));
  move->Tick(1.0f);
  EXPECT_EQ(move->GetCurrent(), velk::Vector3(10, 0, 0));
  EXPECT_EQ(fired, 1);

  // A shorter delay given while a longer one runs ends the waiting on the next tick.
  move->DelayStart(2.0f);
  move->DelayStart(0.0f);
  // A tick of 0.1 is past the new delay of 0 but far short of the earlier 2, so it tells which of
  // them counts.
  move->Tick(0.1f);
  EXPECT_FALSE(move->isDelayStart);
}

TEST_F(GameActionTest, StoppedAndDestroyedActionsNeverFire) {
  auto stopped = Counted<DelayAction>(1.0f);
  stopped->Start();
  stopped->Stop();
  stopped->Tick(5.0f);
  auto destroyed = Counted<DelayAction>(1.0f);
  destroyed->Start();
  destroyed->Destroy();
  // Reset makes the wait run again, yet Destroy has already dropped the callback, so running out
  // leaves the counter at 0.
  destroyed->Reset();
  destroyed->Tick(5.0f);
  EXPECT_TRUE(destroyed->IsDone()) << "the reset wait ran out";
  EXPECT_EQ(fired, 0);
}

TEST_F(GameActionTest, RotationRunsBothWaysAndLandsExactly) {
  struct Case {
    bool revert;
    bool delayStart;
    float end;
  };
  for (const Case& c :
       {Case{false, false, 90.0f}, Case{true, true, 0.0f}, Case{true, false, 90.0f}}) {
    auto turn = Counted<RotaionAction>(1.0f);
    turn->From = 0.0f;
    turn->To = 90.0f;
    if (c.revert) turn->Revert();
    // Start clears the reversal; DelayStart keeps it.
    if (c.delayStart) {
      turn->DelayStart(0.0f);
    } else {
      turn->Start();
    }
    // A delay of zero costs no tick, so this quarter second counts in full either way: 22.5
    // forwards, or 90 - 22.5 = 67.5 in reverse.
    turn->Tick(0.25f);
    EXPECT_FLOAT_EQ(turn->GetCurrent(), c.end == 0.0f ? 67.5f : 22.5f);
    // The total is now 1.25 seconds of a one-second turn; the angle must stop at the end value and
    // not run past it.
    turn->Tick(1.0f);
    EXPECT_EQ(turn->GetCurrent(), c.end) << c.revert << c.delayStart;
  }
  EXPECT_EQ(fired, 3);
}

TEST_F(GameActionTest, RevertSwapsTheEndsOfTranslations) {
  auto line = Counted<TranslationAction>(1.0f);
  auto curve = Counted<CurveTranslationAction>(1.0f);
  // A straight curve from (0, 0) to (1, 1) leaves the time factor unchanged, so both kinds of move
  // must give the same positions in the loop.
  curve->AnimCurve = velk::AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f);
  for (TranslationAction* move : {line.Get(), static_cast<TranslationAction*>(curve.Get())}) {
    move->From = {0, 0, 0};
    move->To = {4, 0, 0};
    move->Revert();
    move->DelayStart(0.0f);
    EXPECT_EQ(move->GetCurrent(), velk::Vector3(4, 0, 0));
    move->Tick(0.5f);
    EXPECT_EQ(move->GetCurrent(), velk::Vector3(2, 0, 0));
    move->Tick(0.5f);
    EXPECT_EQ(move->GetCurrent(), velk::Vector3(0, 0, 0));
  }
  EXPECT_EQ(fired, 2);
}

TEST_F(GameActionTest, ACurveMoveWithoutACurveLogsAndStaysDone) {
  auto move = Counted<CurveTranslationAction>(1.0f);
  velk::LogCapture log;
  move->Start();
  // The second Start shows that the missing curve is reported at each start, hence two errors in
  // the count below.
  move->Start();
  EXPECT_TRUE(move->IsDone());
  EXPECT_TRUE(
      log.Contains("CurveTranslationAction error:AnimCurve is null", velk::LogLevel::Error));
  EXPECT_EQ(log.Count(velk::LogLevel::Error), 2u);
}

TEST_F(GameActionTest, TheArcBendsUpwardsBetweenItsEnds) {
  auto arc = Counted<STranslationAction>(1.0f);
  arc->From = {0, 0, 0};
  arc->To = {2, 0, 0};
  arc->Start();
  // The middle of the ends is (1, 0, 0), and the centre lies 0.2 below it. Swinging around a point
  // under the line is what lifts the path above it halfway.
  EXPECT_EQ(arc->center, velk::Vector3(1, -0.2f, 0));
  arc->Tick(0.5f);
  EXPECT_GT(arc->GetCurrent().y, 0.0f);
  arc->Tick(0.5f);
  EXPECT_EQ(arc->GetCurrent(), velk::Vector3(2, 0, 0));
  EXPECT_EQ(fired, 1);
}

TEST_F(GameActionTest, ACopiedWaitIsFreshAndDoneUntilStarted) {
  auto wait = Counted<DelayAction>(3.0f);
  wait->Start();
  wait->Tick(1.0f);
  // The copy takes over the length of 3 seconds, but neither the second already waited nor the
  // callback.
  velk::Ref<ActionBase> copy = wait->Copy();
  ASSERT_TRUE(copy);
  EXPECT_FLOAT_EQ(copy->Delay, 3.0f);
  EXPECT_TRUE(copy->IsDone());
  EXPECT_FLOAT_EQ(copy->lastDeltaTime, 0.0f);
  EXPECT_FALSE(copy->CallBack);
}

}  // namespace
