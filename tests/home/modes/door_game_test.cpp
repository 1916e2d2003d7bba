/*
 * Checks the door mode's manager: loading a map with its navigation data at an offset, walking
 * queries on that data, node lookup by name, and the plane geometry used for hits. Loading is
 * asynchronous: LoadScene takes a callback, and Pump lets both halves arrive before the results
 * are read. The map hangs under the manager's root, while the navigation data is registered with
 * the engine, so leaving the mode has to remove both. The geometry tests call static functions and
 * need no world. The last tests reach the same manager from the scripts.
 */
#include "home/modes/door/door_game_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../home_fixture.h"
#include "engine/content/data_asset.h"
#include "engine/nav/nav_mesh.h"
#include "engine/reflect/class_info.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace home_test {
namespace {

using velk::Vector2;
using velk::Vector3;
using Door = DoorGameManager;

// SetUp registers content under these two paths; the failure tests use other paths, which nothing
// serves.
constexpr const char* kMapPath = "models/door/map";
constexpr const char* kNavPath = "asset/door/navmesh";
/// The engine's own place of the card layer, which another test of the program renames.
constexpr int kCardLayer = 12;

/// A 20 x 20 walkable floor around the origin (both windings, so either side walks).
velk::Ref<velk::NavMeshData> Floor() {
  const Vector3 corners[4] = {{-10, 0, -10}, {10, 0, -10}, {10, 0, 10}, {-10, 0, 10}};
  // The first six indices cover the square with two triangles; the last six are the same two in
  // reverse order.
  const int triangles[12] = {0, 1, 2, 0, 2, 3, 0, 2, 1, 0, 3, 2};
  return velk::NavMeshData::Bake(corners, triangles, velk::NavMeshBuildSettings{});
}

// Starts the manager with an offset of (100, 50) and leaves the loading to the tests, so that each
// can choose its paths.
class DoorGameTest : public HomeWorld {
 protected:
  void SetUp() override {
    HomeWorld::SetUp();
    // Done before the map loads, because the layer is found by name when the test compares it.
    velk::Layers::SetLayerName(kCardLayer, Door::kMapLayer);
    velk::test::ServeTemplate(kMapPath, {"door_a", "door_b"});
    // The builder runs when the path is loaded, not here. It needs no capture, as the path is a
    // namespace constant.
    velk::BuiltinResources::Register(kNavPath, []() -> velk::Ref<velk::Asset> {
      return velk::MakeRef<velk::DataAsset>(kNavPath, velk::ClassOf<velk::NavMeshData>(), Floor(),
                                            "");
    });
    door = Door::Instance();
    door->Start();
    door->InitDoorGame(100.0f, 50.0f, -1);
  }
  void TearDown() override {
    // The manager ends first and gives up its own map and data. Navigation data is shared by the
    // whole process, so the rest is then removed to keep a floor out of the next test.
    if (Door* manager = Door::TryInstance()) manager->End();
    velk::NavMesh::RemoveAllNavMeshData();
    HomeWorld::TearDown();
  }

