/*
 * Tests the bitmap of blocked tiles, which stores one bit per tile id and takes its size from the
 * world set up in MapConfigManager. The world must therefore be initialised before a MapGlobal is
 * used. Load fills the bits from the season's asset, and IsBlock has to answer even for ids or
 * bits that are not there.
 */
#include "world/map/data/map_global.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/log.h"
#include "map_fixture.h"
#include "world/map/config/map_config_manager.h"

namespace {

using world_map_test::MapFixture;

class MapGlobalTest : public MapFixture {
 protected:
  /// A big world of `tiles` x `tiles` logic tiles.
  void World(int tiles, int season) {
    const std::string n = std::to_string(tiles);
    Scripts(
        "GetLogicSize = function() return 1 end,"
        "GetWorldLogicSize = function() return {x = " +
        n + ", y = " + n +
        "} end,"
        "GetMapTileSize = function() return {x = " +
        n + ", y = " + n +
        "} end,"
        "GetClientMapCellCount = function() return {x = 1, y = 1} end,"
        "GetSeasonNum = function() return " +
        std::to_string(season) + " end,");
    MapConfigManager::Instance()->Init(nullptr, WorldEnum::BigWorld, -1);
  }
};

TEST_F(MapGlobalTest, BitsFollowTileIdsLeastSignificantFirst) {
  World(1680, -1);
  MapGlobal global;
  // 1680 * 1680 tiles are 2822400 bits, or 352800 bytes.
  EXPECT_EQ(global.BuffLength(), 352800);
  // This creates the zeroed buffer; without one SetBlock just logs an error.
  global.ClearAllBlock();
  struct Case {
    int tile;
    size_t byte;
    uint8_t value;
  };
  // The byte is id / 8 and the bit id % 8: tile 9 is bit 1 of byte 1, hence 0x02, and tile 1680 is
  // bit 0 of byte 210.
  for (const Case& c : std::vector<Case>{{0, 0, 0x01}, {9, 1, 0x02}, {1680, 210, 0x01}}) {
    global.SetBlock(c.tile, true);
    EXPECT_EQ(global.BlockBytes()[c.byte], c.value) << c.tile;
    EXPECT_TRUE(global.IsBlock(c.tile));
    global.SetBlock(c.tile, false);
    EXPECT_EQ(global.BlockBytes()[c.byte], 0) << c.tile;
  }
}

TEST_F(MapGlobalTest, OutOfRangeTilesAndMissingBitsAnswerWithoutFailing) {
  AddBytes("asset/s01_mapglobal", std::string(11, '\0') + "\x08");
  World(10, 1);
  MapGlobal global;
  // 100 tiles divided by 8 and rounded down give 12 bytes, so tiles 96 to 99 have no bit.
  EXPECT_EQ(global.BuffLength(), 12);
  EXPECT_FALSE(global.IsBlock(99)) << "no bitmap: nothing is blocked";
  global.Load();
  ASSERT_EQ(global.BlockBytes().size(), 12u);
  EXPECT_TRUE(global.IsBlock(-1));
  EXPECT_TRUE(global.IsBlock(100)) << "past the last tile";
  // Byte 11 holds 0x08, which is bit 3: 11 * 8 + 3 = 91.
  EXPECT_TRUE(global.IsBlock(91));
  EXPECT_FALSE(global.IsBlock(90));
  velk::LogCapture capture;
  for (int tile = 96; tile <= 99; ++tile)
    EXPECT_FALSE(global.IsBlock(tile)) << tile;
  // A tile inside the world but past the bitmap counts as free and logs one error per query,
  // unlike an id outside the world, which counts as blocked.
  EXPECT_EQ(capture.Count(velk::LogLevel::Error), 4u);
  global.SetBlock(97, true);
  EXPECT_TRUE(capture.Contains("MapGlobal.SetBlock failed logicId:97 < block.length:12"));
  global.Release();
  EXPECT_EQ(global.BlockBytes().size(), 12u) << "the bitmap stays after the release";
}

TEST_F(MapGlobalTest, ABitmapThatIsNotBytesLeavesEveryTileFree) {
  // The asset exists but is registered as text, so Load finds no bytes and leaves the buffer
  // empty.
  velk::BuiltinResources::RegisterText("asset/s02_mapglobal", velk::AssetKind::Text, "\xff\xff");
  World(10, 2);
  MapGlobal global;
  global.Load();
  EXPECT_TRUE(global.BlockBytes().empty());
  EXPECT_FALSE(global.IsBlock(3));
  velk::LogCapture capture;
  global.SetBlock(3, true);
  EXPECT_TRUE(capture.Contains("MapGlobal.SetBlock failed block buffer is empty"));
}

}  // namespace
