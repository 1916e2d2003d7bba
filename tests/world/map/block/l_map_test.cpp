/*
 * Checks that a block made with an id is enabled at once, while one made without an id stays
 * disabled at -1, and that a MapBody reads its place from the block attached to it.
 */
#include "world/map/block/l_map.h"

#include <gtest/gtest.h>

namespace {

TEST(LMapTest, ABlockMadeWithAnIdIsStartedAndAPooledOneWaitsForItsId) {
  auto block = velk::MakeRef<LMap>(12);
  EXPECT_EQ(block->GetID(), 12);
  EXPECT_TRUE(block->GetIsEnable());
  auto pooled = velk::MakeRef<LMap>();
  EXPECT_EQ(pooled->GetID(), -1);
  EXPECT_FALSE(pooled->GetIsEnable());
}

TEST(LMapTest, ABodyFollowsItsBlockAndKeepsTheLastPlaceItKnew) {
  MapBody body;
  EXPECT_EQ(body.Position(), velk::Vector2(0, 0));
  auto block = velk::MakeRef<LMap>(3);
  body.SetLogicMap(block.Get());
  block->SetCurPosition({140, 0, 20}, false);
  EXPECT_EQ(body.Position(), velk::Vector2(140, 20));
  block->SetCurPosition({60, 0, 100}, false);
  EXPECT_EQ(body.Position(), velk::Vector2(60, 100));
  // Detaching must not reset the body: it still answers (60, 100), the x and z it last read
  // through the block.
  body.SetLogicMap(nullptr);
  EXPECT_EQ(body.Position(), velk::Vector2(60, 100));
  EXPECT_FALSE(body.QuadTreeIgnore());
}

}  // namespace
