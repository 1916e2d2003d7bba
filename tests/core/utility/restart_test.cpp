/*
 * Drives the return to login and the asset queries of GameUtility with hooks that stand in for the
 * asset system. The hooks read flags the test sets and record what they were asked or told to do,
 * so the order of the teardown can be compared as one string. While loaders are busy the teardown
 * waits for a later frame; otherwise it runs inside the call. The hooks and the managers are
 * shared by the whole process, so each test must remove them afterwards.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/events/event_manager.h"
#include "core/scene/game_scene_manager.h"
#include "core/threading/loom.h"
#include "core/utility/game_utility.h"
#include "core/utility/task_manager.h"
#include "engine/base/clock.h"
#include "engine/base/error.h"
#include "engine/scene/frame_loop.h"
#include "engine/scene/scene_manager.h"

namespace {

struct RestartTest : ::testing::Test {
  void SetUp() override {
    velk::Time::SetFixedStep(1.0f / 30.0f);
    // The hooks capture this, so they must be cleared before the fixture is destroyed; TearDown
    // does that first.
    AssetSystemHooks hooks;
    hooks.isAllLoaderDone = [this] { return !busy; };
    hooks.isBundleMode = [this] { return bundleMode; };
    hooks.checkAssetExist = [this](const std::string& path) {
      asked.push_back(path);
      return true;
    };
    hooks.resQuality = [] { return ResDefine::ResQuality::Low; };
    hooks.clearSandbox = [this] { calls += "clear;"; };
    hooks.setClearAbAndDirty = [this] { calls += "dirty;"; };
    hooks.destroyResManager = [this] { calls += "res;"; };
    GameUtility::SetAssetSystemHooks(std::move(hooks));
  }
  void TearDown() override {
    GameUtility::ClearAssetSystemHooks();
    // The teardown to login changes the main scene, which makes the scene manager; it must not
    // carry that scene into the next test.
    if (auto* scenes = GameSceneManager::TryInstance()) scenes->Dispose();
    // TryInstance is used so that cleaning up does not create a manager the test never needed.
    if (auto* events = EventManager::TryInstance()) events->Dispose();
    TaskManager::DestroyHost();
    Loom::DestroyCurrent();
    velk::SceneManager::Reset();
    velk::Time::SetFixedStep(0.0f);
    velk::ObjectHeap::FlushFrameEnd();
  }
  bool busy = false;
  bool bundleMode = false;
  std::vector<std::string> asked;
  // Each hook appends its own tag, so the string shows both which steps ran and in what order.
  std::string calls;
};

// The first tick finds the loaders busy and must leave everything standing, Loom included. The
// tick after busy is cleared runs the whole teardown, which also removes the task host.
TEST_F(RestartTest, WaitsForBusyLoadersThenTearsDown) {
  busy = true;
  Loom::Initialize();
  GameUtility::BackGameToLogin();
  velk::FrameLoop::Tick();
  EXPECT_EQ(calls, "");
  EXPECT_NE(Loom::TryCurrent(), nullptr);
  busy = false;
  velk::FrameLoop::Tick();
  EXPECT_EQ(calls, "res;");
  EXPECT_EQ(Loom::TryCurrent(), nullptr);
  EXPECT_EQ(TaskManager::TryInstance(), nullptr);
}

TEST_F(RestartTest, WithNoLoaderBusyTheTeardownRunsInsideTheCall) {
  GameUtility::BackGameToLogin();
  EXPECT_EQ(calls, "res;");
  GameUtility::FixGameToLogin();
  // The second call adds res; and then dirty;, so the resource manager goes before the bundles are
  // marked.
  EXPECT_EQ(calls, "res;res;dirty;");
}

TEST_F(RestartTest, AssetQueriesFollowTheLoadMode) {
  EXPECT_TRUE(GameUtility::CheckAssetPathExist("Models/Castle"));
  EXPECT_TRUE(asked.empty());
  EXPECT_FALSE(GameUtility::IsLoadAbModel());
  GameUtility::CheckAssetExist("Tower", ".prefab");
  bundleMode = true;
  GameUtility::CheckAssetPathExist("Models/Castle");
  GameUtility::CheckAssetExist("Tower", ".prefab");
  // The first path check adds no entry, because outside bundle mode it answers true without
  // asking. Loose files keep their case and extension; bundle names are lowered and lose the
  // extension.
  EXPECT_EQ(asked, (std::vector<std::string>{"models/prefabs/Tower.prefab", "models/castle",
                                             "models/prefabs/tower"}));
  EXPECT_EQ(GameUtility::GetGameResQuality(), ResDefine::ResQuality::Low);

  int fixes = 0;
  auto listener = MessageListener::Closure(nullptr, [&](IMessage*) {
    ++fixes;
    EXPECT_EQ(calls, "");  // posted before the sandbox goes
  });
  EventManager::Instance()->AddListener(EEventType::OnFixApp, listener);
  GameUtility::ClearCacheAb();
  // The listener refers to the local counter, so it has to be removed before the test returns.
  EventManager::Instance()->RemoveListener(EEventType::OnFixApp, listener);
  EXPECT_EQ(fixes, 1);
  EXPECT_EQ(calls, "clear;");

  GameUtility::ClearAssetSystemHooks();
  EXPECT_THROW(GameUtility::IsLoadAbModel(), velk::StateError);
}

}  // namespace
