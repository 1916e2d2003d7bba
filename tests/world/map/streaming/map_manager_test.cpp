/*
 * Drives the streaming module of the world map over a world of 10 x 10 blocks and 100 x 100 tiles
 * of 4 units: which blocks a view port loads, how empty-actor events merge and leave in rationed
 * batches, and how blocked tiles dismiss decorations. Most tests begin with World(), which
 * installs the scripts, sets up the configuration and starts the manager in that order. Requests
 * are queued by one call and applied by a later pass or Tick, and asset loads answer after Poll.
 * The derived fixtures add terrain levels and actor-block assets.
 */
#include "world/map/streaming/map_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <initializer_list>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "common/lod/map_lod.h"
#include "core/events/event_manager.h"
#include "core/threading/loom.h"
#include "engine/base/log.h"
#include "engine/content/builtin_resources.h"
#include "map_fixture.h"
#include "world/map/block/l_map.h"
#include "world/map/trees/map_actor_block.h"
#include "world/map/vt/map_vt_config.h"
#include "world/map/vt/map_vt_terrain_manager.h"
#include "world/map/vt/vt_table.h"
#include "world/scene/control/scene_camera_controller.h"

namespace {

using world_map_test::MapFixture;

// Records the script events of the empty actors as "id:user data x repeat count" items.
constexpr const char* kRecorder = R"({
  HandleEvent = function(id, list)
    for i = 1, list.n do
      local p = list[i]
      sent[#sent + 1] = id .. ":" .. p.UserData .. "x" .. p.RepeatCount
    end
  end,
})";

class MapManagerTest : public world_map_test::StreamingFixture {
 protected:
  /// The test big world (10 x 10 blocks of 40) with `globals`, and a started streaming module.
  MapManager* World(const std::string& globals = "", int season = 9) {
    // The list "sent" has to exist before the recorder's handler appends to it. The season ends up
    // in asset names: 9 gives "asset/s09_...", 10 gives "asset/s10_...".
    Scripts(BigWorld(season), "sent = {}\n" + globals, kRecorder);
    MapConfigManager::Instance()->Init(nullptr, WorldEnum::BigWorld, -1);
    MapManager* map = MapManager::Instance();
    map->Start();
    return map;
  }

  static ViewPort Port(velk::Vector2 center, velk::Vector2 size) {
    ViewPort port;
    port.SetSize(size);
    port.SetCenter(center);
    return port;
  }

  /// The empty-actor events sent so far, then forgotten.
  std::vector<std::string> Sent() {
    // The function swaps in a new table and returns the old one, so each check sees just the
    // events sent since the previous one.
    auto sent = LuaManager::Instance()->CallLuaFunc<std::vector<std::string>>(
        "(function() local s = sent; sent = {}; return s end)", {});
    return sent;
  }
};

TEST_F(MapManagerTest, APassLoadsTheBlocksUnderThePortNearestFirst) {
  MapManager* map = World();
  // The port spans x 55 to 145 and y 15 to 105, which touches columns 1 to 3 and rows 0 to 2. Its
  // centre lies in column 2, row 1, hence block 12.
  map->LoadPreviewMap(Port({100, 60}, {90, 90}));
  EXPECT_EQ(map->GetCurFocusMapId(), 12);
  EXPECT_EQ(map->LoadedMapList(), (std::vector<int32_t>{12, 1, 2, 3, 11, 13, 21, 22, 23}));
  // Equal distances: the block reached later in the row-by-row walk stands first.
  EXPECT_EQ(map->SortDistanceList(), (std::vector<int32_t>{12, 22, 13, 11, 2, 23, 21, 3, 1}));
  ASSERT_NE(map->GetLogicMap(12), nullptr);
  EXPECT_EQ(map->GetLogicMap(12)->GetID(), 12);
  // A block's position is its centre: 2 * 40 + 20 = 100 and 1 * 40 + 20 = 60.
  EXPECT_EQ(map->GetLogicMap(12)->GetCurPosition(), velk::Vector3(100, 0, 60));
  EXPECT_EQ(map->LoadMap(12, true), map->GetLogicMap(12)) << "a loaded block is returned";
}

