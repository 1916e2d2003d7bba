/*
 * Exports a sample level from its scene and event texts, writes it out and reads it back, and
 * checks that faulty input is refused with a message that names the fault. The fixture loads both
 * texts afresh for each test, and the tests damage copies of them by replacing one piece of text
 * or cutting them short. Exporting works on the engine's global scene and navigation data, so the
 * fixture clears these after each test. The sample's ids, counts and positions are written into
 * the checks, so a change to the sample files means changing the numbers here.
 */
#include "level_export.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "engine/base/object.h"
#include "engine/content/data_asset.h"
#include "engine/content/prefab_asset.h"
#include "engine/nav/nav_mesh.h"
#include "engine/reflect/class_info.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/scene_object.h"
#include "shooting/events/map_event_trigger_asset.h"
#include "shooting/map/map_dynamic_area.h"
#include "shooting/map/map_dynamic_object.h"
#include "shooting/map/map_info.h"

namespace level_export_test {
namespace {

namespace fs = std::filesystem;
using namespace Velk::ShootingGame;
using level_export::LevelExportError;

const fs::path kSample = VELK_SAMPLE_DIR;
// Built from kSample, so it has to stay below it: globals of one file are initialized in the order
// in which they are written.
const fs::path kLevel = kSample / "levels" / "arena";

// Reads the bytes as they are, without newline translation. A file that cannot be opened gives an
// empty string and no error, which is why SetUp asserts that the texts are not empty.
std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

/// Replaces the first `from` in `text`; fails the test when it is not there.
std::string Changed(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  // EXPECT and not ASSERT, since ASSERT returns without a value and this function returns a
  // string. The text then goes back unchanged, and the test runs on but is marked as failed.
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

class LevelExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Comes before any export, so that the assets the scene names are looked up in the sample's
    // bundles.
    level_export::ResolveAssetsFrom(kSample / "bundles");
    scene = Read(kLevel / "arena.scene");
    events = Read(kLevel / "arena_events.json");
    ASSERT_FALSE(scene.empty());
    ASSERT_FALSE(events.empty());
  }
  // Runs even when an assertion in SetUp has failed. Without it the navigation data and scene
  // objects of one test would still be there for the next, and could bend its paths or be found by
  // name.
  void TearDown() override {
    velk::NavMesh::RemoveAllNavMeshData();
    velk::SceneManager::Reset();
    velk::ObjectHeap::FlushFrameEnd();
  }

  /// The refusal of an export, or "" when it passes.
  std::string Refusal(const std::string& sceneText, const std::string& eventsText) {
    // Only LevelExportError counts as a refusal. An exception of another type passes through and
    // fails the test.
    try {
      level_export::ExportLevel(sceneText, eventsText);
      return "";
    } catch (const LevelExportError& error) {
      return error.what();
    }
  }

