#include "engine/base/object.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "engine/base/delegate.h"
#include "engine/base/error.h"
#include "engine/base/object_census.h"

namespace velk {
namespace {

struct Probe : Object {
  explicit Probe(int* destroyed = nullptr, int* deleted = nullptr)
      : destroyed(destroyed), deleted(deleted) {}
  ~Probe() override {
    if (deleted) ++*deleted;
  }
  void OnDestroy() override {
    if (destroyed) ++*destroyed;
  }
  int Twice(int x) { return 2 * x; }
  int* destroyed;
  int* deleted;
  Ref<Object> next;
};

TEST(Object, LastReleaseFreesOnlyAtFrameEnd) {
  int deleted = 0;
  Probe* raw;
  {
    Ref<Probe> probe = MakeRef<Probe>(nullptr, &deleted);
    raw = probe.Raw();
  }
  EXPECT_EQ(deleted, 0);
  EXPECT_EQ(raw->deleted, &deleted);  // still whole until the frame ends
  ObjectHeap::FlushFrameEnd();
  EXPECT_EQ(deleted, 1);
}

TEST(Object, ChainsOfReleasesFreeInOneFlush) {
  int deleted = 0;
  {
    auto a = MakeRef<Probe>(nullptr, &deleted);
    a->next = MakeRef<Probe>(nullptr, &deleted);
    static_cast<Probe*>(a->next.Raw())->next = MakeRef<Probe>(nullptr, &deleted);
  }
  ObjectHeap::FlushFrameEnd();
  EXPECT_EQ(deleted, 3);
  EXPECT_EQ(ObjectHeap::PendingCount(), 0u);
}

TEST(Object, TakenUpAgainBeforeFlushIsKept) {
  int deleted = 0;
  Weak<Probe> weak;
  Ref<Probe> revived;
  {
    auto probe = MakeRef<Probe>(nullptr, &deleted);
    weak = probe;
  }
  revived = weak.Lock();
  ObjectHeap::FlushFrameEnd();
  EXPECT_EQ(deleted, 0);
  EXPECT_TRUE(revived);
  revived.Reset();
  ObjectHeap::FlushFrameEnd();
  EXPECT_EQ(deleted, 1);
  EXPECT_FALSE(weak);
}

TEST(Object, DestroyedTestsNullEverywhereAndThrowsOnUse) {
  int destroyed = 0;
  auto probe = MakeRef<Probe>(&destroyed);
  Weak<Probe> weak = probe;
  probe->Destroy();
  probe.Raw()->Destroy();
  EXPECT_EQ(destroyed, 1);
  EXPECT_FALSE(probe);
  EXPECT_FALSE(weak);
  EXPECT_NE(probe.Raw(), nullptr);
  EXPECT_THROW(probe->Twice(1), NullReferenceError);
  EXPECT_THROW(weak->Twice(1), NullReferenceError);
  EXPECT_TRUE(IsNull(probe.Raw()));
}

TEST(Object, SlotReuseDoesNotReviveOldHandles) {
  Weak<Probe> old;
  {
    auto probe = MakeRef<Probe>();
    old = probe;
  }
  ObjectHeap::FlushFrameEnd();
  auto fresh = MakeRef<Probe>();
  EXPECT_FALSE(old);
  EXPECT_FALSE(old == Weak<Probe>(fresh));
}

TEST(Object, AHandleReadsNullWhenItsObjectsSlotAndBlockServeAnother) {
  // The slot is emptied before the object's memory goes, so a stale handle finds an empty slot or
  // the slot's next object, whose generation differs, and never reads the freed block (which the
  // sanitizer builds check), even when the block and the slot serve a new object together.
  ObjectHeap::FlushFrameEnd();
  for (bool destroyFirst : {false, true}) {
    Ref<Probe> probe = MakeRef<Probe>();
    const Weak<Probe> stale = probe;
    const void* block = probe.Raw();
    const uint32_t slot = probe->Handle().slot;
    if (destroyFirst) probe->Destroy();
    probe.Reset();
    ObjectHeap::FlushFrameEnd();
    EXPECT_FALSE(stale);
    // Lowest free slots first: the old one comes back within the few below it.
    std::vector<Ref<Probe>> made;
    while (made.size() < 64 && (made.empty() || made.back()->Handle().slot != slot))
      made.push_back(MakeRef<Probe>());
    const Ref<Probe>& next = made.back();
    ASSERT_EQ(next->Handle().slot, slot);
    EXPECT_FALSE(stale) << (next.Raw() == block ? "same block" : "another block");
    EXPECT_EQ(stale.Get(), nullptr);
    EXPECT_EQ(Weak<Probe>(next).Get(), next.Get());
  }
}

TEST(Object, HandlesOfEveryEarlierHolderOfASlotStayNull) {
  // The lowest free slot comes back at once, so one slot serves object after object; destroyed
  // ones among them stay owned (their slot is not free yet) until they are let go.
  ObjectHeap::FlushFrameEnd();
  std::vector<Weak<Probe>> earlier;
  Ref<Probe> current = MakeRef<Probe>();
  const uint32_t slot = current->Handle().slot;
  for (int i = 0; i < 100; ++i) {
    const Weak<Probe> taken = current;
    if (i % 3 == 0) {
      current->Destroy();
      EXPECT_FALSE(taken);
      EXPECT_TRUE(Weak<Probe>(current.Raw()) == taken);
      // Taken after the end: it must stay null once the slot serves the next object too.
      earlier.push_back(Weak<Probe>(current.Raw()));
    }
    earlier.push_back(taken);
    current.Reset();
    ObjectHeap::FlushFrameEnd();
    current = MakeRef<Probe>();
    ASSERT_EQ(current->Handle().slot, slot);
    EXPECT_EQ(Weak<Probe>(current).Get(), current.Get());
    for (const Weak<Probe>& old : earlier)
      ASSERT_FALSE(old);
  }
}

TEST(Object, FreedSlotsComeBackLowestFirstWhateverTheOrderOfFreeing) {
  // More objects than a chunk of the slot table holds, freed in a scrambled order: the next ones
  // made take the same slots in ascending order, so that objects made one after another have
  // their handles side by side again.
  constexpr size_t kCount = detail::kHandleChunkSize + 4000;
  ObjectHeap::FlushFrameEnd();
  std::vector<Ref<Probe>> probes(kCount);
  for (auto& probe : probes)
    probe = MakeRef<Probe>();
  std::vector<uint32_t> freed;
  for (const auto& probe : probes)
    freed.push_back(probe->Handle().slot);
  std::shuffle(probes.begin(), probes.end(), std::mt19937(7));
  for (auto& probe : probes)
    probe.Reset();
  ObjectHeap::FlushFrameEnd();
  std::sort(freed.begin(), freed.end());
  ASSERT_GT(freed.back() >> detail::kHandleChunkBits, freed.front() >> detail::kHandleChunkBits);

  std::vector<uint32_t> taken;
  for (auto& probe : probes) {
    probe = MakeRef<Probe>();
    taken.push_back(probe->Handle().slot);
  }
  EXPECT_EQ(taken, freed);
}

struct OtherProbe : Probe {};

size_t CensusOf(const std::string& className) {
  const std::vector<ClassCount> counts = CountLiveObjectsByClass();
  const auto found = std::find_if(counts.begin(), counts.end(),
                                  [&](const ClassCount& c) { return c.className == className; });
  return found == counts.end() ? 0 : found->live;
}

TEST(Object, CensusCountsEachMostDerivedClassAndLeavesOutTheDestroyed) {
  ObjectHeap::FlushFrameEnd();
  const size_t before = ObjectHeap::LiveCount();
  std::vector<Ref<Probe>> probes;
  for (int i = 0; i < 3; ++i)
    probes.push_back(MakeRef<Probe>());
  probes.push_back(MakeRef<OtherProbe>());
  probes.push_back(MakeRef<OtherProbe>());
  EXPECT_EQ(CensusOf("velk::(anonymous namespace)::Probe"), 3u);
  EXPECT_EQ(CensusOf("velk::(anonymous namespace)::OtherProbe"), 2u);

  // A destroyed object that is still owned stays in the live count but in no class.
  probes[0]->Destroy();
  EXPECT_EQ(CensusOf("velk::(anonymous namespace)::Probe"), 2u);
  EXPECT_EQ(ObjectHeap::LiveCount(), before + 5);

  const std::vector<ClassCount> counts = CountLiveObjectsByClass();
  EXPECT_TRUE(std::is_sorted(
      counts.begin(), counts.end(),
      [](const ClassCount& a, const ClassCount& b) { return a.className < b.className; }));
  probes.clear();
  ObjectHeap::FlushFrameEnd();
  EXPECT_EQ(CensusOf("velk::(anonymous namespace)::Probe"), 0u);
  EXPECT_EQ(ObjectHeap::LiveCount(), before);
}

/// An object that goes into a holder's list, as a scene object's components do.
struct HeldProbe : Probe {
  HeldProbe() { SpareSlot(); }
};

/// Shows its list to the census, as a scene object shows its components and children.
struct Holder : Object {
  std::vector<Ref<Object>> held;

