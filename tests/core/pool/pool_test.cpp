/*
 * Checks the object pools, the keyed pools built on them, the list scopes and the slot map that
 * gives a walk its order. Test elements report their destruction to globals, so a test can tell
 * which elements a pool dropped and in what order. The pools share a static capacity factor and
 * the game clock, both of which the fixture sets before each test. Returned elements are reused
 * newest first and trimmed oldest first, while handed-out ones are walked by place.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "core/pool/actor_pool.h"
#include "core/pool/pool_base.h"
#include "core/pool/pool_manager.h"
#include "core/pool/pool_scope.h"
#include "core/pool/slot_map.h"
#include "engine/base/clock.h"
#include "engine/base/heap.h"
#include "engine/base/ordered_map.h"

namespace {

int gDestroyed = 0;
// Holds the ids in order of destruction, which is what the teardown order is checked against.
std::vector<int> gDestroyedIds;

class Piece : public IPoolElement {
 public:
  // Records the element before passing on to the engine's Destroy, so an entry means that the pool
  // really let go of it.
  void Destroy() override {
    ++gDestroyed;
    gDestroyedIds.push_back(_id);
    velk::Object::Destroy();
  }
  // A label chosen by the test or passed to a spawn; it is separate from PoolId, which the pool
  // hands out.
  void ID(int id) { _id = id; }
  int ID() const { return _id; }
  void Tick(float) { ++ticks; }
  int ticks = 0;

 private:
  int _id = 0;
};

class OtherPiece : public Piece {};

struct PoolTest : ::testing::Test {
  void SetUp() override {
    gDestroyed = 0;
    gDestroyedIds.clear();
    // Static and shared by all pools, so a test that changes it would otherwise alter the caps in
    // the next one.
    PoolBase::capacity_factor = 1;
    velk::Time::Reset();
    // Every BeginFrame now moves game time on by exactly 1, which makes the deadlines in these
    // tests whole numbers.
    velk::Time::SetFixedStep(1.0f);
  }
  void TearDown() override {
    velk::Time::SetFixedStep(0.0f);
    velk::ObjectHeap::FlushFrameEnd();
  }
  // The references stay with the caller after an element is returned. They turn false once it is
  // destroyed, which is how the tests see what a pool kept.
  std::vector<velk::Ref<Piece>> Spawn(ObjectPoolManager<Piece>& pool, int count) {
    std::vector<velk::Ref<Piece>> out(static_cast<size_t>(count));
    for (auto& piece : out)
      pool.Spwan(piece);
    return out;
  }
};

TEST_F(PoolTest, CapKeepsOneMoreThanItsValueAndFactorScalesIt) {
  ObjectPoolManager<Piece> pool(20);
  auto pieces = Spawn(pool, 22);
  for (auto& piece : pieces)
    pool.Close(piece.Get());
  // A return is kept while the idle count is not above the cap: with a cap of 20 the 21st still
  // fits and the 22nd is destroyed.
  EXPECT_EQ(pool.UnUseCount(), 21);
  EXPECT_EQ(gDestroyed, 1);

  // The cap is multiplied by the factor, so it is 0 here, and by the same rule one element is
  // still kept.
  PoolBase::capacity_factor = 0;
  ObjectPoolManager<Piece> small(20);
  auto two = Spawn(small, 2);
  small.Close(two[0].Get());
  small.Close(two[1].Get());
  EXPECT_EQ(small.UnUseCount(), 1);

  small.Collect(false);  // a cap of 0 trims nothing
  EXPECT_EQ(small.UnUseCount(), 1);

  PoolBase::capacity_factor = -1;
  // Takes the one idle element and makes one more, so the pool has nothing idle when the return
  // below is refused by the negative cap.
  auto three = Spawn(small, 2);
  small.Close(three[0].Get());
  EXPECT_EQ(small.UnUseCount(), 0);  // every return is destroyed
  EXPECT_FALSE(three[0]);
}

TEST_F(PoolTest, ReuseIsLastReturnedFirstAndKeepsIds) {
  ObjectPoolManager<Piece> pool(20);
  auto pieces = Spawn(pool, 3);
  EXPECT_EQ(pieces[2]->PoolId(), 2u);
  for (auto& piece : pieces)
    pool.Close(piece.Get());
  velk::Ref<Piece> back;
  // False means reused, true means newly made. The element keeps the id from its first hand-out.
  EXPECT_FALSE(pool.Spwan(back));
  EXPECT_EQ(back.Get(), pieces[2].Get());
  EXPECT_EQ(back->PoolId(), 2u);
  EXPECT_TRUE(back->IsInUse());
  // Overwriting the reference does not return the earlier element: pieces[2] stays handed out,
  // which is the 1 in the using count below.
  pool.Spwan(back);
  EXPECT_EQ(back.Get(), pieces[1].Get());

  pool.Close(pieces[1].Get());
  pool.Close(pieces[1].Get());  // second return: warned, nothing changes
  EXPECT_EQ(pool.UnUseCount(), 2);
  EXPECT_EQ(pool.UsingCount(), 1);

  ObjectPoolManager<Piece> empty(20);
  velk::Ref<Piece> none;
  // Unlike Spwan, this never makes an element; on an empty pool it fails and counts nothing.
  EXPECT_FALSE(empty.TryOutInstance(none));
  EXPECT_FALSE(none);
  EXPECT_EQ(empty.UsingCount(), 0);
}

TEST_F(PoolTest, HandedOutElementsKeepTheirOrderAndAFreedPlaceIsTakenFirst) {
  ObjectPoolManager<Piece> pool(20);
  auto pieces = Spawn(pool, 3);
  for (int i = 0; i < 3; ++i)
    pieces[size_t(i)]->ID(i);
  auto adopted = velk::MakeRef<Piece>();
  adopted->ID(9);
  // Frees the middle of three places. The adopted element takes that place but gets the next new
  // id, 3, not the freed 1.
  pool.Close(pieces[1].Get());
  pool.CacheInstance(adopted.Get());
  EXPECT_EQ(adopted->PoolId(), 3u);

  // Only an element this pool handed out is taken out, by id or in hand.
  ObjectPoolManager<Piece> other(20);
  auto stranger = Spawn(other, 1);
  // The stranger carries id 0, as pieces[0] does here, so the id alone is not enough: the element
  // itself must be the one this pool handed out.
  EXPECT_FALSE(pool.RemoveInstance(stranger[0].Get()));
  EXPECT_FALSE(pool.RemoveInstance(uint64_t{1})) << "idle, not handed out";
  EXPECT_EQ(pool.RemoveInstance(uint64_t{2}).Get(), pieces[2].Get());
  EXPECT_FALSE(pool.RemoveInstance(pieces[2].Get()));
  EXPECT_EQ(pool.UsingCount(), 2);
  // Comes back into the place its removal freed, so it follows the adopted element in the order
  // below.
  pool.CacheInstance(pieces[2].Get());

  pool.Destroy();
  // Places 0 to 2 hold the elements with ids 0, 9 and 2; the idle element with id 1 goes last.
  EXPECT_EQ(gDestroyedIds, (std::vector<int>{0, 9, 2, 1}))
      << "handed out in place order, then idle";
}

TEST_F(PoolTest, AWarmPoolKeepsItsOrderAndAllocatesNothing) {
  ObjectPoolManager<Piece> pool(4);
  auto pieces = Spawn(pool, 4);
  for (auto& piece : pieces)
    pool.Close(piece.Get());
  // Hand-outs and returns that reuse the links and table nodes of earlier ones.
  Piece* handedOut[3][2] = {};
  // Taken after the pool has been filled once, so only the reuse below is measured.
  const uint64_t before = velk::HeapAllocationCount();
  for (auto& pair : handedOut) {
    velk::Ref<Piece> a;
    velk::Ref<Piece> b;
    pool.Spwan(a);
    pool.Spwan(b);
    pair[0] = a.Get();
    pair[1] = b.Get();
    // Returned in reverse, so that a is on top again and every round hands out the same pair in
    // the same order.
    pool.Close(b.Get());
    pool.Close(a.Get());
  }
  // Read before the expectations run, as these may allocate memory themselves.
  const uint64_t made = velk::HeapAllocationCount() - before;
  if (velk::HeapIsScalable()) EXPECT_EQ(made, 0u);
  for (const auto& pair : handedOut) {
    EXPECT_EQ(pair[0], pieces[3].Get());
    EXPECT_EQ(pair[1], pieces[2].Get());
  }
  EXPECT_EQ(pool.UsingCount(), 0);
  EXPECT_EQ(pool.UnUseCount(), 4);
  // The last returned comes first; a trim takes the oldest, as before the reuse.
  pool.Collect(false);
  // Half of the cap of 4 is 2, so the two oldest returns go.
  EXPECT_FALSE(pieces[0]);
  EXPECT_FALSE(pieces[1]);
  velk::Ref<Piece> first;
  pool.Spwan(first);
  EXPECT_EQ(first.Get(), pieces[3].Get());
  EXPECT_EQ(first->PoolId(), 3u);
}

TEST_F(PoolTest, DeadlinePurgeSparesMarkedElementsButTrimsDoNot) {
  ObjectPoolManager<Piece> pool(50);
  auto pieces = Spawn(pool, 3);
  // A deadline of -1 marks the element: returning it does not overwrite the value with the game
  // time, and the purge passes over it.
  pieces[1]->DeadLine(-1.0f);
  velk::Time::BeginFrame();  // game time 1
  pool.Close(pieces[0].Get());
  pool.Close(pieces[1].Get());
  velk::Time::BeginFrame();  // game time 2
  pool.Close(pieces[2].Get());
  // The return stamped the current game time, so this element is due from time 1 on.
  EXPECT_EQ(pieces[0]->DeadLine(), 1.0f);
  EXPECT_EQ(pieces[1]->DeadLine(), -1.0f);

  pool.CheckDeadLineElement(1.0f);  // equal counts as expired
  EXPECT_EQ(pool.UnUseCount(), 2);
  EXPECT_FALSE(pieces[0]);
  // A limit far beyond every stamp removes pieces[2], stamped 2, and leaves just the marked one.
  pool.CheckDeadLineElement(1000.0f);
  EXPECT_EQ(pool.UnUseCount(), 1);
  EXPECT_TRUE(pieces[1]);
  // A full trim does not look at the mark.
  pool.Collect(true);
  EXPECT_EQ(pool.UnUseCount(), 0);
}

TEST_F(PoolTest, CollectHalfIsHalfTheCapOldestFirst) {
  // The number trimmed depends on the cap, not on how many are idle: 40 idle at a cap of 50 lose
  // 25 and leave 15, while 5 idle lose all they have.
  struct Case {
    int cap, idle, left;
  };
  // A cap of 25 keeps at most 26 idle; half the cap, rounded up, is 13.
  for (Case c : {Case{50, 40, 15}, Case{25, 26, 13}, Case{50, 5, 0}}) {
    ObjectPoolManager<Piece> pool(c.cap);
    auto pieces = Spawn(pool, c.idle);
    for (auto& piece : pieces)
      pool.Close(piece.Get());
    pool.Collect(false);
    EXPECT_EQ(pool.UnUseCount(), c.left) << c.cap << " " << c.idle;
    EXPECT_FALSE(pieces[0]);  // the oldest return goes first
    if (c.left > 0) EXPECT_TRUE(pieces[size_t(c.idle - 1)]);
  }
}

TEST_F(PoolTest, CloseAllUnusedEmptiesEveryPoolAndDestroyResetsIds) {
  ObjectPoolManager<Piece> a(20);
  ObjectPoolManager<Piece> b(20);
  auto fromA = Spawn(a, 3);
  auto fromB = Spawn(b, 3);
  a.Close(fromA[0].Get());
  b.Close(fromB[0].Get());
  b.Close(fromB[1].Get());
  // Called on one pool but works on all registered ones, so b loses its idle elements too.
  // Handed-out elements are left alone.
  a.CloseAllUnused();
  EXPECT_EQ(a.UnUseCount(), 0);
  EXPECT_EQ(b.UnUseCount(), 0);
  EXPECT_EQ(b.UsingCount(), 1);
  EXPECT_TRUE(fromB[2]);

  const size_t registered = PoolBase::RegisteredCount();
  b.Destroy();
  // Destroying a pool also ends the elements it had handed out.
  EXPECT_FALSE(fromB[2]);
  EXPECT_EQ(PoolBase::RegisteredCount(), registered - 1);
  velk::Ref<Piece> fresh;
  // A destroyed pool can be used again and counts its ids from 0.
  EXPECT_TRUE(b.Spwan(fresh));
  EXPECT_EQ(fresh->PoolId(), 0u);
}

TEST_F(PoolTest, KeyedPoolsMoveElementsBetweenKeys) {
  ActorPoolKeyManager<std::string> pools(50);
  velk::Ref<Piece> first;
  // The first spawn under a key makes that key's pool.
  EXPECT_TRUE(pools.Spwan(std::string("tower"), first));
  velk::Ref<Piece> second;
  EXPECT_TRUE(pools.Spwan(std::string("gate"), second));
  ASSERT_NE(pools.FindPool("tower"), nullptr);
  EXPECT_NE(pools.FindPool("tower"), pools.FindPool("gate"));

  // Moving to the same key changes nothing.
  pools.MoveActorPool(std::string("tower"), first.Get(), std::string("tower"));
  EXPECT_EQ(pools.FindPool("tower")->UsingCount(), 1);

  pools.MoveActorPool(std::string("tower"), first.Get(), std::string("wall"));
  ASSERT_NE(pools.FindPool("wall"), nullptr);
  EXPECT_EQ(pools.FindPool("tower")->UsingCount(), 0);
  EXPECT_EQ(first->PoolId(), 0u);  // the new pool's next id
  // After the move the element belongs to "wall", so it has to be returned there, and the next
  // spawn under that key finds it.
  pools.Close("wall", first.Get());
  velk::Ref<Piece> again;
  EXPECT_FALSE(pools.Spwan(std::string("wall"), again));
  EXPECT_EQ(again.Get(), first.Get());

  // An element that the old key's pool did not hand out moves nothing, though it carries the id
  // of one that it did; the new key's pool is made all the same.
  ASSERT_EQ(second->PoolId(), again->PoolId());
  pools.MoveActorPool(std::string("wall"), second.Get(), std::string("keep"));
  EXPECT_EQ(pools.FindPool("wall")->UsingCount(), 1);
  ASSERT_NE(pools.FindPool("keep"), nullptr);
  EXPECT_EQ(pools.FindPool("keep")->UsingCount(), 0);
  EXPECT_EQ(pools.FindPool("gate")->UsingCount(), 1);

  pools.Close("nowhere", second.Get());  // ignored
  EXPECT_TRUE(second->IsInUse());

  velk::Time::BeginFrame();
  pools.Close("gate", second.Get());
  // The return just above stamped the current time, and an equal time counts as expired, so the
  // element goes at once. The purge covers the pools of all keys.
  pools.CheckDeadLineElement(velk::Time::GameTime());
  EXPECT_FALSE(second);
  EXPECT_TRUE(again);  // handed out: untouched

  pools.Destroy();
  EXPECT_FALSE(again);
  EXPECT_EQ(pools.FindPool("wall"), nullptr);
}

TEST_F(PoolTest, ListOrderedPoolsReuseTheLastIdleElement) {
  PoolManager<Piece> pool;
  velk::Ref<Piece> a, b;
  EXPECT_TRUE(pool.Spwan(7, a));
  EXPECT_TRUE(pool.Spwan(8, b));
  pool.Close(a.Get());
  velk::Ref<Piece> reused;
  // The first argument becomes the element's ID, also on reuse: a came in as 7 and is now 9, still
  // in position 0.
  EXPECT_FALSE(pool.Spwan(9, reused));
  EXPECT_EQ(reused.Get(), a.Get());
  EXPECT_EQ(a->ID(), 9);
  EXPECT_EQ(pool.GetElement(0), a.Get());
  pool.Tick(0.1f);
  // One tick for each of the two elements in use; after CloseAll the sum stays at 2, because idle
  // elements are not ticked.
  EXPECT_EQ(a->ticks + b->ticks, 2);
  pool.CloseAll();
  pool.Tick(0.1f);
  EXPECT_EQ(a->ticks + b->ticks, 2);
  EXPECT_EQ(pool.GetElement(pool.GetPoolCount()), nullptr);
  pool.Destroy();
  EXPECT_FALSE(a);

  PoolDicManager<int, Piece> keyed;
  // Asking about a key that was never used gives 0 and null instead of an error.
  EXPECT_EQ(keyed.GetPoolCount(3), 0);
  EXPECT_EQ(keyed.GetElement<Piece>(3, 0), nullptr);
  velk::Ref<OtherPiece> other;
  // The second argument is the key, as the lookup below shows.
  EXPECT_TRUE(keyed.Spwan(1, 3, other));
  EXPECT_EQ(keyed.GetElement<OtherPiece>(3, 0), other.Get());
  keyed.Destroy();
  EXPECT_FALSE(other);
}

TEST_F(PoolTest, ScopesHandBackEmptiedInstances) {
  std::vector<int>* list = nullptr;
  {
    ListPoolScope<int> scope(list);
    list->push_back(4);
  }
  std::vector<int>* again = nullptr;
  ListPoolScope<int> scope(again);
  // The first scope gave its list back on leaving the block, emptied but still the same object,
  // and the second scope picks it up.
  EXPECT_EQ(again, list);
  EXPECT_TRUE(again->empty());
}

TEST(SlotMapTest, KeepsTheOrderOfAnOrderedMapThroughEntriesAndRemovals) {
  // Pools and body tables take "the first N" of these maps: they must walk as the engine's ordered
  // maps do, whose order a freed place taken by the next insertion shapes.
  constexpr int32_t kKeys = 97;
  velk::SlotMap<uint64_t, int32_t> map;
  velk::OrderedMap<uint64_t, int32_t> model;
  // A fixed seed makes every run the same, so a failing step number can be reproduced.
  uint32_t state = 12345;
  const auto next = [&state] {
    state = state * 1664525u + 1013904223u;
    // The low bits of such a generator repeat after short cycles, and the remainders below depend
    // on the low bits, so the lowest eight are dropped.
    return state >> 8;
  };
  for (int32_t step = 0; step < 20000; ++step) {
    // Keys far apart and near each other alike.
    const uint64_t key = (next() % 2 ? uint64_t(1) << 40 : 0) + next() % kKeys;
    // Both maps get the same operation on the same key. With only 194 possible keys, entries are
    // soon overwritten, refused and removed, and freed places are refilled many times.
    switch (next() % 3) {
      case 0:
        map.Set(key, step);
        model.Set(key, step);
        break;
      case 1:
        ASSERT_EQ(map.TryAdd(key, step), model.TryAdd(key, step));
        break;
      default:
        ASSERT_EQ(map.Remove(key), model.Remove(key));
        break;
    }
    ASSERT_EQ(map.Count(), model.Count()) << "step " << step;
    const int32_t* found = map.Find(key);
    const int32_t* expected = model.Find(key);
    ASSERT_EQ(found != nullptr, expected != nullptr) << "step " << step;
    if (found) ASSERT_EQ(*found, *expected);
    // Counts and lookups are compared at every step, the full walk only at every 101st, as it
    // visits all entries.
    if (step % 101 != 0) continue;
    std::vector<std::pair<uint64_t, int32_t>> walked;
    for (const auto& entry : map)
      walked.emplace_back(entry.key, entry.value);
    std::vector<std::pair<uint64_t, int32_t>> ordered;
    for (const auto& entry : model)
      ordered.emplace_back(entry.key, entry.value);
    ASSERT_EQ(walked, ordered) << "step " << step;
  }
  velk::SlotMap<uint64_t, int32_t> moved = std::move(map);
  EXPECT_EQ(moved.Count(), model.Count());
  // The moved-from map must be empty and usable, not merely valid to destroy.
  EXPECT_EQ(map.Count(), 0u);
  EXPECT_FALSE(map.Contains(0));
  map.Set(3, 1);
  EXPECT_EQ(*map.Find(3), 1) << "a moved-from map takes entries again";
}

TEST(SlotMapTest, AWalkSurvivesRemovalsAndEntriesOnTheWay) {
  velk::SlotMap<int32_t, int32_t> map;
  for (int32_t key = 0; key < 10; ++key)
    map.Set(key, key);
  std::vector<int32_t> seen;
  for (const auto& entry : map) {
    seen.push_back(entry.key);
    // Added keys are only noted; acting on them too would keep adding entries.
    if (entry.key >= 10) continue;
    // Removes the next key and adds one, which takes the freed place ahead of the walk.
    map.Remove(entry.key + 1);
    map.Set(100 + entry.key, 0);
  }
  // At key 0 the walk removes 1 and puts 100 in its place, which comes next; then 2 does the same
  // with 3 and 102, and so on.
  EXPECT_EQ(seen, (std::vector<int32_t>{0, 100, 2, 102, 4, 104, 6, 106, 8, 108}));
  // Removes the five added keys and returns their number, leaving 0, 2, 4, 6 and 8.
  EXPECT_EQ(map.RemoveIf([](int32_t key, int32_t) { return key >= 100; }), 5u);
  EXPECT_EQ(map.Count(), 5u);
  map.Clear();
  EXPECT_TRUE(map.Empty());
  EXPECT_TRUE(map.begin() == map.end());
}

}  // namespace
