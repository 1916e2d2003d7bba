/*
 * Tests the stored quad trees of a map block, from linking the nodes to pooling the bodies. Tree
 * nodes hold body indices, not bodies. Deserialize links the stored nodes of one level and makes
 * the first node its root, while GetBodyByIndex turns an index into a placed copy of a base body,
 * one of the block's own bodies or an empty slot. The last test grows a tree with AddBody instead.
 * Map settings live in a singleton, so the fixture sets them before each test and drops them
 * afterwards.
 */
#include "world/map/trees/map_quad_tree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/log.h"
#include "trees/decoration_tree_builders.h"
#include "world/map/config/map_config_manager.h"

namespace {

using decoration_test::Body;
using decoration_test::Node;
using velk::Rect;
using velk::Ref;
using velk::Vector2;

class MapQuadTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MapConfigManager* config = MapConfigManager::Instance();
    config->SetCurWorldMode(WorldEnum::BigWorld);
    config->SetMapSize({100, 80});
    config->SetWorldSize({250, 200});
  }
  void TearDown() override {
    MapConfigManager::Instance()->OnDestroy();
    velk::ObjectHeap::FlushFrameEnd();
  }

  // One level: a root over (0, 0, 100, 80) split into four leaves; bodies 0 and 1 in A, 2 in C.
  static Ref<MapQuadTree> Block(int mapNum) {
    auto tree = velk::MakeRef<MapQuadTree>();
    tree->MapNum = mapNum;
    tree->MSTBodies = {Body(10, 10, 1), Body(40, 5, 2), Body(90, 70, 3)};
    auto level = velk::MakeRef<MapSTreeLod>();
    // Parent -1 puts nodes 1 to 4 under node 0 in list order, so the order decides the quarter: A
    // is low on both axes, B high in x, C high in both, D high in y.
    level->MapSTreeNodes = {Node(-1, {0, 0, 100, 80}), Node(-1, {0, 0, 50, 40}, {0, 1}),
                            Node(-1, {50, 0, 50, 40}), Node(-1, {50, 40, 50, 40}, {2}),
                            Node(-1, {0, 40, 50, 40})};
    tree->MapSTreeNodeLod = {level};
    return tree;
  }
};

TEST_F(MapQuadTreeTest, OpeningALevelLinksItOnceAndBadLevelsOpenNothing) {
  auto tree = Block(0);
  tree->Deserialize(0);
  ASSERT_FALSE(tree->IsMapTreeRootNull());
  MapSTree* root = tree->GetMapTreeRoot();
  EXPECT_EQ(root->ChildC(), tree->MapSTreeNodeLod[0]->MapSTreeNodes[3].Get());
  tree->Deserialize(0);
  EXPECT_EQ(root->ChildD(), tree->MapSTreeNodeLod[0]->MapSTreeNodes[4].Get());
  EXPECT_TRUE(tree->IsAvaible(0));

  tree->Deserialize(1);  // beyond the stored levels: silent
  EXPECT_TRUE(tree->IsMapTreeRootNull());
  velk::LogCapture log;
  // Level 1 now exists but holds null, which is an error, unlike a level number past the end of
  // the list.
  tree->MapSTreeNodeLod.push_back(nullptr);
  tree->Deserialize(1);
  EXPECT_TRUE(log.Contains("MapQuadTree.Deserialize failed lodId:1", velk::LogLevel::Error));

  // A sixth node under the root is logged with the block id and left out.
  auto crowded = Block(7);
  crowded->MapSTreeNodeLod[0]->MapSTreeNodes.push_back(Node(-1, {}));
  crowded->Deserialize(0);
  EXPECT_TRUE(log.Contains("Deserialize failed:7", velk::LogLevel::Error));
}

