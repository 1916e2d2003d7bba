/*
 * Runs the level manager on a small level whose data, quad tree and ground prefab are registered
 * in memory. A load is asked for with an offset and a callback, the assets arrive while frames are
 * pumped, and the map then stands at the offset plus half the world size. Empty actors are
 * announced to the scripts by event 9133 and withdrawn by 9134, which the fixture gathers in two
 * Lua tables.
 */
#include "home/modes/level/level_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../home_fixture.h"
#include "engine/content/builtin_resources.h"
#include "engine/content/data_asset.h"
#include "engine/content/prefab_asset.h"
#include "engine/reflect/class_info.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "home/modes/level/r_level_map.h"
#include "world/map/block/l_map.h"
#include "world/map/data/map_data.h"
#include "world/map/trees/map_quad_tree.h"

namespace home_test {
namespace {

using velk::Vector3;

// Registers a factory that wraps the record from make in a data asset of type T. The record is
// built when the factory runs, not here.
template <class T>
void ServeRecord(const std::string& path, velk::Ref<T> (*make)()) {
  // The path is captured by copy because the factory outlives this call.
  velk::BuiltinResources::Register(path, [path, make]() -> velk::Ref<velk::Asset> {
    return velk::MakeRef<velk::DataAsset>(path, velk::ClassOf<T>(), make(), "");
  });
}

velk::Ref<MapData> LevelData() {
  auto data = velk::MakeRef<MapData>();
  // The name must match the end of the prefab path that SetUp registers.
  data->TerrainPrefabName = "level_ground";
  data->IsHideTerrain = false;
  return data;
}

// The bodies are indices into the tree's lists, not the actors themselves.
velk::Ref<MapSTree> Node(velk::Rect bounds, std::vector<int32_t> bodies) {
  auto node = velk::MakeRef<MapSTree>();
  node->SetBounds(bounds);
  node->Bodies = std::move(bodies);
  return node;
}

/// One decoration of a kind the catalogue lacks, and one empty actor at (12, 0, 12).
velk::Ref<MapQuadTree> LevelTree() {
  auto tree = velk::MakeRef<MapQuadTree>();
  auto decoration = velk::MakeRef<MapSTreeBody>();
  // No catalogue entry has index 5, so this body yields the one error that the loading test
  // expects.
  decoration->AData.MapActorIdx = 5;
  decoration->AData.Position = {40, 0, 40};
  decoration->GUIDHash = 1;
  auto slot = velk::MakeRef<MapSTreeBody>();
  slot->AData.IsEmpty = true;
  // The scripts receive this text as the actor's id, in both the shown and the gone event.
  slot->AData.UserData = "900";
  slot->AData.Position = {12, 0, 12};
  slot->GUIDHash = 2;
  tree->MSTBodies = {decoration};
  tree->MSTEmptyBodies = {slot};
  auto level = velk::MakeRef<MapSTreeLod>();
  // Index 0 is the first entry of MSTBodies.
  level->MapSTreeNodes = {Node({0, 0, 64, 64}, {0})};
  tree->MapSTreeNodeLod = {level};
  auto empties = velk::MakeRef<MapSTreeLod>();
  // Indices from kEmptyBodyBase up point into MSTEmptyBodies, so the base itself is the first
  // empty actor. A plain 0 would name the decoration.
  empties->MapSTreeNodes = {Node({0, 0, 64, 64}, {MapQuadTree::kEmptyBodyBase})};
  tree->EMapSTreeNodeLod = empties;
  return tree;
}

class LevelMapTest : public HomeWorld {
 protected:
  void SetUp() override {
    HomeWorld::SetUp();
    // The number at the end of both paths is the level id; levels 3 and 8 have no such assets
    // here.
    ServeRecord<MapData>("Asset/LevelMapData7", &LevelData);
    ServeRecord<MapQuadTree>("Asset/LevelMapQuadTree7", &LevelTree);
    velk::BuiltinResources::Register("models/prefabs/level_ground", []() -> velk::Ref<velk::Asset> {
      const std::string json =
          R"({"format": "velk.prefab", "version": 1, "root": {"id": 1, "name": "ground",)"
          R"( "components": [{"id": 2, "type": "MeshFilter"}, {"id": 3, "type": "MeshRenderer"}]}})";
      std::string error;
      return velk::PrefabAsset::FromJson("models/prefabs/level_ground", json, error);
    });
    // A world of 64 by 64 puts the centre 32 beyond the offset on x and z, which all expected
    // positions build on.
    Run(R"(
      GlobalConfig.LevelMapWorldSize = function() return Native.Vector2(64, 64) end
      shown, gone = {}, {}
      onEvent = function(id, a, b)
        if id == 9133 then shown[#shown + 1] = a[1] .. " " .. a[2].x .. " " .. a[2].z end
        if id == 9134 then gone[#gone + 1] = a[1] end
      end)");
  }
  void TearDown() override {
    if (auto* levels = LevelManager::TryInstance()) levels->End();
    HomeWorld::TearDown();
  }

  static LevelManager& Levels() { return *LevelManager::Instance(); }
  // The vector is captured by reference, so it must live as long as a load may still call back.
  velk::Delegate<void(int32_t)> Count(std::vector<int32_t>& calls) {
    return velk::Delegate<void(int32_t)>::Closure(LevelManager::Instance(),
                                                  [&calls](int32_t id) { calls.push_back(id); });
  }
};

TEST_F(LevelMapTest, ALevelLoadsAroundItsOffsetAnnouncesItsEmptyActorsAndUnloads) {
  std::vector<int32_t> first;
  std::vector<int32_t> second;
  Levels().LoadLevel(7, {100, 0, 200}, Count(first));
  ASSERT_NE(Levels().CurLevelLogic(), nullptr);
  // The position is known before any asset is in: 100 + 32 and 200 + 32.
  EXPECT_EQ(Levels().CurLevelLogic()->GetCurPosition(), Vector3(132, 0, 232));
  Levels().LoadLevel(7, {100, 0, 200}, Count(second));
  Pump();
  Frame();
  EXPECT_EQ(first, std::vector<int32_t>{7});
  EXPECT_TRUE(second.empty()) << "a second ask while loading is not kept";

  RLevelMap* level = Levels().CurLevelMap();
  ASSERT_NE(level, nullptr);
  ASSERT_NE(level->GetTarget(), nullptr);
  EXPECT_EQ(level->GetTarget()->GetSceneObject()->GetName(), "Level7");
  EXPECT_EQ(level->GetTarget()->GetPosition(), Vector3(132, 0, 232));
  // Actor positions count from the map's centre: 132 + 12 is 144, and 232 + 12 is 244.
  EXPECT_EQ(Global<std::vector<std::string>>("shown"), std::vector<std::string>{"900 144.0 244.0"});
  // The unknown decoration costs one error but does not stop the load, whose callback has already
  // run.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("Map7can't find actor:5 from MapActor"), std::string::npos);

  std::vector<int32_t> third;
  Levels().LoadLevel(7, {}, Count(third));
  EXPECT_EQ(third, std::vector<int32_t>{7}) << "a loaded level calls back at once";

  // Level 7 goes at once and its empty actor is withdrawn. The frames pumped below show that level
  // 8 is not loaded afterwards, as no further callback comes.
  Levels().LoadLevel(8, {}, Count(third));
  EXPECT_EQ(Levels().CurLevelMap(), nullptr) << "another level only unloads this one";
  EXPECT_EQ(Global<std::vector<std::string>>("gone"), std::vector<std::string>{"900"});
  Pump();
  Frame();
  EXPECT_EQ(third.size(), 1u);
  // With nothing loaded, an unload sends no second withdrawal.
  Levels().UnloadCurLevel();
  EXPECT_EQ(Global<std::vector<std::string>>("gone").size(), 1u);
}

TEST_F(LevelMapTest, ALevelWithoutItsAssetsNeverCallsBack) {
  std::vector<int32_t> calls;
  // Nothing is registered for level 3, so the load ends in logged errors. The unload below must
  // still cope with a level that never got its map.
  Levels().LoadLevel(3, {}, Count(calls));
  Pump();
  Frame();
  EXPECT_TRUE(calls.empty());
  EXPECT_FALSE(errors.empty());
  Levels().UnloadCurLevel();
  EXPECT_EQ(Levels().CurLevelMap(), nullptr);
}

}  // namespace
}  // namespace home_test
