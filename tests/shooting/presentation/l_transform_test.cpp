/*
 * Checks a transform proxy with and without a bound view: settings kept until a view arrives, then
 * writes that reach the view, and timed moves along a path of points. The fixture swaps in a
 * manual clock and takes the tweens off the scene's frame hook, so a path advances only when a
 * test calls Frames, by a quarter second each time. Expected positions are computed from the
 * path's own elapsed time, which leaves the tests independent of the easing curve.
 */
#include <gtest/gtest.h>

#include "engine/base/clock.h"
#include "engine/scene/frame_loop.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/tween/tween.h"
#include "presentation_fixture.h"
#include "shooting/presentation/l_transform.h"

namespace {

using presentation_test::DriveTweensByHand;
using velk::Quaternion;
using velk::Vector3;
using Velk::ShootingGame::LTransform;

// A quarter is exact in binary floating point, so four steps add up to exactly one second and a
// duration ends on a predictable frame.
constexpr float kStep = 0.25f;

void ExpectNear(Vector3 actual, Vector3 expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4f);
  EXPECT_NEAR(actual.y, expected.y, 1e-4f);
  EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

class TransformProxy : public ::testing::Test {
 protected:
  void SetUp() override {
    velk::Time::SetSource(&_clock);
    velk::Time::SetFixedStep(kStep);
    // Drops the tweens' frame hook together with a scene reset, so it has to run before a test
    // creates its scene objects.
    DriveTweensByHand();
    proxy = velk::MakeRef<LTransform>();
  }
  // A running path holds its proxy, so the tweens are killed before the reference is dropped; only
  // then can the flush free it. The clock settings are static and are put back for the next test.
  void TearDown() override {
    velk::TweenManager::KillAll();
    proxy = nullptr;
    velk::SceneManager::Reset();
    velk::ObjectHeap::FlushFrameEnd();
    velk::Time::SetFixedStep(0.0f);
    velk::Time::SetSource(nullptr);
  }
  static void Frames(int count) {
    for (int i = 0; i < count; ++i)
      velk::TweenManager::Update(kStep, kStep);
  }

