/*
 * Drives the game's scene manager against the real engine scene manager, with empty scenes in
 * place of content. A factory installed in SetUp hands out EngineScene objects and records them in
 * creation order, so a test can look up how often a given scene was unloaded. Loading moves on
 * only while Frames ticks the engine loop, which lets a test act in the middle of a load. Posts
 * counts the messages sent before an unload, and the loaded list collects the names reported by
 * the manager's callback.
 */
#include "core/scene/game_scene_manager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/events/event_manager.h"
#include "core/utility/task_manager.h"
#include "engine/base/log.h"
#include "engine/scene/frame_loop.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_manager.h"

namespace {

/// A scene loaded straight through the engine's scene manager (the asset system's handle adds only
/// the content around it).
class EngineScene : public IGameScene {
 public:
  // The engine knows scenes by bare name, so folder and extension are cut off: "maps/World.scene"
  // becomes "World", and "Start" stays as it is.
  explicit EngineScene(std::string location)
      : _name(std::filesystem::path(location).stem().string()) {}
  void Load(bool isAdditive, bool activeOnLoad, Callback callback) override {
    _op = velk::SceneManager::LoadSceneAsync(
        _name, isAdditive ? velk::LoadSceneMode::Additive : velk::LoadSceneMode::Single);
    _op->SetAllowActivation(activeOnLoad);
    _op->completed.Add(velk::Delegate<void(velk::SceneOperation*)>::Closure(
        nullptr, [callback](velk::SceneOperation*) {
          // The delegate is captured by value because it runs in a later frame, long after Load
          // has returned.
          if (callback) callback();
        }));
  }
  int32_t Progress() const override {
    // The cast cuts off the fraction, so 100 appears only when the engine reports full progress.
    // Before Load there is no operation and the result is 0.
    return _op ? static_cast<int32_t>(_op->GetProgress() * 100.0f) : 0;
  }
  bool SetAllowActivate() override {
    if (!_op) return false;
    _op->SetAllowActivation(true);
    return true;
  }
  void SetActiveScene() override {
    velk::SceneManager::SetActiveScene(velk::SceneManager::GetSceneByName(_name));
  }
  void UnLoad(bool unloadScene) override {
    if (unloadScene) velk::SceneManager::UnloadSceneAsync(_name);
    // Counted whatever the flag says, so the tests see the manager's calls even when the engine
    // scene is left loaded.
    ++unloads;
  }
  int unloads = 0;

 private:
  std::string _name;
  velk::Ref<velk::SceneOperation> _op;
};

/// Counts the posts of one bus id.
struct Posts : velk::Object {
  void On(IMessage*) { ++count; }
  int count = 0;
};

class GameSceneManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Loading by name needs a registered builder; these build nothing, as the tests look only at
    // loading and unloading.
    for (const char* name : {"World", "Home", "Battle", "Start"})
      velk::SceneManager::RegisterSceneBuilder(name, [](velk::Scene&) {});
    GameSceneManager::SetSceneFactory([this](const std::string& location) {
      auto scene = velk::MakeRef<EngineScene>(location);
      made.push_back(scene);
      return velk::Ref<IGameScene>(scene.Get());
    });
    EventManager::Instance()->AddListener(EEventType::BEFOREUNLOADSCENE,
                                          MessageListener(_unloads.Get(), &Posts::On));
    GameSceneManager::OnSceneLoadedCallBack = GameSceneManager::SceneLoadedCallback::Closure(
        nullptr, [this](const std::string& name) { loaded.push_back(name); });
  }
  void TearDown() override {
    // This callback and the scene factory both capture the fixture, so both must be cleared before
    // it is destroyed.
    GameSceneManager::OnSceneLoadedCallBack = nullptr;
    if (auto* scenes = GameSceneManager::TryInstance()) scenes->Dispose();
    if (auto* events = EventManager::TryInstance()) events->Dispose();
    GameSceneManager::SetSceneFactory(nullptr);
    TaskManager::DestroyHost();
    velk::SceneManager::Reset();
    velk::ObjectHeap::FlushFrameEnd();
  }
  // Runs whole engine frames, without which a started load would never complete.
  static void Frames(int count) {
    for (int i = 0; i < count; ++i)
      velk::FrameLoop::Tick();
  }

  std::vector<velk::Ref<EngineScene>> made;
  std::vector<std::string> loaded;
  velk::Ref<Posts> _unloads = velk::MakeRef<Posts>();
};

