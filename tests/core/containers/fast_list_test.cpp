/*
 * Checks three slot-based containers by the slot numbers they hand out and the order in which they
 * reuse them. FastList stores each member's position in the member itself and queues freed slots,
 * IndexedSet fills a gap with its last item, and DataPtrArray gives out handles to records in an
 * array that can move. The tests follow one slot through adding, freeing and reuse, because
 * callers hold these numbers and handles between calls.
 */
#include "core/containers/fast_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/containers/data_ptr_array.h"
#include "core/containers/indexed_set.h"

namespace com::VELK::FastGeneric {
namespace {

struct Item : IndexObj {
  explicit Item(char n) : name(n) {}
  char name;
};

// Draws the slots as text with a dot for each empty one, so "A.CD" means slot 1 is vacant. It runs
// to ArrayCount, which includes vacant slots, while Count covers members only.
std::string Walk(const FastList<Item>& list) {
  std::string out;
  for (int i = 0; i < list.ArrayCount(); ++i)
    out += list[i] ? list[i]->name : '.';
  return out;
}

struct FastListTest : ::testing::Test {
  velk::Ref<Item> refs[5] = {velk::MakeRef<Item>('A'), velk::MakeRef<Item>('B'),
                             velk::MakeRef<Item>('C'), velk::MakeRef<Item>('D'),
                             velk::MakeRef<Item>('E')};
  // These references bind to objects owned by refs, so refs must stay declared before them:
  // members are initialized in declaration order.
  Item &a = *refs[0], &b = *refs[1], &c = *refs[2], &d = *refs[3], &e = *refs[4];
  FastList<Item> list{4};
};

TEST_F(FastListTest, RemovedSlotIsReusedFirstInFirstOut) {
  list.Add(&a);
  list.Add(&b);
  list.Add(&c);
  list.Remove(&b);
  EXPECT_EQ(b.index(), -1);
  EXPECT_FALSE(list.Contains(&b));
  // Slot 1, freed by b, is taken before the list grows, so d lands between a and c.
  list.Add(&d);
  EXPECT_EQ(d.index(), 1);
  EXPECT_EQ(Walk(list), "ADC");
  EXPECT_EQ(list.Count(), 3);
}

TEST_F(FastListTest, ForceAddAppendsAndLeavesTheQueuedSlot) {
  list.Add(&a);
  list.Add(&b);
  list.Add(&c);
  list.Remove(&b);
  // Passing true appends at the end even though slot 1 is waiting. That slot stays queued, and the
  // next ordinary Add takes it.
  list.Add(&d, true);
  EXPECT_EQ(d.index(), 3);
  EXPECT_EQ(Walk(list), "A.CD");
  list.Add(&e);
  EXPECT_EQ(e.index(), 1);
}

TEST_F(FastListTest, AddingAMemberAgainIsIgnored) {
  list.Add(&a);
  list.Add(&a);
  list.Add(&a, true);
  EXPECT_EQ(list.ArrayCount(), 1);
  EXPECT_EQ(list.Count(), 1);
}

TEST_F(FastListTest, TightMovesLiveObjectsDownInOrder) {
  for (Item* item : {&a, &b, &c, &d, &e})
    list.Add(item);
  list.Remove(&c);
  // Slot 2 is empty, so D moves from 3 to 2 and E from 4 to 3, and their stored indexes must
  // follow. The array keeps its five slots; the vacancy is now slot 4, which the next Add
  // receives.
  list.Tight();
  EXPECT_EQ(Walk(list), "ABDE.");
  EXPECT_EQ(d.index(), 2);
  EXPECT_EQ(e.index(), 3);
  auto f = velk::MakeRef<Item>('F');
  list.Add(f.Get());
  EXPECT_EQ(f->index(), 4);
  EXPECT_EQ(list.ArrayCount(), 5);
}

TEST_F(FastListTest, TightWithOnlyATailGapKeepsTheQueue) {
  list.Add(&a);
  list.Add(&b);
  list.Add(&c);
  list.Remove(&c);
  // No live object sits behind slot 2, so nothing moves and the slot must stay queued exactly
  // once.
  list.Tight();
  EXPECT_EQ(Walk(list), "AB.");
  ASSERT_EQ(list.RecycledSlots().size(), 1u);
  EXPECT_EQ(list.RecycledSlots().front(), 2);
}

TEST_F(FastListTest, ADestroyedMemberReadsAsEmptyAndKeepsItsSlot) {
  list.Add(&a);
  list.Add(&b);
  list.Add(&c);
  // Destroying is not removing: the slot reads as null but isn't free, so Tight may not close it
  // until Remove is called. The Ref in refs keeps b's memory valid for that later call.
  b.Destroy();
  EXPECT_EQ(Walk(list), "A.C");
  list.Tight();
  EXPECT_EQ(Walk(list), "A.C");  // still a member until removed
  list.Remove(&b);
  list.Tight();
  EXPECT_EQ(Walk(list), "AC.");
  EXPECT_EQ(list.Count(), 2);
}

TEST_F(FastListTest, RemovingANonMemberThrowsAndChangesNothing) {
  list.Add(&a);
  EXPECT_THROW(list.Remove(&b), velk::IndexError);
  EXPECT_EQ(list.Count(), 1);
  EXPECT_TRUE(list.RecycledSlots().empty());
}

TEST_F(FastListTest, ClearForgetsEverySlot) {
  list.Add(&a);
  list.Add(&b);
  list.Clear();
  EXPECT_EQ(list.ArrayCount(), 0);
  EXPECT_EQ(list.Count(), 0);
  // Positions outside the list, including -1, read as null instead of failing.
  for (int i = -1; i < 3; ++i)
    EXPECT_EQ(list[i], nullptr);
}

TEST(IndexedSet, RemovalMovesTheLastItemIntoTheGap) {
  IndexedSet<std::string> set;
  set.Add("A");
  set.Add("B");
  set.Add("C");
  // C moves from the last position into slot 0 while B stays put, so positions held by callers are
  // not stable across a removal.
  EXPECT_TRUE(set.Remove("A"));
  EXPECT_EQ(set[0], "C");
  EXPECT_EQ(set[1], "B");
  EXPECT_EQ(set.IndexOf("C"), 0);
  EXPECT_EQ(set.IndexOf("A"), -1);
  EXPECT_FALSE(set.Remove("A"));
}

TEST(IndexedSet, SettingAPositionRemapsIt) {
  IndexedSet<std::string> set;
  set.Add("A");
  set.Add("B");
  // Overwriting position 1 must also drop B from the lookup; otherwise IndexOf would still find
  // it.
  set.Set(1, "X");
  EXPECT_EQ(set.IndexOf("X"), 1);
  EXPECT_FALSE(set.Contains("B"));
  // A value present elsewhere would break the one-position-per-item rule.
  EXPECT_THROW(set.Set(0, "X"), velk::KeyError);
}

TEST(IndexedSet, DuplicatesInsertionAndEnumerationAreRefused) {
  IndexedSet<int> set;
  set.Add(1);
  EXPECT_THROW(set.Add(1), velk::KeyError);
  EXPECT_FALSE(set.AddUnique(1));
  EXPECT_TRUE(set.AddUnique(2));
  try {
    set.Insert(0, 3);
    FAIL();
  } catch (const std::logic_error& error) {
    EXPECT_STREQ(error.what(),
                 "Random Insertion is semantically invalid, since this structure does not "
                 "guarantee ordering.");
  }
  EXPECT_THROW(set.GetEnumerator(), std::logic_error);
  int copy[3] = {};
  // Copying starts at index 1 of the target, so two items need room for three elements.
  set.CopyTo(copy, 1);
  EXPECT_EQ(copy[1], 1);
  EXPECT_EQ(copy[2], 2);
}

struct Record {
  int value;
};

struct RecordPtr : DataPtr {
  Record* Get() const { return static_cast<Record*>(rawPtr); }
};

struct Records : DataPtrArray<Record> {
  using DataPtrArray::DataPtrArray;
  // Recomputes the address from the slot number, which stays valid when the array is reallocated,
  // whereas the old raw pointer does not.
  void ResetPtr(DataPtr& handle) override {
    handle.SetDataPtr(&GetDataArray()[static_cast<size_t>(handle.index())]);
  }
  // Each handle has to be a RecordPtr, because the tests cast DataPtr down to it without a check.
  velk::Ref<DataPtr> MakePtrObj() override { return velk::MakeRef<RecordPtr>(); }
};

TEST(DataPtrArray, FreeSlotsAreHandedOutOldestFirst) {
  Records records(4);
  auto h0 = records.SpawnDataPtr();
  auto h1 = records.SpawnDataPtr();
  EXPECT_EQ(h0->index(), 0);
  EXPECT_EQ(h1->index(), 1);
  // Slot 0 joins the queue behind the unused 2 and 3, so the next three spawns return 2, 3 and 0.
  records.RestorDataPtr(*h0);
  EXPECT_EQ(records.SpawnDataPtr()->index(), 2);
  EXPECT_EQ(records.SpawnDataPtr()->index(), 3);
  EXPECT_EQ(records.SpawnDataPtr()->index(), 0);
  // The temporary Refs above are gone, yet their slots still count: a slot is given back by
  // RestorDataPtr, not by dropping the Ref.
  EXPECT_EQ(records.Count(), 4);
}

TEST(DataPtrArray, GrowthKeepsRecordsAndRepointsHandles) {
  Records records(4);
  velk::Ref<DataPtr> handles[4];
  for (int i = 0; i < 4; ++i) {
    handles[i] = records.SpawnDataPtr();
    static_cast<RecordPtr&>(*handles[i]).Get()->value = 10 + i;
  }
  void* before = handles[0]->RawPtr();
  // All four slots are taken, so this spawn grows the array to 8 and moves it. Existing handles
  // keep their index but must point into the new storage.
  auto fifth = records.SpawnDataPtr();
  EXPECT_EQ(records.Capacity(), 8);
  EXPECT_EQ(fifth->index(), 4);
  EXPECT_NE(handles[0]->RawPtr(), before);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(handles[i]->index(), i);
    EXPECT_EQ(static_cast<RecordPtr&>(*handles[i]).Get()->value, 10 + i);
    EXPECT_EQ(handles[i]->RawPtr(), &records.GetDataArray()[static_cast<size_t>(i)]);
  }
}

TEST(DataPtrArray, SharedHandleFreesOnItsLastRelease) {
  Records records(2);
  auto handle = records.SpawnDataPtr();
  // The extra reference means two releases are needed: the first leaves Count at 1 and the second
  // brings it to 0.
  handle->IncRef();
  records.RestorDataPtr(*handle);
  EXPECT_EQ(records.Count(), 1);
  records.RestorDataPtr(*handle);
  EXPECT_EQ(records.Count(), 0);
  // A further release of the freed handle must not queue its slot twice.
  records.RestorDataPtr(*handle);
  EXPECT_EQ(records.SpawnDataPtr()->index(), 1);
  EXPECT_EQ(records.SpawnDataPtr()->index(), 0);
  EXPECT_EQ(records.Count(), 2);
}

TEST(DataPtrArray, GrowthStopsAtTheLargestSlotNumber) {
  Records records(20000);
  std::vector<velk::Ref<DataPtr>> handles;
  for (int i = 0; i < kMaxDataPtrSlots; ++i)
    handles.push_back(records.SpawnDataPtr());
  // Growth ends exactly at the limit. Slots count from 0, so the last is one below it, and a full
  // array throws until a slot is released.
  EXPECT_EQ(records.Capacity(), kMaxDataPtrSlots);
  EXPECT_EQ(handles.back()->index(), kMaxDataPtrSlots - 1);
  EXPECT_THROW(records.SpawnDataPtr(), velk::StateError);
  records.RestorDataPtr(*handles[5]);
  EXPECT_EQ(records.SpawnDataPtr()->index(), 5);
}

TEST(DataPtrArray, ClearAndZeroCapacity) {
  Records records(3);
  records.SpawnDataPtr();
  records.SpawnDataPtr();
  // Clear also resets the queue, so numbering restarts at 0 instead of going on with slot 2.
  records.Clear();
  EXPECT_EQ(records.Count(), 0);
  EXPECT_EQ(records.SpawnDataPtr()->index(), 0);
  EXPECT_EQ(records.SpawnDataPtr()->index(), 1);
  Records empty(0);
  EXPECT_THROW(empty.SpawnDataPtr(), velk::StateError);
}

}  // namespace
}  // namespace com::VELK::FastGeneric