  velk::ManualTimeSource _clock;
  velk::Ref<LTransform> proxy;
};

TEST_F(TransformProxy, KeptSettingsApplyWhenTheViewIsBound) {
  velk::SceneObject* parent = velk::SceneObject::Create("bind point");
  parent->GetTransform()->SetPosition({10, 0, 0});
  proxy->SetParent(parent->GetTransform(), true);
  proxy->SetPosition({12, 0, 0});
  // Scale, layer and active state have nothing to act on yet; the proxy must keep them until
  // BindTransform.
  proxy->SetLocalScale({2, 2, 2});
  proxy->SetLayer(5);
  proxy->SetActive(false);
  // A parented proxy without a view reads through its parent, which may move meanwhile.
  ExpectNear(proxy->GetPosition(), {12, 0, 0});
  // The proxy was placed 2 units from its parent at x 10, so with the parent at 20 it reads 22.
  parent->GetTransform()->SetPosition({20, 0, 0});
  ExpectNear(proxy->GetPosition(), {22, 0, 0});
  // Moved to another parent, it stays where the first one carried it.
  velk::SceneObject* other = velk::SceneObject::Create("effects");
  proxy->SetParent(other->GetTransform(), true);
  ExpectNear(proxy->GetPosition(), {22, 0, 0});
  // Puts parent and proxy back to 10 and 12, the numbers that the checks after binding rely on.
  parent->GetTransform()->SetPosition({10, 0, 0});
  proxy->SetParent(parent->GetTransform(), true);
  proxy->SetPosition({12, 0, 0});

  velk::SceneObject* view = velk::SceneObject::Create("view");
  velk::SceneObject* child = velk::SceneObject::Create("child", view->GetTransform());
  // An inactive child shows that the layer also reaches parts that are switched off.
  child->SetActive(false);
  proxy->BindTransform(view->GetTransform());
  EXPECT_TRUE(proxy->IsBound());
  EXPECT_EQ(view->GetTransform()->GetParent(), parent->GetTransform());
  ExpectNear(view->GetTransform()->GetPosition(), {12, 0, 0});
  // World x 12 under a parent at x 10 leaves a local x of 2.
  ExpectNear(view->GetTransform()->GetLocalPosition(), {2, 0, 0});
  EXPECT_EQ(view->GetTransform()->GetLocalScale(), Vector3(2, 2, 2));
  EXPECT_EQ(child->GetLayer(), 5);
  EXPECT_FALSE(view->GetActiveSelf());

  // After binding every write goes straight to the view.
  proxy->SetPosition({15, 1, 0});
  ExpectNear(view->GetTransform()->GetPosition(), {15, 1, 0});
  ExpectNear(proxy->GetPosition(), {15, 1, 0});
  proxy->SetLayer(0);
  EXPECT_EQ(child->GetLayer(), 0);
  proxy->SetActive(true);
  EXPECT_TRUE(view->GetActiveSelf());
  // A view destroyed behind the proxy's back counts as not bound.
  view->Destroy();
  EXPECT_FALSE(proxy->IsBound());
  // Nothing is asserted here: writing to a proxy whose view is gone just has to return without
  // touching the destroyed object.
  proxy->SetPosition({1, 2, 3});
}

TEST_F(TransformProxy, LayerZeroBeforeBindingKeepsTheTemplatesLayer) {
  velk::SceneObject* view = velk::SceneObject::Create("view");
  view->SetLayer(3);
  proxy->SetPosition({1, 2, 3});
  proxy->SetRotation(Quaternion::Euler(0, 90, 0));
  proxy->BindTransform(view->GetTransform());
  // The proxy's layer was not set, so binding must leave the view's own 3 alone instead of writing
  // 0 over it.
  EXPECT_EQ(view->GetLayer(), 3);
  ExpectNear(view->GetTransform()->GetPosition(), {1, 2, 3});
  // A yaw of 90 degrees turns forward from +z to +x.
  ExpectNear(proxy->GetForward(), {1, 0, 0});
  proxy->SetForward({0, 0, -1});
  ExpectNear(view->GetTransform()->GetForward(), {0, 0, -1});
}

TEST_F(TransformProxy, PathSegmentsTakeEqualTimeAndCompleteOnce) {
  int completions = 0;
  proxy->DOPath({{10, 0, 0}, {10, 0, 10}, {0, 0, 10}}, 3.0f,
                velk::Delegate<void()>::Closure(nullptr, [&] { ++completions; }));
  Vector3 last;
  // Twelve steps of 0.25 s make the whole 3 s, so the move completes inside the loop. At the end
  // none of the branches applies; the last position is checked after it.
  for (int i = 0; i < 12; ++i) {
    Frames(1);
    // Whatever the easing does to the clock, the place follows it: each third of the time walks
    // one segment, the first from the start.
    const float t = proxy->GetPathTimeElapsed();
    const Vector3 at = proxy->GetPosition();
    if (t < 1.0f) {
      // The first segment runs from the origin to x 10 in one second, so t = 0.5 expects x = 5.
      ExpectNear(at, {10 * t, 0, 0});
    } else if (t < 2.0f) {
      ExpectNear(at, {10, 0, 10 * (t - 1)});
    } else if (t < 3.0f) {
      ExpectNear(at, {10 - 10 * (t - 2), 0, 10});
    }
    last = at;
  }
  EXPECT_EQ(completions, 1);
  ExpectNear(last, {0, 0, 10});
  // One more second, in which a finished path must not call back again.
  Frames(4);
  EXPECT_EQ(completions, 1);
}

TEST_F(TransformProxy, MovesOneAfterAnotherAndSideBySide) {
  int first = 0, second = 0;
  proxy->DOPath({{4, 0, 0}}, 1.0f, velk::Delegate<void()>::Closure(nullptr, [&] { ++first; }));
  // 1.5 s, enough for the 1 s move to end before the next one starts from (4, 0, 0).
  Frames(6);
  proxy->DOPath({{4, 0, 6}}, 1.0f, velk::Delegate<void()>::Closure(nullptr, [&] { ++second; }));
  Frames(2);
  // Halfway by the clock, whatever the easing makes of it, from where the second move began.
  const float t = proxy->GetPathTimeElapsed();
  EXPECT_GT(t, 0.0f);
  ExpectNear(proxy->GetPosition(), {4, 0, 6 * t});
  Frames(4);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 1);
  ExpectNear(proxy->GetPosition(), {4, 0, 6});
  // A move begun while another runs does not stop it: both end, each with its callback once.
  int slow = 0, quick = 0;
  proxy->DOPath({{0, 0, 6}}, 2.0f, velk::Delegate<void()>::Closure(nullptr, [&] { ++slow; }));
  Frames(1);
  proxy->DOPath({{0, 0, 0}}, 0.5f, velk::Delegate<void()>::Closure(nullptr, [&] { ++quick; }));
  // 3 s outlasts both moves. The position is not checked, since the two overlapping moves write to
  // the same proxy.
  Frames(12);
  EXPECT_EQ(slow, 1);
  EXPECT_EQ(quick, 1);
}

TEST_F(TransformProxy, ResetStopsAPathWithoutCompletingIt) {
  int completions = 0;
  proxy->DOPath({{10, 0, 0}}, 2.0f,
                velk::Delegate<void()>::Closure(nullptr, [&] { ++completions; }));
  Frames(2);
  const Vector3 midway = proxy->GetPosition();
  EXPECT_GT(midway.x, 0.0f);
  proxy->Reset();
  // 3 s is longer than the 2 s path, so a tween that survived the reset would have completed and
  // moved the proxy off zero.
  Frames(12);
  EXPECT_EQ(completions, 0);
  EXPECT_EQ(proxy->GetPosition(), Vector3::Zero());
}

TEST_F(TransformProxy, APathWithoutTimeLandsAndCompletesAtOnce) {
  int completions = 0;
  proxy->DOPath({{1, 0, 0}, {4, 0, 0}}, 0.0f,
                velk::Delegate<void()>::Closure(nullptr, [&] { ++completions; }));
  // No frame has run: the callback comes from within DOPath itself, and the proxy skips to the
  // last point.
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(proxy->GetPosition(), Vector3(4, 0, 0));
}

TEST_F(TransformProxy, APathMoveKeepsItsProxyAlive) {
  // A weak reference watches the object without keeping it alive.
  velk::Weak<LTransform> watched(proxy.Get());
  proxy->DOPath({{0, 0, 8}}, 1.0f);
  proxy = nullptr;
  Frames(1);
  // Objects without owners are freed at this flush, so the proxy survives only because the running
  // move holds it.
  velk::ObjectHeap::FlushFrameEnd();
  ASSERT_TRUE(watched);
  EXPECT_GT(watched->GetPosition().z, 0.0f);
  // With the first frame this makes 2.25 s, past the 1 s move; its end releases the last
  // reference.
  Frames(8);
  velk::ObjectHeap::FlushFrameEnd();
  EXPECT_FALSE(watched);
}

}  // namespace
