#include "shooting/map/map_info.h"

#include <gtest/gtest.h>

#include "map_fixture.h"

namespace map_test {
namespace {

class MapInfoTest : public MapArena {
 protected:
  velk::Ref<MapInfo> _map = velk::MakeRef<MapInfo>(nullptr);
};

TEST_F(MapInfoTest, PathQueriesReachRoundTheWallAndNotTheIsland) {
  EXPECT_TRUE(_map->CheckPosCanBeReached({-5, 0, -5}, {5, 0, -5}));
  // Partial paths count, but a single corner does not.
  EXPECT_TRUE(_map->CheckPosCanBeReached({5, 0, 0}, {30, 0, 0}));
  EXPECT_FALSE(_map->CheckPosCanBeReached({100, 0, 0}, {5, 0, 0}));

  Vector3 next;
  // Around the wall: the first waypoint is past the wall's end at z = 2, on the ground.
  ASSERT_TRUE(_map->FindPath({-5, 0, -5}, {5, 0, -5}, next));
  EXPECT_GT(next.z, 2.0f);
  EXPECT_EQ(next.y, 0.0f);
  // A straight path has two corners: the second is the target.
  ASSERT_TRUE(_map->FindPath({-5, 0, -5}, {-5, 0, 5}, next));
  EXPECT_NEAR(next.x, -5.0f, 0.1f);
  EXPECT_NEAR(next.z, 5.0f, 0.1f);
  EXPECT_EQ(next.y, 0.0f);
  // Off the mesh: false, and the start point.
  EXPECT_FALSE(_map->FindPath({100, 3, 0}, {5, 0, 0}, next));
  EXPECT_EQ(next, Vector3(100, 3, 0));
}

TEST_F(MapInfoTest, RaysStopAtTheEdgeOfTheWalkableArea) {
  Vector3 pos;
  EXPECT_TRUE(_map->GetPosByRay({-5, 4, -5}, {5, 4, -5}, pos));
  EXPECT_LT(pos.x, 0.0f);
  EXPECT_TRUE(_map->CheckPosByRay({-5, 0, -5}, {5, 0, -5}));
  EXPECT_FALSE(_map->GetPosByRay({-5, 4, -5}, {-5, 4, 5}, pos));
  EXPECT_EQ(pos, Vector3(-5, 0, 5));
}

TEST_F(MapInfoTest, MovesSlideAlongTheWallAndStopAtCorners) {
  // Open ground and a move that goes nowhere: the target as it is.
  for (auto [from, to] : {std::pair{Vector3(-5, 0, -5), Vector3(-4, 1, -4)},
                          std::pair{Vector3(-5, 0, -5), Vector3(-5, 0, -5)}}) {
    MapTargetPosInfo open = _map->FixTargetPosition(from, 0.3f, to, MoveType::ground, false);
    EXPECT_FALSE(open.obstacle);
    EXPECT_EQ(open.suggestPos, to);
  }
  // Head-on into the wall: blocked, and hardly moved; the height stays that of the target.
  const Vector3 p(-3.0f, 0.0f, -5.0f);
  MapTargetPosInfo headOn =
      _map->FixTargetPosition(p, 0.3f, {1.5f, 2.0f, -4.9f}, MoveType::ground, false);
  EXPECT_TRUE(headOn.obstacle);
  EXPECT_LT(Vector3::Distance({headOn.suggestPos.x, 0, headOn.suggestPos.z}, p), 0.5f);
  EXPECT_EQ(headOn.suggestPos.y, 2.0f);
  // A grazing move slides along the wall, and stays on the near side.
  MapTargetPosInfo graze =
      _map->FixTargetPosition(p, 0.3f, {1.0f, 0.0f, -3.0f}, MoveType::ground, false);
  EXPECT_TRUE(graze.obstacle);
  EXPECT_LT(graze.suggestPos.x, 0.0f);
  EXPECT_GT(graze.suggestPos.z, p.z);
}

TEST_F(MapInfoTest, RandomPointsLieOnOneTriangleOfTheMesh) {
  // Indices that straddle the main floor and the island would name points in the water between.
  for (int i = 0; i < 300; ++i) {
    const Vector3 point = _map->GetRandomPosForCharacter(MoveType::ground);
    const bool onFloor = std::abs(point.x) <= 10.0f && std::abs(point.z) <= 10.0f;
    const bool onIsland = std::abs(point.x - 30.0f) <= 2.0f && std::abs(point.z) <= 2.0f;
    const bool inWall = std::abs(point.x) < 0.9f && point.z < 2.0f;
    ASSERT_TRUE((onFloor && !inWall) || onIsland) << point.x << ", " << point.z;
  }
  velk::NavMesh::RemoveAllNavMeshData();
  EXPECT_EQ(_map->GetRandomPosForCharacter(MoveType::fly), Vector3::Zero());
}

TEST_F(MapInfoTest, BoxRaysGiveTheWallsPointNormalAndTag) {
  Vector3 pos;
  Vector3 normal;
  std::string tag = "stale";
  ASSERT_TRUE(_map->CheckBoxColliderByRay({-5, 1, -5}, {1, 0, 0}, 20.0f, pos, normal, tag));
  EXPECT_NEAR(pos.x, -0.5f, 1e-3f);
  EXPECT_NEAR(normal.x, -1.0f, 1e-3f);
  EXPECT_NEAR(normal.Magnitude(), 1.0f, 1e-4f);
  EXPECT_EQ(tag, "ShootWall");
  EXPECT_FALSE(_map->CheckBoxColliderByRay({-5, 1, 5}, {1, 0, 0}, 20.0f, pos, normal, tag));
  EXPECT_EQ(pos, Vector3::Zero());
  EXPECT_EQ(normal, Vector3::Zero());
  EXPECT_EQ(tag, "");
}

}  // namespace
}  // namespace map_test
