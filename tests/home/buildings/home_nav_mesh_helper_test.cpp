/*
 * Checks the home's navigation helper against a real baked mesh: the wall around unlocked tiles,
 * the obstacles of placed buildings, and the path and reach queries. The fixture bakes a floor,
 * adds the data to the global NavMesh and sets tile size and offset before any query runs.
 * Obstacles change the mesh that the queries read, so the tests alternate between placing or
 * removing one and asking for a path again.
 */
#include "home/buildings/home_nav_mesh_helper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "../home_fixture.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_obstacle.h"
#include "engine/physics/collider.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace home_test {
namespace {

using velk::NavMeshObstacle;
using velk::NavMeshObstacleShape;
using velk::Vector3;

/// A 40 x 40 floor around the origin, tiles of 4 units at home offset (0, 0).
class HomeNavTest : public HomeWorld {
 protected:
  // The floor box is 1 thick and centred at y = -0.5, so its top lies at y = 0. It must have its
  // collider before the bake, which works from the scene as it is then.
  void SetUp() override {
    HomeWorld::SetUp();
    velk::SceneObject* floor = velk::SceneObject::Create("floor");
    floor->GetTransform()->SetPosition({0, -0.5f, 0});
    floor->AddComponent<velk::BoxCollider>()->SetSize({40, 1, 40});
    data = velk::NavMeshData::BakeScene(velk::NavMeshBuildSettings{});
    velk::NavMesh::AddNavMeshData(data.Get());
    Nav().SetHomeSize(4, 0, 0);
    Run("nav = Native.HomeNavMeshHelper.Instance");
  }
  // The mesh data is registered globally, so it is removed here or the next test would find two
  // floors.
  void TearDown() override {
    velk::NavMesh::RemoveAllNavMeshData();
    HomeWorld::TearDown();
  }
  static HomeNavMeshHelper& Nav() { return *HomeNavMeshHelper::Instance(); }