TEST_F(MapManagerTest, APortAtTheWorldsCornerLoadsOnlyTheBlocksInside) {
  MapManager* map = World();
  // The port reaches from -35 to 55 on both axes, and the column and row below zero are dropped.
  map->LoadPreviewMap(Port({10, 10}, {90, 90}));
  EXPECT_EQ(map->LoadedMapList(), (std::vector<int32_t>{0, 1, 10, 11}));
  map->LoadPreviewMap(Port({395, 395}, {30, 30}));
  EXPECT_EQ(map->GetCurFocusMapId(), 99);
}

TEST_F(MapManagerTest, ASmallWorldLoadsItsOneBlockAtHalfItsSize) {
  MapManager* map = World();
  MapConfigManager::Instance()->SetMapSize({80, 120});
  map->SetSmallWorld(7);
  // In the big world this port would cover many blocks. Here its place and size do not matter, and
  // block 7 is loaded at (80 / 2, 120 / 2).
  map->LoadPreviewMap(Port({300, 300}, {400, 400}));
  EXPECT_EQ(map->LoadedMapList(), (std::vector<int32_t>{7}));
  EXPECT_EQ(map->GetLogicMap(7)->GetCurPosition(), velk::Vector3(40, 0, 60));
}

TEST_F(MapManagerTest, BlocksKeepTheirManualListAcrossUnloadsAndRefuseNegativeIds) {
  MapManager* map = World();
  velk::LogCapture capture;
  EXPECT_EQ(map->LoadMap(-1, false), nullptr);
  EXPECT_TRUE(capture.Contains("MapManager.LoadMap failed mapId:-1"));
  map->LoadMap(5, false);
  auto list = map->GetManualEmptyActors(5);
  ASSERT_NE(list, nullptr);
  map->UnLoadMap(5);
  EXPECT_EQ(map->GetLogicMap(5), nullptr);
  map->LoadMap(5, false);
  // The pointers are compared, so a new list with equal contents would fail.
  EXPECT_EQ(map->GetManualEmptyActors(5), list);
  // Unloading an id that was not loaded leaves the others as they are.
  map->UnLoadMap(77);
  EXPECT_EQ(map->LoadedMapList(), (std::vector<int32_t>{5}));
}

TEST_F(MapManagerTest, UnloadingMoreBlocksThanThePoolsKeepLeavesEveryOneDisabled) {
  MapManager* map = World();
  // Weak references do not keep a block alive, so a block the pool destroys reads as empty in the
  // loop below.
  std::vector<velk::Weak<LMap>> blocks;
  for (int32_t id = 0; id < 30; ++id)
    blocks.emplace_back(map->LoadMap(id, false));
  for (int32_t id = 0; id < 30; ++id)
    EXPECT_NO_THROW(map->UnLoadMap(id)) << id;
  EXPECT_TRUE(map->LoadedMapList().empty());
  int kept = 0;
  for (const velk::Weak<LMap>& block : blocks) {
    if (!block) continue;
    ++kept;
    EXPECT_FALSE(block->GetIsEnable()) << "a pooled block is disabled";
  }
  // This also proves that 30 blocks exceed what the pool keeps. A pool large enough for all of
  // them would need a larger count here.
  EXPECT_LT(kept, 30) << "the pool destroys what it cannot keep";
  EXPECT_NE(map->LoadMap(3, false), nullptr) << "a pooled block serves again";
}