  Door* door = nullptr;
  // Counts the load callbacks; a number rather than a flag, so that a callback made twice would
  // show.
  int loaded = 0;
};

TEST_F(DoorGameTest, TheMapAndItsNavigationDataStandAtTheOffset) {
  door->LoadScene(kMapPath, kNavPath, Door::Action::Closure(door, [this] { ++loaded; }));
  // The callback must not come from inside LoadScene, even though the content is in memory.
  EXPECT_EQ(loaded, 0);
  Pump();
  ASSERT_EQ(loaded, 1) << "called back once both halves are in";
  EXPECT_TRUE(door->GetIsMapLoaded());
  // The offset's x and y become the world's x and z: (100, 50) gives (100, 0, 50).
  EXPECT_EQ(door->GetMapPos(), Vector3(100, 0, 50));
  ASSERT_NE(door->GetDoorRoot(), nullptr);
  velk::Transform* map = door->GetDoorRoot()->GetChild(0);
  // The layer has to reach the children too, not just the map's top node, as the next check shows.
  EXPECT_EQ(map->GetSceneObject()->GetLayer(), velk::Layers::NameToLayer("CardLayer"));
  EXPECT_EQ(map->GetChild(0)->GetSceneObject()->GetLayer(), velk::Layers::NameToLayer("CardLayer"));

  float x = 0;
  float y = 0;
  // With the offset the floor covers x from 90 to 110 and z from 40 to 60, so both ends lie on it.
  // The outputs hold x and z, in spite of the name `y`.
  EXPECT_TRUE(door->FindPath({101, 0, 51}, {108, 0, 58}, x, y));
  EXPECT_NEAR(x, 108.0f, 0.3f) << "the next corner of a straight path is its end";
  EXPECT_NEAR(y, 58.0f, 0.3f);
  EXPECT_FALSE(door->FindPath({0, 0, 0}, {5, 0, 5}, x, y)) << "nothing walks at the origin";
  // The outputs held about 108 and 58 before the failed call, so the zeros show that it wrote the
  // start point into them.
  EXPECT_EQ(x, 0.0f);
  EXPECT_EQ(y, 0.0f) << "the start point stays in the outputs";

  Vector3 hit;
  // The point is 1 above the floor, near enough to be brought down onto it.
  EXPECT_TRUE(door->CheckPointIsInMap({100, 1, 50}, hit));
  EXPECT_NEAR(hit.y, 0.0f, 0.3f);
  EXPECT_FALSE(door->CheckPointIsInMap({100, 0, 70}, hit)) << "more than 2 off the mesh";
  // A miss clears the output, which still held the previous hit.
  EXPECT_EQ(hit, Vector3());

  // Far outside the mesh the retry aims short of the target and still finds nothing.
  EXPECT_FALSE(door->CheckAIMoveToTarget(200, 200, 210, 200, 3, x, y));

  door->ExitDoorGame();
  EXPECT_FALSE(door->GetIsMapLoaded());
  // The root itself stays after leaving; it loses its child and can take another map.
  EXPECT_EQ(door->GetDoorRoot()->ChildCount(), 0);
  EXPECT_FALSE(door->CheckPointIsInMap({100, 0, 50}, hit)) << "the navigation data went too";
  EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(DoorGameTest, AMapWhoseNavigationDataFailedIsRemovedWithTheScene) {
  // One half loads and the other fails. The callback waits for both, so it must stay silent while
  // the map object already stands in the scene.
  door->LoadScene(kMapPath, "asset/door/missing",
                  Door::Action::Closure(door, [this] { ++loaded; }));
  Pump();
  EXPECT_EQ(loaded, 0);
  EXPECT_FALSE(door->GetIsMapLoaded());
  EXPECT_EQ(door->GetDoorRoot()->ChildCount(), 1) << "the map is placed all the same";
  ASSERT_FALSE(errors.empty());
  EXPECT_NE(errors.back().find("navmesh配置加载失败：asset/door/missing"), std::string::npos);
  // Cleared so that the check after the next load can be met only by a new error.
  errors.clear();

  // The release must work from what stands under the root, since the map never counted as loaded.
  door->ReleaseScene();
  EXPECT_EQ(door->GetDoorRoot()->ChildCount(), 0) << "no map stays behind in the scene";

  door->OnlyLoadScene("models/door/none", Door::Action::Closure(door, [this] { ++loaded; }));
  Pump();
  EXPECT_EQ(loaded, 0);
  ASSERT_FALSE(errors.empty());
  EXPECT_NE(errors.back().find("scenePath Load Fail! - models/door/none"), std::string::npos);
}

TEST_F(DoorGameTest, StartIsIdempotentAndOffsetsAdd) {
  velk::Transform* root = door->GetDoorRoot();
  door->Start();
  EXPECT_EQ(door->GetDoorRoot(), root) << "both world scenes and the scripts may start it";
  door->SetOffestPos(1, 0);
  door->SetOffestPos(1, 0);
  // Both calls add to the offset from SetUp: 100 + 1 + 1 = 102, and 50 stays.
  EXPECT_EQ(door->GetOffest(), Vector2(102, 50));
  door->OnlyLoadScene(kMapPath, Door::Action::Closure(door, [this] { ++loaded; }));
  Pump();
  EXPECT_EQ(loaded, 1);
  EXPECT_EQ(door->GetMapPos(), Vector3(102, 0, 50));
}

TEST_F(DoorGameTest, NodesAreFoundByPrefixAmongTheLeaves) {
  velk::Transform* root = velk::SceneObject::Create("root")->GetTransform();
  auto add = [](const char* name, velk::Transform* parent) {
    return velk::SceneObject::Create(name, parent)->GetTransform();
  };
  // The tree is root > door_group (door_1, wall) and door_2. The expected order is depth first, so
  // door_1 inside the group comes before door_2.
  velk::Transform* group = add("door_group", root);
  add("door_1", group);
  add("wall", group);
  add("door_2", root);
  std::vector<std::string> names;
  for (velk::Transform* node : door->GetTransListByStr(root, "door"))
    names.push_back(node->GetSceneObject()->GetName());
  EXPECT_EQ(names, (std::vector<std::string>{"door_1", "door_2"}))
      << "a matching node with children is searched, never returned";
}

TEST(DoorGeometry, CirclesRectanglesSegmentsAndSectors) {
  // Centres 3 apart with radii 1 + 2 = 3 still intersect, so the limit itself counts.
  EXPECT_TRUE(Door::CircleAndCircleIntersect(0, 0, 1, 3, 0, 2)) << "touching circles";
  EXPECT_FALSE(Door::CircleAndCircleIntersect(0, 0, 1, 3.01f, 0, 2));

  EXPECT_TRUE(Door::IsRectIntersect(0, 0, 4, 2, 0, 0, 0, 0)) << "centre inside, radius 0";
  EXPECT_TRUE(Door::IsRectIntersect(0, 0, 4, 2, 0, 3, 0, 1)) << "touches the short side";
  // The rectangle's sizes are full ones: a depth of 2 reaches z = 1, which leaves a gap of 1.5 for
  // a radius of 1. Turned by 90 degrees it reaches z = 2, and the gap of 0.5 is covered.
  EXPECT_FALSE(Door::IsRectIntersect(0, 0, 4, 2, 0, 0, 2.5f, 1));
  EXPECT_TRUE(Door::IsRectIntersect(0, 0, 4, 2, 90, 0, 2.5f, 1)) << "turned, its width is on z";
  EXPECT_FALSE(Door::IsRectIntersect(0, 0, 4, 2, 90, 2.5f, 0, 1));

  EXPECT_FLOAT_EQ(Door::SegmentPointSqrDistanceXY(0, 0, 10, 0, 5, 3), 9.0f);
  // Beyond the end the distance is to the end point: 15 - 10 = 5, squared 25.
  EXPECT_FLOAT_EQ(Door::SegmentPointSqrDistanceXY(0, 0, 10, 0, 15, 0), 25.0f);
  EXPECT_FLOAT_EQ(Door::SegmentPointSqrDistanceXY(1, 1, 0, 0, 4, 5), 25.0f)
      << "a zero-length segment is its point";

  // The angle 0.5 is half the opening, in radians. The disk at (3, 2) stands at about 0.588, but
  // its centre is only some 0.32 from the edge, within its radius of 0.6. The one at 7 misses,
  // since 5 + 1 = 6.
  const Vector2 apex(0, 0);
  const Vector2 ahead(1, 0);
  EXPECT_TRUE(Door::IsSectorDiskIntersect(apex, ahead, 0.5f, 5, {4, 0}, 0.5f));
  EXPECT_FALSE(Door::IsSectorDiskIntersect(apex, ahead, 0.5f, 5, {-3, 0}, 0.5f)) << "behind";
  EXPECT_TRUE(Door::IsSectorDiskIntersect(apex, ahead, 0.5f, 5, {3, 2}, 0.6f))
      << "outside the angle, reaching the edge";
  EXPECT_FALSE(Door::IsSectorDiskIntersect(apex, ahead, 0.5f, 5, {7, 0}, 1)) << "out of reach";
}

TEST(DoorGeometry, OrientedBoxes) {
  const std::vector<Vector2> box = Door::GetBoxVertex({0, 0}, {2, 1}, 0);
  // Asserted before the indexing below, which would otherwise read past a shorter list.
  ASSERT_EQ(box.size(), 8u);
  EXPECT_EQ(box[4], box[0]) << "the corners twice over";
  EXPECT_EQ(box[0], Vector2(-2, -1));
  EXPECT_EQ(box[2], Vector2(2, 1));
  const std::vector<Vector2> turned = Door::GetBoxVertex({0, 0}, {2, 1}, 90);
  EXPECT_NEAR(turned[2].x, 1.0f, 1e-5f) << "a quarter turn puts the long side on z";
  // The absolute value leaves the direction of the turn open.
  EXPECT_NEAR(std::abs(turned[2].y), 2.0f, 1e-5f);

  EXPECT_TRUE(Door::RectAndRectIntersect(0, 0, 2, 1, 0, 0, 0, 2, 1, 0)) << "the same box";
  // Here the sizes are half extents, so two boxes 4 apart meet at 2 + 2. Unlike the circles, boxes
  // that just touch do not count; at 3.9 they overlap by 0.1.
  EXPECT_FALSE(Door::RectAndRectIntersect(0, 0, 2, 1, 0, 4, 0, 2, 1, 0)) << "only touching";
  EXPECT_TRUE(Door::RectAndRectIntersect(0, 0, 2, 1, 0, 3.9f, 0, 2, 1, 0));
  EXPECT_FALSE(Door::RectAndRectIntersect(0, 0, 2, 1, 0, 0, 2.5f, 2, 1, 0));
  EXPECT_TRUE(Door::RectAndRectIntersect(0, 0, 2, 1, 0, 0, 2.5f, 2, 1, 90))
      << "turned, the other box reaches down along z";
  // Along the boxes' own axes the shift of 2.8 is about 1.98 each way, just under the 1 + 1 = 2 of
  // the short sides.
  EXPECT_TRUE(Door::RectAndRectIntersect(0, 0, 2, 1, 45, 2.8f, 0, 2, 1, 45));

  // Four corners without the repeat are refused: the outline has to hold a fifth point, which
  // closes the last edge.
  const std::vector<Vector2> shortOutline(box.begin(), box.begin() + 4);
  EXPECT_THROW(Door::RectAndRectIntersect(shortOutline, box), velk::ArgumentError);
}

TEST_F(DoorGameTest, ScriptsCallTheQueriesAndGetAnErrorForAShortOutline) {
  // The functions are static and so called with a dot. pcall turns the native exception into a
  // false result and a message that the test can read.
  Run(R"(
    local door = Native.DoorGameManager.Instance
    hit = door.CircleAndCircleIntersect(0, 0, 1, 2, 0, 1)
    local ok, err = pcall(function()
      return door.RectAndRectIntersect({Native.Vector2(0, 0)}, {Native.Vector2(0, 0)})
    end)
    failed = not ok
    message = tostring(err)
  )");
  EXPECT_TRUE(Global<bool>("hit"));
  EXPECT_TRUE(Global<bool>("failed"));
  EXPECT_NE(Global<std::string>("message").find("5 are needed"), std::string::npos);
}

TEST_F(DoorGameTest, ScriptsEndTheModeWithItsMapAndStartItAfresh) {
  door->LoadScene(kMapPath, kNavPath, Door::Action::Closure(door, [this] { ++loaded; }));
  Pump();
  ASSERT_EQ(loaded, 1);
  // Held weakly, so the test can see the old root die without keeping it alive.
  velk::Weak<velk::SceneObject> root(door->GetDoorRoot()->GetSceneObject());
  Run(R"(
    local door = Native.DoorGameManager.Instance
    door:Destroy()
    ended = door.DoorRoot == nil and not door.IsMapLoaded
    door:Start()
    started = door.DoorRoot ~= nil
  )");
  EXPECT_TRUE(Global<bool>("ended"));
  EXPECT_TRUE(Global<bool>("started"));
  EXPECT_EQ(root.Get(), nullptr) << "the map went with its root";
  // `door` is used again here: ending the mode from a script leaves the manager object itself in
  // place.
  Vector3 hit;
  EXPECT_FALSE(door->CheckPointIsInMap({100, 0, 50}, hit)) << "and its navigation data";
}

}  // namespace
}  // namespace home_test
