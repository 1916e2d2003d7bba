/*
 * Checks how level tables are chosen, how their model paths and texture slices are derived, and
 * how the quad of a block is swapped when the level changes. Each test runs BigWorld3 first, then
 * builds levels with Config and asks LoadVtTables for the record of one block. On that record
 * UpdateVtTable chooses the current level and SetStaticQuadMode starts loading its model. A load
 * stays pending until Poll, so the tests look at the state on both sides of that call and count
 * the block ids passed to the callback.
 */
#include "world/map/vt/map_vt_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/content/prefab_asset.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/transform.h"
#include "map_fixture.h"
#include "world/map/vt/map_vt_config.h"
#include "world/map/vt/vt_table.h"

namespace {

using world_map_test::MapFixture;

class MapVTTableTest : public MapFixture {
 protected:
  void TearDown() override {
    MapFixture::TearDown();
    // The scene is reset after the fixture's own teardown, so a quad placed by one test is not
    // found by the next.
    velk::SceneManager::Reset();
  }

  /// A configuration with levels that start at these detail bands.
  static velk::Ref<MapVTConfig> Config(const std::vector<int32_t>& lodIds) {
    auto config = velk::MakeRef<MapVTConfig>();
    for (int32_t lod : lodIds) {
      auto level = velk::MakeRef<VTTable>();
      level->LodId = lod;
      config->VTTables.push_back(level);
    }
    // Init works on the finished list: with first bands 3, 5 and 7 it leaves MaxLod at 7. A
    // level's index in the list is the MipMapLevel the tests expect, so the order of lodIds
    // matters.
    config->Init();
    return config;
  }