TEST_F(MapManagerTest, EmptyEventsMergeAndGoOutInBatches) {
  MapManager* map = World("explore_buildConfig_Len = 4");
  struct Case {
    const char* what;
    std::vector<int> events;  // 1 spawn, 2 delete
    std::vector<std::string> sent;
  };
  // Events for one id are netted. Equal ones add to the repeat count, opposite ones take one away:
  // two deletes and a spawn leave one delete, and a spawn with a delete leaves nothing to send.
  const std::vector<Case> cases = {
      {"spawn, delete, spawn", {1, 2, 1}, {"9130:42x1"}},
      {"spawn, spawn", {1, 1}, {"9130:42x2"}},
      {"spawn, delete", {1, 2}, {}},
      {"delete, delete, spawn", {2, 2, 1}, {"9131:42x1"}},
  };
  for (const Case& c : cases) {
    for (int e : c.events)
      map->AppendEmptyEvent(e == 1 ? 9130 : 9131, "42", {1, 0, 2});
    // The pass empties the queue, so the next case starts from nothing.
    map->ProcessEmptyPriorityQueue();
    EXPECT_EQ(Sent(), c.sent) << c.what;
  }
  // User data that is not a number and an event id other than spawn or delete are both dropped.
  map->AppendEmptyEvent(9130, "not a number", {});
  map->AppendEmptyEvent(9132, "43", {});
  map->ProcessEmptyPriorityQueue();
  EXPECT_TRUE(Sent().empty());
}

// The quotas fit 20 less the level's share of the level count: level 1 of 4 leaves 20 - 5 = 15,
// level 3 of 4 leaves 20 - 15 = 5. Deletes are not divided by level.
TEST_F(MapManagerTest, SpawnQuotasFollowThePriorityLevel) {
  MapManager* map = World("explore_buildConfig_Len = 4");
  // 9000000001 is level 1 (15 a pass); unlisted ids are level 3 (5 a pass).
  for (int i = 0; i < 30; ++i)
    map->AppendEmptyEvent(9130, std::to_string(100 + i), {});
  // Queued behind thirty others, this entry still leaves in the first pass because its level has
  // its own quota.
  map->AppendEmptyEvent(9130, "9000000001", {});
  for (int i = 0; i < 25; ++i)
    map->AppendEmptyEvent(9131, std::to_string(500 + i), {});
  map->ProcessEmptyPriorityQueue();
  std::vector<std::string> sent = Sent();
  const auto spawns = std::count_if(sent.begin(), sent.end(),
                                    [](const std::string& s) { return s.starts_with("9130"); });
  EXPECT_EQ(spawns, 5 + 1);
  EXPECT_EQ(sent.size() - spawns, 20u) << "deletes go out 20 a queue";
  EXPECT_EQ(sent.front(), "9130:100x1") << "the first pending entries go first";
}

// A script handler that runs a pass of its own, through the binding, while a pass sends: nothing
// taken by either pass is lost or sent twice.
TEST_F(MapManagerTest, APassRunByAHandlerDuringAPassLosesAndRepeatsNothing) {
  // Sets up the world by hand because it needs its own handler instead of the recorder. The
  // handler raises the global "nested" before it starts the inner pass; set afterwards, the inner
  // pass would call the handler again without end.
  Scripts(BigWorld(9), "sent = {}\nexplore_buildConfig_Len = 4", R"({
    HandleEvent = function(id, list)
      for i = 1, list.n do sent[#sent + 1] = id .. ":" .. list[i].UserData end
      if not nested then
        nested = true
        Native.MapManager.Instance:ProcessEmptyPriorityQueue()
      end
    end,
  })");
  MapConfigManager::Instance()->Init(nullptr, WorldEnum::BigWorld, -1);
  MapManager* map = MapManager::Instance();
  map->Start();
  for (int i = 0; i < 30; ++i)
    map->AppendEmptyEvent(9130, std::to_string(100 + i), {});
  for (int i = 0; i < 25; ++i)
    map->AppendEmptyEvent(9131, std::to_string(500 + i), {});
  map->ProcessEmptyPriorityQueue();
  std::vector<std::string> sent = Sent();
  std::vector<std::string> deletes;
  std::copy_if(sent.begin(), sent.end(), std::back_inserter(deletes),
               [](const std::string& s) { return s.starts_with("9131"); });
  // Sorting puts equal entries side by side, which is what adjacent_find needs to notice a repeat.
  std::sort(deletes.begin(), deletes.end());
  EXPECT_EQ(std::adjacent_find(deletes.begin(), deletes.end()), deletes.end()) << "sent twice";
  EXPECT_EQ(deletes.size(), 25u) << "20 from the outer pass, the other 5 from the nested one";
  // Two passes ran, the outer and the nested one, so 2 * 5 spawns went out and 20 remain queued.
  EXPECT_EQ(sent.size() - deletes.size(), 10u) << "5 spawns a pass";
}

