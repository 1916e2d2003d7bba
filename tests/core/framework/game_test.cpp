/*
 * Drives the module host through registration, walks and teardown, and checks the order of calls
 * it makes on its modules. Probe modules append each Start, Tick and Destroy to one shared
 * journal, and a test compares the whole journal with the expected sequence. The host is a single
 * instance that outlives the tests, so the fixture empties the journal before each one and ends
 * the registered modules after it. The last part checks how singleton instances are made, replaced
 * and parented.
 */
#include "core/framework/game.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/framework/manager_base.h"
#include "core/framework/mono_singleton.h"
#include "engine/base/log.h"
#include "engine/scene/scene_manager.h"

namespace {

std::vector<std::string> gJournal;

// A module that notes its calls; an installed action runs inside its Tick.
template <int N>
class Probe : public ModuleManager<Probe<N>> {
 public:
  std::function<void()> onTick;

  void Start() override { gJournal.push_back(Name() + ".start"); }
  void Tick(float) override {
    gJournal.push_back(Name() + ".tick");
    if (onTick) onTick();
  }
  void Destroy() override { gJournal.push_back(Name() + ".end"); }
  // The number is the template argument, so Probe<2> writes "m2.start", "m2.tick" and "m2.end".
  static std::string Name() { return "m" + std::to_string(N); }
};
using A = Probe<0>;
using B = Probe<1>;
using C = Probe<2>;
using D = Probe<3>;

// Throws from Update, not Tick, so only a walk made by host.Update() sets it off.
class Thrower : public ModuleManager<Thrower> {
 public:
  void Update() override { throw std::runtime_error("broken module"); }
};

class ModuleHost : public ::testing::Test {
 protected:
  void SetUp() override { gJournal.clear(); }
  void TearDown() override {
    // Ends whatever the test left registered; otherwise the next test would find old modules in
    // the host's slots.
    Game::Instance()->Destroy();
    velk::ObjectHeap::FlushFrameEnd();
  }
  Game& host = *Game::Instance();
};

TEST_F(ModuleHost, RegisteringTwiceStartsTwiceButKeepsOneSlot) {
  host.RegisterModuleAndRun(A::Instance());
  host.RegisterModuleAndRun(A::Instance());
  EXPECT_EQ(host.ModuleCount(), 1);
  host.Tick(0.1f);
  EXPECT_EQ(gJournal, (std::vector<std::string>{"m0.start", "m0.start", "m0.tick"}));
}

// The slots start as A, B, C. Unregistering A from its own tick leaves B, C, and the walk goes on
// at slot 1, which is now C.
TEST_F(ModuleHost, UnregisteringDuringAWalkCompactsAtOnce) {
  host.RegisterModuleAndRun(A::Instance());
  host.RegisterModuleAndRun(B::Instance());
  host.RegisterModuleAndRun(C::Instance());
  A::Instance()->onTick = [&] { host.UnRegisterModule(A::Instance()); };
  gJournal.clear();
  host.Tick(0.1f);
  // B moved into A's slot while A ran, so it misses this walk.
  EXPECT_EQ(gJournal, (std::vector<std::string>{"m0.tick", "m0.end", "m2.tick"}));
  gJournal.clear();
  host.Tick(0.1f);
  EXPECT_EQ(gJournal, (std::vector<std::string>{"m1.tick", "m2.tick"}));
}

// B lands in slot 1 while slot 0 is running, so the walk has to see the grown count; B's start
// comes before its first tick.
TEST_F(ModuleHost, AModuleAppendedDuringAWalkRunsInThatWalk) {
  host.RegisterModuleAndRun(A::Instance());
  A::Instance()->onTick = [&] {
    A::Instance()->onTick = nullptr;
    host.RegisterModuleAndRun(B::Instance());
  };
  gJournal.clear();
  host.Tick(0.1f);
  EXPECT_EQ(gJournal, (std::vector<std::string>{"m0.tick", "m1.start", "m1.tick"}));
}

TEST_F(ModuleHost, InsertPutsAModuleInFrontAndMovesTheOtherBehindAll) {
  host.RegisterModuleAndRun(A::Instance());
  host.RegisterModuleAndRun(B::Instance());
  // From A, B the insert gives C, B, A: C takes A's slot and A goes to the end, not one place
  // back.
  host.RegisterModuleInsert(C::Instance(), A::Instance());
  gJournal.clear();
  host.Tick(0.1f);
  EXPECT_EQ(gJournal, (std::vector<std::string>{"m2.tick", "m1.tick", "m0.tick"}));
}

TEST_F(ModuleHost, DestroyEndsInReverseOrderAndTheHostStays) {
  for (IModuel* m :
       std::vector<IModuel*>{A::Instance(), B::Instance(), C::Instance(), D::Instance()}) {
    host.RegisterModuleAndRun(m);
  }
  // Taken before the host ends the modules, so that the instance made later can be told from this
  // one.
  A* oldA = A::Instance();
  gJournal.clear();
  host.Destroy();
  EXPECT_EQ(gJournal, (std::vector<std::string>{"m3.end", "m2.end", "m1.end", "m0.end"}));
  EXPECT_TRUE(host.bInPIE());
  EXPECT_EQ(Game::Instance(), &host);
  // An ended module manager is gone: the next access makes a new, unregistered one.
  EXPECT_NE(A::Instance(), oldA);
  EXPECT_EQ(A::Instance()->index(), -1);
  EXPECT_TRUE(velk::IsNull(oldA));
}

TEST_F(ModuleHost, AThrowingModuleIsLoggedAndTheWalkGoesOn) {
  host.RegisterModuleAndRun(Thrower::Instance());
  host.RegisterModuleAndRun(A::Instance());
  velk::LogCapture log;
  host.Update();
  host.Update();
  // One error for each Update: the exception did not escape the host, and the module stayed
  // registered to throw again.
  EXPECT_EQ(log.Count(velk::LogLevel::Error), 2u);
  EXPECT_TRUE(log.Contains("broken module"));
  EXPECT_TRUE(host.IsRegisterModule<Thrower>());
}

TEST_F(ModuleHost, IsRegisterModuleMatchesTheExactType) {
  host.RegisterModuleAndRun(A::Instance());
  EXPECT_TRUE(host.IsRegisterModule<A>());
  // The base class of A does not count as a match, although the registered object is one.
  EXPECT_FALSE(host.IsRegisterModule<ModuleManager<A>>());
  EXPECT_FALSE(host.IsRegisterModule<B>());
}

TEST_F(ModuleHost, AnOldInstanceEndingLateLeavesTheNewOneInPlace) {
  A* first = A::Instance();
  velk::Ref<A> keep(first);
  first->OnDestroy();
  A* second = A::Instance();
  ASSERT_NE(first, second);
  first->OnDestroy();  // a second end of the old one changes nothing
  // An ending instance may clear the shared pointer only while that pointer still names it.
  EXPECT_EQ(A::TryInstance(), second);
}

class Audio : public MonoSingleton<Audio> {};
class Radio : public MonoSingleton<Radio> {};

TEST(MonoSingletonTest, MadeOnceUnderOneBootRoot) {
  Audio* audio = Audio::Instance();
  EXPECT_EQ(Audio::Instance(), audio);
  Radio* radio = Radio::Instance();
  auto* boot = velk::SceneObject::Find("Boot");
  ASSERT_NE(boot, nullptr);
  EXPECT_EQ(audio->GetSceneObject()->GetName(), "Audio");
  EXPECT_EQ(audio->GetTransform()->GetParent(), boot->GetTransform());
  EXPECT_EQ(radio->GetTransform()->GetParent(), boot->GetTransform());
  audio->DestroySelf();
  // The instance pointer is already cleared here, before the frame-end flush below.
  EXPECT_EQ(Audio::TryInstance(), nullptr);
  EXPECT_NE(Audio::Instance(), audio);
  velk::SceneManager::Reset();
  velk::ObjectHeap::FlushFrameEnd();
}

}  // namespace
