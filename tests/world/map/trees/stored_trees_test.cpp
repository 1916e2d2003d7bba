/*
 * Tests the trees and lookups that are loaded as flat lists and made usable at run time.
 * Deserialize links stored nodes through their parent indices and returns the root, or hands back
 * a tree that was built with CreateTree. The block tree keeps its node list after linking, while
 * the trigger tree empties it and holds on to the root alone. The actor block builds a map of
 * pointers into its own stored lists.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/content/data_asset.h"
#include "world/map/trees/map_actor_block.h"
#include "world/map/trees/map_block_quad_tree.h"
#include "world/map/trees/map_trigger_quad_tree.h"

namespace {

using velk::Rect;
using velk::Ref;
using velk::Vector2;

template <class Node>
Ref<Node> Stored(int parentIdx, Rect bounds = {}) {
  auto node = velk::MakeRef<Node>();
  node->ParentIdx = parentIdx;
  node->Bounds = bounds;
  return node;
}

class StoredTreesTest : public ::testing::Test {
 protected:
  void TearDown() override { velk::ObjectHeap::FlushFrameEnd(); }
};

TEST_F(StoredTreesTest, LinkingFillsChildSlotsInListOrderAndLeavesBadNodesOut) {
  MapBlockQuadTree asset;
  EXPECT_EQ(asset.Deserialize(), nullptr);
  auto& nodes = asset.GetAllTreeNodes();
  // Node 0 is the root whatever its parent index says: it names itself here without an error. The
  // five nodes with -1 go under it, and the last of them, node 5, finds all four slots taken.
  for (int parent : {0, -1, -1, -1, -1, -1})
    nodes.push_back(Stored<MapBlockTree>(parent));
  nodes.push_back(Stored<MapBlockTree>(1));   // 6: under node 1
  nodes.push_back(Stored<MapBlockTree>(7));   // 7: its own parent
  nodes.push_back(Stored<MapBlockTree>(42));  // 8: parent outside the list
  nodes.push_back(Stored<MapBlockTree>(10));  // 9 and 10 name each other
  // Node 9 is handled first and may hang under node 10, although that comes later in the list.
  // Node 10 is then refused, since its parent 9 is already below it.
  nodes.push_back(Stored<MapBlockTree>(9));
  nodes.push_back(Stored<MapBlockTree>(-7));  // 11: a negative parent other than -1
  nodes.push_back(nullptr);                   // 12: missing

  velk::LogCapture log;
  MapBlockTree* root = asset.Deserialize();
  ASSERT_EQ(root, nodes[0].Get());
  EXPECT_EQ(root->ChildA(), nodes[1].Get());
  EXPECT_EQ(root->ChildB(), nodes[2].Get());
  EXPECT_EQ(root->ChildC(), nodes[3].Get());
  EXPECT_EQ(root->ChildD(), nodes[4].Get());
  EXPECT_EQ(nodes[1]->ChildA(), nodes[6].Get());
  EXPECT_EQ(nodes[7]->ChildA(), nullptr);
  EXPECT_EQ(nodes[9]->ChildA(), nullptr) << "node 10 would close a cycle";
  EXPECT_EQ(nodes[10]->ChildA(), nodes[9].Get());
  // Fifth child of the root, self parent, parent outside, cycle, bad negative, missing.
  EXPECT_EQ(log.Count(velk::LogLevel::Error), 6u);
  EXPECT_TRUE(log.Contains("Deserialize failed"));
  // Linking sets only the child slots.
  EXPECT_EQ(nodes[1]->Parent(), nullptr);
  EXPECT_EQ(nodes[1]->MaxLevel(), 0);

  // Again: nothing is attached twice.
  EXPECT_EQ(asset.Deserialize(), root);
  EXPECT_EQ(root->ChildA(), nodes[1].Get());
  // Node 6 would show up here if the second call linked it again.
  EXPECT_EQ(nodes[1]->ChildB(), nullptr);
  EXPECT_EQ(nodes.size(), 13u);
}

TEST_F(StoredTreesTest, BlockTreeLoadsFromItsStoredForm) {
  const std::string json = R"({"format": "velk.data", "version": 1, "type": "MapBlockQuadTree",
    "fields": {"MapNum": 23, "_mapBlockNodes": [
      {"$type": "MapBlockTree", "fields": {"ParentIdx": -1, "Bounds": {"x": 0, "y": 0, "width": 8, "height": 8}}},
      {"$type": "MapBlockTree", "fields": {"ParentIdx": -1, "Bounds": {"x": 0, "y": 0, "width": 4, "height": 4},
        "Bodies": [{"$type": "MapBlockTreeBody", "fields": {"Position": {"x": 1, "y": 1}}}]}},
      {"$type": "MapBlockTree", "fields": {"ParentIdx": -1, "Bounds": {"x": 4, "y": 0, "width": 4, "height": 4}}},
      {"$type": "MapBlockTree", "fields": {"ParentIdx": -1, "Bounds": {"x": 4, "y": 4, "width": 4, "height": 4}}},
      {"$type": "MapBlockTree", "fields": {"ParentIdx": -1, "Bounds": {"x": 0, "y": 4, "width": 4, "height": 4}}}
    ]}})";
  std::string error;
  auto asset = velk::DataAsset::FromJson("Asset/MapBlockQuadTree23", json, error);
  ASSERT_TRUE(asset) << error;
  auto* tree = asset->ValueAs<MapBlockQuadTree>();
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(tree->MapNum, 23);
  MapBlockTree* root = tree->Deserialize();
  ASSERT_NE(root, nullptr);
  const auto& near = root->GetBodies(Vector2(1, 1), 0.5f);
  ASSERT_EQ(near.size(), 1u);
  EXPECT_EQ(near[0]->Position, Vector2(1, 1));
  EXPECT_TRUE(root->GetBodies(Vector2(7, 7), 0.5f).empty());
  // A linked tree never splits: its limits stay at 0.
  for (int i = 0; i < 10; ++i)
    root->AddBody(velk::MakeRef<MapBlockTreeBody>());
  // Ten new bodies join the stored one in A. Eleven is past the body limit of 0, but a node splits
  // only below the maximum level, and that is 0 as well.
  EXPECT_EQ(root->ChildA()->ChildA(), nullptr);
  EXPECT_EQ(root->ChildA()->Bodies.size(), 11u);
}

TEST_F(StoredTreesTest, BuiltTreeSplitsFromItsPoolAndClearDropsLists) {
  MapBlockQuadTree asset;
  velk::LogCapture log;
  asset.AddBody({1, 1});
  EXPECT_EQ(log.Count(velk::LogLevel::Error), 1u);
  asset.CreateTree({0, 0}, {16, 16}, 6, 6);
  for (int i = 0; i < 7; ++i)
    asset.AddBody({1.0f + i, 1});
  MapBlockTree* root = asset.Deserialize();  // nothing stored: the built root
  ASSERT_NE(root, nullptr);
  ASSERT_NE(root->ChildA(), nullptr);
  EXPECT_EQ(root->ChildA()->CurLevel(), 1);
  EXPECT_EQ(root->ChildA()->Parent(), root);
  EXPECT_EQ(root->ChildA()->MaxBodiesPerNode(), 6);
  // The seven went on down to the lower left quarter of A; the circle touches only that leaf,
  // whose bodies outside the circle come back too.
  EXPECT_EQ(root->GetBodies(Vector2(1, 1), 0.1f).size(), 4u);
  // A circle that misses all four children: nothing.
  EXPECT_TRUE(root->GetBodies(Vector2(100, 100), 1).empty());

  auto* a = static_cast<MapBlockTree*>(root->ChildA());
  a->Clear();
  EXPECT_TRUE(a->Bodies.empty());
  // A was already empty after its split, so only the capacity shows that Clear gave up the list
  // itself.
  EXPECT_EQ(a->Bodies.capacity(), 0u);
  // A pooled node without a body list gets one again.
  MapBlockTreePool::Init();
  // Taking 1024 nodes out first makes the node returned below the one that the next request hands
  // out.
  for (int i = 0; i < 1024; ++i)
    MapBlockTreePool::GetQuadTree(Rect(), nullptr);
  MapBlockTreePool::PoolQuadTree(Ref<MapBlockTree>(a));
  auto reused = MapBlockTreePool::GetQuadTree(Rect(0, 0, 2, 2), root);
  EXPECT_EQ(reused.Get(), a);
  EXPECT_EQ(reused->CurLevel(), 1);
  reused->AddBody(velk::MakeRef<MapBlockTreeBody>());
  EXPECT_EQ(reused->GetBodies(Vector2(), 100).size(), 1u);
}

TEST_F(StoredTreesTest, ActorBlockLookupIsBuiltOnceAndRefusesATwiceStoredTile) {
  MapActorBlock empty;
  EXPECT_TRUE(empty.InitialRunTimeData());
  EXPECT_TRUE(empty.ActorBlocksDic.empty());

  MapActorBlock block;
  block.ActorBlocks = {{5, {6, 7}}, {9, {}}};
  EXPECT_TRUE(block.InitialRunTimeData());
  ASSERT_EQ(block.ActorBlocksDic.count(5), 1u);
  // The map holds the address of the list object, so the list may grow and the pointer stays good.
  // Adding entries to ActorBlocks itself can move the lists and leave the pointers dangling.
  EXPECT_EQ(block.ActorBlocksDic.at(5), &block.ActorBlocks[0].ActorTileIds);
  block.ActorBlocks[0].ActorTileIds.push_back(8);  // shared, not copied
  EXPECT_EQ(block.ActorBlocksDic.at(5)->size(), 3u);

  MapActorBlock twice;
  twice.ActorBlocks = {{5, {6}}, {3, {1}}, {5, {7}}};
  velk::LogCapture log;
  EXPECT_FALSE(twice.InitialRunTimeData());
  // Tiles 5 and 3 are in the map even though the call failed, so callers must go by the result and
  // not by the map's contents. A failure is not final: once the second 5 is removed, the next call
  // succeeds.
  EXPECT_EQ(twice.ActorBlocksDic.size(), 2u);
  EXPECT_TRUE(log.Contains("stored twice", velk::LogLevel::Error));
  twice.ActorBlocks.pop_back();
  EXPECT_TRUE(twice.InitialRunTimeData());
}

TEST_F(StoredTreesTest, TriggerTreeFiltersIgnoredBodiesAndConsumesItsList) {
  MapTriggerQuadTree asset;
  EXPECT_EQ(asset.GetBodies({0, 0}, 1), nullptr);
  EXPECT_FALSE(asset.IsAvaiable());
  auto& nodes = asset.GetAllTreeNodes();
  nodes.push_back(Stored<MapTTree>(-1, Rect(0, 0, 10, 10)));
  for (int b = 0; b < 2; ++b) {
    auto body = velk::MakeRef<MapTriggerBody>();
    body->Position = {1.0f + b, 1};
    body->SetQuadTreeIgnore(b == 1);
    nodes[0]->Bodies.push_back(body);
  }
  MapTTree* root = asset.Deserialize();
  ASSERT_NE(root, nullptr);
  EXPECT_TRUE(asset.GetAllTreeNodes().empty());
  // The node list is empty by now, so this call must answer from the root it kept instead of
  // linking again.
  EXPECT_EQ(asset.Deserialize(), root);
  EXPECT_EQ(asset.GetBodies({1, 1}, 1)->size(), 2u);
  MapPointTree::BodyRefs out;
  // GetBodies above counts both bodies, while this query skips the one marked ignored and puts the
  // remaining body into the caller's list.
  EXPECT_EQ(root->GetBodiesAndGuids({1, 1}, 1, out).size(), 1u);
  EXPECT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0]->Position, Vector2(1, 1));

  auto fresh = velk::MakeRef<MapTTree>(Rect(0, 0, 1, 1), 6, 6);
  // IsEmpty does not count bodies: a fresh node has none and still answers false. Clear turns the
  // answer to true, and ClearTreeData makes the node usable again.
  EXPECT_FALSE(fresh->IsEmpty());
  fresh->Clear();
  EXPECT_TRUE(fresh->IsEmpty());
  fresh->ClearTreeData();
  EXPECT_FALSE(fresh->IsEmpty());

  // Clearing the asset forgets the root and leaves its nodes as they were.
  Ref<MapTTree> keep(root);
  // The extra reference has to be taken before this call, because root is a plain pointer and the
  // asset gives up its own hold on the node here.
  asset.Clear();
  EXPECT_FALSE(asset.IsAvaiable());
  EXPECT_EQ(asset.GetBodies({1, 1}, 1), nullptr);
  EXPECT_EQ(keep->Bodies.size(), 2u);
}

}  // namespace