// With two levels an unlisted id at level 3 would get 20 - 30 = -10. The quota is held at one or
// more, so such a queue still drains, one entry a pass.
TEST_F(MapManagerTest, AQueueWithoutPriorityStillSendsOneAPass) {
  MapManager* map = World("explore_buildConfig_Len = 2");
  for (int i = 0; i < 3; ++i)
    map->AppendEmptyEvent(9130, std::to_string(7 + i), {});
  map->ProcessEmptyPriorityQueue();
  EXPECT_EQ(Sent(), (std::vector<std::string>{"9130:7x1"}));
}

TEST_F(MapManagerTest, WithoutPriorityLevelsEveryQueueSendsAtTheFullRate) {
  MapManager* map = World();  // the scripts name no level count
  // 25 entries are more than the full rate, so the count shows the limit of 20 and not just an
  // emptied queue.
  for (int i = 0; i < 25; ++i)
    map->AppendEmptyEvent(9130, std::to_string(100 + i), {});
  map->ProcessEmptyPriorityQueue();
  EXPECT_EQ(Sent().size(), 20u) << "an unlisted id's level over no levels is no share";
}

TEST_F(MapManagerTest, ManualEmptyActorsRegisterOnceAndQueueTheirDelete) {
  MapManager* map = World();
  map->SetManualEmptyActor("77", {100, 60});
  // The id is known already, so the second position is ignored and the entry stays in block 12 at
  // the first one.
  map->SetManualEmptyActor("77", {300, 300});
  auto list = map->GetManualEmptyActors(12);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->size(), 1u);
  EXPECT_EQ((*list)[0].Position, velk::Vector3(100, 0, 60));
  EXPECT_FALSE((*list)[0].IsShow) << "no camera: outside the preview";
  // The first call removes the entry and queues one delete event; the second finds nothing, or the
  // repeat count below would be 2.
  map->DelManualEmptyActor("77");
  map->DelManualEmptyActor("77");
  EXPECT_TRUE(list->empty());
  map->ProcessEmptyPriorityQueue();
  EXPECT_EQ(Sent(), (std::vector<std::string>{"9131:77x1"}));
}

// A tile is 4 units wide, so 7.9 units still count as one tile and 8 as two. Pending requests are
// kept per tile: a repeat adds nothing and the opposite flag removes the entry.
TEST_F(MapManagerTest, BlockingRequestsCancelAndApplyTwentyAPass) {
  MapManager* map = World();
  map->SetActorBlockFlag(505, 4.0f, true);
  map->SetActorBlockFlag(505, 4.0f, false);
  EXPECT_EQ(map->PendingBlockRequests(), 0u) << "opposite requests cancel";
  map->SetActorBlockFlag(505, 7.9f, true);
  EXPECT_EQ(map->PendingBlockRequests(), 1u) << "under two tiles: the tile alone";
  map->SetActorBlockFlag(505, 7.9f, true);
  EXPECT_EQ(map->PendingBlockRequests(), 1u);
  map->SetActorBlockFlag(2020, 8.0f, true);
  EXPECT_EQ(map->PendingBlockRequests(), 1u + 20u) << "five rows of four, the tile among them";
  // 21 requests are waiting and a pass takes 20, so one is left for the pass that Tick runs.
  map->DelayProcessActorBlock();
  EXPECT_EQ(map->PendingBlockRequests(), 1u);
  map->Tick(0.0f);
  EXPECT_EQ(map->PendingBlockRequests(), 0u);
}

