/*
 * Drives the terrain switch between detailed blocks and baked quads through detail band changes,
 * and checks the block layer drawn over the world boundary. World lays out the level, band and
 * model data, then starts the configuration, the map and the terrain switch in that order. Band
 * posts a change and ticks the map, after which the tests read the switch's state; quads still
 * loading arrive with Poll. The small world has a fixture of its own, because it also needs a
 * camera rig and has to end its managers before that rig goes.
 */
#include "world/map/vt/map_vt_terrain_manager.h"

#include <gtest/gtest.h>

#include <string>

#include "../../scene/camera/helper_fixture.h"
#include "assets/facade/material_data.h"
#include "common/lod/map_lod.h"
#include "core/events/event_manager.h"
#include "core/threading/loom.h"
#include "engine/content/prefab_asset.h"
#include "engine/gfx/material.h"
#include "engine/gfx/renderer.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "map_fixture.h"
#include "world/map/data/map_data.h"
#include "world/map/render/r_big_world_map.h"
#include "world/map/streaming/map_manager.h"
#include "world/map/vt/map_vt_config.h"
#include "world/map/vt/map_vt_table.h"
#include "world/map/vt/vt_table.h"

namespace {

using world_map_test::MapFixture;

class MapVTTerrainManagerTest : public world_map_test::StreamingFixture {
 protected:
  void TearDown() override {
    StreamingFixture::TearDown();
    velk::SceneManager::Reset();
  }

