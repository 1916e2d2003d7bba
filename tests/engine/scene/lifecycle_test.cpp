#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <type_traits>

#include "engine/base/error.h"
#include "engine/base/log.h"
#include "engine/base/object_census.h"
#include "engine/scene/frame_loop.h"
#include "engine/scene/scene_world.h"
#include "engine/scene/transform.h"
#include "scene_fixture.h"

namespace velk::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class Lifecycle : public SceneTest {
 protected:
  Journal journal;
  Probe* Add(SceneObject* object, const char* name) {
    return object->AddComponent<Probe>(name, &journal);
  }
  Journal Take() { return std::exchange(journal, {}); }
};

TEST_F(Lifecycle, CreateRunsInsideAddThenStartAndFramesInOrder) {
  SceneObject* object = SceneObject::Create("hero");
  Add(object, "a");
  EXPECT_THAT(Take(), ElementsAre("a.create", "a.enable"));
  Add(object, "b");
  Frame();
  EXPECT_THAT(Take(), ElementsAre("b.create", "b.enable", "a.start", "b.start", "a.update",
                                  "b.update", "a.late", "b.late"));
  Frame();
  EXPECT_THAT(Take(), ElementsAre("a.update", "b.update", "a.late", "b.late"));
}

TEST_F(Lifecycle, InactiveObjectsAndDisabledComponentsWaitForActivation) {
  SceneObject* parent = SceneObject::Create("parent");
  parent->SetActive(false);
  SceneObject* child = SceneObject::Create("child", parent->GetTransform());
  Probe* a = Add(child, "a");
  EXPECT_THAT(Take(), IsEmpty());

  Probe* b = SceneObject::Create("other")->AddComponent<Probe>("b", &journal);
  b->SetEnabled(false);
  Frame();
  // A disabled component is created but neither enabled nor started.
  EXPECT_THAT(Take(), ElementsAre("b.create", "b.enable", "b.disable"));

  parent->SetActive(true);
  EXPECT_THAT(Take(), ElementsAre("a.create", "a.enable"));
  EXPECT_TRUE(a->IsActiveAndEnabled());
  b->SetEnabled(true);
  Frame();
  EXPECT_THAT(Take(), ElementsAre("b.enable", "a.start", "b.start", "a.update", "b.update",
                                  "a.late", "b.late"));

  parent->SetActive(false);
  EXPECT_THAT(Take(), ElementsAre("a.disable"));
  EXPECT_FALSE(child->IsActiveInHierarchy());
  EXPECT_TRUE(child->GetActiveSelf());
  parent->SetActive(true);
  Frame();
  // Start runs once in a component's life.
  EXPECT_THAT(Take(), ElementsAre("a.enable", "b.update", "a.update", "b.late", "a.late"));
}

TEST_F(Lifecycle, ChangesDuringAWalkTakeEffectSafely) {
  SceneObject* object = SceneObject::Create("o");
  Probe* a = Add(object, "a");
  Probe* b = Add(object, "b");
  Add(SceneObject::Create("p"), "c");
  Frame();
  Take();

  Probe* late = nullptr;
  a->onUpdate = [&](Probe&) {
    b->SetEnabled(false);
    late = Add(object, "d");
  };
  Frame();
  // b misses the frame; d starts only in the next one.
  EXPECT_THAT(Take(), ElementsAre("a.update", "b.disable", "d.create", "d.enable", "c.update",
                                  "a.late", "c.late"));
  a->onUpdate = nullptr;
  b->SetEnabled(true);
  Frame();
  // b started before it was turned off; a component starts once in its life.
  EXPECT_THAT(Take(), ElementsAre("b.enable", "d.start", "a.update", "c.update", "d.update",
                                  "b.update", "a.late", "c.late", "d.late", "b.late"));
  EXPECT_NE(late, nullptr);
}

TEST_F(Lifecycle, DestroyInsideACallback) {
  SceneObject* first = SceneObject::Create("first");
  SceneObject* second = SceneObject::Create("second");
  Probe* a = Add(first, "a");
  Add(second, "b");
  Weak<SceneObject> secondRef = second;
  Frame();
  Take();

  a->onUpdate = [&](Probe&) { second->Destroy(); };
  Frame();
  EXPECT_THAT(Take(), ElementsAre("a.update", "b.disable", "b.destroy", "a.late"));
  EXPECT_FALSE(secondRef);
  EXPECT_THROW(secondRef->GetName(), NullReferenceError);

  // A deferred destroy leaves the object whole until the frame ends.
  Weak<Probe> aRef = a;
  a->onUpdate = [&](Probe& self) {
    self.GetSceneObject()->DestroyLater();
    EXPECT_TRUE(self.GetSceneObject()->IsActiveInHierarchy());
  };
  Frame();
  EXPECT_THAT(Take(), ElementsAre("a.update", "a.late", "a.disable", "a.destroy"));
  EXPECT_FALSE(aRef);
  EXPECT_EQ(SceneManager::GetActiveScene()->RootCount(), 0);
}

