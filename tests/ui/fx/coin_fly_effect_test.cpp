// Reward bursts: release pacing, flight time bounds, the finish reports, stopping, and the pool
// of icons reused between bursts; and a picture of coins on their way to the counter.
#include "ui/fx/coin_fly_effect.h"

#include <gtest/gtest.h>

#include "engine/base/clock.h"
#include "engine/scene/transform.h"
#include "fx_fixture.h"
#include "ui/kit/u_raw_image.h"

namespace velk::test {
namespace {

using Velk::UI::CoinFlyEffect;

class CoinFlyTest : public FxTest {
 protected:
  void SetUp() override {
    FxTest::SetUp();
    // The template: a gold square with its picture child, kept out of sight.
    _template = Box("coin", {40.0f, 40.0f}, {-500.0f, -500.0f}, Root());
    _template->AddComponent<Image>()->SetColor(Color(1.0f, 0.8f, 0.1f, 1.0f));
    RectTransform* icon = MakeRect("icon", _template->GetTransform(), {30.0f, 30.0f});
    icon->GetSceneObject()->AddComponent<Velk::UI::URawImage>();
    SceneObject* host = RectTransform::CreateObject("effects", Root());
    _effect = host->AddComponent<CoinFlyEffect>();
    // Settles the frame step: a burst's first step runs inside `Play` with the last frame's.
    Frame(2);
  }

  void Burst(Vector2 from, Vector2 to, int count, Calls<int32_t, Transform*>* calls = nullptr,
             bool cache = true) {
    _effect->Play(_template, "", "", "", "", {from.x, from.y, 5.0f}, {to.x, to.y, 5.0f}, count,
                  cache, false, calls ? calls->Listener() : CoinFlyEffect::FinishAction(),
                  {30.0f, 30.0f});
  }
  /// The icons on screen now.
  int Flying() const {
    int active = 0;
    Transform* root = _effect->GetTransform();
    for (int g = 0; g < root->ChildCount(); ++g) {
      Transform* group = root->GetChild(g);
      for (int i = 0; i < group->ChildCount(); ++i)
        active += group->GetChild(i)->GetSceneObject()->GetActiveSelf() ? 1 : 0;
    }
    return active;
  }
  int Made() const {
    Transform* root = _effect->GetTransform();
    return root->ChildCount() == 0 ? 0 : root->GetChild(0)->ChildCount();
  }
  /// Frames until the burst's first icon lands.
  int FramesToFirstLanding(float distance) {
    Calls<int32_t, Transform*> calls;
    Burst({100.0f, 100.0f}, {100.0f + distance, 100.0f}, 1, &calls);
    int frames = 0;
    while (calls.Count() == 0 && frames < 200) {
      Frame();
      ++frames;
    }
    Frame(3);
    return frames;
  }