  /// A big world of season 4 whose levels start at bands 3 and 5, with bands up to 6 and the
  /// baked-terrain models of both levels; the terrain switch initialised. `functions` are further
  /// `GlobalConfig` entries, which the terrain switch reads by their dotted names.
  void World(const std::string& functions = "") {
    MapVTConfig levels;
    for (int lod : {3, 5}) {
      auto level = velk::MakeRef<VTTable>();
      level->LodId = lod;
      levels.VTTables.push_back(level);
    }
    // The s04 in the asset names has to match the season given to BigWorld(4) further down; the
    // band data and the baked models follow the same prefix.
    AddData("asset/s04_mapvtconfig", levels);
    MapLod bands;
    // Each band is 50 high, so band 3 runs from 150 to 200. The first level starts at band 3,
    // which is where the expected ValidCameraHeight of 150 comes from.
    for (int id = 0; id < 7; ++id) {
      auto band = velk::MakeRef<LodData>();
      band->Id = id;
      band->Min = float(id) * 50.0f;
      band->Max = float(id + 1) * 50.0f;
      bands.LodDatas.push_back(band);
    }
    AddData("asset/s04_maplod", bands);
    for (int level = 0; level < 2; ++level) {
      const std::string path = "models/prefabs/s04_mapbaketerrain" + std::to_string(level);
      velk::BuiltinResources::Register(path, [path]() -> velk::Ref<velk::Asset> {
        std::string error;
        return velk::PrefabAsset::FromJson(
            path, R"({"format": "velk.prefab", "version": 1, "root": {"id": 1, "name": "quad"}})",
            error);
      });
    }
    // GetLuaValue evaluates the dotted name as a Lua expression and calls the result, so every
    // entry read this way has to be a function. A name that evaluates to nil gives no value
    // instead of an error. The text in `functions` continues a Lua table, so each entry ends with
    // a comma.
    Scripts(BigWorld(4) + functions, "",
            "{GetLuaValue = function(name) local f = load('return ' .. name)(); "
            "if f then return f() end end}");
    MapConfigManager::Instance()->Init(nullptr, WorldEnum::BigWorld, -1);
    // Pending loads complete in Poll, so it stands between the configuration's Init and the two
    // managers that work with its levels and bands.
    Poll();
    MapManager::Instance()->Start();
    MapVTTerrainManager::Instance()->Init();
  }
  void Band(int id) {
    // The message is a local passed by address. The tick below runs while it still exists, and no
    // listener may keep the pointer after Band returns.
    LodIdChange change;
    change.lodId = id;
    EventManager::Instance()->PostMessage(EEventType::LodChange, &change);
    MapManager::Instance()->Tick(0.0f);
  }
};

TEST_F(MapVTTerrainManagerTest, TheFirstLevelsBandSwitchesTheQuadsInForEveryLoadedBlock) {
  World();
  MapVTTerrainManager* terrain = MapVTTerrainManager::Instance();
  EXPECT_FLOAT_EQ(terrain->ValidCameraHeight(), 150.0f) << "the lowest height of band 3";
  MapManager* map = MapManager::Instance();
  // The view covers 85 to 115 by 45 to 75, which lies wholly inside block 12 at 80 to 120 by 40 to
  // 80. One block is therefore loaded, and one quad is awaited below.
  ViewPort port;
  port.SetSize({30, 30});
  port.SetCenter({100, 60});
  map->LoadPreviewMap(port);
  Band(2);
  EXPECT_FALSE(terrain->IsActive());
  Band(3);
  EXPECT_TRUE(terrain->IsActive());
  EXPECT_EQ(terrain->CurTerrainMode(), MapVTTerrainManager::TerrainMode::StaticQuad);
  EXPECT_EQ(terrain->LastLoadPageMaps().Count(), 1u) << "one quad awaited";
  Poll();
  EXPECT_TRUE(terrain->LastLoadPageMaps().Empty());
  MapVTTable* record = MapConfigManager::Instance()->GetMapVTConfig()->GetVtTable(12);
  ASSERT_NE(record, nullptr);
  ASSERT_NE(record->TerrainTran.Get(), nullptr);
  EXPECT_EQ(record->GetCurVtTable()->MipMapLevel, 0);
  EXPECT_EQ(terrain->VTTerrainRect(), velk::Rect(80, 40, 40, 40));

  // The terrain is already active here, so loading block 13 creates its table record without
  // another band change.
  map->LoadMap(13, false);
  EXPECT_NE(MapConfigManager::Instance()->GetMapVTConfig()->GetVtTable(13), nullptr);
  Band(5);
  Poll();
  EXPECT_EQ(record->GetCurVtTable()->MipMapLevel, 1);
  // Blocks 12 and 13 are neighbours in one row, so the rectangle keeps its corner at (80, 40) and
  // grows from 40 to 80 in width.
  EXPECT_EQ(terrain->VTTerrainRect(), velk::Rect(80, 40, 80, 40)) << "covers both blocks";
  // Unloading a block also drops its record from the configuration, so a pointer to that record
  // must not be kept across this call.
  map->UnLoadMap(13);
  EXPECT_EQ(MapConfigManager::Instance()->GetMapVTConfig()->GetVtTable(13), nullptr);
}

TEST_F(MapVTTerrainManagerTest, AForcedTerrainKeepsItsStateUntilReleased) {
  World();
  MapVTTerrainManager* terrain = MapVTTerrainManager::Instance();
  terrain->ForceValidate(true);
  Band(4);
  EXPECT_FALSE(terrain->IsActive()) << "a level does not switch a frozen terrain on";
  terrain->ForceValidate(false);
  // Band 4 was already posted while the terrain was frozen. Posting it again after the release
  // still switches the terrain on, so a repeated band must not be skipped as unchanged.
  Band(4);
  EXPECT_TRUE(terrain->IsActive());
  terrain->ForceValidate(true);
  // The freeze works in one direction: it holds back switching on, but a band below the first
  // level still switches off, and LastLodId follows the band even while frozen.
  Band(1);
  EXPECT_FALSE(terrain->IsActive()) << "coming down switches it off all the same";
  EXPECT_EQ(terrain->LastLodId(), 1);
}

TEST_F(MapVTTerrainManagerTest, WithoutLevelsTheTerrainStaysDetailed) {
  // World is not used here, since it would add levels. With none configured the valid height is
  // 1000 and even band 6, the highest that World sets up, leaves the detailed terrain on.
  Scripts(BigWorld(11));
  MapConfigManager::Instance()->Init(nullptr, WorldEnum::BigWorld, -1);
  MapManager::Instance()->Start();
  MapVTTerrainManager* terrain = MapVTTerrainManager::Instance();
  terrain->Init();
  EXPECT_FLOAT_EQ(terrain->ValidCameraHeight(), 1000.0f);
  Band(6);
  EXPECT_FALSE(terrain->IsActive());
  terrain->SetWholeWorldTerrainVisible(true);
  EXPECT_FALSE(terrain->IsLastWholeTerrainVisible()) << "no whole-world quad to record";
}

TEST_F(MapVTTerrainManagerTest, TheBlockLayerDrawsACopyOfTheNearBoundaryWithTheBuiltinMaterial) {
  Velk::Res::MaterialData block;
  block.Shader = "Velk/Unlit";
  block.Colors["_Color"] = velk::Color(1.0f, 0.2f, 0.2f, 0.4f);
  AddData("materials/blocklayer", block);
  // The scripts below name just the near boundary; the distant one is expected under the same path
  // with _lod1 added. The renderer sits on a child and not on the root, so the material check
  // covers the whole hierarchy of the copy.
  for (const std::string path : {"models/prefabs/boundary", "models/prefabs/boundary_lod1"}) {
    velk::BuiltinResources::Register(path, [path]() -> velk::Ref<velk::Asset> {
      std::string error;
      return velk::PrefabAsset::FromJson(
          path, R"({"format": "velk.prefab", "version": 1, "root": {"id": 1, "name": "shore",
            "children": [{"id": 2, "name": "edge", "components": [{"id": 3, "type": "MeshFilter"},
                                                                  {"id": 4, "type": "MeshRenderer"}]}]}})",
          error);
    });
  }
  World(
      "GetWorldBakeTexPath = function() return '' end,"
      "GetWorldBoundaryResPath = function() return 'models/prefabs/boundary' end,"
      "GetBlockMatPath = function() return 'materials/BlockLayer' end,"
      "WaterBoundarySwitchLod = function() return 4 end,");
  MapVTTerrainManager* terrain = MapVTTerrainManager::Instance();
  terrain->InitTerrain();
  // The material and both boundary models are requested by InitTerrain and are in after this Poll;
  // the block layer needs the near model and the material to be there.
  Poll();
  ASSERT_NE(terrain->BlockMat(), nullptr) << "the material of the built-in resources";
  EXPECT_EQ(terrain->BlockMat()->GetColor("_Color"), velk::Color(1.0f, 0.2f, 0.2f, 0.4f));
  velk::Transform* bound = terrain->WorldBoundTran();
  ASSERT_NE(bound, nullptr);
  ASSERT_NE(terrain->WorldBoundLodTran(), nullptr);

  terrain->SetBlockLayerVisible(true);
  velk::Transform* layer = terrain->WorldBoundBlockTran();
  ASSERT_NE(layer, nullptr);
  // The copy sits 0.1 above the boundary it was made from and otherwise shares its position.
  EXPECT_EQ(layer->GetPosition(), bound->GetPosition() + velk::Vector3(0.0f, 0.1f, 0.0f));
  const auto renderers = layer->GetSceneObject()->GetComponentsInChildren<velk::MeshRenderer>(true);
  ASSERT_EQ(renderers.size(), 1u);
  // The pointers are compared, so the renderer has to use the very material that BlockMat returns
  // and not a copy of it.
  EXPECT_EQ(renderers[0]->GetSharedMaterial(), terrain->BlockMat());
  // Hiding the layer lets go of the copy rather than keeping it inactive, so `layer` must not be
  // used after this call.
  terrain->SetBlockLayerVisible(false);
  EXPECT_EQ(terrain->WorldBoundBlockTran(), nullptr);
}

