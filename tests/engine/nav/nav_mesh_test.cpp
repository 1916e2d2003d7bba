/*
 * Bakes a navigation mesh from box colliders and checks paths, rays, nearest points, carving,
 * triangulation and stored bytes against the known layout of those boxes. The fixture rebuilds the
 * scene for each test, registers the baked data with the global NavMesh and clears both
 * afterwards. Queries then go through NavMesh's static functions and fill a path or hit object
 * that the test passes in. Positions are compared loosely, because the mesh is voxelised and keeps
 * the agent's radius away from walls and rims.
 */
#include "engine/nav/nav_mesh.h"

#include <gtest/gtest.h>

#include "engine/math/quaternion.h"
#include "engine/nav/nav_mesh_obstacle.h"
#include "engine/physics/collider.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace velk {
namespace {

// A 20 x 20 floor around the origin with a wall along z from -10 to 2 at x = 0, which leaves a
// gap from z = 2 to 10; and an island floor at x = 30 that no path reaches.
class NavMeshTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Box({0, -0.5f, 0}, {20, 1, 20});
    Box({0, 1.5f, -4}, {1, 3, 12});
    Box({30, -0.5f, 0}, {4, 1, 4});
    // The boxes have to exist before this call, since the bake collects its geometry from the
    // scene. Both floors have their top at y = 0.
    _data = NavMeshData::BakeScene(NavMeshBuildSettings{});
    NavMesh::AddNavMeshData(_data.Get());
  }
  void TearDown() override {
    // NavMesh and SceneManager are global, so anything left registered here would still be there
    // for the next test.
    NavMesh::RemoveAllNavMeshData();
    SceneManager::Reset();
    ObjectHeap::FlushFrameEnd();
  }

  static void Box(Vector3 position, Vector3 size) {
    SceneObject* object = SceneObject::Create("box");
    object->GetTransform()->SetPosition(position);
    object->AddComponent<BoxCollider>()->SetSize(size);
  }

  // Adds up the distances between neighbouring corners; an empty path or a single corner gives 0.
  static float Length(const std::vector<Vector3>& corners) {
    float length = 0.0f;
    for (size_t i = 1; i < corners.size(); ++i)
      length += Vector3::Distance(corners[i - 1], corners[i]);
    return length;
  }

  Ref<NavMeshData> _data;
  // One path object serves several queries in a test. Each call replaces its status, including a
  // call that fails.
  Ref<NavMeshPath> _path = MakeRef<NavMeshPath>();
};

TEST_F(NavMeshTest, PathsGoAroundTheWall) {
  ASSERT_TRUE(NavMesh::CalculatePath({-5, 0, -5}, {5, 0, -5}, NavMesh::kAllAreas, *_path));
  EXPECT_EQ(_path->GetStatus(), NavMeshPathStatus::PathComplete);
  const auto& corners = _path->GetCorners();
  // The straight line is blocked by the wall, so there must be at least one corner besides the
  // start and the end.
  ASSERT_GE(corners.size(), 3u);
  EXPECT_NEAR(corners.front().x, -5.0f, 0.1f);
  EXPECT_NEAR(corners.back().x, 5.0f, 0.1f);
  // Around the wall's end at z = 2 and its half width plus the agent's radius.
  EXPECT_TRUE(std::any_of(corners.begin(), corners.end(), [](Vector3 c) { return c.z > 2.0f; }));
  // Half the detour is about 9.01, so the path must be longer than about 17.5, whereas the
  // straight line would be 10.
  EXPECT_GT(Length(corners), 2.0f * Vector3::Distance({-5, 0, -5}, {0, 0, 2.5f}) - 0.5f);

  // No floor lies at the end's side of the area mask.
  EXPECT_FALSE(NavMesh::CalculatePath({-5, 0, -5}, {5, 0, -5}, 1 << 3, *_path));
  EXPECT_EQ(_path->GetStatus(), NavMeshPathStatus::PathInvalid);
  // Off the mesh altogether.
  EXPECT_FALSE(NavMesh::CalculatePath({-5, 0, -5}, {100, 0, 0}, NavMesh::kAllAreas, *_path));
}

TEST_F(NavMeshTest, UnreachablePointGivesPartialPath) {
  // A partial path still returns true, so callers have to look at the status to learn whether the
  // goal was reached. The corners end on the main floor, whose edge is at x = 10.
  ASSERT_TRUE(NavMesh::CalculatePath({5, 0, 0}, {30, 0, 0}, NavMesh::kAllAreas, *_path));
  EXPECT_EQ(_path->GetStatus(), NavMeshPathStatus::PathPartial);
  EXPECT_LT(_path->GetCorners().back().x, 10.0f);
}

