// Shared lists: copies read one array until one is written, and a pool hands a list the array of
// an equal one only while some list still holds it and its items are still the ones it listed.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "engine/reflect/shared_list.h"

namespace velk {
namespace {

using List = SharedList<int>;
using Pool = SharedListPool<int, std::hash<int>, std::equal_to<int>>;

TEST(SharedListTest, CopiesShareUntilOneIsWritten) {
  List first(std::vector<int>{1, 2, 3});
  List second = first;
  List third;
  third = second;
  EXPECT_TRUE(first.SharesWith(second));
  EXPECT_TRUE(first.SharesWith(third));

  second.Edit()[0] = 9;
  EXPECT_FALSE(second.SharesWith(first));
  EXPECT_EQ(second.Items(), (std::vector<int>{9, 2, 3}));
  EXPECT_EQ(first.Items(), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(third.Items(), (std::vector<int>{1, 2, 3}));

  // The last holder of an array writes it in place; the others still read theirs.
  first = List();
  third.resize(1);
  EXPECT_EQ(third.Items(), (std::vector<int>{1}));
  List moved = std::move(third);
  EXPECT_TRUE(third.empty());
  EXPECT_EQ(moved.size(), 1u);
  moved.clear();
  EXPECT_TRUE(moved.empty());
  EXPECT_EQ(moved.begin(), moved.end());
}

TEST(SharedListTest, PoolSharesOnlyLiveArraysWithTheItemsTheyWereListedWith) {
  Pool pool;
  auto a = std::make_unique<List>(std::vector<int>{1, 2});
  List b(std::vector<int>{1, 2});
  List other(std::vector<int>{2, 1});
  pool.Share(*a);
  pool.Share(b);
  pool.Share(other);
  EXPECT_TRUE(a->SharesWith(b));
  EXPECT_FALSE(a->SharesWith(other));
  EXPECT_EQ(pool.ListedCount(), 2u);

  // Every holder of the shared array gone: it leaves the pool, and a new equal list lists its own.
  a.reset();
  b = List();
  EXPECT_EQ(pool.ListedCount(), 1u);
  List c(std::vector<int>{1, 2});
  pool.Share(c);
  EXPECT_EQ(c.Items(), (std::vector<int>{1, 2}));
  EXPECT_EQ(pool.ListedCount(), 2u);

  // Written in place by its only holder, an array no longer answers for its old items.
  c.Edit()[0] = 7;
  EXPECT_EQ(pool.ListedCount(), 1u);
  List d(std::vector<int>{1, 2});
  pool.Share(d);
  EXPECT_FALSE(d.SharesWith(c));
  EXPECT_EQ(d.Items(), (std::vector<int>{1, 2}));
  EXPECT_EQ(c.Items(), (std::vector<int>{7, 2}));
}

TEST(SharedListTest, ListsOutliveTheirPool) {
  List kept(std::vector<int>{4, 5});
  {
    Pool pool;
    pool.Share(kept);
    List copy(std::vector<int>{4, 5});
    pool.Share(copy);
    EXPECT_TRUE(copy.SharesWith(kept));
  }
  kept.Edit().push_back(6);
  EXPECT_EQ(kept.Items(), (std::vector<int>{4, 5, 6}));
  kept.clear();
}

TEST(SharedListTest, ArraysMadeAndLetGoInAnyOrderKeepTheirItems) {
  // Lists name their arrays by number, and the numbers of arrays let go are given out again.
  std::vector<List> lists;
  for (int i = 0; i < 150; ++i)
    lists.emplace_back(std::vector<int>{i, -i});
  for (size_t i = 0; i < lists.size(); i += 2)
    lists[i].clear();
  for (int i = 0; i < 100; ++i)
    lists.emplace_back(std::vector<int>{1000 + i});
  List copy = lists[1];
  lists[1].Edit()[0] = 77;
  for (size_t i = 0; i < 150; ++i) {
    const int n = static_cast<int>(i);
    if (i == 1) {
      EXPECT_EQ(lists[i].Items(), (std::vector<int>{77, -1}));
    } else if (i % 2 == 0) {
      EXPECT_TRUE(lists[i].empty()) << i;
    } else {
      EXPECT_EQ(lists[i].Items(), (std::vector<int>{n, -n})) << i;
    }
  }
  for (int i = 0; i < 100; ++i)
    EXPECT_EQ(lists[150 + i].Items(), (std::vector<int>{1000 + i})) << i;
  EXPECT_EQ(copy.Items(), (std::vector<int>{1, -1}));
}

}  // namespace
}  // namespace velk
