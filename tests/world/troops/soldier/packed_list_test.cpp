#include "world/troops/soldier/packed_list.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Entry {
  int value = 0;
  void* tag = nullptr;
};

std::vector<int> Values(const PackedList<Entry>& list) {
  std::vector<int> values;
  for (const Entry& entry : list)
    values.push_back(entry.value);
  return values;
}

// Whatever the first room, growing keeps every entry in order, and erasing one keeps the order of
// the others; the list is empty again exactly when its last entry goes.
TEST(PackedListTest, KeepsOrderThroughGrowthAndErasure) {
  struct Case {
    uint32_t firstRoom;
    int count;
    uint32_t erased;
  };
  const Case cases[] = {{1, 1, 0}, {1, 5, 0}, {1, 5, 4}, {2, 3, 1}, {3, 9, 6}, {0, 4, 2}};
  for (const Case& c : cases) {
    PackedList<Entry> list;
    std::vector<int> expected;
    for (int i = 0; i < c.count; ++i) {
      list.push_back({i * 10, nullptr}, c.firstRoom);
      expected.push_back(i * 10);
    }
    EXPECT_EQ(Values(list), expected) << c.firstRoom << " " << c.count;
    list.erase_at(c.erased);
    expected.erase(expected.begin() + c.erased);
    EXPECT_EQ(Values(list), expected) << c.firstRoom << " " << c.count << " " << c.erased;
    EXPECT_EQ(list.empty(), expected.empty());
    while (!list.empty())
      list.erase_at(list.size() - 1);
    EXPECT_EQ(list.size(), 0u);
    EXPECT_EQ(list.begin(), list.end());
  }
}

TEST(PackedListTest, ErasesTheFirstMatchOnlyAndMovesItsBlock) {
  PackedList<Entry> list;
  for (int value : {1, 2, 1, 3})
    list.push_back({value, nullptr});
  EXPECT_FALSE(list.erase_first([](const Entry& e) { return e.value == 7; }));
  EXPECT_TRUE(list.erase_first([](const Entry& e) { return e.value == 1; }));
  EXPECT_EQ(Values(list), (std::vector<int>{2, 1, 3}));
  PackedList<Entry> moved = std::move(list);
  EXPECT_TRUE(list.empty());  // NOLINT(bugprone-use-after-move): what a move leaves is tested
  EXPECT_EQ(Values(moved), (std::vector<int>{2, 1, 3}));
  list = std::move(moved);
  EXPECT_TRUE(moved.empty());  // NOLINT(bugprone-use-after-move): what a move leaves is tested
  EXPECT_EQ(Values(list), (std::vector<int>{2, 1, 3}));
}

}  // namespace