TEST_F(NavMeshTest, CarvedObstacleClosesTheGapUntilRemoved) {
  SceneObject* gate = SceneObject::Create("gate");
  gate->GetTransform()->SetPosition({0, 0, 6});
  auto* obstacle = gate->AddComponent<NavMeshObstacle>();
  // Centred at z = 6, a length of 9 covers z from 1.5 to 10.5. That overlaps both the wall's end
  // at 2 and the floor's edge at 10, so no slit stays open.
  obstacle->SetSize({1, 2, 9});
  ASSERT_TRUE(NavMesh::CalculatePath({-5, 0, -5}, {5, 0, -5}, NavMesh::kAllAreas, *_path));
  EXPECT_EQ(_path->GetStatus(), NavMeshPathStatus::PathPartial);

  // Moved aside, it opens the gap again.
  gate->GetTransform()->SetPosition({6, 0, 6});
  ASSERT_TRUE(NavMesh::CalculatePath({-5, 0, -5}, {5, 0, -5}, NavMesh::kAllAreas, *_path));
  EXPECT_EQ(_path->GetStatus(), NavMeshPathStatus::PathComplete);
  gate->GetTransform()->SetPosition({0, 0, 6});
  ASSERT_TRUE(NavMesh::CalculatePath({-5, 0, -5}, {5, 0, -5}, NavMesh::kAllAreas, *_path));
  EXPECT_EQ(_path->GetStatus(), NavMeshPathStatus::PathPartial);
  // The obstacle still stands in the gap here, so only its being disabled can open the way.
  obstacle->SetEnabled(false);
  ASSERT_TRUE(NavMesh::CalculatePath({-5, 0, -5}, {5, 0, -5}, NavMesh::kAllAreas, *_path));
  EXPECT_EQ(_path->GetStatus(), NavMeshPathStatus::PathComplete);
}

TEST_F(NavMeshTest, CarvingFollowsTheObstaclesTurn) {
  // Turned 45 degrees, a long box's own z axis points to +x and +z.
  SceneObject* beam = SceneObject::Create("beam");
  beam->GetTransform()->SetPosition({5, 0, 0});
  beam->GetTransform()->SetRotation(Quaternion::Euler(0, 45, 0));
  beam->AddComponent<NavMeshObstacle>()->SetSize({1, 2, 8});
  // This lies 3 along the box's long axis, within its half length of 4, at about (2.12, 0, 2.12)
  // from the centre. The search radius of 0.3 is less than the half width of 0.5, so no mesh is in
  // reach.
  Vector3 along = beam->GetTransform()->GetForward() * 3.0f;
  NavMeshHit hit;
  EXPECT_FALSE(NavMesh::SamplePosition(Vector3(5, 0, 0) + along, hit, 0.3f, NavMesh::kAllAreas));
  // The mirrored point lies across the box, 3 from its centre and well outside the half width. If
  // carving turned the box the wrong way, the two results would swap.
  Vector3 mirrored(-along.x, 0, along.z);
  EXPECT_TRUE(NavMesh::SamplePosition(Vector3(5, 0, 0) + mirrored, hit, 0.3f, NavMesh::kAllAreas));

  // A capsule carves a round hole around its axis.
  SceneObject* post = SceneObject::Create("post");
  post->GetTransform()->SetPosition({-5, 0, 5});
  auto* round = post->AddComponent<NavMeshObstacle>();
  round->SetShape(NavMeshObstacleShape::Capsule);
  round->SetRadius(1.0f);
  EXPECT_FALSE(NavMesh::SamplePosition({-5, 0, 5}, hit, 0.3f, NavMesh::kAllAreas));
  // This point is 2.5 from the axis, which leaves room beyond the radius of 1 and the agent's
  // margin.
  EXPECT_TRUE(NavMesh::SamplePosition({-5, 0, 7.5f}, hit, 0.3f, NavMesh::kAllAreas));
}

TEST_F(NavMeshTest, RaysStopAtEdgesWithTheirNormal) {
  NavMeshHit hit;
  // Raycast returns true when something blocks the way. The wall's face is at x = -0.5 and the
  // agent's radius moves the mesh edge to about -1, which is 4 from the start. The normal points
  // back toward the start.
  ASSERT_TRUE(NavMesh::Raycast({-5, 0, -5}, {5, 0, -5}, hit, NavMesh::kAllAreas));
  EXPECT_TRUE(hit.hit);
  EXPECT_NEAR(hit.position.x, -1.0f, 0.25f);
  EXPECT_NEAR(hit.normal.x, -1.0f, 1e-3f);
  EXPECT_NEAR(hit.normal.z, 0.0f, 1e-3f);
  EXPECT_NEAR(hit.distance, 4.0f, 0.25f);

  // A clear ray returns false, and its hit position is the target itself.
  EXPECT_FALSE(NavMesh::Raycast({-5, 0, -5}, {-5, 0, 5}, hit, NavMesh::kAllAreas));
  EXPECT_FALSE(hit.hit);
  EXPECT_EQ(hit.position, Vector3(-5, 0, 5));
}