TEST_F(MapManagerTest, BlockingOnTheLastRowAsksForNoBlockBeyondTheWorld) {
  // The blocks of the last row, and those of a row past it that the world does not have.
  std::vector<int> asked;
  for (int block = 90; block < 110; ++block) {
    // The loader notes which block was asked for and returns no asset, so the test watches the
    // requests and not their result.
    velk::BuiltinResources::Register("asset/s09_mapactorblock" + std::to_string(block),
                                     [&asked, block] {
                                       asked.push_back(block);
                                       return velk::Ref<velk::Asset>();
                                     });
  }
  MapManager* map = World();
  // Tile 50 of the last row: the two rows round it reach one row past the world.
  map->SetActorBlockFlag(99 * 100 + 50, 8.0f, true);
  map->DelayProcessActorBlock();
  Poll();
  // The order of the loads is left open, but a block asked for twice would still show up as a
  // duplicate.
  std::sort(asked.begin(), asked.end());
  EXPECT_EQ(asked, (std::vector<int>{94, 95})) << "the tile's own blocks only";
}

TEST_F(MapManagerTest, BlockedTileQueries) {
  // One bit per tile: 100 * 100 / 8 = 1250 bytes. Tile (5, 10) has index 1005, which is bit 5 of
  // byte 125, counted from the low bit.
  std::string bitmap(1250, '\0');
  bitmap[(5 + 100 * 10) / 8] = char(1 << ((5 + 100 * 10) % 8));  // tile (5, 10)
  AddBytes("asset/s09_mapglobal", bitmap);
  MapManager* map = World();
  // 21 / 4 and 41 / 4 give tile (5, 10), while x 25 already falls in column 6.
  EXPECT_TRUE(map->IsPosInBlock({21, 41}));
  EXPECT_FALSE(map->IsPosInBlock({25, 41}));
  EXPECT_TRUE(map->IsInBlock({22, 42}, 0.0f));
  EXPECT_FALSE(map->IsInBlock({30, 42}, 0.0f));
  // x 30 lies in column 7. Going back 8 units reaches x 22, which is in the blocked column 5.
  EXPECT_TRUE(map->IsInBlock({30, 42}, 8.0f));
  EXPECT_TRUE(map->IsOverLayBlock(velk::Rect(0, 0, 24, 44)));
  // The blocked tile ends at x 24, so a rectangle that starts there does not touch it.
  EXPECT_FALSE(map->IsOverLayBlock(velk::Rect(24, 0, 100, 100)));
  EXPECT_TRUE(map->IsInBlock({200, 200}, 1e9f)) << "a rectangle beyond the world is blocked";
  EXPECT_TRUE(map->IsOverLayBlock(velk::Rect(100, 100, 1e9f, 8))) << "and answers at once";
}

}  // namespace

