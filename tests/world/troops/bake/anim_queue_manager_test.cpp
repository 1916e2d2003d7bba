/*
 * Drives the singleton animation queue by hand, one tick at a time, and checks what ran and in
 * which order. Requests are keyed by a uid and wait until a tick, except fade-ins, which start on
 * the call. Callbacks append their tag to a shared vector, so its contents show both order and
 * omissions. Plays and fades are checked on the controllers and renderers of models built for the
 * test. Since the queue is shared between tests, each test must end it before the next one starts.
 */
#include <gtest/gtest.h>

#include <vector>

#include "bake_fixture.h"
#include "engine/base/error.h"
#include "engine/lua/lua_runtime.h"
#include "world/troops/bake/anim_queue_manager.h"

namespace bake_test {
namespace {

using Velk::Anim::AnimQueueManager;

class AnimQueueTest : public BakeTest {
 protected:
  // Requests left pending hold closures over this fixture, so the queue is ended while the fixture
  // is still alive.
  void TearDown() override {
    AnimQueueManager::Instance()->OnDestroy();
    BakeTest::TearDown();
  }
  // Asks for the instance on each call and keeps no pointer, so a test can go on after OnDestroy.
  AnimQueueManager* queue() { return AnimQueueManager::Instance(); }
  /// Queues a request that records its tag when it runs.
  void Record(int32_t uid, int tag) {
    queue()->AddDeferAction(
        uid, AnimQueueManager::Callback::Closure(nullptr, [this, tag] { _ran.push_back(tag); }));
  }
  // Makes one Tick call, and so spends one budget of sixty requests.
  void QueueFrame() {
    Frame();
    queue()->Tick(kStep);
  }
  // Tags in the order their requests ran. Nothing clears it between frames, so later expectations
  // include the earlier tags.
  std::vector<int> _ran;
};

TEST_F(AnimQueueTest, RunsSixtyAFrameInOrder) {
  // One request more than a tick takes: tags 0 to 59 run in the first frame and 60 is left for the
  // second.
  for (int i = 0; i < 61; ++i)
    Record(i, i);
  QueueFrame();
  ASSERT_EQ(_ran.size(), 60u);
  for (int i = 0; i < 60; ++i)
    EXPECT_EQ(_ran[i], i);
  QueueFrame();
  EXPECT_EQ(_ran.back(), 60);
  EXPECT_EQ(queue()->PendingCount(), 0u);
}

TEST_F(AnimQueueTest, NewerRequestReplacesThePendingOneInItsPlace) {
  struct Case {
    const char* name;
    std::vector<std::pair<int32_t, int>> requests;  // uid, tag
    std::vector<int> expected;
  };
  // In the last case 11 takes the place of 10 and 12 that of 11, all under uid 1, so 12 still runs
  // ahead of 20.
  const std::vector<Case> cases = {
      {"first of three replaced", {{1, 10}, {2, 20}, {3, 30}, {1, 11}}, {11, 20, 30}},
      {"last replaced", {{1, 10}, {2, 20}, {2, 21}}, {10, 21}},
      {"replaced twice, then one more", {{1, 10}, {1, 11}, {1, 12}, {2, 20}}, {12, 20}},
  };
  for (const Case& c : cases) {
    _ran.clear();
    for (auto [uid, tag] : c.requests)
      Record(uid, tag);
    QueueFrame();
    EXPECT_EQ(_ran, c.expected) << c.name;
  }
}

TEST_F(AnimQueueTest, ReleaseDropsOnlyAPendingRequest) {
  Record(1, 10);
  Record(2, 20);
  Record(3, 30);
  // Takes out one from the middle, then the one at the end, then a uid that was never queued.
  // Request 4 must still join on behind request 1, which gives 10, 40.
  queue()->Release(2);
  queue()->Release(3);
  queue()->Release(99);
  Record(4, 40);
  QueueFrame();
  EXPECT_EQ(_ran, (std::vector<int>{10, 40}));
  queue()->Release(1);  // ran already
  Record(1, 11);
  QueueFrame();
  EXPECT_EQ(_ran, (std::vector<int>{10, 40, 11}));
}

TEST_F(AnimQueueTest, RequestMadeByARunningNodeForItsOwnModelRunsAsANewOne) {
  // By the time the callback runs, uid 7 no longer counts as pending, so the inner request
  // replaces nothing and goes behind uid 8. The budget has room, so it still runs in the same
  // tick.
  queue()->AddDeferAction(7, AnimQueueManager::Callback::Closure(nullptr, [this] {
                            _ran.push_back(1);
                            Record(7, 2);
                          }));
  Record(8, 3);
  QueueFrame();
  EXPECT_EQ(_ran, (std::vector<int>{1, 3, 2})) << "queued behind the others";
}

TEST_F(AnimQueueTest, EndingTheQueueFromARunningNodeIsSafe) {
  Record(1, 10);
  // The queue is ended in the middle of its own tick: requests 3 to 9 are dropped, and the tick
  // must stop without touching them.
  queue()->AddDeferAction(2, AnimQueueManager::Callback::Closure(nullptr, [this] {
                            _ran.push_back(20);
                            queue()->OnDestroy();
                          }));
  for (int i = 3; i < 10; ++i)
    Record(i, i * 10);
  QueueFrame();
  EXPECT_EQ(_ran, (std::vector<int>{10, 20}));
  QueueFrame();
  EXPECT_EQ(_ran.size(), 2u) << "a fresh queue has nothing pending";
}

TEST_F(AnimQueueTest, AnimationRequestsPlayOnTheController) {
  Model model = MakeModel(SharedMaterial("queue"), Clips(AnimType::Attack));
  // Both requests carry the same uid, so Attack replaces Run before either has played.
  const auto uid = static_cast<int32_t>(model.controller->InstanceId());
  queue()->AddPlayAnimation(uid, model.controller, AnimType::Run, false, false, true);
  queue()->AddPlayAnimation(uid, model.controller, AnimType::Attack, false, false, true);
  EXPECT_EQ(model.controller->GetCurrAnimType(), AnimType::None);
  QueueFrame();
  EXPECT_EQ(model.controller->GetCurrAnimType(), AnimType::Attack);
  // A model destroyed while its request waits is skipped.
  queue()->AddPlayAnimation(uid, model.controller, AnimType::Run, false, false, true);
  // The request stays queued after its model is gone; the tick must drop it, not leave it pending.
  model.controller->GetSceneObject()->Destroy();
  QueueFrame();
  EXPECT_EQ(queue()->PendingCount(), 0u);
}

// The scripts queue plays, deaths and their own actions for any object that implements the
// request's interface, and drop pending ones; other objects are refused before anything queues.
TEST_F(AnimQueueTest, ScriptsQueueRequestsForAnyImplementer) {
  Model model = MakeModel(SharedMaterial("script"), Clips(AnimType::Death));
  velk::Ref<velk::LuaRuntime> lua = velk::LuaRuntime::Create();
  lua->SetGlobal("c", velk::LuaValue(velk::Ref<velk::Object>(model.controller)));
  lua->Execute(R"lua(
    q = Native.Velk.Anim.AnimQueueManager.Instance
    ran = {}
    q:AddDeferAction(1, function() ran[#ran + 1] = 'deferred' end)
    q:AddPlayAnimation(2, c, Native.AnimType.Run, false, false, true)
    q:AddDeferAction(3, function() ran[#ran + 1] = 'dropped' end)
    q:Release(3)
  )lua",
               "queue");
  QueueFrame();
  EXPECT_EQ(model.controller->GetCurrAnimType(), AnimType::Run);
  auto ran = lua->Execute("return table.concat(ran, ',')", "ran");
  EXPECT_EQ(ran[0].AsString(), "deferred");
  lua->Execute("q:AddPlayDeath(2, c, function() died = true end); q:AddPlayResetAlpha(4, c)",
               "death");
  QueueFrame();
  EXPECT_EQ(model.controller->GetCurrAnimType(), AnimType::Death);
  Seconds(1.5f);
  EXPECT_TRUE(lua->Find("died").AsBool()) << "the death clip and its fade ended";
  // Each call has one argument of the wrong kind. In the last one the first target is valid and
  // only a later one is wrong, so checking the first alone would not be enough.
  const char* refused[] = {
      "q:AddPlayAnimation(5, q, Native.AnimType.Run, false, false, true)",
      "q:AddPlayDeath(5, {}, nil)",
      "q:AddPlayResetAlpha(5, 7)",
      "q:PlayDeathFadeOut(5, 1, c, c:GetTransform(), q, 1, 0, 1)",
  };
  for (const char* code : refused) {
    EXPECT_THROW(lua->Execute(code, "refused"), velk::ScriptError) << code;
  }
  EXPECT_EQ(queue()->PendingCount(), 0u);
  lua->Close();
}

TEST_F(AnimQueueTest, DeathFadeOutWaitsForItsFadeAndAStaleOneEndsAtOnce) {
  Model fresh = MakeModel(SharedMaterial("fresh"), Clips(AnimType::Death));
  Model stale = MakeModel(SharedMaterial("stale"), Clips(AnimType::Death));
  fresh.controller->PlayAnim(AnimType::Run, 0, AnimLayer::Layer0, true);
  stale.controller->PlayAnim(AnimType::Run, 0, AnimLayer::Layer0, true);
  queue()->PlayDeathFadeOut(2, 5, stale.controller, stale.controller->GetTransform(),
                            stale.controller, 1.0f, 0.0f, 1.0f);
  // Two seconds pass without a tick, longer than the request's time of 1.0, so it is already out
  // of date when the queue first reaches it.
  Seconds(2.0f);
  queue()->PlayDeathFadeOut(1, 5, fresh.controller, fresh.controller->GetTransform(),
                            fresh.controller, 1.0f, 0.0f, 1.0f);
  queue()->Tick(kStep);
  EXPECT_EQ(stale.controller->GetCurrAnimType(), AnimType::None) << "no death clip, body back";
  EXPECT_EQ(fresh.controller->GetCurrAnimType(), AnimType::Death);
  // Only the fresh model's node is still waiting on its fade; the stale one finished within the
  // tick.
  EXPECT_EQ(queue()->WaitingCount(), 1u);
  Seconds(1.5f);  // the 40-frame death clip and its fade
  EXPECT_EQ(fresh.controller->GetCurrAnimType(), AnimType::None);
  queue()->Tick(kStep);
  EXPECT_EQ(queue()->WaitingCount(), 0u);
}

TEST_F(AnimQueueTest, RecoveredModelsNodeIsSkippedWithoutCostingTheBudget) {
  velk::Material* opaque = SharedMaterial("recovered");
  Model model = MakeModel(opaque, Clips(AnimType::Run));
  model.controller->PlayAnim(AnimType::Run, 0, AnimLayer::Layer0, true);
  auto* node = queue()->AddLActionNode<Velk::Anim::LPlayDeleteFadeOutNode>(1);
  node->action = Velk::Anim::AnimTarget<Velk::Anim::IPlayToSetToTransparent>(model.controller);
  node->roleController = model.controller;
  node->time = 1.0f;
  // Starting the node now keeps it from being stale, so the recovery alone is the reason it is
  // skipped.
  node->StartTime = velk::Time::TimeSinceLevelLoad();
  for (int i = 0; i < 60; ++i)
    Record(100 + i, i);
  // The soldier pool takes the model back through the handle the node was made with.
  node->Collector().AutoRecovery();
  EXPECT_EQ(model.controller->GetCurrAnimType(), AnimType::None);
  QueueFrame();
  // The node was queued ahead of the sixty records. Had it used up a place, only 59 of them would
  // have run.
  EXPECT_EQ(_ran.size(), 60u);
  EXPECT_EQ(queue()->WaitingCount(), 0u);
  EXPECT_EQ(model.renderer->GetSharedMaterial(), opaque);
  EXPECT_FALSE(model.controller->IsFading()) << "the skipped node started no fade";
}

TEST_F(AnimQueueTest, FadeInRunsAtOnceOutsideTheBudget) {
  Model model = MakeModel(SharedMaterial("fadein"), Clips(AnimType::Run));
  velk::Material* opaque = model.renderer->GetSharedMaterial();
  // Fills a whole tick's budget, so a fade-in that needed a place would push one record out.
  for (int i = 0; i < 60; ++i)
    Record(i, i);
  bool done = false;
  queue()->AddPlayFadeIn(0, 5, nullptr, model.controller, 0.0f, 1.0f, 0.2f,
                         AnimQueueManager::Callback::Closure(nullptr, [&] { done = true; }),
                         nullptr);
  // A fade swaps the renderer's material, so a different pointer before any tick shows that it has
  // begun.
  EXPECT_NE(model.renderer->GetSharedMaterial(), opaque) << "fading at once";
  // A fade-in without a controller or callbacks must be accepted and leave the running one alone.
  queue()->AddPlayFadeIn(0, 5, nullptr, nullptr, 0.0f, 1.0f, 0.2f, nullptr, nullptr);
  Seconds(0.3f);
  EXPECT_TRUE(done);
  queue()->Tick(kStep);
  EXPECT_EQ(_ran.size(), 60u);
}

}  // namespace
}  // namespace bake_test