  void Hold(const Ref<Object>& object) {
    held.push_back(object);
    object->EnterHolder();
  }
  void ListHeld(HeldObjects& into) const override {
    for (const Ref<Object>& object : held)
      into.Add(object.Raw());
  }
};

TEST(Object, HeldObjectsTakeASlotOnlyForAHandleAndTheCensusFindsThemEitherWay) {
  ObjectHeap::FlushFrameEnd();
  auto holder = MakeRef<Holder>();
  auto early = MakeRef<HeldProbe>();
  const Weak<HeldProbe> earlyHandle = early;
  holder->Hold(early);
  std::vector<Ref<HeldProbe>> quiet;
  for (int i = 0; i < 3; ++i) {
    quiet.push_back(MakeRef<HeldProbe>());
    holder->Hold(quiet.back());
  }
  // A nested holder's list is found through it, though it has no slot of its own.
  auto inner = MakeRef<Holder>();
  inner->Hold(MakeRef<HeldProbe>());
  holder->Hold(inner);
  const char* const held = "velk::(anonymous namespace)::HeldProbe";
  EXPECT_EQ(CensusOf(held), 5u);
  EXPECT_EQ(CensusOf("velk::(anonymous namespace)::Holder"), 2u);

  // The handle taken before the object went into the list still reads it; a late one reads its
  // object and, like any other, null once the object is destroyed or freed.
  EXPECT_EQ(earlyHandle.Get(), early.Get());
  const Weak<HeldProbe> late = quiet[0];
  EXPECT_EQ(late.Get(), quiet[0].Get());
  EXPECT_EQ(late, Weak<HeldProbe>(quiet[0]));
  quiet[0]->Destroy();
  EXPECT_FALSE(late);
  EXPECT_EQ(CensusOf(held), 4u);
  // A handle first taken from a destroyed object reads null too.
  EXPECT_FALSE(Weak<HeldProbe>(quiet[0]));

  // Out of the list alive, it takes a slot again and is still counted once.
  quiet[1]->LeaveHolder();
  std::erase(holder->held, Ref<Object>(quiet[1]));
  EXPECT_EQ(CensusOf(held), 4u);
  quiet.clear();
  inner.Reset();
  holder->held.clear();
  ObjectHeap::FlushFrameEnd();
  EXPECT_FALSE(late);
  EXPECT_EQ(CensusOf(held), 1u);
  EXPECT_EQ(earlyHandle.Get(), early.Get());
}

TEST(Delegate, ComparesByTargetAndMethodAndHoldsWeakly) {
  auto probe = MakeRef<Probe>();
  Delegate<int(int)> a(probe.Get(), &Probe::Twice);
  Delegate<int(int)> b(probe.Get(), &Probe::Twice);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a(4), 8);
  probe->Destroy();
  EXPECT_FALSE(a.IsBound());
  EXPECT_EQ(a(4), 0);
}

TEST(Delegate, SurvivesBeingReplacedWhileItRuns) {
  Delegate<void()> slot;
  int runs = 0;
  slot = Delegate<void()>::Closure(nullptr, [&, captured = std::string("kept")] {
    slot = nullptr;  // frees the body that is running
    runs += captured == "kept";
  });
  slot();
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(slot.IsBound());
}

TEST(MulticastDelegate, ChangesDuringACallApplyToTheNext) {
  MulticastDelegate<void()> event;
  int calls = 0;
  Delegate<void()> second = Delegate<void()>::Closure(nullptr, [&] { ++calls; });
  Delegate<void()> first = Delegate<void()>::Closure(nullptr, [&] {
    ++calls;
    event.Remove(second);
  });
  event += first;
  event += second;
  event += second;  // duplicates are allowed
  event();
  EXPECT_EQ(calls, 3);
  event();  // one of the two copies was removed
  EXPECT_EQ(calls, 5);

  // Adding during a call, also from inside a nested one, waits for the next call; a copy of the
  // list goes its own way.
  MulticastDelegate<void()> copy = event;
  int late = 0;
  bool nested = false;
  Delegate<void()> adder = Delegate<void()>::Closure(nullptr, [&] {
    if (!nested) {
      nested = true;
      event();
    }
    event += Delegate<void()>::Closure(nullptr, [&] { ++late; });
  });
  event += adder;
  calls = 0;
  event();
  EXPECT_EQ(calls, 2) << "once outside, once from inside";
  EXPECT_EQ(late, 0);
  EXPECT_EQ(event.Count(), 4u);
  event.Remove(adder);
  event();
  EXPECT_EQ(late, 2);
  EXPECT_EQ(copy.Count(), 1u);
}

}  // namespace
}  // namespace velk