TEST_F(MapQuadTreeTest, ResolvingPlacesBodiesAndCopiesBaseBodiesOnce) {
  auto base = Block(0);
  base->MSTBodies[0]->GUIDHash = 291;
  auto block = velk::MakeRef<MapQuadTree>();
  block->MapNum = 23;
  // The base list grows to 40 bodies, so indices 0 to 39 name base bodies and 40 to 45 the block's
  // own six.
  for (int i = 0; i < 40 - 3; ++i)
    base->MSTBodies.push_back(Body(1, 1, 1000u + uint32_t(i)));
  for (int i = 0; i < 6; ++i)
    block->MSTBodies.push_back(Body(2.0f + float(i), 3, 5000u + uint32_t(i)));
  block->SetBaseLayout(base.Get(), true);

  MapSTreeBody* copy = block->GetBodyByIndex(0);
  ASSERT_NE(copy, nullptr);
  // Block 23 lies in column 3, row 2, so the base body at (10, 10) moves to (310, 170). Its tile
  // id is 77 + 42 * 250 = 10577. The block number sits above the low 24 bits of the guid, which
  // keeps copies of one base body apart between blocks.
  EXPECT_EQ(copy->GUIDHash, 23u * (1u << 24) + 291u);
  EXPECT_EQ(copy->Position, Vector2(3 * 100 + 10, 2 * 80 + 10));
  EXPECT_EQ(copy->TileId, int(std::floor(310 * 0.25f) + std::floor(170 * 0.25f) * 250));
  EXPECT_EQ(block->GetBodyByIndex(0), copy);
  EXPECT_NE(copy, base->MSTBodies[0].Get());
  // Past the base list: the block's own bodies.
  EXPECT_EQ(block->GetBodyByIndex(45), block->MSTBodies[5].Get());

  auto slot = Body(7, 7, 9);
  block->MSTEmptyBodies = {Body(0, 0, 6), Body(0, 0, 7), Body(0, 0, 8), slot};
  // Indices from 10000 on name empty bodies. Placed like a base body, this one would move from its
  // local (7, 7) to (307, 167), so (-1, -1) shows that nothing was recomputed.
  slot->Position = {-1, -1};
  EXPECT_EQ(block->GetBodyByIndex(10003), slot.Get());
  EXPECT_EQ(slot->Position, Vector2(-1, -1)) << "empty bodies are returned as stored";

  // Indices that name nothing are logged, not followed.
  velk::LogCapture log;
  EXPECT_EQ(block->GetBodyByIndex(46), nullptr);
  EXPECT_EQ(block->GetBodyByIndex(-3), nullptr);
  EXPECT_EQ(block->GetBodyByIndex(10004), nullptr);
  EXPECT_EQ(log.Count(velk::LogLevel::Error), 3u);

  // The dependent block opens the base's shared nodes.
  block->Deserialize(0);
  EXPECT_EQ(block->GetMapTreeRoot(), base->MapSTreeNodeLod[0]->MapSTreeNodes[0].Get());

  // Only the one copy goes back to the pool, not the block's own bodies. The next request hands
  // out the same object, so a pointer kept past Destroy can end up naming another block's body.
  const int pooled = MapSTreeBodyPool::Count();
  block->Destroy();
  EXPECT_EQ(MapSTreeBodyPool::Count(), pooled + 1);
  EXPECT_TRUE(copy->isUnUse);
  EXPECT_EQ(MapSTreeBodyPool::GetMapSTreeBody().Get(), copy);
  EXPECT_FALSE(copy->isUnUse);
}

