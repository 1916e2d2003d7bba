/*
 * Pins down what the ordered containers promise about order, errors and changes during a walk. A
 * removal leaves a free slot that later additions fill, newest first, before the table grows at
 * its end, so the walk follows slots and matches insertion order only until a freed slot is
 * refilled. The expected sequences in these tests rest on that rule.
 */
#include "engine/base/ordered_map.h"

#include <algorithm>
#include <string>

#include <gtest/gtest.h>

namespace velk {
namespace {

std::vector<int> KeysInOrder(const OrderedMap<int, std::string>& map) {
  std::vector<int> keys;
  for (const auto& [key, value] : map)
    keys.push_back(key);
  return keys;
}

TEST(OrderedMap, WalksInInsertionOrderAndRefillsFreedSlots) {
  OrderedMap<int, std::string> map;
  for (int key : {50, 10, 40, 20, 30})
    map.Add(key, std::to_string(key));
  EXPECT_EQ(KeysInOrder(map), (std::vector<int>{50, 10, 40, 20, 30}));
  map.Remove(10);
  map.Remove(20);
  // The last freed slot is refilled first.
  map.Add(60, "60");
  map.Add(70, "70");
  // Slots 1 (key 10) and 3 (key 20) were freed in that order, so 60 went to slot 3 and 70 to slot
  // 1; 80 finds none free and goes to the end.
  map.Add(80, "80");
  EXPECT_EQ(KeysInOrder(map), (std::vector<int>{50, 70, 40, 60, 30, 80}));
  map.Set(40, "forty");
  EXPECT_EQ(KeysInOrder(map), (std::vector<int>{50, 70, 40, 60, 30, 80}));
  EXPECT_EQ(map.At(40), "forty");
  EXPECT_EQ(map.Count(), 6u);
}

TEST(OrderedMap, DuplicatesAndMissingKeysAreErrors) {
  OrderedMap<std::string, int> map;
  map.Add("a", 1);
  EXPECT_THROW(map.Add("a", 2), ArgumentError);
  EXPECT_FALSE(map.TryAdd("a", 3));
  EXPECT_EQ(map.At("a"), 1);
  EXPECT_THROW(map.At("b"), KeyError);
  EXPECT_EQ(map.Find("b"), nullptr);
  EXPECT_FALSE(map.Remove("b"));
}

TEST(OrderedMap, ChangesDuringAWalkAreSafe) {
  OrderedMap<int, int> map;
  for (int i = 0; i < 8; ++i)
    map.Add(i, i);
  std::vector<int> seen;
  for (auto& entry : map) {
    // Copied, because the removal below empties the slot that entry refers to while the key is
    // still needed.
    const int key = entry.key;
    seen.push_back(key);
    // Remove the current and the next entry, refill their slots and grow the table.
    map.Remove(key);
    map.Remove(key + 1);
    // Only the original keys add more, otherwise the walk would keep feeding itself. Key 0 adds
    // 1000 to 1019 and key 2 adds 1040 to 1059, so the ranges never overlap and a repeat in seen
    // means an entry was walked twice.
    if (key < 1000) {
      for (int j = 0; j < 20; ++j)
        map.TryAdd(1000 + key * 20 + j, 0);
    }
  }
  std::vector<int> sorted = seen;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "seen twice";
  EXPECT_EQ(seen.front(), 0);
  for (int key : seen)
    EXPECT_TRUE(key >= 1000 || key % 2 == 0) << key;
  // Clearing in the middle of a walk ends it.
  size_t walked = 0;
  for (auto& entry : map) {
    (void)entry;
    ++walked;
    map.Clear();
  }
  EXPECT_EQ(walked, 1u);
  EXPECT_TRUE(map.Empty());
}

TEST(OrderedMap, KeysReaddedAfterRemovalsAndClearsAreFoundByTheirNewNames) {
  OrderedMap<std::string, int> map;
  for (int i = 0; i < 6; ++i)
    map.Add("key" + std::to_string(i), i);
  map.Remove("key1");
  map.Remove("key4");
  map.Add("a much longer key than the one it follows", 40);
  map.Add("key1", 10);
  EXPECT_EQ(map.Find("key4"), nullptr);
  EXPECT_EQ(map.At("key1"), 10);
  EXPECT_EQ(map.At("a much longer key than the one it follows"), 40);
  EXPECT_EQ(map.Count(), 6u);

  const OrderedMap<std::string, int> copy = map;
  map.Clear();
  // key0 was in slot 0 before the clear and now lands in slot 1, so a lookup left over from the
  // old contents would show.
  for (const char* key : {"x", "key0", "y"})
    map.Add(key, 1);
  EXPECT_EQ(map.Count(), 3u);
  EXPECT_EQ(map.Find("key5"), nullptr);
  EXPECT_EQ(copy.At("key5"), 5) << "a copy keeps its own entries";
  EXPECT_EQ(copy.Count(), 6u);
  std::vector<std::string> keys;
  for (const auto& entry : map)
    keys.push_back(entry.key);
  EXPECT_EQ(keys, (std::vector<std::string>{"x", "key0", "y"}));
}

TEST(OrderedSet, KeepsOrderAndFirst) {
  OrderedSet<std::string> set;
  EXPECT_EQ(set.First(), std::nullopt);
  EXPECT_TRUE(set.Add("b"));
  EXPECT_TRUE(set.Add("a"));
  EXPECT_FALSE(set.Add("b"));
  EXPECT_EQ(set.First(), "b");
  set.Remove("b");
  set.Add("c");
  // c took the slot that b left at the front.
  EXPECT_EQ(set.Items(), (std::vector<std::string>{"c", "a"}));
  for (const std::string& item : set)
    set.Remove(item);
  EXPECT_TRUE(set.Empty());
}

}  // namespace
}  // namespace velk
