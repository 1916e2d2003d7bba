/*
 * Generates a sample world from a seed and checks it both as files and in memory. The file test
 * writes the whole world to a temporary folder, then loads assets back by name through the
 * engine's JSON reader and runs their own set-up calls before querying them. The other tests ask
 * the generator directly for its water bitmap and its decorations. Blocks are numbered in rows of
 * ten, and a block's layout depends on whether its column and row are even or odd, which is why
 * blocks 37 and 57 both match base 11.
 */
#include "sample_map_generator.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/lod/map_lod.h"
#include "engine/content/data_asset.h"
#include "world/map/area/map_area_data.h"
#include "world/map/data/map_actor.h"
#include "world/map/data/map_quad_tree_index_config.h"
#include "world/map/trees/map_actor_block.h"
#include "world/map/trees/map_quad_tree.h"

namespace fs = std::filesystem;

namespace {

class SampleMapGeneratorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six trailing X characters in place, so it needs a writable string that
    // ends with them. Each test thereby gets a folder of its own.
    std::string pattern = (fs::temp_directory_path() / "velk-mapgen-XXXXXX").string();
    _root = mkdtemp(pattern.data());
  }
  void TearDown() override {
    // The overload with an error code keeps a failed removal from throwing out of the tear-down.
    std::error_code error;
    fs::remove_all(_root, error);
  }

  // Loads one written asset and checks that it holds a T. The check is an EXPECT because gtest's
  // ASSERT macros need a function that returns void; a failed load is reported here and the asset
  // is still returned.
  template <class T>
  velk::Ref<velk::DataAsset> Read(const std::string& name) {
    // The folder is in lower case but the file keeps its case, as in
    // asset/s01_maplod/s01_MapLod.asset.
    std::ifstream in(fs::path(_root) / "asset" / Lower(name) / (name + ".asset"));
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    auto asset = velk::DataAsset::FromJson(name, text.str(), error);
    EXPECT_TRUE(asset && asset->ValueAs<T>()) << name << ": " << error;
    return asset;
  }
  static std::string Lower(std::string s) {
    // The parameter is an unsigned char because std::tolower is undefined for negative values
    // other than EOF.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
  }

  std::string _root;
};

TEST_F(SampleMapGeneratorTest, WritesEveryWorldAssetInABundleFolderOfItsOwn) {
  const auto written = SampleMapGenerator({}).Write(_root);
  // The sum is 315, so adding or dropping an asset in the generator has to be matched here.
  EXPECT_EQ(written.size(), 3u + 3u + 4u + 3u * 100u + 2u + 2u + 1u);
  for (const std::string& name : {"Asset/s01_MapData0", "Asset/s01_MapData99", "Asset/SMapData1",
                                  "Asset/s01_MapGlobal", "Asset/SMapLod"})
    EXPECT_NE(std::find(written.begin(), written.end(), name), written.end()) << name;
  // 11250 is 300 * 300 / 8, the size of a map with one bit for each tile.
  EXPECT_EQ(fs::file_size(fs::path(_root) / "asset/s01_mapglobal/s01_MapGlobal.bytes"), 11250u);

  auto lodAsset = Read<MapLod>("s01_MapLod");
  const MapLod* lod = lodAsset->ValueAs<MapLod>();
  for (size_t i = 0; i < lod->LodDatas.size(); ++i)
    EXPECT_EQ(lod->LodDatas[i]->Id, int32_t(i)) << "band ids are list positions";
  // One territory area over each block, centred on it, numbered from 1 and shown from high up.
  auto areaAsset = Read<MapAreaConfig>("s01_MapAreaConfig");
  const auto& areas = areaAsset->ValueAs<MapAreaConfig>()->mapAreaDataList;
  ASSERT_EQ(areas.size(), 100u);
  // Entry 37 is column 7 of row 3 and has id 37 + 1. The rectangle below therefore starts at 7 and
  // 3 block sizes.
  EXPECT_EQ(areas[37].id, 38);
  EXPECT_EQ(areas[37].Bounds(),
            velk::Rect(7 * SampleMapGeometry::kBlockSize, 3 * SampleMapGeometry::kBlockSize,
                       SampleMapGeometry::kBlockSize, SampleMapGeometry::kBlockSize));
  EXPECT_EQ(areas[37].lodVisibleMin, 3);
  EXPECT_EQ(areas[37].lodVisibleMax, int32_t(lod->LodDatas.size()) - 1);
  auto actorAsset = Read<MapActor>("s01_MapActor");
  MapActor* actor = actorAsset->ValueAs<MapActor>();
  actor->InitRunTimeData();
  ASSERT_NE(actor->GetMapActorInfo("Pine"), nullptr);
  EXPECT_EQ(actor->GetMapActorInfo("Pine")->LCBehaviour.size(), 2u);
  EXPECT_NE(actor->GetMapActorInfoById(3000), nullptr) << "water is a decoration kind";
  auto blocksAsset = Read<MapActorBlock>("s01_MapActorBlock55");
  MapActorBlock* blocks = blocksAsset->ValueAs<MapActorBlock>();
  EXPECT_FALSE(blocks->ActorBlocks.empty());
  EXPECT_TRUE(blocks->InitialRunTimeData()) << "every castle spot once";
  auto index = Read<MapQuadTreeIndexConfig>("s01_MapQuadTreeIndexConfigs");
  const auto& entries = index->ValueAs<MapQuadTreeIndexConfig>()->IndexConfig;
  ASSERT_EQ(entries.size(), 100u);
  // Column 7 and row 3 are both odd, which gives base 1 * 10 + 1 = 11; the entry holds 1000 plus
  // that base.
  EXPECT_EQ(entries[37], 1011) << "block 37 shares the layout of base 11";
  auto base = Read<MapQuadTree>("s01_BaseMapQuadTree10");
  MapQuadTree* tree = base->ValueAs<MapQuadTree>();
  EXPECT_FALSE(tree->MSTBodies.empty());
  EXPECT_EQ(tree->MapSTreeNodeLod.size(), 5u);
  for (const auto& body : tree->MSTBodies)
    EXPECT_LT(body->GUIDHash, 1u << 24);
  tree->Deserialize(0);
  EXPECT_FALSE(tree->IsMapTreeRootNull());
}

