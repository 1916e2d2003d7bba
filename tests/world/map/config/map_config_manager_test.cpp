/*
 * Drives the MapConfigManager singleton through starting, sharing and ending worlds. A typical
 * test registers Lua functions with Scripts and assets under the season's prefix, then calls Init,
 * which reads the script values at once while the world's asset set arrives on a later Poll. Block
 * records are counted up by LoadMapConfig and down by ReleaseMapConfig, and OnDestroy ends the
 * instance so that the next Instance call gives a fresh one. Checks placed before a Poll therefore
 * cover the synchronous part, and those after it the deliveries.
 */
#include "world/map/config/map_config_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assets/system/asset_system.h"
#include "common/lod/map_lod.h"
#include "core/utility/game_utility.h"
#include "engine/base/log.h"
#include "map_fixture.h"
#include "world/map/data/map_actor.h"
#include "world/map/data/map_data.h"
#include "world/map/data/map_quad_tree_index_config.h"
#include "world/map/trees/map_quad_tree.h"
#include "world/map/vt/map_vt_config.h"

namespace {

using world_map_test::MapFixture;

class MapConfigManagerTest : public MapFixture {
 protected:
  /// The world assets of one prefix ("asset/s05_" ...).
  void AddWorldAssets(const std::string& prefix, bool big) {
    // The index and the base trees are registered for a big world only; the small world test
    // initialises without them.
    if (big) {
      MapQuadTreeIndexConfig index;
      // The position in the list is the block id. The big world test expects block 0 (37) to use
      // base 11, block 1 (42) base 0 and block 2 (1010) base 10 as a shared structure, while 1003
      // and -5 lead to no base.
      index.IndexConfig = {37, 42, 1010, 1003, -5};
      AddData(prefix + "mapquadtreeindexconfigs", index);
      for (int base : {0, 1, 10, 11}) {
        MapQuadTree tree;
        tree.MapNum = base;
        // One level holding one tree is enough for Deserialize(0) on a sharing block to find a
        // root.
        auto level = velk::MakeRef<MapSTreeLod>();
        level->MapSTreeNodes.push_back(velk::MakeRef<MapSTree>());
        tree.MapSTreeNodeLod.push_back(level);
        AddData(prefix + "basemapquadtree" + std::to_string(base), tree);
      }
    }
    MapActor actor;
    auto kind = velk::MakeRef<MapActorInfo>();
    kind->Id = 12;
    actor.MapActorInfos.push_back(kind);
    AddData(prefix + "mapactor", actor);
    MapLod lod;
    auto point = velk::MakeRef<LodResLodData>();
    point->Id = 2;
    point->HeightPoint = 55.0f;
    lod.LodResChangeHeight.push_back(point);
    AddData(prefix + "maplod", lod);
    AddData(prefix + "mapvtconfig", MapVTConfig());
  }