  /// A big world of season 3, 10 blocks a row, whose level models exist for `levels` levels.
  void BigWorld3(int levels) {
    Scripts(
        "GetLogicSize = function() return 4 end,"
        "GetWorldLogicSize = function() return {x = 100, y = 100} end,"
        "GetMapTileSize = function() return {x = 40, y = 40} end,"
        "GetClientMapCellCount = function() return {x = 10, y = 10} end,"
        "GetSeasonNum = function() return 3 end,");
    MapConfigManager::Instance()->Init(nullptr, WorldEnum::BigWorld, -1);
    // With `levels` at 0 no model is registered, which is enough for tests that compare choices
    // and paths without loading a quad.
    for (int level = 0; level < levels; ++level) {
      const std::string path = "models/prefabs/s03_mapbaketerrain" + std::to_string(level);
      // The factory runs after this iteration has ended, so it captures the path by value. The
      // registered name is lower case while ModelPath spells MapBakeTerrain with capitals; the
      // quad tests rely on the two meeting.
      velk::BuiltinResources::Register(path, [path]() -> velk::Ref<velk::Asset> {
        std::string error;
        return velk::PrefabAsset::FromJson(
            path, R"({"format": "velk.prefab", "version": 1, "root": {"id": 1, "name": "quad"}})",
            error);
      });
    }
  }
};

TEST_F(MapVTTableTest, TheLevelOfABandIsTheLastWhoseFirstBandItReached) {
  BigWorld3(0);
  velk::Ref<MapVTConfig> config = Config({3, 5, 7});
  EXPECT_EQ(config->MaxLod, 7);
  MapVTTable* record = config->LoadVtTables(12);
  // Asking again for a loaded block gives back the same record, so its chosen level survives a
  // repeated load.
  EXPECT_EQ(config->LoadVtTables(12), record);
  struct Case {
    int32_t lod;
    int32_t level;  // -1: nothing chosen yet
  };
  // One record runs through all the cases, so their order counts. Band 2 chooses nothing at the
  // start, but at the end, after band 40 chose level 2, the same band leaves level 2 in place.
  const std::vector<Case> cases = {{2, -1}, {3, 0}, {4, 0},  {5, 1},
                                   {6, 1},  {7, 2}, {40, 2}, {2, 2}};
  for (const Case& c : cases) {
    record->UpdateVtTable(c.lod);
    VTTable* current = record->GetCurVtTable();
    EXPECT_EQ(current ? current->MipMapLevel : -1, c.level) << c.lod;
  }
  EXPECT_EQ(config->FindLowerValidateVTTable(6), config->VTTables[1].Get());
  EXPECT_EQ(config->FindLowerValidateVTTable(4), config->VTTables[0].Get());
  // Band 7 is where the highest level starts, and there the answer is null; bands 4 and 6 still
  // find the level that covers them. A single level starting at 4 is its own highest, so band 4
  // gives null as well.
  EXPECT_EQ(config->FindLowerValidateVTTable(7), nullptr);
  EXPECT_EQ(config->GetVTTableByLodId(5), config->VTTables[1].Get());
  EXPECT_EQ(Config({4})->FindLowerValidateVTTable(4), nullptr);
}

TEST_F(MapVTTableTest, ModelPathsAndTextureSlicesFollowTheWorld) {
  BigWorld3(0);
  velk::Ref<MapVTConfig> config = Config({3, 5, 7});
  struct Case {
    int32_t block;
    int32_t slice;
  };
  // The slice repeats in squares of two by two blocks: column modulo 2, plus twice the row modulo
  // 2. With 10 blocks a row, block 23 is column 3 of row 2, giving 1 + 0 = 1, and block 32 is
  // column 2 of row 3, giving 0 + 2 = 2.
  for (const Case& c : std::vector<Case>{{0, 0}, {1, 1}, {10, 2}, {11, 3}, {23, 1}, {32, 2}}) {
    MapVTTable* record = config->LoadVtTables(c.block);
    EXPECT_EQ(record->VTTables[2]->ModelPath(), "models/prefabs/s03_MapBakeTerrain2");
    EXPECT_EQ(record->VTTables[2]->Tex2DArrayIdx(), c.slice) << c.block;
  }
  velk::LogCapture capture;
  Config({1, 2})->LoadVtTables(-3);
  EXPECT_TRUE(capture.Contains("not find correct Tex2DArrayIdx"));

  MapConfigManager::Instance()->SetCurWorldMode(WorldEnum::SmallWorld);
  MapVTTable* small = Config({1})->LoadVtTables(5);
  EXPECT_EQ(small->VTTables[0]->ModelPath(), "models/prefabs/S5MapBakeTerrain0");
  EXPECT_EQ(small->VTTables[0]->Tex2DArrayIdx(), 0);
  // The capture has to exist before Config is called, because Config itself runs Init, which
  // reports the two levels that both start at band 2.
  velk::LogCapture same;
  Config({2, 2})->Init();
  EXPECT_TRUE(same.Contains("Find same lod VTtable"));
}

TEST_F(MapVTTableTest, AQuadIsPlacedOverItsBlockAndReplacesThePreviousLevel) {
  BigWorld3(2);
  velk::Ref<MapVTConfig> config = Config({3, 5});
  MapVTTable* record = config->LoadVtTables(12);
  std::vector<int32_t> done;
  auto note =
      MapVTTable::QuadCallback::Closure(nullptr, [&done](int32_t id) { done.push_back(id); });
  record->UpdateVtTable(3);
  record->SetStaticQuadMode(note);
  EXPECT_TRUE(done.empty());
  Poll();
  ASSERT_EQ(done, (std::vector<int32_t>{12}));
  VTTable* first = record->GetCurVtTable();
  velk::Transform* quad = record->TerrainTran.Get();
  ASSERT_NE(quad, nullptr);
  // Block 12 is column 2 of row 1, so with tiles of 40 its centre is 2 * 40 + 20 = 100 and 1 * 40
  // + 20 = 60. The quad lies slightly below zero height.
  EXPECT_EQ(quad->GetPosition(), velk::Vector3(100.0f, -0.01f, 60.0f));
  record->SetStaticQuadMode(note);
  EXPECT_EQ(done.size(), 2u) << "a present model calls back at once";

  record->UpdateVtTable(5);
  record->SetStaticQuadMode(note);
  EXPECT_NE(first->GetTileTran(), nullptr) << "the old quad stays until the new one is in";
  Poll();
  EXPECT_EQ(done.size(), 3u);
  // Once the new model has arrived, the table of the old level is cleared and the record's
  // TerrainTran points to another transform. A pointer to the earlier quad must not be used from
  // here on.
  EXPECT_TRUE(first->GetIsClear());
  EXPECT_EQ(first->GetTileTran(), nullptr);
  EXPECT_NE(record->TerrainTran.Get(), quad);
  first->Clear();
  EXPECT_TRUE(first->GetIsClear()) << "clearing twice does nothing";
}

TEST_F(MapVTTableTest, LoadsOverTakenByALevelChangeOrADestroyReportAsTheirPartsSay) {
  BigWorld3(2);
  velk::Ref<MapVTConfig> config = Config({3, 5});
  MapVTTable* record = config->LoadVtTables(12);
  std::vector<int32_t> done;
  auto note =
      MapVTTable::QuadCallback::Closure(nullptr, [&done](int32_t id) { done.push_back(id); });
  record->UpdateVtTable(3);
  record->SetStaticQuadMode(note);
  VTTable* stale = record->GetCurVtTable();
  // The level changes while the first model is still pending. When it arrives its table is no
  // longer current, so it is neither placed nor reported.
  record->UpdateVtTable(5);
  Poll();
  EXPECT_TRUE(done.empty()) << "a model of a table that is no longer current reports nothing";
  EXPECT_EQ(stale->GetTileTran(), nullptr);

  record->SetStaticQuadMode(note);
  config->DestroyVtTables(12);
  // Destroying the record during a load answers the waiting callback at once with -1 in place of
  // the block id. The later Poll must not answer it a second time.
  EXPECT_EQ(done, (std::vector<int32_t>{-1}));
  Poll();
  EXPECT_EQ(done.size(), 1u);
  EXPECT_EQ(config->GetVtTable(12), nullptr);
}

}  // namespace