namespace {

// Adds terrain levels and sends camera messages the way the game does, with a tick after each so
// that a change the manager holds back can reach the terrain.
class MapManagerLodTest : public MapManagerTest {
 protected:
  /// The streaming module with a terrain switch whose levels start at bands 3 and 4.
  MapManager* WorldWithLevels() {
    MapVTConfig levels;
    for (int lod : {3, 4}) {
      auto level = velk::MakeRef<VTTable>();
      level->LodId = lod;
      levels.VTTables.push_back(level);
    }
    // The level table is an asset, so it is registered before the world starts, and Poll runs
    // before the terrain switch is initialised.
    AddData("asset/s09_mapvtconfig", levels);
    MapManager* map = World();
    Poll();
    MapVTTerrainManager::Instance()->Init();
    return map;
  }
  void Band(int id) {
    // The message lives on the stack and is passed by address, so it has to be consumed before
    // this function returns.
    LodIdChange change;
    change.lodId = id;
    EventManager::Instance()->PostMessage(EEventType::LodChange, &change);
    MapManager::Instance()->Tick(0.0f);
  }
  void Dive(bool diving) {
    LodDiveMsg dive;
    dive.IsDive = diving;
    EventManager::Instance()->PostMessage(EEventType::CamDiveEvent, &dive);
    MapManager::Instance()->Tick(0.0f);
  }
};

TEST_F(MapManagerLodTest, BandsReachTheTerrainAtOnceOrWhenADiveEnds) {
  WorldWithLevels();
  MapVTTerrainManager* terrain = MapVTTerrainManager::Instance();
  Band(3);
  EXPECT_EQ(terrain->LastLodId(), 3);
  EXPECT_TRUE(terrain->IsActive());
  Dive(true);
  Band(4);
  // Band 2 lies below the first level. Passing through it must leave no trace, since just the last
  // band counts when the dive ends.
  Band(2);
  Band(4);
  EXPECT_EQ(terrain->LastLodId(), 3) << "held while the camera dives";
  Dive(false);
  EXPECT_EQ(terrain->LastLodId(), 4) << "only the last band announced";
  Dive(true);
  Dive(false);
  EXPECT_EQ(terrain->LastLodId(), 4) << "a dive without bands applies nothing";
  Band(1);
  EXPECT_FALSE(terrain->IsActive()) << "below the first level the detailed terrain returns";
  // The band is recorded even though no terrain level belongs to it.
  EXPECT_EQ(terrain->LastLodId(), 1);
}

}  // namespace

namespace {

// World() is left out on purpose, so the configuration holds no blocks or tiles. The calls must
// end quietly, and the error count at the end covers all of them together.
TEST_F(MapManagerTest, WithoutAWorldNothingLoadsAndNothingThrows) {
  MapManager* map = MapManager::Instance();
  map->Start();
  velk::LogCapture capture;
  EXPECT_NO_THROW(map->LoadPreviewMap(MapManagerTest::Port({50, 50}, {10, 10})));
  EXPECT_NO_THROW(map->SetMapRectVisble({}, velk::Rect(0, 0, 50, 50), false));
  EXPECT_NO_THROW(map->SetActorBlockFlag(3, 40.0f, true));
  EXPECT_NO_THROW(map->SetManualEmptyActor("5", {1, 1}));
  EXPECT_FALSE(map->IsInBlock({1, 1}, 3.0f));
  EXPECT_TRUE(map->LoadedMapList().empty());
  EXPECT_EQ(map->PendingBlockRequests(), 0u);
  EXPECT_EQ(capture.Count(velk::LogLevel::Error), 2u);
}

}  // namespace

namespace {

// Adds actor-block assets, which list the tiles whose decorations go when a given tile is blocked.
// Flags are applied by a pass, but occupancy changes after the asset has come back, so tests call
// Settle in between.
class MapManagerActorBlockTest : public MapManagerTest {
 protected:
  /// Block 0's actor blocks: tile 505 dismisses the decorations of 505, 506 and 605.
  static void AddActorBlocks(const std::string& path) {
    MapActorBlock blocks;
    blocks.MapNum = 0;
    blocks.ActorBlocks.push_back({505, {505, 506, 605}});
    // Tile 900 is never blocked by the tests here, so it can show that unrelated entries of the
    // same asset stay untouched.
    blocks.ActorBlocks.push_back({900, {900}});
    AddData(path, blocks);
  }
  /// Frames until the actor-block loads have come back (the worker threads can be slow to get a
  /// turn on a loaded machine, so the limit is a minute rather than a count of frames).
  static bool Settle() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
      // Poll brings finished asset loads back and the loom update runs work posted to the main
      // thread. The counter is read after both.
      Poll();
      Loom::Current()->Update(0.0f);
      if (MapConfigManager::Instance()->PendingActorBlockLoads() == 0) return true;
      std::this_thread::yield();
    }
    return false;
  }
};