TEST_F(NavMeshTest, NearestPointWithinReach) {
  NavMeshHit hit;
  // The floor is 1.5 below this point, so a reach of 1 fails and leaves the position at zero,
  // while a reach of 2 finds it.
  EXPECT_FALSE(NavMesh::SamplePosition({3, 1.5f, 3}, hit, 1.0f, NavMesh::kAllAreas));
  EXPECT_EQ(hit.position, Vector3::Zero());
  ASSERT_TRUE(NavMesh::SamplePosition({3, 1.5f, 3}, hit, 2.0f, NavMesh::kAllAreas));
  EXPECT_NEAR(hit.position.x, 3.0f, 0.1f);
  EXPECT_NEAR(hit.position.y, 0.0f, 0.25f);
  EXPECT_NEAR(hit.position.z, 3.0f, 0.1f);
  // Beside the wall the nearest point lies off its eroded foot.
  ASSERT_TRUE(NavMesh::SamplePosition({0, 0, -5}, hit, 2.0f, NavMesh::kAllAreas));
  // Either side of the wall is a valid answer from its centre line, hence the absolute value.
  EXPECT_GT(std::fabs(hit.position.x), 0.9f);
}

TEST_F(NavMeshTest, TriangulationCoversTheFloorsFacingUp) {
  NavMeshTriangulation mesh = NavMesh::CalculateTriangulation();
  ASSERT_FALSE(mesh.indices.empty());
  // Three indices make a triangle, and each triangle has one area entry.
  ASSERT_EQ(mesh.indices.size(), mesh.areas.size() * 3);
  float area = 0.0f;
  bool island = false;
  for (size_t i = 0; i < mesh.indices.size(); i += 3) {
    Vector3 a = mesh.vertices[mesh.indices[i]];
    Vector3 b = mesh.vertices[mesh.indices[i + 1]];
    Vector3 c = mesh.vertices[mesh.indices[i + 2]];
    // The cross product gives two things: its y sign shows that the winding faces up, and its
    // length is twice the triangle's area.
    Vector3 normal = Vector3::Cross(b - a, c - a);
    EXPECT_GT(normal.y, 0.0f);
    area += normal.Magnitude() * 0.5f;
    island = island || a.x > 25.0f;
    EXPECT_EQ(mesh.areas[i / 3], NavMesh::kWalkableArea);
  }
  EXPECT_TRUE(island);
  // Both floors, less the wall's foot and the rims that the agent's radius keeps free (about 0.6
  // once rounded to voxels).
  EXPECT_GT(area, 18.8f * 18.8f - 2.2f * 12.6f + 2.8f * 2.8f - 15.0f);
  EXPECT_LT(area, 20.0f * 20.0f + 4.0f * 4.0f);
}

TEST_F(NavMeshTest, StoredDataRoundTripsAndDamageIsRefused) {
  const std::vector<uint8_t>& bytes = _data->GetBytes();
  Ref<NavMeshData> copy = NavMeshData::FromBytes(bytes);
  // The original must be removed first, so that the path below can come only from the restored
  // copy.
  NavMesh::RemoveAllNavMeshData();
  NavMesh::AddNavMeshData(copy.Get());
  ASSERT_TRUE(NavMesh::CalculatePath({-5, 0, -5}, {5, 0, -5}, NavMesh::kAllAreas, *_path));
  EXPECT_EQ(_path->GetStatus(), NavMeshPathStatus::PathComplete);

  for (size_t at : {size_t(0), size_t(5), size_t(60), bytes.size() / 2, bytes.size() - 1}) {
    std::vector<uint8_t> damaged = bytes;
    // Flips a single bit in a fresh copy each time, from the first byte to the last, so damage
    // anywhere among these places has to be noticed.
    damaged[at] ^= 0x40;
    EXPECT_THROW(NavMeshData::FromBytes(damaged), IoError) << "byte " << at;
  }
  // Cuts include no bytes at all and a loss of just the last byte.
  for (size_t size : {size_t(0), size_t(10), bytes.size() - 1}) {
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + size);
    EXPECT_THROW(NavMeshData::FromBytes(cut), IoError) << "size " << size;
  }
  EXPECT_THROW(NavMeshData::Bake({}, {}, NavMeshBuildSettings{}), ArgumentError);
  std::vector<Vector3> vertices = {{0, 0, 0}, {0, 0, 1}, {1, 0, 1}};
  // Three vertices allow indices 0 to 2, so 3 must be refused before it is used to read a vertex.
  std::vector<int> outside = {0, 1, 3};
  EXPECT_THROW(NavMeshData::Bake(vertices, outside, NavMeshBuildSettings{}), ArgumentError);
}

}  // namespace
}  // namespace velk
