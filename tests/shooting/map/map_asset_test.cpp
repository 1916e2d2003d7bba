/*
 * Builds map assets as JSON text and takes them through the path a level uses: the reader, the
 * check by Validate, a clone of the value, and a MapInfo made from the clone. One test follows a
 * good map to the end, and a table of damaged ones must each be refused with a message that names
 * the fault. The last two tests skip the JSON: they check a camera shake table, and the values
 * that records take from their group when constructed directly.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/content/data_asset.h"
#include "shooting/map/map_dynamic_area.h"
#include "shooting/map/map_dynamic_object.h"
#include "shooting/map/map_info.h"

namespace map_test {
namespace {

using namespace Velk::ShootingGame;

// The group lists 3001 although the well-formed map below has no such object; a listed id without
// an object does not make the check fail.
constexpr const char* kGroup =
    R"({"$type": "Velk.ShootingGame.MapDynamicObjectGroup", "fields": {"id": 1001, "groupId": 1001,
        "objIdList": [5001, 3001]}})";

// Wraps the given fields in the asset's envelope. They are pasted in as they are, so a caller can
// also pass broken JSON.
std::string MapJson(const std::string& fields) {
  return R"({"format": "velk.data", "version": 1, "type": "Velk.ShootingGame.MapDynamicScriptObj",
             "fields": {)" +
         fields + "}}";
}

// The extra text lands right after posList and so must start with a comma. A later id such as 4001
// gives a unit whose id belongs to another kind of object.
std::string Unit(const std::string& extra, int id = 5001) {
  return R"({"$type": "Velk.ShootingGame.MapDynamicUnit", "fields": {"id": )" + std::to_string(id) +
         R"(, "groupId": 1001, "configId": 7,
             "posList": [{"x": 1, "y": 90, "z": 0}])" +
         extra + "}}";
}

/// Reads a map asset and checks it; the reader's or the check's complaint, or "" when it plays.
std::string Refusal(const std::string& json) {
  std::string error;
  velk::Ref<velk::DataAsset> asset = velk::DataAsset::FromJson("map", json, error);
  // A reader that fails without a message must not return "", which would pass for a map that
  // plays.
  if (!asset) return error.empty() ? "unreadable" : error;
  auto* map = asset->ValueAs<MapDynamicScriptObj>();
  // The asset was read, but its value is of another type.
  if (!map) return "not a map";
  std::string why;
  return map->Validate(why) ? "" : why;
}

TEST(MapAssetTest, AWellFormedMapPlaysAndItsCopyIsPrivate) {
  // The second view has no path on purpose; the dependency list below must leave it out.
  const std::string json = MapJson(std::string(R"("group": [)") + kGroup + R"(], "units": [)" +
                                   Unit(R"(, "bornTimeList": [0.5])") +
                                   R"(], "view": [{"$type": "Velk.ShootingGame.MapDynamicView",
                                   "fields": {"id": 2001, "path": "models/door"}}, {"$type":
                                   "Velk.ShootingGame.MapDynamicView", "fields": {"id": 2002}}])");
  ASSERT_EQ(Refusal(json), "");
  std::string error;
  const velk::Ref<velk::DataAsset> placed = velk::DataAsset::FromJson(
      "map", MapJson(R"("levelInfo": {"teamBornPosition": [{"x": 2, "y": 90, "z": 1}]})"), error);
  ASSERT_TRUE(placed) << error;
  // The single position given replaces the whole default list of three instead of filling its
  // first place.
  EXPECT_EQ(placed->ValueAs<MapDynamicScriptObj>()->levelInfo.teamBornPosition,
            std::vector<velk::Vector3>{velk::Vector3(2, 90, 1)});
  velk::Ref<velk::DataAsset> asset = velk::DataAsset::FromJson("map", json, error);
  ASSERT_TRUE(asset) << error;
  // The map is built on a clone, as the asset's own value has to stay as it was loaded.
  auto copy = velk::Cast<MapDynamicScriptObj>(asset->CloneValue());
  ASSERT_TRUE(copy);
  auto map = velk::MakeRef<MapInfo>(copy.Get());
  ASSERT_EQ(map->unitList.size(), 1u);
  // Unset fields keep their defaults; an unset rotation is no rotation.
  EXPECT_EQ(map->unitList[0]->hpHeigth, 2.2f);
  EXPECT_EQ(map->unitList[0]->rotation, velk::Quaternion::Identity());
  EXPECT_EQ(map->levelInfo.teamBornPosition, std::vector<velk::Vector3>(3))
      << "the teammates start at the origin unless the map places them";
  // Only view 2001 names a model; view 2002 adds no empty entry.
  EXPECT_EQ(copy->GetDependces(), std::vector<std::string>{"models/door"});
  // Switching off the unit in the running map must not reach the asset, or the next level made
  // from it would start with the unit off.
  map->unitList[0]->isEnable = false;
  EXPECT_TRUE(asset->ValueAs<MapDynamicScriptObj>()->units[0]->isEnable);
}

TEST(MapAssetTest, DamagedMapsAreRefusedWithTheirFault) {
  // The fault in words for the failure message, the fields that carry it, and a fragment that the
  // refusal must contain.
  struct Case {
    const char* what;
    std::string fields;
    const char* named;
  };
  // Each entry holds one fault. Indices in the messages count from 0, so [0, "inf"] is reported at
  // bornTimeList[1]. Shape 2 is a known shape that obstacles do not accept, while 9 is not known
  // at all. The last entry leaves its array open, so it fails in the reader before any check.
  const Case cases[] = {
      {"an empty entry", R"("units": [null])", "units[0]: empty entry"},
      {"a unit with a collider's id", R"("units": [)" + Unit("", 4001) + "]", "units[0]: id 4001"},
      {"a position that is not a number",
       R"("units": [)" + Unit(R"(, "position": {"x": "nan", "y": 0, "z": 0})") + "]",
       "units[0].position"},
      {"a born time that is not finite",
       R"("units": [)" + Unit(R"(, "bornTimeList": [0, "inf"])") + "]", "units[0].bornTimeList[1]"},
      {"a wave without bound", R"("units": [)" + Unit(R"(, "bornNum": 2000000000)") + "]",
       "bornNum 2000000000"},
      {"an unknown shape", R"("collider": [{"$type": "Velk.ShootingGame.MapDynamicCollider",
          "fields": {"id": 4001, "mapShape": {"shapeType": 9}}}])",
       "unknown shape 9"},
      {"a sector obstacle", R"("obstacle": [{"$type": "Velk.ShootingGame.MapDynamicObstacle",
          "fields": {"id": 3001, "mapShape": {"shapeType": 2, "radius": 3}}}])",
       "a circle or a box"},
      {"a negative size", R"("obstacle": [{"$type": "Velk.ShootingGame.MapDynamicObstacle",
          "fields": {"id": 3001, "mapShape": {"shapeType": 1, "size": {"x": -1, "y": 1, "z": 1}}}}])",
       "a negative size"},
      {"a rotation of nothing",
       std::string(R"("group": [)") + kGroup +
           R"(], "view": [{"$type": "Velk.ShootingGame.MapDynamicView", "fields": {"id": 2001,
           "rotation": {"x": 0, "y": 0, "z": 0, "w": 0}}}])",
       "view[0].rotation"},
      {"an object of the wrong kind", R"("group": [{"$type": "Velk.ShootingGame.MapDynamicView",
          "fields": {"id": 1001}}])",
       "is not a"},
      {"broken text", R"("units": [)", "bad JSON"},
  };
  for (const Case& c : cases) {
    const std::string refusal = Refusal(MapJson(c.fields));
    // A map accepted by mistake gives "", in which no fragment is found, so that fails here too.
    EXPECT_NE(refusal.find(c.named), std::string::npos) << c.what << ": " << refusal;
  }
}

TEST(MapAssetTest, CameraShakeTablesWithNegativeTimesAreRefused) {
  CameraShakeScriptObj table;
  table.cameraShakeInfos.push_back({1, "hit", 0.2f, {0.1f, 0.1f, 0.0f}, 10, true});
  std::string why;
  EXPECT_TRUE(table.Validate(why));
  // The good row stays in the table, so the message has to single out the bad one by its id.
  table.cameraShakeInfos.push_back({2, "boss", -1.0f, {}, 10, true});
  EXPECT_FALSE(table.Validate(why));
  EXPECT_NE(why.find("id 2"), std::string::npos) << why;
}

TEST(MapAssetTest, RecordsFollowTheirGroupAndKeepALevelOfOneAtLeast) {
  // The group is switched off and stands at (1, 2, 3); the units below pass neither a position nor
  // a rotation of their own.
  MapDynamicObjectGroup group(1001, false, {1, 2, 3}, velk::Quaternion::Identity(), {2, 2, 2});
  for (int32_t level : {0, 1, 4}) {
    MapDynamicUnit unit(&group, true, 5001, 7, level, 1, {}, {}, 0, 1.0f, 2.2f, 1.0f, 0, 100, 1,
                        false, 0, 0, 0, 0, 0, 0, false);
    // A level of 0 is raised to 1, while 1 and 4 are kept.
    EXPECT_EQ(unit.level, level < 2 ? 1 : level);
    // The unit's own switch is passed as true, but the group's state decides whether it is active.
    EXPECT_FALSE(unit.isActivie);
    EXPECT_EQ(unit.position, velk::Vector3(1, 2, 3));
    EXPECT_EQ(unit.groupId, 1001);
  }
  // The constructor enters the unit in its group. Three units with the same id were made, and the
  // id is listed once.
  EXPECT_EQ(group.objIdList, std::vector<int32_t>{5001});
  // Only task 2 has the saving flag: that is enough for the level as a whole, but asking by task
  // id still tells the two apart.
  LevelInfo info({}, {}, {{1, true, false}, {2, false, true}}, 0, 0, {});
  EXPECT_TRUE(info.CheckNeedRecord());
  EXPECT_FALSE(info.CheckNeedRecordByTaskId(1));
  EXPECT_TRUE(info.CheckNeedRecordByTaskId(2));
}

}  // namespace
}  // namespace map_test
