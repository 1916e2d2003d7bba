/*
 * Feeds hand-picked time steps to the tween engine and checks the values, callbacks and active
 * counts that result. Most tests build a linear tween on the fixture's `value` with FloatTo, call
 * TweenManager::Update with a scaled and an unscaled step, and read `value` back. The manager is
 * static, so tweens would carry over from test to test if TearDown did not clear them. Sequences
 * are stepped the same way, as one active entry that drives its members. One test lets
 * FrameLoop::Tick do the stepping instead.
 */
#include "engine/tween/tween.h"

#include <gtest/gtest.h>

#include "engine/base/clock.h"
#include "engine/scene/frame_loop.h"
#include "engine/scene/scene_manager.h"

#include <string>
#include <vector>

namespace velk {
namespace {

// Wraps a lambda as the delegate type the tween callbacks take. The lambdas here capture test
// locals by reference, so they must run while those locals are still in scope.
Delegate<void()> Do(std::function<void()> body) {
  return Delegate<void()>::Closure(nullptr, std::move(body));
}

class TweenTest : public ::testing::Test {
 protected:
  // Kills first, then runs a zero-length update so that the manager makes a pass after the kill
  // without moving time, and ends with the heap's frame end.
  void TearDown() override {
    TweenManager::KillAll();
    TweenManager::Update(0.0f, 0.0f);
    ObjectHeap::FlushFrameEnd();
  }
  // Both lambdas capture the fixture, so the tween must not be stepped after the fixture is gone;
  // TearDown sees to that. Linear easing keeps expected values proportional to time: an end of 10
  // over 1 s reads 2.5 after 0.25 s.
  Tweener<float>* FloatTo(float end, float duration, const Object* owner = nullptr) {
    auto* tween = TweenManager::To(
        owner, [this] { return value; }, [this](float v) { value = v; }, end, duration);
    tween->SetEase(Ease::Linear);
    return tween;
  }
  float value = 0.0f;
};

TEST(EaseTest, NumberingAndValues) {
  // The numbers are checked at compile time because the loop below casts the integers 1 to 31 to
  // Ease and relies on the flashes starting at 32.
  static_assert(int(Ease::Linear) == 1 && int(Ease::InSine) == 2 && int(Ease::OutQuad) == 6);
  static_assert(int(Ease::InElastic) == 23 && int(Ease::InOutBounce) == 31);
  static_assert(int(Ease::Flash) == 32 && int(Ease::InOutFlash) == 35);
  static_assert(int(Ease::InternalCustom) == 37);
  // Expected values follow from the curve formulas: InExpo at 0.5 is 2^-5 = 0.03125, and InCirc at
  // 0.6 is 1 - sqrt(1 - 0.36) = 0.2. InBounce mirrors OutBounce, 1 - 0.765625 = 0.234375, and
  // InOutBounce at 0.25 is half of that. Unset evaluates like OutQuad. The Back curves leave the 0
  // to 1 range on purpose.
  struct Case {
    Ease ease;
    float t, expected;
  } cases[] = {
      {Ease::Linear, 0.3f, 0.3f},         {Ease::InQuad, 0.5f, 0.25f},
      {Ease::OutQuad, 0.5f, 0.75f},       {Ease::Unset, 0.5f, 0.75f},
      {Ease::InOutQuad, 0.25f, 0.125f},   {Ease::InOutQuad, 0.75f, 0.875f},
      {Ease::InCubic, 0.5f, 0.125f},      {Ease::OutCubic, 0.5f, 0.875f},
      {Ease::InQuart, 0.5f, 0.0625f},     {Ease::OutQuint, 0.5f, 0.96875f},
      {Ease::OutSine, 0.5f, 0.70710678f}, {Ease::InOutSine, 0.5f, 0.5f},
      {Ease::InExpo, 0.5f, 0.03125f},     {Ease::OutExpo, 0.5f, 0.96875f},
      {Ease::InCirc, 0.6f, 0.2f},         {Ease::InBack, 0.5f, -0.0876975f},
      {Ease::OutBack, 0.5f, 1.0876975f},  {Ease::OutBounce, 0.5f, 0.765625f},
      {Ease::InBounce, 0.5f, 0.234375f},  {Ease::InOutBounce, 0.25f, 0.1171875f},
      {Ease::InOutElastic, 0.5f, 0.5f},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(Evaluate(c.ease, c.t), c.expected, 1e-4f) << int(c.ease) << " at " << c.t;
  }
  // Every curve but the flashes starts at 0 and ends at 1; clamped outside [0, 1].
  for (int e = 1; e <= 31; ++e) {
    EXPECT_NEAR(Evaluate(Ease(e), 0.0f), 0.0f, 1e-5f) << e;
    EXPECT_NEAR(Evaluate(Ease(e), 1.0f), 1.0f, 1e-5f) << e;
    EXPECT_NEAR(Evaluate(Ease(e), 2.0f), 1.0f, 1e-5f) << e;
  }
  // Three flashes: up, down, up.
  EXPECT_NEAR(Evaluate(Ease::Flash, 1.0f / 3.0f, 3.0f), 1.0f, 1e-4f);
  EXPECT_NEAR(Evaluate(Ease::Flash, 2.0f / 3.0f, 3.0f), 0.0f, 1e-4f);
  EXPECT_NEAR(Evaluate(Ease::Flash, 1.0f, 3.0f), 1.0f, 1e-4f);
}

TEST_F(TweenTest, DelayThenLinearRunAndCompletion) {
  int starts = 0, completes = 0;
  FloatTo(10.0f, 1.0f)->SetDelay(0.5f)->OnStart(Do([&] { ++starts; }))->OnComplete(Do([&] {
    ++completes;
  }));
  TweenManager::Update(0.25f, 0.25f);
  EXPECT_EQ(starts, 0);
  // 0.75 s have passed, 0.5 s of them delay, so the tween is 0.25 s into its run. The part of a
  // step left over after the delay counts towards the run.
  TweenManager::Update(0.5f, 0.5f);
  EXPECT_EQ(starts, 1);
  EXPECT_NEAR(value, 2.5f, 1e-4f);
  // A step far past the end stops exactly on the end value, completes once and takes the tween off
  // the active list.
  TweenManager::Update(5.0f, 5.0f);
  EXPECT_FLOAT_EQ(value, 10.0f);
  EXPECT_EQ(completes, 1);
  EXPECT_EQ(TweenManager::ActiveCount(), 0);
}

TEST_F(TweenTest, YoyoAndIncrementalLoops) {
  int steps = 0, completes = 0;
  auto* tween = FloatTo(10.0f, 1.0f)
                    ->SetLoops(3, LoopType::Yoyo)
                    ->OnStepComplete(Do([&] { ++steps; }))
                    ->OnComplete(Do([&] { ++completes; }));
  // Pairs of time step and expected value. The running times are 0.5, 1.25, 1.75, 2.25 and 3.25 s:
  // the second loop runs back from 10, so 1.25 s reads 7.5, and the third runs forward again and
  // stops at 10. The last loop reports its step as well as the completion, hence three steps.
  std::vector<std::pair<float, float>> expected = {
      {0.5f, 5.0f}, {0.75f, 7.5f}, {0.5f, 2.5f}, {0.5f, 2.5f}, {1.0f, 10.0f}};
  for (auto [dt, v] : expected) {
    TweenManager::Update(dt, dt);
    EXPECT_NEAR(value, v, 1e-4f) << tween->Elapsed();
  }
  EXPECT_EQ(steps, 3);
  EXPECT_EQ(completes, 1);

  // The getter supplies the start value, so the 10 left by the yoyo has to be cleared first.
  value = 0.0f;
  FloatTo(10.0f, 1.0f)->SetLoops(2, LoopType::Incremental);
  // Each incremental loop starts where the one before ended: 1.5 s is 10 plus half of another 10,
  // and two loops end at 20.
  TweenManager::Update(1.5f, 1.5f);
  EXPECT_NEAR(value, 15.0f, 1e-4f);
  TweenManager::Update(1.0f, 1.0f);
  EXPECT_NEAR(value, 20.0f, 1e-4f);
}

TEST_F(TweenTest, EndlessRestartLoopAndUnscaledTime) {
  auto* tween = FloatTo(10.0f, 1.0f)->SetLoops(-1)->SetUpdate(true);
  // With SetUpdate(true) only the second argument counts, so the tween moves although scaled time
  // stands still. 2.25 s is two whole loops and a quarter of the third.
  TweenManager::Update(0.0f, 2.25f);
  EXPECT_NEAR(value, 2.5f, 1e-4f);
  EXPECT_TRUE(tween->IsActive());
  // An endless tween has no total length and reports -1.
  EXPECT_EQ(tween->Duration(), -1.0f);
  tween->Complete();  // ignored for endless loops
  EXPECT_TRUE(tween->IsActive());
}

TEST_F(TweenTest, OwnerDestroyedMidRunStopsSilently) {
  Ref<Object> owner = MakeRef<Object>();
  int sets = 0, callbacks = 0;
  TweenManager::To(
      owner.Get(), [] { return 0.0f; }, [&](float) { ++sets; }, 1.0f, 1.0f)
      ->OnComplete(Do([&] { ++callbacks; }))
      ->OnKill(Do([&] { ++callbacks; }));
  TweenManager::Update(0.5f, 0.5f);
  EXPECT_EQ(sets, 1);
  // Once its owner is destroyed the tween is dropped by the next update: the setter is not called
  // again, and neither OnComplete nor OnKill runs.
  owner->Destroy();
  TweenManager::Update(1.0f, 1.0f);
  EXPECT_EQ(sets, 1);
  EXPECT_EQ(callbacks, 0);
  EXPECT_EQ(TweenManager::ActiveCount(), 0);
}

TEST_F(TweenTest, CompletionStartsTheNextTweenOnTheNextPass) {
  FloatTo(10.0f, 1.0f)->OnComplete(Do([&] { FloatTo(0.0f, 1.0f); }));
  // A tween created inside a callback joins the list but is not stepped in the pass that created
  // it. Had it been, this 1 s step would already have taken `value` back to 0.
  TweenManager::Update(1.0f, 1.0f);
  EXPECT_FLOAT_EQ(value, 10.0f);
  EXPECT_EQ(TweenManager::ActiveCount(), 1);
  TweenManager::Update(0.5f, 0.5f);
  EXPECT_NEAR(value, 5.0f, 1e-4f);
}

TEST_F(TweenTest, KillFromInsideCallbacks) {
  float other = 0.0f;
  // Declared ahead of the callback that captures it by reference. It is assigned before the first
  // update, which is when the callback reads it.
  Tweener<float>* second = nullptr;
  int completes = 0, kills = 0;
  auto* first = FloatTo(10.0f, 1.0f);
  first
      ->OnUpdate(Do([&] {
        first->Kill();
        second->Kill();
      }))
      ->OnComplete(Do([&] { ++completes; }))
      ->OnKill(Do([&] { ++kills; }));
  second = TweenManager::To(
      nullptr, [&] { return other; }, [&](float v) { other = v; }, 10.0f, 1.0f);
  // The 2 s step would finish both tweens, but the update callback kills them first, so no
  // completion follows. `kills` is 1 because only `first` has an OnKill callback.
  TweenManager::Update(2.0f, 2.0f);
  EXPECT_FLOAT_EQ(value, 10.0f);  // the step that called back was shown
  EXPECT_EQ(other, 0.0f);         // killed before its turn
  EXPECT_EQ(completes, 0);
  EXPECT_EQ(kills, 1);
  EXPECT_FALSE(first->IsActive());
  EXPECT_FALSE(second->IsActive());

  // Kill with completion runs the completion first.
  auto* third = FloatTo(5.0f, 1.0f)->OnComplete(Do([&] { ++completes; }));
  // No update has run yet, so it is Kill(true) itself that moves `value` to 5.
  third->Kill(true);
  EXPECT_FLOAT_EQ(value, 5.0f);
  EXPECT_EQ(completes, 1);
}

TEST_F(TweenTest, AFailingSetterEndsOnlyItsOwnTween) {
  auto* failing = TweenManager::To(
      nullptr, [] { return 0.0f; }, [](float) { throw StateError("target gone"); }, 1.0f, 1.0f);
  FloatTo(10.0f, 1.0f);
  // The exception from the setter does not leave Update, and the tween created after the failing
  // one still gets its step.
  TweenManager::Update(0.5f, 0.5f);
  EXPECT_FALSE(failing->IsActive());
  EXPECT_NEAR(value, 5.0f, 1e-4f);
  EXPECT_EQ(TweenManager::ActiveCount(), 1);
}

TEST_F(TweenTest, GotoBackwardsAndRestart) {
  int rewinds = 0;
  // Without auto-kill the tween outlives its completion, which the Restart and the final checks
  // depend on.
  auto* tween = FloatTo(10.0f, 2.0f)->SetDelay(1.0f)->SetAutoKill(false);
  tween->OnRewind(Do([&] { ++rewinds; }));
  // Goto counts from the end of the delay: 1 s of 2 s gives 5 despite the 1 s delay. It also
  // leaves the tween paused.
  tween->Goto(1.0f);
  EXPECT_NEAR(value, 5.0f, 1e-4f);
  EXPECT_FALSE(tween->IsPlaying());
  tween->PlayBackward();
  TweenManager::Update(0.5f, 0.5f);
  EXPECT_NEAR(value, 2.5f, 1e-4f);
  // Only 0.5 s are left on the way back, so the step stops at the start and reports one rewind.
  TweenManager::Update(1.0f, 1.0f);
  EXPECT_FLOAT_EQ(value, 0.0f);
  EXPECT_EQ(rewinds, 1);
  tween->Restart();
  TweenManager::Update(1.5f, 1.5f);  // the delay runs again
  EXPECT_NEAR(value, 2.5f, 1e-4f);
  TweenManager::Update(5.0f, 5.0f);
  EXPECT_TRUE(tween->IsComplete());
  EXPECT_TRUE(tween->IsActive());
}

TEST_F(TweenTest, TheFrameLoopStepsTweensAlsoAfterTheSceneLayerIsReset) {
  ManualTimeSource clock;
  Time::SetSource(&clock);
  Time::SetFixedStep(0.25f);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    value = 0.0f;
    FloatTo(1.0f, 1.0f);
    // Two ticks of 0.25 s give 0.5. A hook installed twice would give 1, and a missing one 0.
    FrameLoop::Tick();
    FrameLoop::Tick();
    EXPECT_NEAR(value, 0.5f, 1e-4f) << "one step a frame";
    TweenManager::KillAll();
    // The reset takes the frame hooks with it; the next tween puts its hook back.
    SceneManager::Reset();
  }
  // The clock is a local variable, so the source must be cleared before it goes out of scope; the
  // fixed step would otherwise carry over to later tests.
  Time::SetFixedStep(0.0f);
  Time::SetSource(nullptr);
}

TEST_F(TweenTest, SequenceTiming) {
  std::vector<std::string> log;
  float other = 0.0f;
  Sequence* sequence = TweenManager::MakeSequence(nullptr);
  sequence->Append(FloatTo(10.0f, 1.0f))
      ->Append(FloatTo(20.0f, 1.0f)->OnStart(Do([&] {
        log.push_back("b" + std::to_string(int(value)));
      })))
      ->Insert(0.5f, TweenManager::To(
                         nullptr, [&] { return other; }, [&](float v) { other = v; }, 4.0f, 1.0f)
                         ->SetEase(Ease::Linear))
      ->AppendInterval(0.5f)
      ->AppendCallback(Do([&] { log.push_back("end"); }))
      ->OnComplete(Do([&] { log.push_back("done"); }));
  // Append adds at the end, so the two tweens fill 0 to 2 s. The insert covers 0.5 to 1.5 s
  // without lengthening anything, and the interval brings the total to 2.5 s. Members are stepped
  // by their sequence, so only one tween counts as active.
  EXPECT_FLOAT_EQ(sequence->Duration(), 2.5f);
  EXPECT_EQ(TweenManager::ActiveCount(), 1);

  TweenManager::Update(0.75f, 0.75f);
  EXPECT_NEAR(value, 7.5f, 1e-4f);
  EXPECT_NEAR(other, 1.0f, 1e-4f);
  // The step goes from 0.75 to 1.5 s, across the border between the tweens. The first is brought
  // to its end before the second starts, which is why the log reads "b10".
  TweenManager::Update(0.75f, 0.75f);
  EXPECT_NEAR(value, 15.0f, 1e-4f);  // the second tween started from where the first ended
  EXPECT_NEAR(other, 4.0f, 1e-4f);
  // At 2.25 s the timeline is inside the interval, so the callback at 2.5 s has not run yet.
  TweenManager::Update(0.75f, 0.75f);
  EXPECT_FLOAT_EQ(value, 20.0f);
  EXPECT_EQ(log, (std::vector<std::string>{"b10"}));
  TweenManager::Update(0.25f, 0.25f);
  EXPECT_EQ(log, (std::vector<std::string>{"b10", "end", "done"}));
  EXPECT_EQ(TweenManager::ActiveCount(), 0);
}

TEST_F(TweenTest, RestartedSequenceRunsItsTimelineAgain) {
  int atStart = 0, completes = 0;
  Sequence* sequence = TweenManager::MakeSequence(nullptr);
  sequence->InsertCallback(0.0f, Do([&] { ++atStart; }))
      ->Append(FloatTo(10.0f, 1.0f)->OnComplete(Do([&] { ++completes; })))
      ->SetAutoKill(false);
  TweenManager::Update(2.0f, 2.0f);
  EXPECT_FLOAT_EQ(value, 10.0f);
  // Restart puts the members back at once: `value` is 0 before any further update. The callback at
  // time 0 and the member's own completion then run a second time.
  sequence->Restart();
  EXPECT_FLOAT_EQ(value, 0.0f);
  TweenManager::Update(0.5f, 0.5f);
  EXPECT_NEAR(value, 5.0f, 1e-4f);
  TweenManager::Update(0.5f, 0.5f);
  EXPECT_EQ(atStart, 2);
  EXPECT_EQ(completes, 2);
}

TEST_F(TweenTest, SequenceRejectsBadMembers) {
  Sequence* sequence = TweenManager::MakeSequence(nullptr);
  EXPECT_THROW(sequence->Append(nullptr), ArgumentError);
  EXPECT_THROW(sequence->Append(sequence), ArgumentError);
  // An endless member has no finite length, so nothing could be placed after it.
  EXPECT_THROW(sequence->Append(FloatTo(1.0f, 1.0f)->SetLoops(-1)), ArgumentError);
  auto* tween = FloatTo(1.0f, 1.0f);
  sequence->Append(tween);
  // The tween already belongs to the first sequence. That is an error of state, not of the
  // argument itself.
  EXPECT_THROW(TweenManager::MakeSequence(nullptr)->Append(tween), StateError);
}

}  // namespace
}  // namespace velk
