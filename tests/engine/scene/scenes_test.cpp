/*
 * Runs scene loads and unloads frame by frame and checks what each step leaves behind: which
 * scenes exist, which one is active and which objects survive. The fixture's builders and event
 * handlers append to one shared list, so a single comparison covers both what happened and in
 * which order. A request returns its operation at once and the work follows in later frames, so
 * the tests tick the loop between asking and checking.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/base/error.h"
#include "engine/base/log.h"
#include "engine/scene/scene.h"
#include "engine/scene/transform.h"
#include "scene_fixture.h"

namespace velk::test {
namespace {

using ::testing::ElementsAre;

class Scenes : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    for (const char* name : {"Start", "World", "Home"}) {
      // The closure copies the pointer in name, not its text; that holds because the names are
      // string literals, which live as long as the program. It also keeps this, so it must not run
      // once the fixture is gone.
      SceneManager::RegisterSceneBuilder(name, [this, name](Scene& scene) {
        events.push_back(std::string("build ") + name);
        // No scene is named here: a new object lands in the scene being built, which is how "World
        // root" ends up among the roots of World.
        SceneObject::Create(std::string(name) + " root");
      });
    }
    SceneManager::SceneLoaded().Add(Delegate<void(Scene*, LoadSceneMode)>::Closure(
        nullptr, [this](Scene* scene, LoadSceneMode mode) {
          events.push_back("loaded " + scene->GetName() +
                           (mode == LoadSceneMode::Single ? " single" : " additive"));
        }));
    SceneManager::SceneUnloaded().Add(Delegate<void(Scene*)>::Closure(
        nullptr, [this](Scene* scene) { events.push_back("unloaded " + scene->GetName()); }));
  }

  // Two frames are what an unheld load takes: after the first it is still pending, after the
  // second it is done. The null check comes first, so a refused load fails the expectation instead
  // of crashing in it.
  Ref<SceneOperation> LoadNow(const char* name, LoadSceneMode mode) {
    Ref<SceneOperation> op = SceneManager::LoadSceneAsync(name, mode);
    Frame(2);
    EXPECT_TRUE(op && op->IsDone());
    return op;
  }

  std::vector<std::string> events;
};

TEST_F(Scenes, SingleLoadReplacesScenesButNotKeptObjects) {
  LoadNow("Start", LoadSceneMode::Single);
  Scene* start = SceneManager::GetActiveScene();
  EXPECT_EQ(start->GetName(), "Start");
  SceneObject* boot = SceneObject::Create("Boot");
  boot->KeepAcrossSceneLoads();
  SceneObject* startRoot = SceneObject::Find("Start root");
  ASSERT_NE(startRoot, nullptr);
  // Weak references can be asked after the load whether their targets are gone; the raw pointers
  // start and startRoot must not be followed by then.
  Weak<Scene> startRef = start;
  Weak<SceneObject> startRootRef = startRoot;
  events.clear();

  Ref<SceneOperation> op = SceneManager::LoadSceneAsync("World", LoadSceneMode::Single);
  ASSERT_TRUE(op);
  EXPECT_EQ(op->GetProgress(), 0.0f);
  Frame();
  EXPECT_FALSE(op->IsDone());
  EXPECT_EQ(SceneManager::GetActiveScene(), start);
  Frame();
  EXPECT_TRUE(op->IsDone());
  EXPECT_EQ(op->GetProgress(), 1.0f);
  // The order matters: the old scene is gone before the new builder runs, and the loaded event
  // comes last, when the content exists.
  EXPECT_THAT(events, ElementsAre("unloaded Start", "build World", "loaded World single"));
  EXPECT_FALSE(startRef);
  EXPECT_FALSE(startRootRef);
  EXPECT_EQ(SceneManager::GetActiveScene()->GetName(), "World");
  // Boot now lives in the persistent scene, yet the count is 1, so that scene is not counted.
  EXPECT_EQ(SceneManager::SceneCount(), 1);
  EXPECT_EQ(boot->GetScene(), SceneManager::GetPersistentScene());
  EXPECT_NE(SceneObject::Find("Boot"), nullptr);
  ASSERT_EQ(op->GetScene()->GetRootObjects().size(), 1u);
  EXPECT_EQ(op->GetScene()->GetRootObjects()[0]->GetName(), "World root");
}

TEST_F(Scenes, AHeldLoadStaysAtNineTenthsUntilAllowed) {
  LoadNow("Start", LoadSceneMode::Single);
  events.clear();
  Ref<SceneOperation> op = SceneManager::LoadSceneAsync("Home", LoadSceneMode::Additive);
  // Set before the first tick, since two frames would otherwise complete the load.
  op->SetAllowActivation(false);
  int completions = 0;
  op->completed.Add(
      Delegate<void(SceneOperation*)>::Closure(nullptr, [&](SceneOperation*) { ++completions; }));
  Frame(5);
  EXPECT_EQ(op->GetProgress(), 0.9f);
  // What callers compute from it: 90 in single precision, 89 in double.
  EXPECT_EQ(static_cast<int>(op->GetProgress() * 100.0f), 90);
  // 0.9f is really about 0.89999998. Times 100 in double that stays 89.999998 and truncates to 89,
  // while the float product rounds to 90 before the cast.
  EXPECT_EQ(static_cast<int>(static_cast<double>(op->GetProgress()) * 100.0), 89);
  EXPECT_FALSE(op->IsDone());
  EXPECT_FALSE(op->GetScene()->IsLoaded());
  EXPECT_FALSE(SceneManager::SetActiveScene(op->GetScene()));
  // An empty list shows that the hold comes before the builder, not merely before the loaded
  // event. The scene itself already exists, but it is not loaded and cannot be made active.
  EXPECT_TRUE(events.empty());

  op->SetAllowActivation(true);
  Frame();
  EXPECT_TRUE(op->IsDone());
  EXPECT_EQ(completions, 1);
  EXPECT_THAT(events, ElementsAre("build Home", "loaded Home additive"));
  EXPECT_EQ(SceneManager::SceneCount(), 2);
  // Additive scenes do not become active by themselves.
  EXPECT_EQ(SceneManager::GetActiveScene()->GetName(), "Start");
  EXPECT_TRUE(SceneManager::SetActiveScene(op->GetScene()));
  // New objects go to the active scene, so this one follows the switch from Start to Home.
  EXPECT_EQ(SceneObject::Create("new")->GetScene()->GetName(), "Home");
}

TEST_F(Scenes, UnloadDestroysTheSceneAndMovesTheActiveOne) {
  LogCapture log;
  LoadNow("Start", LoadSceneMode::Single);
  Ref<SceneOperation> home = LoadNow("Home", LoadSceneMode::Additive);
  Weak<Scene> homeScene = home->GetScene();
  // Home has to be the active scene here, or its unload would have no active scene to replace.
  SceneManager::SetActiveScene(homeScene.Get());
  Weak<SceneObject> homeRoot = SceneObject::Find("Home root");
  events.clear();

  Ref<SceneOperation> unload = SceneManager::UnloadSceneAsync("Home");
  ASSERT_TRUE(unload);
  // The request alone destroys nothing; the root lives until the next frame.
  EXPECT_TRUE(homeRoot);
  Frame();
  EXPECT_TRUE(unload->IsDone());
  EXPECT_THAT(events, ElementsAre("unloaded Home"));
  EXPECT_FALSE(homeRoot);
  EXPECT_EQ(unload->GetScene(), nullptr);
  EXPECT_EQ(SceneManager::GetActiveScene()->GetName(), "Start");
  // A vanished scene cannot be made active, and the last scene stays.
  EXPECT_FALSE(homeScene);
  EXPECT_FALSE(SceneManager::SetActiveScene(homeScene.Get()));
  // Start is the one scene left, so the request is refused with a null operation and a warning.
  EXPECT_FALSE(SceneManager::UnloadSceneAsync(SceneManager::GetActiveScene()));
  EXPECT_TRUE(log.Contains("last loaded scene", LogLevel::Warning));
}

TEST_F(Scenes, AnObjectHeldPastItsScenesUnloadNamesNoSceneEvenWhenOthersLoad) {
  LoadNow("Start", LoadSceneMode::Single);
  LoadNow("Home", LoadSceneMode::Additive);
  const Ref<SceneObject> held(SceneObject::Find("Home root"));
  ASSERT_TRUE(held);
  EXPECT_EQ(held->GetScene()->GetName(), "Home");
  SceneManager::UnloadSceneAsync("Home");
  Frame();
  // The first round brings back a scene of the same name, the second one of another name; the held
  // object must take neither for its own.
  for (const char* name : {"Home", "World"}) {
    LoadNow(name, LoadSceneMode::Additive);
    // The object is destroyed but its memory is held, so it is reached through Raw().
    EXPECT_EQ(held.Raw()->GetScene(), nullptr) << name;
    EXPECT_EQ(SceneObject::Find(std::string(name) + " root")->GetScene()->GetName(), name);
  }
}

TEST_F(Scenes, ObjectsOfOneNameShareItsTextAndRenameAlone) {
  SceneObject* first = SceneObject::Create("Soldier");
  // Joining two pieces gives equal text in a different buffer, so a shared address below cannot
  // come from a shared literal.
  SceneObject* second = SceneObject::Create(std::string("Sol") + "dier");
  SceneObject::Create("Body", first->GetTransform());
  SceneObject* copy = SceneObject::Instantiate(*first);
  SceneObject* copyAgain = SceneObject::Instantiate(*first);
  EXPECT_EQ(&first->GetName(), &second->GetName());
  EXPECT_EQ(copy->GetName(), "Soldier(Clone)");
  EXPECT_EQ(&copy->GetName(), &copyAgain->GetName());
  // Only the copied root gets "(Clone)"; the child below it keeps its plain name.
  EXPECT_EQ(copy->GetTransform()->GetChild(0)->GetName(),
            first->GetTransform()->GetChild(0)->GetName());

  second->SetName("Archer");
  EXPECT_EQ(first->GetName(), "Soldier");
  EXPECT_EQ(second->GetName(), "Archer");
  // The last holders of a name let it go; a later object of that name takes it anew.
  first->Destroy();
  copy->Destroy();
  copyAgain->Destroy();
  ObjectHeap::FlushFrameEnd();
  second->SetName("Soldier(Clone)");
  EXPECT_EQ(second->GetName(), "Soldier(Clone)");
  EXPECT_EQ(SceneObject::Find("Soldier(Clone)"), second);
  // The argument refers to the very text the object holds, so the setter must not let go of the
  // old name before it has taken the new one.
  second->SetName(second->GetName());
  EXPECT_EQ(second->GetName(), "Soldier(Clone)");
}

TEST_F(Scenes, AThrowingHandlerOrBuilderDoesNotStopTheLoad) {
  LogCapture log;
  SceneManager::RegisterSceneBuilder("Broken", [](Scene&) {
    SceneObject::Create("half");
    throw StateError("bad content");
  });
  // This handler is added after the fixture's own, and its exception must not keep the operation
  // from completing.
  SceneManager::SceneLoaded().Add(Delegate<void(Scene*, LoadSceneMode)>::Closure(
      nullptr, [](Scene*, LoadSceneMode) { throw StateError("bad handler"); }));
  Ref<SceneOperation> op = SceneManager::LoadSceneAsync("Broken");
  int after = 0;
  op->completed.Add(
      Delegate<void(SceneOperation*)>::Closure(nullptr, [&](SceneOperation*) { ++after; }));
  Frame(2);
  EXPECT_TRUE(op->IsDone());
  EXPECT_EQ(after, 1);
  EXPECT_TRUE(log.Contains("bad content", LogLevel::Error));
  EXPECT_TRUE(log.Contains("bad handler", LogLevel::Error));
  EXPECT_EQ(SceneManager::GetActiveScene()->GetName(), "Broken");
  // What the builder made before it threw stays in the scene; nothing is rolled back.
  EXPECT_NE(SceneObject::Find("half"), nullptr);
}

TEST_F(Scenes, NamesIgnoreCaseAndALoadKeepsItsBuilder) {
  Ref<SceneOperation> op = SceneManager::LoadSceneAsync("world");
  ASSERT_TRUE(op);
  // Removed between request and build: the pending operation still runs the builder it found when
  // it was asked for.
  SceneManager::UnregisterSceneBuilder("WORLD");
  EXPECT_FALSE(SceneManager::HasSceneBuilder("World"));
  Frame(2);
  EXPECT_THAT(events, ElementsAre("build World", "loaded World single"));
  EXPECT_EQ(SceneManager::GetSceneByName("WORLD"), op->GetScene());
  // The scene carries the registered spelling, not the "world" of the request.
  EXPECT_EQ(op->GetScene()->GetName(), "World");
}

TEST_F(Scenes, UnknownNamesGiveNoOperation) {
  LogCapture log;
  EXPECT_FALSE(SceneManager::LoadSceneAsync("Nowhere"));
  EXPECT_TRUE(log.Contains("Nowhere", LogLevel::Warning));
  EXPECT_FALSE(SceneManager::UnloadSceneAsync("Nowhere"));
  EXPECT_EQ(SceneManager::GetSceneByName("Nowhere"), nullptr);
  // A failed lookup by name gives null, but an index out of range throws.
  EXPECT_THROW(SceneManager::GetSceneAt(5), IndexError);
}

}  // namespace
}  // namespace velk::test
