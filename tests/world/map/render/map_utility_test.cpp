/*
 * Checks the map's geometry helpers on small inputs whose results can be worked out by hand:
 * bounds of object trees, a trigger box fitted around a model, grid meshes, normals, triangle
 * centres and GUID text. The helpers are static, so the tests share no state of their own. Those
 * that build scene objects rely on TearDown to clear the scene.
 */
#include "world/map/render/map_utility.h"

#include <gtest/gtest.h>

#include <cctype>

#include "engine/base/log.h"
#include "engine/gfx/mesh.h"
#include "engine/gfx/renderer.h"
#include "engine/math/quaternion.h"
#include "engine/physics/collider.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace {

using velk::Vector2;
using velk::Vector3;

class MapUtilityTest : public ::testing::Test {
 protected:
  void TearDown() override {
    velk::SceneManager::Reset();
    velk::ObjectHeap::FlushFrameEnd();
  }

  // A unit cube drawn at `local` under `parent`.
  static velk::SceneObject* Cube(velk::Transform* parent, Vector3 local) {
    // The cube has an edge of 1, so its bounds reach 0.5 to each side of its position.
    velk::SceneObject* object = velk::SceneObject::Create("cube", parent);
    object->GetTransform()->SetLocalPosition(local);
    object->AddComponent<velk::MeshFilter>()->SetSharedMesh(velk::Mesh::CreateCube(1.0f).Get());
    object->AddComponent<velk::MeshRenderer>();
    return object;
  }
};

TEST_F(MapUtilityTest, BoundsGrowFromTheSummedCentres) {
  velk::SceneObject* root = velk::SceneObject::Create("root");
  EXPECT_EQ(MapUtility::GetBounds(root).Size(), Vector3::Zero());
  EXPECT_EQ(MapUtility::GetBounds(root).center, Vector3::Zero());

  // Three renderers and one child: the sum of the centres is divided by 1 and stays inside.
  velk::SceneObject* child = Cube(root->GetTransform(), {10, 0, 0});
  Cube(child->GetTransform(), {0, 0, 10});
  Cube(child->GetTransform(), {0, 10, 0});
  // The cubes sit at (10, 0, 0), (10, 0, 10) and (10, 10, 0), so the summed centre is (30, 10,
  // 10). The box starts at that point and grows over the cubes, which is why x runs from 9.5 to 30
  // and not to 10.5.
  const velk::Bounds box = MapUtility::GetBounds(root);
  EXPECT_TRUE(box.Contains({30, 10, 10}));
  EXPECT_EQ(box.Min(), Vector3(9.5f, -0.5f, -0.5f));
  EXPECT_EQ(box.Max(), Vector3(30, 10.5f, 10.5f));
  EXPECT_EQ(MapUtility::CalBounds(root), box.Size());
}

TEST_F(MapUtilityTest, EncapsulateMeasuresAtTheOriginAndPutsTheTransformBack) {
  velk::SceneObject* root = velk::SceneObject::Create("root");
  Cube(root->GetTransform(), {2, 0, 0});
  root->AddComponent<velk::SphereCollider>();
  velk::Transform* transform = root->GetTransform();
  // Position, rotation and scale all differ from the defaults, so measuring in place would give
  // another box, and a missed restore shows below.
  transform->SetPosition({5, 1, -3});
  transform->SetRotation(velk::Quaternion::Euler(0, 45, 0));
  transform->SetLocalScale({2, 2, 2});

  velk::BoxCollider* box = MapUtility::EncapsulateGo(root);
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->IsTrigger());
  // The cube measured with the root at the origin, unturned and unscaled, grown by half.
  EXPECT_EQ(box->GetSize(), Vector3(1.5f, 1.5f, 1.5f));
  EXPECT_EQ(box->GetCenter(), Vector3(2, 0, 0));
  // Only the new box is left; the sphere collider added above was removed.
  EXPECT_EQ(root->GetComponentsInChildren<velk::Collider>().size(), 1u);
  EXPECT_EQ(transform->GetPosition(), Vector3(5, 1, -3));
  EXPECT_EQ(transform->GetLocalScale(), Vector3(2, 2, 2));
  EXPECT_EQ(transform->GetRotation(), velk::Quaternion::Euler(0, 45, 0));
}