  std::string scene;
  std::string events;
};

TEST_F(LevelExportTest, TheSampleLevelReadsBackAsItWasExported) {
  const level_export::ExportedLevel level = level_export::ExportLevel(scene, events);
  const fs::path out = fs::path(::testing::TempDir()) / "level_export";
  // Clears what an earlier run left, so that a file which WriteLevel failed to write cannot be
  // read back from an old copy.
  fs::remove_all(out);
  const level_export::LevelFiles files = level_export::WriteLevel(level, out, "shoot/levels/arena");
  // The last part of the level's name becomes the prefix of both folder and file:
  // shoot/levels/arena gives arena_map/arena_map.asset under shoot/levels.
  EXPECT_EQ(files.map, out / "shoot/levels/arena_map/arena_map.asset");

  const auto map = level_export::ReadMapAsset(Read(files.map));
  const auto triggers = level_export::ReadTriggerAsset(Read(files.events));
  const auto navMesh = level_export::ReadNavMeshAsset(Read(files.navMesh));
  // Comparing the whole JSON text catches a difference in any field that is written, not just in
  // those checked one by one below. The navigation mesh is compared by its bytes.
  EXPECT_EQ(velk::DataAsset::ToJson(*map), velk::DataAsset::ToJson(*level.map));
  EXPECT_EQ(velk::DataAsset::ToJson(*triggers), velk::DataAsset::ToJson(*level.events));
  EXPECT_EQ(navMesh->GetBytes(), level.navMesh->GetBytes());
  std::string error;
  EXPECT_TRUE(velk::PrefabAsset::FromJson("colliders", Read(files.colliders), error)) << error;

  // The records hold what the scene authored.
  EXPECT_EQ(map->levelInfo.bornPosition, velk::Vector3(0, 0, -19));
  ASSERT_EQ(map->levelInfo.taskConfigList.size(), 2u);
  EXPECT_TRUE(map->levelInfo.CheckNeedRecordByTaskId(1));
  ASSERT_EQ(map->group.size(), 8u);
  EXPECT_EQ(map->group[2]->objName, "Gate");
  // One group may hold objects of several kinds: 2001 is a view and 5002 is the unit checked
  // below.
  EXPECT_EQ(map->group[2]->objIdList, (std::vector<int32_t>{2001, 3001, 5002}));
  ASSERT_EQ(map->obstacle.size(), 1u);
  EXPECT_EQ(map->obstacle[0]->mapShape.shapeType, EShape::Box);
  EXPECT_EQ(map->obstacle[0]->mapShape.size, velk::Vector3(6, 2, 1));
  EXPECT_TRUE(map->obstacle[0]->deleteWithUnit);
  EXPECT_EQ(map->obstacle[0]->position, velk::Vector3(0, 0, 6));
  ASSERT_EQ(map->view.size(), 2u);
  EXPECT_EQ(map->view[0]->path, "shoot/gate");
  ASSERT_EQ(map->units.size(), 4u);
  const MapDynamicUnit& wave = *map->units[1];
  EXPECT_EQ(wave.id, 5002);
  EXPECT_FALSE(wave.isEnable);
  EXPECT_EQ(wave.posList.size(), 7u);
  EXPECT_EQ(wave.unitGroupId, 1);
  ASSERT_EQ(map->collider.size(), 3u);
  EXPECT_EQ(map->collider[0]->mapShape.shapeType, EShape::Circular);
  EXPECT_EQ(map->collider[0]->mapShape.radius, 2.5f);
  // Left-out event fields take their defaults, and are all written.
  ASSERT_EQ(triggers->triggers.size(), 6u);
  EXPECT_TRUE(triggers->triggers[0].Foldout);
  EXPECT_EQ(triggers->triggers[0].ColliderEnter_ColliderId, 4001);
  EXPECT_NE(Read(files.events).find("\"BakeAnimType\""), std::string::npos);

  // The walkable floor has holes where the walls stand: the way north goes round the middle wall.
  velk::NavMesh::AddNavMeshData(navMesh.Get());
  velk::NavMeshHit hit;
  // No walkable point lies within 0.3 of this spot, which is on the straight line between the two
  // ends of the path below.
  EXPECT_FALSE(velk::NavMesh::SamplePosition({0, 0, -6}, hit, 0.3f, velk::NavMesh::kAllAreas));
  auto path = velk::MakeRef<velk::NavMeshPath>();
  ASSERT_TRUE(
      velk::NavMesh::CalculatePath({0, 0, -12}, {0, 0, 0}, velk::NavMesh::kAllAreas, *path));
  EXPECT_EQ(path->GetStatus(), velk::NavMeshPathStatus::PathComplete);
  // A straight path has two corners, its start and its end. A third one proves the detour.
  EXPECT_GT(path->GetCorners().size(), 2u);
}

TEST_F(LevelExportTest, ALevelThatCannotBePlayedIsRefusedWithItsFault) {
  // Each row changes one text and leaves the other whole, so the fault it expects is the only one
  // put in. Changed takes its text by value, so the fixture's own copies stay intact for the
  // following rows.
  const struct {
    const char* what;
    std::string scene;
    std::string events;
    const char* fault;
  } cases[] = {
      {"an id outside its kind", Changed(scene, "\"ColliderId\": 4001", "\"ColliderId\": 5999"),
       events, "id 5999 is not of its kind"},
      {"no collider object", Changed(scene, "\"name\": \"Colliders\"", "\"name\": \"Walls\""),
       events, "no \"Colliders\" object"},
      {"no floor",
       Changed(scene, "\"name\": \"Floor\",", "\"name\": \"Floor\", \"tag\": \"ShootStone\","),
       events, "no floor"},
      {"a trigger names a missing collider", scene,
       Changed(events, "\"ColliderEnter_ColliderId\": 4001", "\"ColliderEnter_ColliderId\": 4999"),
       "event 1: names collider 4999"},
      {"a node names a missing view", scene,
       Changed(events, "\"DynamicEnableView_ID\": 2001", "\"DynamicEnableView_ID\": 2999"),
       "event 2 node 1: names view 2999"},
      {"a node names a missing unit group", scene,
       Changed(events, "\"MonsterGroupID\": 1,", "\"MonsterGroupID\": 7,"), "names unit group 7"},
      {"an unknown node kind", scene, Changed(events, "\"doEvent\": 2,", "\"doEvent\": 99,"),
       "the map events"},
      {"damaged events", scene, events.substr(0, events.size() / 2), "the map events"},
      {"a damaged scene", scene.substr(0, scene.size() / 3), events, "the authoring scene"},
  };
  for (const auto& row : cases) {
    const std::string refusal = Refusal(row.scene, row.events);
    // An export that passes gives an empty refusal, in which no fault text is found, so a missed
    // fault fails here as well.
    EXPECT_NE(refusal.find(row.fault), std::string::npos) << row.what << ": " << refusal;
    // Nothing of a refused export is left in the scene.
    EXPECT_EQ(velk::SceneObject::Find("Level"), nullptr) << row.what;
  }
}

TEST_F(LevelExportTest, AnIdHeldTwiceGoesToTheFirstAndTheLaterHolderTakesAFreshOne) {
  // The tower's group, made second, claims the id of the weapon drop's, made seventh: the drop's
  // group then takes the next free id, which pushes the boss guard's on too.
  const level_export::ExportedLevel level =
      level_export::ExportLevel(Changed(scene, "\"GroupId\": 1002", "\"GroupId\": 1007"), events);
  std::vector<int32_t> ids;
  for (const auto& group : level.map->group)
    ids.push_back(group->id);
  // The ids stand in the order in which the groups were made. The seventh gets 1008 although 1002
  // is now unused, and the eighth moves from 1008 to 1009.
  EXPECT_EQ(ids, (std::vector<int32_t>{1001, 1007, 1003, 1004, 1005, 1006, 1008, 1009}));
  // Units name their group by id, so they have to follow the renumbering. A unit left with the old
  // number would point at another group or at none.
  EXPECT_EQ(level.map->units[0]->groupId, 1007);
  EXPECT_EQ(level.map->units[3]->groupId, 1009);
}

TEST_F(LevelExportTest, TheReadersRefuseDamagedAssets) {
  const level_export::ExportedLevel level = level_export::ExportLevel(scene, events);
  const std::string map = velk::DataAsset::ToJson(*level.map);
  std::string error;
  // The map is read back from its text and cloned, so the id set below does not touch the exported
  // level.
  auto otherKind =
      velk::Cast<MapDynamicScriptObj>(velk::DataAsset::FromJson("map", map, error)->CloneValue());
  ASSERT_TRUE(otherKind) << error;
  // 2001 is a valid id, but one of a view, so the reader has to check the kind and not just that
  // the number is known.
  otherKind->obstacle[0]->id = 2001;
  auto badNode = velk::MakeRef<MapEventTriggerScirptObj>();
  badNode->triggers = level.events->triggers;
  // The cast puts in a number that the reader has to refuse as a node kind.
  badNode->triggers[0].model.nodes[0].doEvent = static_cast<EMapEventDoType>(77);
  // The wrapper is well formed and carries the real type name, taken from the class itself, so the
  // refusal has to come from the bytes inside.
  const std::string badNav = std::string(R"({"format": "velk.data", "version": 1, "type": ")") +
                             velk::ClassOf<velk::NavMeshData>().fullName +
                             R"(", "fields": {"_bytes": "AAAAAAAA"}})";
  // The reads are wrapped in functions so that each runs inside EXPECT_THROW in the loop and not
  // while the table is built. They capture by reference, so the texts and objects above have to
  // outlive the loop.
  const struct {
    const char* what;
    std::function<void()> read;
  } cases[] = {
      {"a cut map", [&] { level_export::ReadMapAsset(map.substr(0, map.size() - 10)); }},
      {"a map id of another kind",
       [&] { level_export::ReadMapAsset(velk::DataAsset::ToJson(*otherKind)); }},
      {"an unknown node kind",
       [&] { level_export::ReadTriggerAsset(velk::DataAsset::ToJson(*badNode)); }},
      {"bytes that are not a navigation mesh", [&] { level_export::ReadNavMeshAsset(badNav); }},
  };
  for (const auto& row : cases)
    EXPECT_THROW(row.read(), LevelExportError) << row.what;
}

}  // namespace
}  // namespace level_export_test