  MapConfigManager* Config() { return MapConfigManager::Instance(); }
  // The closure captures the fixture itself, so a callback that fires late or twice shows up in
  // _initCalls, which a test can read at any point.
  MapConfigManager::InitCallback Counter() {
    return MapConfigManager::InitCallback::Closure(nullptr, [this] { ++_initCalls; });
  }
  int _initCalls = 0;
};

TEST_F(MapConfigManagerTest, BigWorldReadsItsValuesAndCallsBackOnceItsAssetsArrive) {
  Scripts(BigWorld(5), "explore_buildConfig_Len = 4");
  AddWorldAssets("asset/s05_", true);
  // The world has 100 x 100 logic tiles, one bit each, so the bitmap takes 10000 / 8 = 1250 bytes.
  // The value 0x01 in each byte blocks the first tile of every group of eight, hence tile 0 is
  // blocked and tile 1 is free.
  AddBytes("asset/s05_mapglobal", std::string(1250, '\x01'));
  Config()->Init(Counter(), WorldEnum::BigWorld, -1);

  // These values come from the scripts and must be ready before any Poll. A tile is 4 units, so
  // 100 tiles span 400; a block is 10 tiles or 40 units wide, which gives 10 x 10 blocks with ids
  // 0 to 99.
  EXPECT_FLOAT_EQ(Config()->GetLogicSize(), 4.0f);
  EXPECT_EQ(Config()->GetWorldRealSize(), velk::Vector2(400, 400));
  EXPECT_EQ(Config()->GetMapCellLogicSize(), velk::Vector2(10, 10));
  EXPECT_EQ(Config()->GetClientMapMaxId(), 99);
  EXPECT_EQ(Config()->GetMaxTileId(), 9999);
  EXPECT_FLOAT_EQ(Config()->GetMaxCameraHeight(), 300.5f);
  EXPECT_EQ(Config()->PriorityLvCount, 4);
  EXPECT_EQ(Config()->GetSmallWorldMapId(), -1);
  EXPECT_EQ(Config()->GetEmptyActorLoadPriority(9000000001), 1);
  EXPECT_EQ(Config()->GetEmptyActorLoadPriority(77), 3);
  EXPECT_EQ(Config()->GetSeasonFilePrefix(), "s05_");
  EXPECT_EQ(Config()->MapTerrainPrefabName(), "s05_MapTerrain");
  // With blocks 40 units wide, x 45 falls in column 1 and 85 in row 2, so the id is 2 * 10 + 1 =
  // 21.
  EXPECT_EQ(GameUtility::CalMapId(45.0f, 85.0f), 21) << "the sizes reach the coordinate helpers";
  EXPECT_TRUE(Config()->IsBlock(0)) << "the bitmap loads at once";
  EXPECT_FALSE(Config()->IsBlock(1));

  EXPECT_EQ(_initCalls, 0);
  Poll();
  EXPECT_EQ(_initCalls, 1);
  ASSERT_NE(Config()->GetMapActor(), nullptr);
  EXPECT_NE(Config()->GetMapActor()->GetMapActorInfoById(12), nullptr) << "tables were built";
  EXPECT_FLOAT_EQ(Config()->GetResLodHeightPoint(2), 55.0f);
  EXPECT_FLOAT_EQ(Config()->GetResLodHeightPoint(3), -1.0f);
  // A second Poll proves that the callback is used up by its first call.
  Poll();
  EXPECT_EQ(_initCalls, 1);

  struct Base {
    int block;
    int base;
    bool shared;
  };
  // The return value tells whether the block shares the base's structure, and the out pointer
  // receives the base in both cases.
  for (const Base& c : std::vector<Base>{{0, 11, false}, {1, 0, false}, {2, 10, true}}) {
    MapQuadTree* base = nullptr;
    EXPECT_EQ(Config()->CheckIsDependentBaseQuadTree(c.block, base), c.shared) << c.block;
    ASSERT_NE(base, nullptr) << c.block;
    EXPECT_EQ(base->MapNum, c.base) << c.block;
  }
  // A block that shares a base's structure opens the base's levels.
  auto shared = velk::MakeRef<MapQuadTree>();
  // Block 2 maps to the shared base 10, whose level 0 holds a tree, so the root is found although
  // this tree has no nodes itself.
  shared->MapNum = 2;
  shared->Deserialize(0);
  EXPECT_FALSE(shared->IsMapTreeRootNull());
  auto own = velk::MakeRef<MapQuadTree>();
  // Block 0 has base 11 but does not share its structure, so its own empty level list decides and
  // the root stays null.
  own->MapNum = 0;
  own->Deserialize(0);
  EXPECT_TRUE(own->IsMapTreeRootNull()) << "nodes of its own (none here), the base's bodies";

  velk::LogCapture capture;
  // Blocks 3 and 4 have entries that lead to no loaded base, 5 lies past the five entries and -1
  // before them.
  for (int block : {3, 4, 5, -1}) {
    // The out pointer starts non-null on purpose: the check below can pass only if the call writes
    // null into it.
    MapQuadTree* base = reinterpret_cast<MapQuadTree*>(&capture);
    Config()->CheckIsDependentBaseQuadTree(block, base);
    EXPECT_EQ(base, nullptr) << "an entry or an id that names no base: " << block;
  }

  Config()->OnDestroy();
  EXPECT_EQ(GameUtility::TryWorldMapMetrics(), nullptr);
  EXPECT_EQ(MapConfigManager::Instance()->GetSeasonFilePrefix(), "") << "a fresh instance";
}

TEST_F(MapConfigManagerTest, TheWorldSetIsNotPacedButBlockRecordsAre) {
  // Season -1 means no prefix, which is why the assets here are named plainly, such as
  // asset/mapdata3.
  Scripts(BigWorld(-1));
  AddWorldAssets("asset/", true);
  AddData("asset/mapdata3", MapData());
  AddData("asset/mapquadtree3", MapQuadTree());
  // A frame whose paced deliveries are all taken, as by many queued instantiations.
  ResManager::Instance()->SpwanCountEveryFrame = 0;
  Config()->Init(Counter(), WorldEnum::BigWorld, -1);
  MapConfigData* record = Config()->LoadMapConfig(3, MapConfigData::Callback());
  ASSERT_NE(record, nullptr);
  Poll();
  EXPECT_EQ(_initCalls, 1) << "the world's assets arrive as soon as they are loaded";
  EXPECT_FALSE(record->IsDataReady()) << "a block's records wait for their turn";
  // Raising the frame's allowance is the only change before the next Poll, so the pacing alone was
  // holding the record back.
  ResManager::Instance()->SpwanCountEveryFrame = 10;
  Poll();
  EXPECT_TRUE(record->IsDataReady());
}

TEST_F(MapConfigManagerTest, SeasonPrefixes) {
  // The season number is padded to two digits, so 3 gives s03_, while 123 keeps its three digits.
  // A value of -1 gives no prefix at all.
  const std::vector<std::pair<int, std::string>> cases = {
      {-1, ""}, {0, "s00_"}, {3, "s03_"}, {12, "s12_"}, {123, "s123_"}};
  for (const auto& [season, prefix] : cases) {
    MapConfigManager::Instance()->SeasonNum = season;
    EXPECT_EQ(MapConfigManager::Instance()->GetSeasonFilePrefix(), prefix) << season;
    // Each round ends the instance, so the next season is set on a fresh one and cannot see a
    // prefix left from the round before.
    MapConfigManager::Instance()->OnDestroy();
  }
}

TEST_F(MapConfigManagerTest, BlockRecordsAreSharedAndCallBackInOrder) {
  Scripts(BigWorld(6));
  MapData data;
  AddData("asset/s06_mapdata12", data);
  AddData("asset/s06_mapquadtree12", MapQuadTree());
  Config()->Init(nullptr, WorldEnum::BigWorld, -1);

  std::vector<int> order;
  auto note = [&](int tag) {
    return MapConfigData::Callback::Closure(nullptr, [&order, tag](MapConfigData* record) {
      EXPECT_EQ(record->Id, 12);
      order.push_back(tag);
    });
  };
  MapConfigData* record = Config()->LoadMapConfig(12, note(1));
  ASSERT_NE(record, nullptr);
  // The second request for the same block must join the pending load: it gets the same record and
  // only raises RefCount to 2, and its callback waits in line behind the first.
  EXPECT_EQ(Config()->LoadMapConfig(12, note(2)), record);
  EXPECT_EQ(record->RefCount, 2);
  EXPECT_TRUE(order.empty());
  Poll();
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  ASSERT_NE(Config()->GetMapData(12), nullptr);

  Config()->LoadMapConfig(12, note(3));
  EXPECT_EQ(order.back(), 3) << "a ready block calls back before the call returns";
  EXPECT_EQ(record->RefCount, 3);
  // Three releases balance the three loads. The last one takes the block out of MapConfigs and
  // sets the record's Id back to -1.
  for (int i = 0; i < 3; ++i)
    Config()->ReleaseMapConfig(12);
  EXPECT_TRUE(Config()->MapConfigs().empty());
  EXPECT_EQ(record->Id, -1);
  // A release without a matching load finds no record for block 12 and must leave the manager as
  // it is.
  Config()->ReleaseMapConfig(12);
  EXPECT_EQ(Config()->GetMapData(12), nullptr);

  // Valid ids run from 0 to 99, so 100 is the first one past the end. A refused id returns null,
  // adds no record and does not run its callback.
  for (int id : {-1, 100, 250})
    EXPECT_EQ(Config()->LoadMapConfig(id, note(9)), nullptr) << id;
  EXPECT_TRUE(Config()->MapConfigs().empty());
}

TEST_F(MapConfigManagerTest, DecorationTreesComeFromTheHeldRecordOrForOneCallback) {
  Scripts(BigWorld(6));
  AddData("asset/s06_mapdata20", MapData());
  MapQuadTree held;
  held.MapNum = 20;
  AddData("asset/s06_mapquadtree20", held);
  MapQuadTree single;
  single.MapNum = 21;
  // The tree of block 21 is registered without the season prefix although the season is 6, and
  // GetMapQuadTree finds it there. The tree of block 20 comes through its record, whose assets
  // carry s06_.
  AddData("asset/mapquadtree21", single);
  Config()->Init(nullptr, WorldEnum::BigWorld, -1);
  Config()->LoadMapConfig(20, nullptr);
  Poll();
  std::vector<int> seen;
  // Null is recorded as -1, so an answer without a tree can be told from no answer at all.
  auto note = MapConfigManager::QuadTreeCallback::Closure(
      nullptr, [&seen](MapQuadTree* tree) { seen.push_back(tree ? tree->MapNum : -1); });
  Config()->GetMapQuadTree(20, note);
  EXPECT_EQ(seen, (std::vector<int>{20})) << "a held tree answers at once";
  Config()->GetMapQuadTree(21, note);
  EXPECT_EQ(seen.size(), 1u);
  Poll();
  EXPECT_EQ(seen, (std::vector<int>{20, 21}));
  Config()->GetMapQuadTree(22, note);
  Poll();
  EXPECT_EQ(seen.back(), -1) << "a missing tree answers null";
  // This load is still pending when the world ends. The three answers so far are 20, 21 and -1,
  // and a fourth would mean that the late arrival got through.
  Config()->GetMapQuadTree(21, note);
  Config()->OnDestroy();
  Poll();
  EXPECT_EQ(seen.size(), 3u) << "a load cut short by the world's end never answers";
}

TEST_F(MapConfigManagerTest, ALoadReleasedBeforeItArrivesNeverCallsBack) {
  Scripts(BigWorld(6));
  AddData("asset/s06_mapdata3", MapData());
  AddData("asset/s06_mapquadtree3", MapQuadTree());
  Config()->Init(nullptr, WorldEnum::BigWorld, -1);
  int calls = 0;
  Config()->LoadMapConfig(
      3, MapConfigData::Callback::Closure(nullptr, [&calls](MapConfigData*) { ++calls; }));
  // The release drops the count to zero while the assets are still on their way, so their arrival
  // must find nobody to call and must not bring the record back.
  Config()->ReleaseMapConfig(3);
  Poll();
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(Config()->MapConfigs().empty());
}

TEST_F(MapConfigManagerTest, SmallWorldTakesItsSizeFromTheBlockData) {
  Scripts(
      "GetLogicSize = function() return 4 end,"
      "GetSmallWorldBeginPos = function(id) return {x = id, y = 2} end,"
      "GetSmallWorldCameraMaxHeight = function(id) return id * 10 end,");
  MapData data;
  data.SmallWorldSize = velk::Vector2Int(80, 120);
  // Small world assets carry a plain s in front of the name, as in smapdata7 and smapactor, and no
  // season prefix; SeasonNum stays at -1.
  AddData("asset/smapdata7", data);
  AddData("asset/smapquadtree7", MapQuadTree());
  AddWorldAssets("asset/s", false);
  Config()->Init(Counter(), WorldEnum::SmallWorld, 7);
  // Until the block data arrives the begin position is the script's answer for map 7, (7, 2), and
  // the camera limit is 7 * 10 = 70.
  EXPECT_EQ(Config()->GetClientWorldBeginPos(), velk::Vector2(7, 2));
  EXPECT_FLOAT_EQ(Config()->GetMaxCameraHeight(), 70.0f);
  EXPECT_EQ(Config()->GetMapCellCount(), velk::Vector2(1, 1));
  EXPECT_EQ(Config()->SeasonNum, -1);
  Poll();
  // The block data now sets the size: 80 x 120 units at 4 units a tile make 20 x 30 tiles. The
  // begin position moves to (0, 0), and the single block leaves 0 as the highest id.
  EXPECT_EQ(Config()->GetMapSize(), velk::Vector2(80, 120));
  EXPECT_EQ(Config()->GetWorldSize(), velk::Vector2(20, 30));
  EXPECT_EQ(Config()->GetClientWorldBeginPos(), velk::Vector2(0, 0));
  EXPECT_EQ(Config()->GetClientMapMaxId(), 0);
  EXPECT_EQ(Config()->MapTerrainPrefabName(), "S7MapTerrain");
  Poll();
  EXPECT_EQ(_initCalls, 1);
  EXPECT_FALSE(Config()->IsBlock(5)) << "a small world has no bitmap";
}

TEST_F(MapConfigManagerTest, WorldsThatCannotBeLoadedLoadNothing) {
  struct Case {
    const char* what;
    std::string functions;
    WorldEnum world;
    int mapId;
  };
  // Each row leaves out or spoils one input that Init needs. The big world row has sizes but no
  // GetClientMapCellCount, and the last row gives a tile size below zero.
  const std::vector<Case> cases = {
      {"small world without a map", "GetLogicSize = function() return 4 end,",
       WorldEnum::SmallWorld, -1},
      {"small world without a tile size", "", WorldEnum::SmallWorld, 3},
      {"big world without block counts",
       "GetLogicSize = function() return 4 end,"
       "GetWorldLogicSize = function() return {x = 100, y = 100} end,"
       "GetMapTileSize = function() return {x = 40, y = 40} end,",
       WorldEnum::BigWorld, -1},
      {"big world with a negative tile size", "GetLogicSize = function() return -4 end,",
       WorldEnum::BigWorld, -1},
  };
  for (const Case& c : cases) {
    Scripts(c.functions);
    velk::LogCapture capture;
    Config()->Init(Counter(), c.world, c.mapId);
    Poll();
    EXPECT_EQ(Velk::Res::AssetSystem::GetLoaderCount(), 0) << c.what;
    EXPECT_EQ(_initCalls, 0) << c.what;
    // A small world with map id -1 is turned down silently; the other three cases log exactly one
    // error.
    EXPECT_EQ(capture.Count(velk::LogLevel::Error),
              c.mapId == -1 && c.world == WorldEnum::SmallWorld ? 0u : 1u)
        << c.what;
    Config()->OnDestroy();
    // Ending the Lua state keeps one case's functions from answering for the next, where a missing
    // function is the very point.
    LuaManager::Instance()->End();
  }
}

TEST_F(MapConfigManagerTest, WorldAssetsThatArriveAfterTheWorldWasLeftAreDropped) {
  Scripts(BigWorld(8));
  AddWorldAssets("asset/s08_", true);
  // The pointer is fetched once and used for both calls, so nothing after OnDestroy in this test
  // asks Instance for a manager.
  MapConfigManager* config = Config();
  config->Init(Counter(), WorldEnum::BigWorld, -1);
  config->OnDestroy();
  Poll();
  EXPECT_EQ(_initCalls, 0);
  Velk::Res::AssetSystem::Release();
  // TryInstance does not create a manager, so null here shows that the late assets did not bring
  // one back to life either.
  EXPECT_EQ(MapConfigManager::TryInstance(), nullptr);
}

}  // namespace