TEST_F(Lifecycle, DestroyDuringAWalkOfComponents) {
  // Turning a tree off walks its components; callbacks on the way destroy parts of it.
  SceneObject* root = SceneObject::Create("root");
  SceneObject* child = SceneObject::Create("child", root->GetTransform());
  SceneObject* grandchild = SceneObject::Create("grandchild", child->GetTransform());
  Probe* a = Add(root, "a");
  Probe* b = Add(root, "b");
  Add(child, "c");
  Add(grandchild, "g");
  Weak<Probe> bRef = b;
  Weak<SceneObject> childRef = child;
  Take();

  a->onDisable = [&](Probe&) {
    b->Destroy();
    child->Destroy();
  };
  root->SetActive(false);
  EXPECT_THAT(Take(), ElementsAre("a.disable", "b.disable", "b.destroy", "c.disable", "g.disable",
                                  "g.destroy", "c.destroy"));
  EXPECT_FALSE(bRef);
  EXPECT_FALSE(childRef);
  EXPECT_EQ(root->GetTransform()->ChildCount(), 0);
  EXPECT_EQ(root->GetComponents<Probe>().size(), 1u);

  // A destroy callback that takes its siblings with it.
  SceneObject* crowd = SceneObject::Create("crowd");
  Probe* first = Add(crowd, "x");
  Probe* second = Add(crowd, "y");
  Probe* last = Add(crowd, "z");
  last->onDestroy = [&](Probe&) {
    first->Destroy();
    second->Destroy();
  };
  Take();
  crowd->Destroy();
  EXPECT_THAT(Take(), ElementsAre("x.disable", "y.disable", "z.disable", "z.destroy", "x.destroy",
                                  "y.destroy"));

  // Destroying the object that is being turned on stops the rest of the walk.
  a->onDisable = nullptr;
  a->onEnable = [&](Probe&) { root->Destroy(); };
  root->SetActive(true);
  EXPECT_THAT(Take(), ElementsAre("a.enable", "a.disable", "a.destroy"));
  Frame();
  EXPECT_THAT(Take(), IsEmpty());
}

TEST_F(Lifecycle, ComponentsInTheSlotsOfFreedOnesAreCalledOnceEach) {
  // The frame list names components by their handle slots; new components take the slots that
  // freed ones had, lowest first, while the list may still hold the old entries' places.
  SceneObject* object = SceneObject::Create("crowd");
  std::vector<Probe*> old;
  for (int i = 0; i < 6; ++i)
    old.push_back(Add(object, "old"));
  Frame();
  for (size_t i = 0; i < old.size(); i += 2)
    old[i]->Destroy();
  ObjectHeap::FlushFrameEnd();
  for (int i = 0; i < 3; ++i)
    Add(object, "new");
  Take();
  Frame();
  EXPECT_THAT(Take(),
              ElementsAre("new.start", "new.start", "new.start", "old.update", "old.update",
                          "old.update", "new.update", "new.update", "new.update", "old.late",
                          "old.late", "old.late", "new.late", "new.late", "new.late"));
}

/// Reacts to being turned on and nothing else.
class Quiet : public Component {
 public:
  int enables = 0;

 protected:
  void OnEnable() override { ++enables; }
};

/// Hears the application's end, through a class between it and `Component`.
class QuitHeard : public Component {
 public:
  int quits = 0;

 protected:
  void OnAppQuit() override { ++quits; }
};
class QuitHeardToo : public QuitHeard {};

static_assert(!Component::HasFrameCallbacks<Quiet>());
static_assert(!Component::HasFrameCallbacks<Transform>());
static_assert(Component::HasFrameCallbacks<Probe>());
static_assert(Component::HasFrameCallbacks<QuitHeard>());
static_assert(Component::HasFrameCallbacks<QuitHeardToo>());