  SceneObject* _template = nullptr;
  CoinFlyEffect* _effect = nullptr;
};

TEST_F(CoinFlyTest, ReleaseSpanGrowsAtTwentyIcons) {
  const struct {
    int count;
    float span;
  } cases[] = {{19, 0.5f}, {20, 1.5f}, {45, 1.5f}, {0, 0.5f}, {-3, 0.5f}};
  for (const auto& c : cases) {
    Burst({100.0f, 100.0f}, {600.0f, 1100.0f}, c.count);
    EXPECT_FLOAT_EQ(_effect->generateTime, c.span) << c.count;
    _effect->StopPlay();
    Frame();
  }
  EXPECT_EQ(_effect->playIndex, 0);
}

TEST_F(CoinFlyTest, FlightTimeIsClampedBetweenATenthAndHalfASecond) {
  // At 60 units a second: 3 units is below the lower bound, 12 inside, 60 and 600 at the top.
  const int shortest = FramesToFirstLanding(3.0f);
  const int inside = FramesToFirstLanding(12.0f);
  const int top = FramesToFirstLanding(60.0f);
  const int far = FramesToFirstLanding(600.0f);
  EXPECT_LT(shortest, inside);
  EXPECT_LT(inside, top);
  EXPECT_EQ(top, far);
  EXPECT_EQ(FramesToFirstLanding(1.0f), shortest);
}

TEST_F(CoinFlyTest, IconsLeaveOneAFrameReportLandingAndEndAndReturnToThePool) {
  Calls<int32_t, Transform*> calls;
  // Five icons over 0.5 s: an interval of 0.1 s, longer than a frame.
  Burst({100.0f, 100.0f}, {600.0f, 1100.0f}, 5, &calls);
  EXPECT_EQ(Flying(), 1) << "the first leaves in the burst's first frame";
  int previous = 1;
  for (int i = 0; i < 10; ++i) {
    Frame();
    EXPECT_LE(Flying(), previous + 1);
    previous = Flying();
  }
  Frame(120);
  ASSERT_EQ(calls.Count(), 2);
  EXPECT_EQ(calls.got[0], std::make_tuple(0, static_cast<Transform*>(nullptr)));
  EXPECT_EQ(calls.got[1], std::make_tuple(1, static_cast<Transform*>(nullptr)));
  EXPECT_EQ(_effect->PooledCount(""), 5);
  EXPECT_EQ(Flying(), 0);

  // The next burst of the same icon takes them back, from the start of the curve and at scale 1.
  Burst({100.0f, 100.0f}, {600.0f, 1100.0f}, 5);
  EXPECT_EQ(Made(), 5);
  EXPECT_EQ(_effect->PooledCount(""), 4);
  Transform* reused = nullptr;
  Transform* group = _effect->GetTransform()->GetChild(0);
  for (int i = 0; i < group->ChildCount(); ++i) {
    if (group->GetChild(i)->GetSceneObject()->GetActiveSelf()) reused = group->GetChild(i);
  }
  ASSERT_NE(reused, nullptr);
  EXPECT_NEAR(reused->GetLocalScale().x, 1.0f, 0.01f);
  EXPECT_NEAR(reused->GetPosition().x, 100.0f, 1.0f);
  EXPECT_FLOAT_EQ(reused->GetPosition().z, 0.0f) << "both points lie on the screen plane";
  Frame(150);
  EXPECT_EQ(Made(), 5);
}

TEST_F(CoinFlyTest, UncachedIconsAreDestroyedOnArrival) {
  Burst({100.0f, 100.0f}, {160.0f, 100.0f}, 3, nullptr, false);
  Frame(120);
  EXPECT_EQ(_effect->PooledCount(""), 0);
  EXPECT_EQ(Made(), 0);
}

TEST_F(CoinFlyTest, OneStopEndsEveryBurstAtItsNextFrame) {
  Calls<int32_t, Transform*> first;
  Calls<int32_t, Transform*> second;
  Burst({100.0f, 100.0f}, {600.0f, 1100.0f}, 30, &first);
  Burst({100.0f, 100.0f}, {600.0f, 1100.0f}, 30, &second);
  Frame(2);
  EXPECT_EQ(_effect->playIndex, 2);
  _effect->StopPlay();
  EXPECT_TRUE(_effect->stopFlag);
  Frame();
  for (const auto* calls : {&first, &second}) {
    ASSERT_EQ(calls->Count(), 2);
    // Nothing had landed yet: the stop reports one of the icons it took away.
    EXPECT_EQ(std::get<0>(calls->got[0]), 0);
    EXPECT_NE(std::get<1>(calls->got[0]), nullptr);
    EXPECT_EQ(calls->got[1], std::make_tuple(1, static_cast<Transform*>(nullptr)));
  }
  EXPECT_FALSE(_effect->stopFlag);
  EXPECT_EQ(_effect->playIndex, 0);
  EXPECT_EQ(Flying(), 0);
}

TEST_F(CoinFlyTest, CoinsFlyToTheCounter) {
  SceneObject* counter = Square("counter", 80.0f, {620.0f, 1180.0f}, Color(0.2f, 0.6f, 1.0f, 1.0f));
  (void)counter;
  Burst({200.0f, 300.0f}, {620.0f, 1180.0f}, 30);
  Frame(55);
  auto picture = Picture("coin_fly.png");
  if (!picture) GTEST_SKIP() << "no surfaceless EGL context for the picture";
  // Gold icons somewhere between the source and the counter, and the counter itself.
  int gold = 0;
  for (int y = 250; y < 1150; y += 4) {
    for (int x = 0; x < 720; x += 4) {
      if (picture->Channel(x, y, 0) > 200 && picture->Channel(x, y, 2) < 80) ++gold;
    }
  }
  EXPECT_GT(gold, 10);
  EXPECT_GT(picture->Channel(620, 1180, 2), 200);
}

}  // namespace
}  // namespace velk::test