TEST_F(GameSceneManagerTest, MainAndAdditiveScenesReportTheirNames) {
  GameSceneManager* scenes = GameSceneManager::Instance();
  scenes->LoadScene("maps/World.scene");
  Frames(4);
  EXPECT_TRUE(scenes->CheckSceneIsDone("maps/World.scene"));
  bool finished = false;
  EXPECT_TRUE(scenes->LoadAdditiveScene(
      "maps/Home.scene", true, IGameScene::Callback::Closure(nullptr, [&] { finished = true; })));
  int again = 0;
  EXPECT_FALSE(scenes->LoadAdditionScene("maps/Home.scene", true,
                                         IGameScene::Callback::Closure(nullptr, [&] { ++again; })));
  // The callback has already run inside the call, with no frame in between.
  EXPECT_EQ(again, 1);  // a known scene only calls back
  Frames(4);
  EXPECT_TRUE(finished);
  // A main scene is reported with its extension and an additive one without. Home appears once,
  // since the second request loaded nothing.
  EXPECT_EQ(loaded, (std::vector<std::string>{"World.scene", "Home"}));
  EXPECT_EQ(scenes->GetAddtiveSceneCount(), 1);
  EXPECT_EQ(scenes->GetSceneLoadProgress("maps/Home.scene"), 100);
  {
    velk::LogCapture logs;
    EXPECT_EQ(scenes->GetSceneLoadProgress("maps/none.scene"), 0);
  }

  // A new main scene unloads the additive ones first, after the bus was told.
  scenes->ChangeMainScene("maps/Battle.scene", true, nullptr);
  EXPECT_EQ(_unloads->count, 1);
  EXPECT_FALSE(scenes->CheckCurrentExistAddtiveScene());
  EXPECT_EQ(made[1]->unloads, 1);

  // "Start" records no main scene, so the next change posts nothing.
  scenes->ChangeMainScene("Start", true, nullptr);
  // Leaving Battle is posted although no frame has passed since the change to it, so the main
  // scene is recorded when the change is requested, not when the load ends.
  EXPECT_EQ(_unloads->count, 2);
  Frames(4);
  scenes->ChangeMainScene("maps/World.scene", true, nullptr);
  EXPECT_EQ(_unloads->count, 2);
}

TEST_F(GameSceneManagerTest, AnUnloadDuringTheLoadWaitsForTheEngineToReportIt) {
  GameSceneManager* scenes = GameSceneManager::Instance();
  scenes->LoadScene("maps/World.scene");
  Frames(4);
  scenes->LoadAdditionScene("maps/Home.scene", false, nullptr);
  scenes->UnLoadScene("maps/Home.scene");
  // The message goes out with the request, even though the unload itself has to wait.
  EXPECT_EQ(_unloads->count, 1);
  EXPECT_EQ(made[1]->unloads, 0);  // still loading: deferred
  {
    velk::LogCapture logs;
    scenes->UnLoadAdditionScene("maps/Home.scene");  // one deferred request per scene
  }
  bool active = false;
  scenes->ActiveLoadedScene("maps/Home.scene", true,
                            IGameScene::Callback::Closure(nullptr, [&] { active = true; }));
  Frames(6);
  EXPECT_EQ(made[1]->unloads, 1);  // unloaded once the engine reported it
  // Only one more message has followed the first, although a second request and the real unload
  // both came after it.
  EXPECT_EQ(_unloads->count, 2);
  EXPECT_FALSE(scenes->CheckCurrentExistAddtiveScene());
  EXPECT_FALSE(active);  // the unload cancelled the activation
  {
    velk::LogCapture logs;
    scenes->ActiveLoadedScene("maps/Home.scene", true, nullptr);  // no longer known: logged
  }
}

TEST_F(GameSceneManagerTest, AnActivatedSceneIsActiveUntilItIsUnloaded) {
  GameSceneManager* scenes = GameSceneManager::Instance();
  scenes->LoadScene("maps/World.scene");
  Frames(4);
  velk::Scene* world = velk::SceneManager::GetActiveScene();
  // Without this check a null pointer could match a null active scene at the end, and the test
  // would pass for nothing.
  ASSERT_TRUE(world);
  scenes->LoadAdditionScene("maps/Home.scene", false, nullptr);
  bool active = false;
  scenes->ActiveLoadedScene("maps/Home.scene", true,
                            IGameScene::Callback::Closure(nullptr, [&] { active = true; }));
  Frames(8);
  EXPECT_TRUE(active);
  EXPECT_EQ(velk::SceneManager::GetActiveScene(), velk::SceneManager::GetSceneByName("Home"));
  scenes->UnLoadScene("maps/Home.scene");
  // The previous scene is active again as soon as the unload is requested, with no frame needed.
  EXPECT_EQ(velk::SceneManager::GetActiveScene(), world);
}

}  // namespace