TEST_F(Lifecycle, ComponentsThatDoNothingInTheFrameCallbacksStayOutOfTheFrameList) {
  SceneObject* object = SceneObject::Create("figure");
  Quiet* quiet = object->AddComponent<Quiet>();
  QuitHeardToo* hearing = object->AddComponent<QuitHeardToo>();
  Probe* probe = Add(object, "p");
  // Made without `MakeRef`, its class is not known where it is listed: it is listed as before.
  Component* unknown = object->AddComponent(Ref<Component>(new Quiet));
  const detail::SceneWorld& world = detail::SceneWorld::Get();
  EXPECT_FALSE(world.Listed(*quiet));
  EXPECT_TRUE(world.Listed(*hearing));
  EXPECT_TRUE(world.Listed(*probe));
  EXPECT_TRUE(world.Listed(*unknown));

  object->SetActive(false);
  object->SetActive(true);
  EXPECT_EQ(quiet->enables, 2);
  EXPECT_TRUE(quiet->IsActiveAndEnabled());
  Take();
  Frame();
  EXPECT_THAT(Take(), ElementsAre("p.start", "p.update", "p.late"));
  FrameLoop::SendAppQuit();
  EXPECT_EQ(hearing->quits, 1);
}

TEST_F(Lifecycle, AThrowingCallbackIsLoggedAndTheFrameGoesOn) {
  LogCapture log;
  Probe* a = Add(SceneObject::Create("thrower"), "a");
  Add(SceneObject::Create("steady"), "b");
  a->onUpdate = [](Probe&) { throw StateError("broken"); };
  a->onStart = [](Probe&) { throw IndexError("no start"); };
  Frame(2);
  EXPECT_THAT(Take(), ElementsAre("a.create", "a.enable", "b.create", "b.enable", "a.start",
                                  "b.start", "a.update", "b.update", "a.late", "b.late", "a.update",
                                  "b.update", "a.late", "b.late"));
  EXPECT_EQ(log.Count(LogLevel::Error), 3u);
  EXPECT_TRUE(log.Contains("broken", LogLevel::Error));
  EXPECT_TRUE(log.Contains("Update of 'thrower'", LogLevel::Error));

  // A throwing frame hook does not stop the frame either.
  int after = 0;
  FrameLoop::Hook(FramePhase::AfterUpdate).Add(Delegate<void()>::Closure(nullptr, [] {
    throw StateError("hook");
  }));
  FrameLoop::Hook(FramePhase::EndOfFrame).Add(Delegate<void()>::Closure(nullptr, [&] { ++after; }));
  Frame();
  EXPECT_EQ(after, 1);
  EXPECT_TRUE(log.Contains("hook", LogLevel::Error));
}

TEST_F(Lifecycle, CallsThatWouldBreakTheFrameAreRefused) {
  LogCapture log;
  SceneObject* object = SceneObject::Create("o");
  Probe* a = Add(object, "a");
  a->onUpdate = [](Probe&) { FrameLoop::Tick(); };
  a->onLate = [](Probe&) { SceneManager::Reset(); };
  // A dying object takes no new children or components: its teardown would miss them.
  a->onDestroy = [&](Probe& self) { SceneObject::Create("late child", self.GetTransform()); };
  Frame();
  EXPECT_EQ(log.Count(LogLevel::Error), 2u);
  EXPECT_TRUE(log.Contains("inside another one", LogLevel::Error));
  EXPECT_TRUE(log.Contains("cannot be reset inside a frame", LogLevel::Error));
  object->Destroy();
  EXPECT_TRUE(log.Contains("OnDestroy", LogLevel::Error));
  EXPECT_EQ(SceneObject::Find("late child"), nullptr);
}

TEST_F(Lifecycle, ApplicationEventsReachEnabledActiveComponents) {
  Probe* a = Add(SceneObject::Create("a"), "a");
  Probe* b = Add(SceneObject::Create("b"), "b");
  b->SetEnabled(false);
  Take();
  FrameLoop::SendAppPause(true);
  FrameLoop::SendAppPause(false);
  FrameLoop::SendAppQuit();
  EXPECT_THAT(Take(), ElementsAre("a.pause", "a.resume", "a.quit"));
  EXPECT_TRUE(a->IsActiveAndEnabled());
}

TEST_F(Lifecycle, FixedStepsFollowScaledTime) {
  struct Fixed : Component {
    int steps = 0;
    void FixedUpdate() override { ++steps; }
  };
  Fixed* fixed = SceneObject::Create("f")->AddComponent<Fixed>();
  FrameLoop::SetFixedDeltaTime(0.01f);
  Frame(3);  // 0.1 s at 1/30 s a frame
  EXPECT_GE(fixed->steps, 9);
  EXPECT_LE(fixed->steps, 10);
  EXPECT_THROW(FrameLoop::SetFixedDeltaTime(0.0f), ArgumentError);
}