// The scene tests' camera rig, set up inside a map test.
struct CameraRig : helper_test::HelperTest {
  // GoogleTest leaves TestBody pure virtual, so an empty body is needed before the rig can be a
  // plain member. The using lines below make the protected SetUp and TearDown callable from the
  // owning fixture.
  void TestBody() override {}
  using HelperTest::SetUp;
  using HelperTest::TearDown;
};

class SmallWorldTerrainTest : public MapFixture {
 protected:
  void SetUp() override {
    MapFixture::SetUp();
    Loom::Initialize();
    _rig.SetUp();
  }
  void TearDown() override {
    // The map and the terrain switch end first, because the rig's TearDown destroys the camera
    // manager and the event bus and resets the scene. TryInstance is tested for null, so a test
    // that made neither manager can still be torn down.
    if (auto* map = MapManager::TryInstance()) map->End();
    if (auto* terrain = MapVTTerrainManager::TryInstance()) terrain->OnDestroy();
    Loom::DestroyCurrent();
    _rig.TearDown();
    MapFixture::TearDown();
  }
  static void Model(const std::string& path, const std::string& root) {
    // Both strings are captured by value because the factory outlives this call.
    velk::BuiltinResources::Register(path, [path, root]() -> velk::Ref<velk::Asset> {
      std::string error;
      return velk::PrefabAsset::FromJson(path, root, error);
    });
  }