TEST_F(MapManagerActorBlockTest, ABlockedTileDismissesItsListedTilesUntilReleased) {
  AddActorBlocks("asset/s09_mapactorblock0");
  MapManager* map = World();
  map->SetActorBlockFlag(505, 4.0f, true);
  map->DelayProcessActorBlock();
  ASSERT_TRUE(Settle());
  for (int tile : {505, 506, 605})
    EXPECT_TRUE(map->IsTileOccupied(tile)) << tile;
  EXPECT_FALSE(map->IsTileOccupied(900));
  // Blocking a tile that is held already starts no second load.
  map->SetActorBlockFlag(505, 4.0f, true);
  map->DelayProcessActorBlock();
  EXPECT_EQ(MapConfigManager::Instance()->PendingActorBlockLoads(), 0u) << "held already";
  // Releasing goes through a pass as well, and the listed neighbour 506 has to be freed along with
  // 505.
  map->SetActorBlockFlag(505, 4.0f, false);
  map->DelayProcessActorBlock();
  ASSERT_TRUE(Settle());
  EXPECT_FALSE(map->IsTileOccupied(506));
}

TEST_F(MapManagerActorBlockTest, NeighbouringSpotsKeepTheTilesTheyShare) {
  // Spots one step apart diagonally clear squares that overlap on tile 606. A castle moved from
  // 505 to 606 keeps 606 clear whichever of its two requests is applied first (the pending table
  // walks freed slots first, so either can be), and a castle deleted beside a standing one leaves
  // the shared tile to it.
  MapActorBlock blocks;
  blocks.MapNum = 0;
  blocks.ActorBlocks.push_back({505, {505, 506, 605, 606}});
  blocks.ActorBlocks.push_back({606, {606, 607, 706, 707}});
  AddData("asset/s09_mapactorblock0", blocks);
  MapManager* map = World();
  // Each request in a pass of its own, in the order given.
  auto apply = [&](std::initializer_list<std::pair<int, bool>> requests) {
    // Separate passes fix the order, because requests waiting together may be applied in another
    // one. The lambda returns false instead of asserting, since the fatal gtest macros need a
    // function that returns void.
    for (auto [tile, flag] : requests) {
      map->SetActorBlockFlag(tile, 4.0f, flag);
      map->DelayProcessActorBlock();
      if (!Settle()) return false;
    }
    return true;
  };
  auto occupied = [&] {
    std::vector<int> tiles;
    for (int tile : {505, 506, 605, 606, 607, 706, 707})
      if (map->IsTileOccupied(tile)) tiles.push_back(tile);
    return tiles;
  };
  const std::vector<int> newSpot{606, 607, 706, 707};
  // With a plain flag per tile, blocking 606 and then releasing 505 would clear the shared tile
  // 606. Both orders have to end with the same four tiles.
  for (bool newSpotFirst : {false, true}) {
    ASSERT_TRUE(apply({{505, true}}));
    if (newSpotFirst) {
      ASSERT_TRUE(apply({{606, true}, {505, false}}));
    } else {
      ASSERT_TRUE(apply({{505, false}, {606, true}}));
    }
    EXPECT_EQ(occupied(), newSpot) << "new spot blocked first: " << newSpotFirst;
    // Nothing may remain after the last release; a leftover hold on 606 would also spoil the next
    // round.
    ASSERT_TRUE(apply({{606, false}}));
    EXPECT_EQ(occupied(), std::vector<int>()) << "new spot blocked first: " << newSpotFirst;
  }
  ASSERT_TRUE(apply({{505, true}, {606, true}, {505, false}}));
  EXPECT_EQ(occupied(), newSpot) << "the standing neighbour keeps 606";
}

