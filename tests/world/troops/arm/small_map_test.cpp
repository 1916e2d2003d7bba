#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "world/troops/arm/small_map.h"

namespace {

// Walks in key order whatever the order of entry, as the tree map it stands for.
TEST(SmallMapTest, KeepsKeyOrderThroughEntriesAndRemovals) {
  SmallMap<int, std::string> map;
  for (int key : {5, 1, 3, 1})
    map[key] += std::to_string(key);
  EXPECT_TRUE(map.contains(3));
  EXPECT_FALSE(map.contains(2));
  map.erase(map.find(3));
  EXPECT_EQ(map.find(3), map.end());
  std::vector<std::pair<int, std::string>> walked(map.begin(), map.end());
  EXPECT_EQ(walked, (std::vector<std::pair<int, std::string>>{{1, "11"}, {5, "5"}}));
  map.clear();
  EXPECT_TRUE(map.empty());
  map[2] = "two";
  EXPECT_EQ(map.size(), 1u);
}

}  // namespace