TEST_F(Lifecycle, ComponentsAndTheirReferencesEndWithTheObject) {
  SceneObject* object = SceneObject::Create("o");
  Probe* a = Add(object, "a");
  Ref<Probe> owned(a);
  Weak<Transform> transform = object->GetTransform();
  EXPECT_THROW(object->GetTransform()->Destroy(), StateError);
  EXPECT_THROW(object->GetTransform()->SetEnabled(false), StateError);
  EXPECT_THROW(object->AddComponent(owned), StateError);
  object->Destroy();
  EXPECT_FALSE(owned);
  EXPECT_FALSE(transform);
  EXPECT_EQ(a->GetSceneObject(), nullptr);
  // Ending an object through its base runs the same teardown.
  SceneObject* other = SceneObject::Create("other");
  SceneObject* child = SceneObject::Create("child", other->GetTransform());
  Add(child, "c");
  Weak<SceneObject> childRef = child;
  Take();
  static_cast<Object*>(other)->Destroy();
  EXPECT_THAT(Take(), ElementsAre("c.disable", "c.destroy"));
  EXPECT_FALSE(childRef);
  EXPECT_EQ(SceneObject::Find("other"), nullptr);
  // Memory stays until the owner lets go and the frame ends.
  Frame();
  EXPECT_EQ(owned.Raw(), a);
  owned.Reset();
  const size_t before = ObjectHeap::LiveCount();
  Frame();
  EXPECT_LT(ObjectHeap::LiveCount(), before);
}

/// How many times the census meets each object of class `T` whose name starts with "census".
template <class T>
std::map<const T*, int> CensusMeets() {
  std::map<const T*, int> met;
  ForEachLiveObjectOf<T>([&](T& object) {
    const SceneObject* owner = nullptr;
    if constexpr (std::is_same_v<T, SceneObject>) {
      owner = &object;
    } else {
      owner = object.GetSceneObject();
    }
    if (owner && owner->GetName().starts_with("census")) ++met[&object];
  });
  return met;
}

/// Each object met exactly once, and `count` of them.
template <class T>
::testing::AssertionResult MetOnceEach(size_t count) {
  const auto met = CensusMeets<T>();
  for (const auto& [object, times] : met) {
    if (times != 1) return ::testing::AssertionFailure() << "an object met " << times << " times";
  }
  if (met.size() != count) return ::testing::AssertionFailure() << met.size() << " met";
  return ::testing::AssertionSuccess();
}

TEST_F(Lifecycle, TheCensusMeetsEveryLiveObjectAndComponentOnceWhateverHoldsIt) {
  // Objects and components that give out no weak handle have no slot: the census finds them
  // through the scene's roots and their objects' lists.
  SceneObject* root = SceneObject::Create("census root");
  SceneObject* child = SceneObject::Create("census child", root->GetTransform());
  SceneObject* leaf = SceneObject::Create("census leaf", child->GetTransform());
  for (SceneObject* object : {root, child, leaf})
    Add(object, "p");
  const Weak<Transform> childTransform = child->GetTransform();
  EXPECT_TRUE(MetOnceEach<SceneObject>(3));
  EXPECT_TRUE(MetOnceEach<Transform>(3));
  EXPECT_TRUE(MetOnceEach<Probe>(3));

  // Moves between a parent, the scene's roots, the kept scene's roots and a parent again.
  leaf->GetTransform()->SetParent(nullptr);
  EXPECT_TRUE(MetOnceEach<SceneObject>(3));
  leaf->KeepAcrossSceneLoads();
  EXPECT_TRUE(MetOnceEach<SceneObject>(3));
  leaf->GetTransform()->SetParent(child->GetTransform());
  EXPECT_TRUE(MetOnceEach<SceneObject>(3));
  EXPECT_TRUE(MetOnceEach<Probe>(3));

  // While a tree is torn down, what is not yet destroyed is still met: the leaf goes first.
  size_t objectsInTeardown = 0;
  size_t probesInTeardown = 0;
  leaf->GetComponent<Probe>()->onDestroy = [&](Probe&) {
    objectsInTeardown = CensusMeets<SceneObject>().size();
    probesInTeardown = CensusMeets<Probe>().size();
  };
  SceneObject* other = SceneObject::Create("census other");
  Add(other, "p");
  root->Destroy();
  EXPECT_EQ(objectsInTeardown, 4u);
  EXPECT_EQ(probesInTeardown, 3u) << "the leaf's own probe ends in that callback";
  EXPECT_TRUE(MetOnceEach<SceneObject>(1));
  EXPECT_TRUE(MetOnceEach<Probe>(1));
  EXPECT_FALSE(childTransform);
  SceneManager::Reset();
  EXPECT_TRUE(MetOnceEach<SceneObject>(0));
  EXPECT_TRUE(MetOnceEach<Transform>(0));
}