TEST_F(MapQuadTreeTest, RectangleQueriesAnswerWholeLeavesLessIgnoredAndFilteredBodies) {
  auto tree = Block(0);
  tree->Deserialize(0);
  tree->MSTEmptyBodies = {Body(12, 12, 77)};
  tree->MSTEmptyBodies[0]->AData.IsEmpty = true;
  tree->MSTEmptyBodies[0]->AData.UserData = "900";
  auto empties = velk::MakeRef<MapSTreeLod>();
  empties->MapSTreeNodes = {Node(-1, {0, 0, 100, 80}, {10000})};
  tree->EMapSTreeNodeLod = empties;

  const std::vector<int32_t>* bodies = nullptr;
  // The rectangle holds only body 0, but its leaf answers body 1 too.
  const auto& guids = tree->GetBodiesAndGuids(Rect(5, 5, 10, 10), bodies, nullptr);
  EXPECT_EQ(*bodies, std::vector<int32_t>({0, 1, 10000}));
  EXPECT_TRUE(guids.Contains(1) && guids.Contains(2) && guids.Contains(77));
  EXPECT_FALSE(guids.Contains(3));

  tree->GetBodyByIndex(1)->SetQuadTreeIgnore(true);
  MapSTree::RectFilter onlyLow = [](const Rect& r) { return r.x < 11; };
  // The filter is given a rectangle for a body: body 0 at x 10 passes, while the slot at x 12 is
  // refused. Body 1 is already out through its ignore flag.
  tree->GetBodiesAndGuids(Rect(5, 5, 10, 10), bodies, &onlyLow);
  EXPECT_EQ(*bodies, std::vector<int32_t>({0}));
  // The index queries leave nobody out.
  EXPECT_EQ(tree->GetBodies(Rect(5, 5, 10, 10)), std::vector<int32_t>({0, 1}));
  EXPECT_EQ(tree->GetBodies(0, Vector2(95, 75), 1), std::vector<int32_t>({2}));

  // Empty-actor slots under a rectangle, tested against their own small square.
  std::vector<std::string> slots;
  // The empty level was assigned after Deserialize(0), so its root is there only because the
  // queries above opened it.
  MapSTree* emptyRoot = tree->EMapSTreeNodeLod->TreeRoot.Get();
  ASSERT_NE(emptyRoot, nullptr);
  emptyRoot->GetEmptyBodies(Rect(11, 11, 2, 2), slots,
                            [&](int32_t index) { return tree->GetBodyByIndex(index); });
  emptyRoot->GetEmptyBodies(Rect(30, 30, 2, 2), slots,
                            [&](int32_t index) { return tree->GetBodyByIndex(index); });
  EXPECT_EQ(slots, std::vector<std::string>({"900"}));
}

TEST_F(MapQuadTreeTest, BuildingSplitsByBodyCountAndSpreadsBoundedBodies) {
  auto tree = velk::MakeRef<MapQuadTree>();
  tree->CreateLodTrees(2, {5, 5}, {64, 64}, 6, 6);
  ASSERT_EQ(tree->MapSTreeNodeLod.size(), 2u);
  MapSTree& root = *tree->MapSTreeNodeLod[0]->MapSTreeNodes[0];
  EXPECT_EQ(root.GetBounds(), Rect(0, 0, 64, 64));
  for (int i = 0; i < 7; ++i)
    tree->MSTBodies.push_back(Body(1.0f + float(i), 1, uint32_t(i)));
  auto resolve = [&](int32_t index) { return tree->MSTBodies[size_t(index)].Get(); };
  for (int i = 0; i < 6; ++i)
    root.AddBody(i, resolve, false, false);
  // Six bodies just reach the limit of 6; a split takes a seventh.
  EXPECT_EQ(root.ChildA(), nullptr);
  root.AddBody(6, resolve, true, false);  // post-processing never splits
  EXPECT_EQ(root.ChildA(), nullptr);
  root.AddBody(6, resolve, false, false);  // already present: not added twice, but now it splits
  ASSERT_NE(root.ChildA(), nullptr);
  EXPECT_EQ(root.Bodies.size(), 0u);
  EXPECT_EQ(root.GetQuadrant({32, 32}), root.ChildA());

  auto wide = Body(0, 0, 99);
  wide->AData.IsUseBounds = true;
  wide->AData.ActorBounds = Rect(20, 20, 30, 30);
  tree->MSTBodies.push_back(wide);
  root.AddBody(7, resolve, false, false);
  // The bounds run from 20 to 50 and cross the middle at 32 on both axes, so index 7 lands in all
  // four quarters, although Position (0, 0) alone belongs to A. A is not compared because the
  // seven low bodies went there too.
  for (MapSTree* leaf : {root.ChildB(), root.ChildC(), root.ChildD()}) {
    EXPECT_EQ(leaf->Bodies, std::vector<int32_t>({7}));
  }
  MapSTreePool::PoolQuadTree(Ref<MapSTree>(root.ChildB()));
  EXPECT_TRUE(root.ChildB()->Bodies.empty());
}

}  // namespace