TEST_F(SampleMapGeneratorTest, TheSeedDecidesTheWaterAndTheBitmapAgreesWithIt) {
  SampleMapGenerator first({.seed = 7});
  const std::vector<uint8_t> bits = first.TileBitmap();
  EXPECT_EQ(bits, SampleMapGenerator({.seed = 7}).TileBitmap());
  EXPECT_NE(bits, SampleMapGenerator({.seed = 8}).TileBitmap());
  size_t water = 0;
  for (int row = 0; row < SampleMapGeometry::kWorldTiles; ++row) {
    for (int column = 0; column < SampleMapGeometry::kWorldTiles; ++column) {
      const int tile = row * SampleMapGeometry::kWorldTiles + column;
      // Tiles run row by row, eight to a byte with the lowest bit first: tile 10 is bit 2 of byte
      // 1.
      const bool bit = (bits[size_t(tile / 8)] >> (tile % 8)) & 1;
      ASSERT_EQ(bit, first.IsWater(column, row)) << tile;
      water += bit;
    }
  }
  const double share = double(water) / (300.0 * 300.0);
  EXPECT_GT(share, 0.05) << "some water";
  EXPECT_LT(share, 0.6) << "mostly land";
}

}  // namespace

namespace {

TEST(SampleMapPlacementsTest, DecorationsStandOnLandInsideTheirBlockAndRepeatEveryTwoBlocks) {
  SampleMapGenerator generator({.seed = 7});
  size_t total = 0;
  // The first and last blocks cover the ends of the numbering; 17 and 55 lie between them, and 17
  // has a different row and column, so swapping the two would show.
  for (int block : {0, 17, 55, 99}) {
    const auto placed = generator.Placements(block);
    EXPECT_EQ(placed.size(), generator.Placements(block).size()) << block;
    const float ox = float(block % 10) * SampleMapGeometry::kBlockSize;
    // NOLINTNEXTLINE(bugprone-integer-division): rows of ten blocks
    const float oz = float(block / 10) * SampleMapGeometry::kBlockSize;
    for (const ActorData& data : placed) {
      // The range is half open, since a position equal to the block size would already lie in the
      // neighbouring block.
      ASSERT_GE(data.Position.x, 0.0f);
      ASSERT_LT(data.Position.x, float(SampleMapGeometry::kBlockSize));
      ASSERT_GE(data.Position.z, 0.0f);
      ASSERT_LT(data.Position.z, float(SampleMapGeometry::kBlockSize));
      // Positions are relative to the block, while IsWater takes tiles of the whole world, so the
      // block's origin is added first. The sum is not negative, so the cast rounds down to the
      // right tile.
      const int column = int((ox + data.Position.x) / SampleMapGeometry::kLogicSize);
      const int row = int((oz + data.Position.z) / SampleMapGeometry::kLogicSize);
      ASSERT_FALSE(generator.IsWater(column, row)) << block;
    }
    total += placed.size();
  }
  EXPECT_GT(total, 200u) << "forests, not a bare map";
  EXPECT_EQ(generator.Placements(57).size(), generator.Placements(11).size()) << "a shared layout";
}

}  // namespace