TEST_F(Lifecycle, TheCensusMeetsObjectsThatNoSceneOrObjectHolds) {
  // A component made and never attached, and a root that outlives its scene: a scene that keeps
  // refilling itself while it is unloaded leaves its last root, which someone still holds.
  const Ref<Probe> loose = MakeRef<Probe>("loose", &journal);
  Ref<SceneObject> survivor;
  std::function<void(Probe&)> refill = [&](Probe&) {
    survivor = Ref<SceneObject>(SceneObject::Create("census survivor"));
    Add(survivor.Get(), "p")->onDestroy = refill;
  };
  Add(SceneObject::Create("census first"), "p")->onDestroy = refill;
  SceneManager::Reset();
  ObjectHeap::FlushFrameEnd();
  ASSERT_TRUE(survivor);
  EXPECT_EQ(survivor->GetScene(), nullptr);
  EXPECT_TRUE(MetOnceEach<SceneObject>(1));
  EXPECT_TRUE(MetOnceEach<Transform>(1));
  size_t probes = 0;
  ForEachLiveObjectOf<Probe>([&](Probe&) { ++probes; });
  EXPECT_EQ(probes, 2u) << "the loose one and the survivor's";
  survivor.Reset();
  ObjectHeap::FlushFrameEnd();
  EXPECT_TRUE(MetOnceEach<SceneObject>(0));
  probes = 0;
  ForEachLiveObjectOf<Probe>([&](Probe&) { ++probes; });
  EXPECT_EQ(probes, 1u) << "a component freed with its object, never destroyed, is gone";
}

TEST_F(Lifecycle, HandlesTakenLateFromComponentsEndWithThemAndStayNullAfterReuse) {
  SceneObject* object = SceneObject::Create("o");
  Ref<Probe> early = MakeRef<Probe>("early", &journal);
  const Weak<Probe> earlyHandle = early;
  object->AddComponent(early);
  Probe* quiet = Add(object, "quiet");
  // Taken after the component went into its object's list, without a slot until now.
  const Weak<Probe> late = quiet;
  const Weak<Transform> transform = object->GetTransform();
  EXPECT_EQ(earlyHandle.Get(), early.Get());
  EXPECT_EQ(late.Get(), quiet);
  EXPECT_EQ(transform.Get(), object->GetTransform());
  object->Destroy();
  EXPECT_FALSE(earlyHandle);
  EXPECT_FALSE(late);
  EXPECT_FALSE(transform);
  EXPECT_EQ(early.Raw()->GetSceneObject(), nullptr);
  early.Reset();
  Frame();
  // The freed components' slots and blocks serve new ones, each observed weakly.
  std::vector<Weak<Probe>> fresh;
  for (int i = 0; i < 64; ++i)
    fresh.emplace_back(Add(SceneObject::Create("n"), "n"));
  EXPECT_FALSE(earlyHandle);
  EXPECT_FALSE(late);
  EXPECT_FALSE(transform);
  for (const Weak<Probe>& handle : fresh)
    EXPECT_TRUE(handle);
}

TEST(FramePacerTest, WaitsOutTheRestOfEachFrameAndGoesOnAtOnceWhenBehind) {
  FramePacer pacer;
  // At 10 frames a second: the frame that ends at `now` waits for the one after it.
  const struct {
    double now;
    double wait;
  } steps[] = {
      {0.03, 0.10},  // the first frame counts from its own end
      {0.16, 0.07},
      {0.40, 0.00},  // too slow: no wait, and the count starts again here
      {0.43, 0.07},
  };
  for (const auto& step : steps)
    EXPECT_NEAR(pacer.WaitSeconds(step.now, 10), step.wait, 1e-9);
  EXPECT_EQ(pacer.WaitSeconds(0.5, 0), 0.0) << "no target: no wait";
  EXPECT_NEAR(pacer.WaitSeconds(0.6, 10), 0.1, 1e-9) << "a new target counts afresh";
}

}  // namespace
}  // namespace velk::test