TEST_F(MapManagerActorBlockTest, ACastlesTilesShareOneLoadOfTheirBlock) {
  // A castle asks once for each tile it covers; one load of a block serves every ask made while
  // it runs, in the order asked, and a later ask loads afresh.
  AddActorBlocks("asset/s09_mapactorblock0");
  MapManager* map = World();
  map->SetActorBlockFlag(505, 12.0f, true);
  EXPECT_EQ(map->PendingBlockRequests(), 42u);
  // 42 requests at 20 a pass take three passes: 20, 20 and 2. They start just two loads because
  // tiles of one block share a load.
  while (map->PendingBlockRequests() > 0)
    map->DelayProcessActorBlock();
  MapConfigManager* config = MapConfigManager::Instance();
  EXPECT_EQ(config->PendingActorBlockLoads(), 2u) << "blocks 0 and 10";
  std::vector<int> order;
  std::vector<MapActorBlock*> seen;
  for (int i = 1; i <= 3; ++i) {
    // The counter is captured by value, since the callbacks run after the loop has ended. These
    // asks join the load of block 0 that is already running, so the pending count stays at 2.
    config->GetMapActorBlock(0, MapConfigManager::ActorBlockCallback::Closure(
                                    nullptr, [&order, &seen, i](MapActorBlock* blocks) {
                                      order.push_back(i);
                                      seen.push_back(blocks);
                                    }));
  }
  EXPECT_EQ(config->PendingActorBlockLoads(), 2u);
  ASSERT_TRUE(Settle());
  EXPECT_EQ(order, std::vector<int>({1, 2, 3}));
  ASSERT_NE(seen.front(), nullptr);
  EXPECT_EQ(seen.back(), seen.front()) << "one load answered all three";
  for (int tile : {505, 506, 605})
    EXPECT_TRUE(map->IsTileOccupied(tile)) << tile;
  // An empty callback is accepted and still starts a load. Settle then waits for it, so that it
  // does not outlast the test.
  config->GetMapActorBlock(0, MapConfigManager::ActorBlockCallback());
  EXPECT_EQ(config->PendingActorBlockLoads(), 1u) << "nothing is kept between loads";
  ASSERT_TRUE(Settle());
}

TEST_F(MapManagerActorBlockTest, AMissingAssetOrALeftWorldChangesNothing) {
  // No actor-block asset exists for season 10 yet, so the first load fails. The pending count must
  // still drop to zero.
  MapManager* map = World("", 10);
  map->SetActorBlockFlag(505, 4.0f, true);
  map->DelayProcessActorBlock();
  ASSERT_TRUE(Settle()) << "a missing asset is let go";
  EXPECT_FALSE(map->IsTileOccupied(505));

  // Block 1 does have its asset, so the missing call below can be put down to the destroyed
  // configuration alone.
  AddActorBlocks("asset/s10_mapactorblock1");
  int calls = 0;
  MapConfigManager::Instance()->GetMapActorBlock(
      1, MapConfigManager::ActorBlockCallback::Closure(nullptr,
                                                       [&calls](MapActorBlock*) { ++calls; }));
  MapConfigManager::Instance()->OnDestroy();
  // Both pumps run after the destruction, which gives a callback that survived it the chance to
  // show up.
  Poll();
  Loom::Current()->Update(0.0f);
  EXPECT_EQ(calls, 0) << "the load went with the world";
}

}  // namespace

namespace {

TEST_F(MapManagerTest, EmptyActorsOfARectangleAnswerOnceEveryBlockHasAnswered) {
  MapManager* map = World("", 12);
  int calls = 0;
  // 99 is a value the answer does not give here, so a zero later proves that the callback wrote
  // it.
  size_t found = 99;
  auto collect = velk::Delegate<void(std::vector<std::string>)>::Closure(
      nullptr, [&](std::vector<std::string> list) {
        ++calls;
        found = list.size();
      });
  map->GetMapRectEmptyMapActor(velk::Rect(30, 30, 60, 20), collect);
  // The answer does not come from within the call, even though the blocks have nothing to report.
  EXPECT_EQ(calls, 0);
  Poll();
  EXPECT_EQ(calls, 1) << "three blocks without trees, one answer";
  EXPECT_EQ(found, 0u);
  // The rectangle lies wholly outside the world. It still gets an answer, so a caller that waits
  // for one is not left hanging.
  map->GetMapRectEmptyMapActor(velk::Rect(-500, -500, 10, 10), collect);
  Poll();
  EXPECT_EQ(calls, 2) << "clamped into the world, the corner block answers";
}

}  // namespace