TEST_F(MapUtilityTest, GridMeshHasUpwardCellsAndFlatGroundWithoutNoise) {
  auto mesh = velk::MakeRef<velk::Mesh>();
  MapUtility::CreateMesh({1, 7, 2}, mesh.Get(), 3, 2, 2.0f, 3.0f, 1.0f, nullptr);
  ASSERT_EQ(mesh->VertexCount(), 6);
  // Vertices are numbered row by row, row * 3 + column. Two cells of two triangles each make 12
  // indices.
  EXPECT_EQ(mesh->GetTriangles(), std::vector<int>({3, 1, 0, 3, 4, 1, 4, 2, 1, 4, 5, 2}));
  for (Vector3 v : mesh->GetVertices())
    EXPECT_EQ(v.y, 0.0f);
  // Vertex 5 is column 2, row 1: x = 1 + 2 * 2 and z = 2 + 1 * 3. The origin's height of 7 is not
  // used without a noise function.
  EXPECT_EQ(mesh->GetVertices()[5], Vector3(5, 0, 5));
  for (Vector3 n : mesh->GetNormals())
    EXPECT_EQ(n, Vector3::Up());

  MapUtility::CreateMesh({0, 1, 0}, mesh.Get(), 2, 2, 1.0f, 1.0f, 0.5f,
                         [](int column, int row) { return float(column + 2 * row); });
  // Column 1, row 1 gives noise 3, so the height is 1 + 3 * 0.5 = 2.5.
  EXPECT_EQ(mesh->GetVertices()[3], Vector3(1, 2.5f, 1));

  velk::LogCapture log;
  // A single column forms no cell: the mesh is emptied of its earlier vertices and one error is
  // logged.
  MapUtility::CreateMesh({0, 0, 0}, mesh.Get(), 1, 5, 1.0f, 1.0f, 1.0f, nullptr);
  EXPECT_EQ(mesh->VertexCount(), 0);
  EXPECT_EQ(log.Count(velk::LogLevel::Error), 1u);
}

TEST_F(MapUtilityTest, NormalsAndCentres) {
  const Vector3 line[] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 0, 1}};
  // Three points on a line span no area, so the normal is zero instead of the result of dividing
  // by a zero length.
  EXPECT_EQ(MapUtility::TriangleNormal(line, 0, 1, 2), Vector3::Zero());
  const int triangles[] = {0, 1, 2, 3, 1, 0, 2};  // a trailing index is ignored
  const auto normals = MapUtility::RecomputeNormals(line, triangles);
  // Point 2 belongs only to the flat triangle and keeps a zero normal, while point 0 also belongs
  // to (3, 1, 0), which faces up.
  EXPECT_EQ(normals[2], Vector3::Zero());
  EXPECT_EQ(normals[0], Vector3::Up());
  const int outside[] = {0, 1, 9};
  EXPECT_THROW(MapUtility::RecomputeNormals(line, outside), velk::IndexError);

  // The sides are 3, 4 and 5, so the inscribed circle has radius (3 + 4 - 5) / 2 = 1 and touches
  // both axes.
  EXPECT_EQ(MapUtility::CalInnerCenter({0, 0}, {4, 0}, {0, 3}), Vector2(1, 1));
  // All side lengths are 0 here, so weighting by them is impossible and the common point is
  // returned.
  EXPECT_EQ(MapUtility::CalInnerCenter({2, 2}, {2, 2}, {2, 2}), Vector2(2, 2));
  EXPECT_EQ(MapUtility::CalGravity({0, 0}, {3, 0}, {0, 6}), Vector2(1, 2));

  const std::string text = MapUtility::GenerateGUIDStr();
  // 32 hexadecimal digits and 4 hyphens; the digits must be lower case.
  ASSERT_EQ(text.size(), 36u);
  for (size_t i : {8u, 13u, 18u, 23u})
    EXPECT_EQ(text[i], '-');
  for (char c : text)
    EXPECT_TRUE(c == '-' || std::isdigit(c) || (c >= 'a' && c <= 'f'));
  EXPECT_NE(MapUtility::GenerateGUIDStr(), text);
}

}  // namespace
