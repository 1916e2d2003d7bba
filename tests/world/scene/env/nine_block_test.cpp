/*
 * Checks a grid of three by three blocks that follows a view port. InitRect lays the blocks with
 * the view port as the centre one, and CheckUpdateRect shifts the grid by a block when the view's
 * centre has left the centre block, taking the blocks' actors along. Rectangles are given as
 * lowest corner and size, with y growing upwards. Overlap queries split the nine blocks into those
 * hit and the others.
 */
#include "world/scene/env/nine_block.h"

#include <gtest/gtest.h>

#include "engine/base/object.h"
#include "world/actors/base/actor.h"

namespace {

using BlockType = NineBlock::BlockType;

ViewPort Port(velk::Vector2 center, velk::Vector2 size) {
  ViewPort view;
  view.SetCenter(center);
  view.SetSize(size);
  return view;
}

TEST(NineBlockTest, TheGridIsLaidAroundTheViewPort) {
  NineBlock grid;
  grid.InitRect(Port({0, 0}, {10, 10}));
  EXPECT_EQ(grid.GetBlock(BlockType::Center).BlockReck, velk::Rect(-5, -5, 10, 10));
  EXPECT_EQ(grid.GetBlock(BlockType::RightTop).BlockReck.Center(), velk::Vector2(10, 10));
  EXPECT_EQ(grid.GetBlock(BlockType::Bottom).BlockReck.Center(), velk::Vector2(0, -10));
  EXPECT_EQ(grid.GetBlock(BlockType::Top).Tag, "Top");
}

TEST(NineBlockTest, TheGridShiftsWhenTheCentreLeavesItsBlock) {
  NineBlock grid;
  grid.InitRect(Port({0, 0}, {10, 10}));
  auto actor = velk::MakeRef<Actor>();
  // The actor list of a block is empty until it is emplaced, so a block's list has to be tested
  // before it is read.
  grid.GetBlock(BlockType::Right).Actors.emplace({actor});

  // The centre block spans x from -5 to 5. Its left edge belongs to it and its right edge does
  // not, so -5 stays while 5, tried next, shifts the grid.
  grid.CheckUpdateRect(Port({-5, 0}, {10, 10}));
  EXPECT_EQ(grid.GetBlock(BlockType::Center).BlockReck.Center(), velk::Vector2(0, 0))
      << "the left edge stays in the centre";
  grid.CheckUpdateRect(Port({5, 0}, {10, 10}));
  EXPECT_EQ(grid.GetChangeType(), BlockType::Right);
  EXPECT_EQ(grid.GetBlock(BlockType::Center).BlockReck.Center(), velk::Vector2(10, 0));
  ASSERT_TRUE(grid.GetBlock(BlockType::Center).Actors);
  EXPECT_EQ(grid.GetBlock(BlockType::Center).Actors->front(), actor) << "the actors move along";
  EXPECT_EQ(grid.GetBlock(BlockType::Right).BlockReck.Center(), velk::Vector2(20, 0));
  // Measured from the new centre (10, 0), the left top block lies one block of 10 back and one up,
  // at (0, 10).
  EXPECT_EQ(grid.GetBlock(BlockType::LeftTop).BlockReck.Center(), velk::Vector2(0, 10));

  // The centre block now spans x 5 to 15 and y -5 to 5; (16, 6) is past both limits, so one call
  // shifts the grid diagonally.
  grid.CheckUpdateRect(Port({16, 6}, {10, 10}));
  EXPECT_EQ(grid.GetChangeType(), BlockType::RightTop);
  EXPECT_EQ(grid.GetBlock(BlockType::Center).BlockReck.Center(), velk::Vector2(20, 10));
  EXPECT_EQ(grid.GetBlock(BlockType::LeftBottom).BlockReck.Center(), velk::Vector2(10, 0));
  EXPECT_EQ(grid.GetBlock(BlockType::RightTop).BlockReck.Center(), velk::Vector2(30, 20));

  grid.CheckUpdateRect(Port({500, 500}, {4, 4}));
  // The centre block had its lowest corner at (15, 5) and keeps it; only its side goes from 10 to
  // 4.
  EXPECT_EQ(grid.GetBlock(BlockType::Center).BlockReck, velk::Rect(15, 5, 4, 4))
      << "beyond the grid only the sizes change";
  grid.Destroy();
  // The test still holds its reference, yet it reads as false once the object has been destroyed.
  EXPECT_FALSE(actor) << "destroyed with its block";
  velk::ObjectHeap::FlushFrameEnd();
}

TEST(NineBlockTest, OverlapsAreStrict) {
  NineBlock grid;
  grid.InitRect(Port({0, 0}, {10, 10}));
  std::vector<Block*> others;
  // The rectangle starts at x = 5, on the centre block's right edge, and at y = -5, on the edge
  // shared with the block below. Touching those edges is no overlap, which leaves one block hit
  // and eight in the other list.
  const auto touching = grid.GetOverLapBlock(velk::Rect(5, -5, 2, 2), others);
  ASSERT_EQ(touching.size(), 1u);
  EXPECT_EQ(touching[0]->Tag, "Right");
  EXPECT_EQ(others.size(), 8u);
}

}  // namespace