  velk::Ref<velk::NavMeshData> data;
};

TEST_F(HomeNavTest, TheWallRingsTheUnlockedTilesReachableFromTheFirstCell) {
  struct Case {
    const char* tiles;
    const char* states;
    int walls;
  };
  // Rows (z) -> columns (x) -> tile id; tile id -> state, 1 open.
  const Case cases[] = {
      {"{[1] = {[1] = 5}}", "{[5] = 1}", 1},  // No tile at (0, 0): only that cell counts.
      {"{[1] = {[1] = 5}}", "{[5] = 0}", 0},
      {"{[-1] = {[-1] = 1, [0] = 1, [1] = 1}, [0] = {[-1] = 1, [0] = 1, [1] = 1},"
       " [1] = {[-1] = 1, [0] = 1, [1] = 1}}",
       "{[1] = 1}", 16},
      // A locked tile beside the block is part of the rim until it opens.
      {"{[-1] = {[-1] = 1, [0] = 1, [1] = 1}, [0] = {[-1] = 1, [0] = 1, [1] = 1, [2] = 2},"
       " [1] = {[-1] = 1, [0] = 1, [1] = 1}}",
       "{[1] = 1, [2] = 0}", 16},
      {"{[-1] = {[-1] = 1, [0] = 1, [1] = 1}, [0] = {[-1] = 1, [0] = 1, [1] = 1, [2] = 2},"
       " [1] = {[-1] = 1, [0] = 1, [1] = 1}}",
       "{[1] = 1, [2] = 1}", 18},
  };
  for (const Case& c : cases) {
    // One helper serves all the layouts, so each call must also clear the walls of the layout
    // before it. A 3 x 3 block has a rim of 25 - 9 = 16 cells. Opening the tile beside it takes
    // one wall away and adds three: 16 - 1 + 3 = 18.
    Run(std::string("nav:SetNavMeshObstacle(") + c.tiles + ", " + c.states + ")");
    EXPECT_EQ(Nav().EdgeObstacleCount(), c.walls) << c.tiles << " " << c.states;
  }
  // The last layout: the opened tile lost its wall, the cells past it gained theirs.
  EXPECT_EQ(Nav().EdgeObstacle(0, 2), nullptr);
  // The row (z) comes first and the column (x) second, as in the tile tables.
  EXPECT_NE(Nav().EdgeObstacle(0, 3), nullptr);
  EXPECT_EQ(Nav().EdgeObstacle(0, 0), nullptr);
  const NavMeshObstacle* corner = Nav().EdgeObstacle(-2, -2);
  ASSERT_NE(corner, nullptr);
  // Cell -2 gives -2 * 4 = -8, less half a tile, which is -10. The size of 4.4 exceeds the tile's
  // 4, so neighbouring walls overlap and leave no gap to slip through.
  EXPECT_EQ(corner->GetTransform()->GetPosition(), Vector3(-10, 0, -10));
  EXPECT_EQ(corner->GetSize(), Vector3(4.4f, 1, 4.4f));
}

TEST_F(HomeNavTest, PathsBendAroundAPlacedBuildingUntilItGoes) {
  auto corners = [] { return Nav().GetPathPos(-8, 0, 8, 0); };
  ASSERT_TRUE(corners());
  EXPECT_EQ(corners()->size(), 2u) << "open ground: straight";

  // The footprint is 4 by 12 around the origin and reaches from z = -6 to z = 6. The straight line
  // along z = 0 is cut, and a way round must pass beyond 6.
  Run("nav:AddHomeBuildObstacle(3, 0, 0, 4, 12, 0)");
  ASSERT_NE(Nav().BuildObstacle(3), nullptr);
  EXPECT_EQ(Nav().BuildObstacle(3)->GetShape(), NavMeshObstacleShape::Box);
  const auto around = corners();
  ASSERT_TRUE(around);
  ASSERT_GE(around->size(), 3u);
  EXPECT_TRUE(std::any_of(around->begin(), around->end(), [](Vector3 corner) {
    return std::fabs(corner.z) > 6.0f;
  })) << "round the footprint's end";
  float x = 0.0f;
  float z = 0.0f;
  EXPECT_TRUE(Nav().FindPath(-8, 0, 8, 0, x, z));
  EXPECT_GT(std::fabs(z), 6.0f) << "the next corner is the building's corner";

  // Id 4 was never added, so the second call shows that removing an unknown id does nothing.
  Run("nav:DelHomeBuildObstacle(3)\nnav:DelHomeBuildObstacle(4)");
  EXPECT_EQ(Nav().BuildObstacle(3), nullptr);
  EXPECT_EQ(corners()->size(), 2u);
}

TEST_F(HomeNavTest, AFootprintKeepsTheShapeItWasMadeWith) {
  // The last argument picks the shape when the obstacle is made: 0.01 still gives a box, 0.02 a
  // capsule.
  Nav().AddHomeBuildObstacle(1, 2, 2, 1, 1, 0.01f);
  Nav().AddHomeBuildObstacle(2, 2, 2, 1, 1, 0.02f);
  EXPECT_EQ(Nav().BuildObstacle(1)->GetShape(), NavMeshObstacleShape::Box);
  EXPECT_EQ(Nav().BuildObstacle(2)->GetShape(), NavMeshObstacleShape::Capsule);
  EXPECT_EQ(Nav().BuildObstacle(2)->GetHeight(), 1.0f);
  Nav().SetHomeSize(4, 100, 0);
  // Id 2 exists already. A last argument of 0 would make a new obstacle a box, but this one is
  // only moved and resized. Its x becomes 100 + 3 = 103 through the new offset.
  Nav().AddHomeBuildObstacle(2, 3, 5, 2, 6, 0.0f);
  const NavMeshObstacle* moved = Nav().BuildObstacle(2);
  EXPECT_EQ(moved->GetShape(), NavMeshObstacleShape::Capsule);
  EXPECT_EQ(moved->GetSize(), Vector3(2, 1, 6));
  EXPECT_EQ(moved->GetTransform()->GetPosition(), Vector3(103, 0, 5)) << "home to world";
}

TEST_F(HomeNavTest, QueriesAnswerOnTheMeshAndRefuseOffIt) {
  float x = 1.0f;
  float z = 1.0f;
  // Start and end are equal, so there is no path. The outputs begin at 1 to show that a failure
  // sets them to zero.
  EXPECT_FALSE(Nav().FindPath(2, 2, 2, 2, x, z));
  EXPECT_EQ(x, 0.0f);
  EXPECT_EQ(z, 0.0f);
  EXPECT_FALSE(Nav().GetPathPos(2, 2, 2, 2));

  Vector3 hit(1, 1, 1);
  // A point 1.5 above the floor is too far from the mesh, while one 0.5 above it is accepted.
  EXPECT_FALSE(Nav().CheckPosReachable({0, 1.5f, 0}, hit));
  EXPECT_EQ(hit, Vector3::Zero());
  EXPECT_TRUE(Nav().CheckPosReachable({0, 0.5f, 0}, hit));
  EXPECT_TRUE(Nav().CheckPosCanBeReached({-5, 0, 0}, {5, 0, 0}));

  bool blocked = true;
  Nav().FixTargetPosition(0, 0, 5, 3, blocked, x, z);
  EXPECT_FALSE(blocked);
  EXPECT_EQ(x, 5.0f);
  EXPECT_EQ(z, 3.0f);
  // Toward the floor's edge the target is bent back onto the floor.
  Nav().FixTargetPosition(15, 0, 30, 5, blocked, x, z);
  EXPECT_TRUE(blocked);
  EXPECT_TRUE(Nav().CheckPosReachable({x, 0, z}, hit)) << x << ", " << z;
  EXPECT_LE(x, 20.0f);
  // True means that the ray is blocked, the reverse of the reach checks above. The second ray
  // leaves the floor at x = 20 on its way to 30.
  EXPECT_FALSE(Nav().CheckPosByRay(-5, 0, 5, 0));
  EXPECT_TRUE(Nav().CheckPosByRay(0, 0, 30, 0));
}

}  // namespace
}  // namespace home_test