  CameraRig _rig;
};

TEST_F(SmallWorldTerrainTest, TheSmallWorldsOwnCameraLetsTheQuadHideTheDetailedTerrain) {
  MapData data;
  data.SmallWorldSize = {40, 40};
  // The map data and the quad tree carry the world's number 7 in their names, while the actor,
  // band and level assets have none.
  AddData("asset/smapdata7", data);
  AddData("asset/smapquadtree7", MapQuadTree());
  AddData("asset/smapactor", MapActor());
  AddData("asset/smaplod", MapLod());
  MapVTConfig levels;
  auto level = velk::MakeRef<VTTable>();
  level->LodId = 3;
  levels.VTTables.push_back(level);
  AddData("asset/smapvtconfig", levels);
  Model("models/prefabs/s7mapbaketerrain0",
        R"({"format": "velk.prefab", "version": 1, "root": {"id": 1, "name": "quad"}})");
  Model("models/prefabs/s7mapterrain",
        R"({"format": "velk.prefab", "version": 1, "root": {"id": 1, "name": "ground",
          "components": [{"id": 2, "type": "MeshFilter"}, {"id": 3, "type": "MeshRenderer"}]}})");
  Scripts("GetLogicSize = function() return 4 end,");
  MapConfigManager::Instance()->Init(nullptr, WorldEnum::SmallWorld, 7);
  Poll();
  Poll();
  MapManager* map = MapManager::Instance();
  map->SetSmallWorld(7);
  map->Start();
  CameraManager::Instance()->LoadCamera(CamEnum::SmallWorld);
  MapVTTerrainManager* terrain = MapVTTerrainManager::Instance();
  terrain->Init();
  // The small world is a single block whose id is the world's own number, hence 7 here and in the
  // lookup of the render map.
  map->LoadMap(7, false);
  Poll();
  RBigWorldMap* block = map->GetAllRenderMaps().at(7).Get();
  ASSERT_NE(block->GetTarget(), nullptr) << "the detailed terrain is in";

  LodIdChange change;
  // The band asset added above is empty; the posted id alone reaches the level that starts at 3.
  change.lodId = 3;
  EventManager::Instance()->PostMessage(EEventType::LodChange, &change);
  map->Tick(0.0f);
  Poll();
  EXPECT_TRUE(terrain->LastLoadPageMaps().Empty()) << "the quad is in";
  // The detailed terrain is hidden by moving its object to another layer. It stays loaded, so
  // GetTarget is still valid while the quad is shown.
  EXPECT_EQ(block->GetTarget()->GetSceneObject()->GetLayer(),
            velk::Layers::NameToLayer("InVisableLayer"));
}

}  // namespace
