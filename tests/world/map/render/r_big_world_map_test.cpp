#include "world/map/render/r_big_world_map.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/threading/loom.h"
#include "engine/base/log.h"
#include "engine/scene/scene_manager.h"
#include "trees/decoration_tree_builders.h"
#include "world/map/block/l_map.h"
#include "world/map/config/map_config_manager.h"
#include "world/map/streaming/map_manager.h"
#include "world/map/trees/map_quad_tree.h"

namespace {

using decoration_test::Body;
using decoration_test::Node;
using velk::Rect;
using velk::Ref;
using velk::Vector2;

// A block whose view steps a test can drive.
class TestBlock : public RBigWorldMap {
 public:
  using RBigWorldMap::AdjustView;
  using RBigWorldMap::UpdateViewActors;
  void UseTree(MapQuadTree* tree) { _mapQuadTree = Ref<MapQuadTree>(tree); }
  std::vector<uint32_t> InView() const { return _lastViewBodies.Keys(); }
  size_t OnTile(int tile) const {
    auto found = _lastViewTileIdToMSTBodyId.find(tile);
    return found == _lastViewTileIdToMSTBodyId.end() ? 0 : found->second.size();
  }
  size_t Waiting() const { return SpwanTreeBodyList.Count(); }
};

ViewPort View(Vector2 center, Vector2 size) {
  ViewPort view;
  view.SetSize(size);
  view.SetCenter(center);
  return view;
}

class RBigWorldMapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Loom::Initialize();
    MapConfigManager::Instance()->SetCurWorldMode(WorldEnum::SmallWorld);
    // One level over (0, 0, 100, 80): bodies 0 and 1 in the lower left quarter, 2 in the upper
    // right one, 3 to 14 bounded ones in the lower right one.
    _tree = velk::MakeRef<MapQuadTree>();
    _tree->MSTBodies = {Body(10, 10, 1), Body(40, 5, 2), Body(90, 70, 3)};
    std::vector<int32_t> bounded;
    for (int i = 0; i < 12; ++i) {
      auto body = Body(60, 10, 100u + uint32_t(i));
      body->AData.IsUseBounds = true;
      body->AData.ActorBounds = Rect(55, 5, 2, 2);
      body->Position = {0, 40};  // its own tile
      _tree->MSTBodies.push_back(body);
      bounded.push_back(3 + i);
    }
    auto level = velk::MakeRef<MapSTreeLod>();
    level->MapSTreeNodes = {Node(-1, {0, 0, 100, 80}), Node(-1, {0, 0, 50, 40}, {0, 1}),
                            Node(-1, {50, 0, 50, 40}, bounded), Node(-1, {50, 40, 50, 40}, {2}),
                            Node(-1, {0, 40, 50, 40})};
    _tree->MapSTreeNodeLod = {level};
    _tree->Deserialize(0);
    _logic = velk::MakeRef<LMap>(0);
    _block = velk::MakeRef<TestBlock>();
    _block->SetLogicActor(_logic.Get());
    _block->Start();
    _block->UseTree(_tree.Get());
  }
  void TearDown() override {
    _block->Disable();
    Loom::DestroyCurrent();
    if (auto* manager = MapManager::TryInstance()) manager->OnDestroy();
    if (auto* config = MapConfigManager::TryInstance()) config->OnDestroy();
    velk::SceneManager::Reset();
    velk::ObjectHeap::FlushFrameEnd();
  }

  velk::LogCapture _log;  // the bodies' kinds are not in a catalogue: logged, not spawned
  Ref<MapQuadTree> _tree;
  Ref<LMap> _logic;
  Ref<TestBlock> _block;
};

TEST_F(RBigWorldMapTest, AViewBesideTheBlockGrowsTowardsIt) {
  const Rect block(100, 0, 100, 100);
  struct Case {
    Vector2 center;
    Vector2 expectedCenter;
    Vector2 expectedSize;
  };
  const Case cases[] = {
      {{150, 50}, {150, 50}, {40, 40}},  // overlapping: unchanged
      {{70, 50}, {80, 50}, {60, 40}},    // left of it: grows right, the left edge stays
      {{230, 50}, {220, 50}, {60, 40}},  // right of it: grows left
      {{150, -30}, {150, -20}, {40, 60}}, {{150, 130}, {150, 120}, {40, 60}},
      {{0, 50}, {0, 50}, {40, 40}},  // farther than half a view: unchanged
      {{70, -30}, {80, -20}, {60, 60}},
  };
  for (const Case& c : cases) {
    const ViewPort adjusted = TestBlock::AdjustView(View(c.center, {40, 40}), block);
    EXPECT_EQ(adjusted.GetCenter(), c.expectedCenter) << c.center.x << "," << c.center.y;
    EXPECT_EQ(adjusted.GetSize(), c.expectedSize) << c.center.x << "," << c.center.y;
  }
}

TEST_F(RBigWorldMapTest, TheViewDifferenceDeletesWhatLeftAndAddsWhatCame) {
  _block->UpdateViewActors(View({10, 10}, {10, 10}), false);
  EXPECT_EQ(_block->InView(), std::vector<uint32_t>({1, 2}));
  EXPECT_EQ(_block->OnTile(0), 2u);
  _block->UpdateViewActors(View({90, 70}, {10, 10}), false);
  EXPECT_EQ(_block->InView(), std::vector<uint32_t>({3}));
  EXPECT_EQ(_block->OnTile(0), 1u);
  // A view of size zero changes nothing.
  _block->UpdateViewActors(ViewPort(), false);
  EXPECT_EQ(_block->InView(), std::vector<uint32_t>({3}));
}

TEST_F(RBigWorldMapTest, BoundedBodiesWaitForTheBlocksOwnSpawnPasses) {
  _block->UpdateViewActors(View({60, 10}, {4, 4}), false);
  EXPECT_EQ(_block->Waiting(), 12u);
  // Each body that entered queued a pass; the passes take five at a time until none is left, and
  // each body is tried once.
  Loom::Current()->Update(0.0f);
  EXPECT_EQ(_block->Waiting(), 0u);
  size_t tried = 0;
  for (const auto& entry : _log.Entries())
    tried += entry.message.find("can't find actor") != std::string::npos;
  EXPECT_EQ(tried, 12u);
}

TEST_F(RBigWorldMapTest, DecorationsOfAnOccupiedTileComeBackAfterTheViewMoved) {
  const int tile = _tree->GetTileId({0, 40});
  _block->UpdateViewActors(View({60, 10}, {4, 4}), false);
  ASSERT_EQ(_block->OnTile(tile), 12u);
  _block->CheckDismissMapActors(tile, true);
  _block->CheckDismissMapActors(tile, true);  // once is enough
  EXPECT_TRUE(_tree->GetBodyByIndex(3)->GetQuadTreeIgnore());
  // While ignored they drop out of the view at its next update, and stay out when it moves on.
  _block->UpdateViewActors(View({60, 10}, {4, 4}), false);
  EXPECT_EQ(_block->OnTile(tile), 0u);
  _block->UpdateViewActors(View({10, 10}, {10, 10}), false);
  // The castle goes while the view is elsewhere: the bodies are answered again.
  _block->CheckDismissMapActors(tile, false);
  EXPECT_FALSE(_tree->GetBodyByIndex(3)->GetQuadTreeIgnore());
  _block->UpdateViewActors(View({60, 10}, {4, 4}), false);
  EXPECT_EQ(_block->OnTile(tile), 12u);
}

}  // namespace
