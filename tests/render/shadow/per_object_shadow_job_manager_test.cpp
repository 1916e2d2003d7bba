// The per-object shadow slices: atlas growth and packing, culling by the view rectangle, list
// order under removal, and matrices that put each object into its own slot of the atlas.
#include "render/shadow/per_object_shadow_job_manager.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/base/object.h"
#include "engine/gfx/mesh.h"
#include "engine/gfx/renderer.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace {

// The fixture gives tests a manager with default settings and unit cubes to register. The cubes
// share one mesh, which the fixture keeps alive through its reference.
class PerObjectShadowJobManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    _cube = velk::Mesh::CreateCube(1.0f);
    manager.SetSetting(PerObjectShadowSettings{});
  }
  void TearDown() override {
    velk::SceneManager::Reset();
    velk::ObjectHeap::FlushFrameEnd();
  }

  velk::Renderer* Cube(velk::Vector3 at) {
    velk::SceneObject* object = velk::SceneObject::Create("Building");
    object->GetTransform()->SetPosition(at);
    object->AddComponent<velk::MeshFilter>()->SetSharedMesh(_cube.Get());
    return object->AddComponent<velk::MeshRenderer>();
  }
  // The manager writes the new slice's id into the reference argument; tests use the id later to
  // remove or find the slice.
  int Register(velk::Vector3 at, bool doubled = false) {
    int id = 0;
    manager.RegisterSliceData({Cube(at)}, id, doubled);
    return id;
  }
  // The rectangle is far larger than the positions used with it, so no slice is culled and the
  // tests see packing alone.
  void Update() { manager.UpdateSliceData({-1000, -1000, 1000, 1000}); }

  PerObjectShadowJobManager manager;
  velk::Ref<velk::Mesh> _cube;
};

// Checks the packing by painting the slots onto a grid of 128-pixel cells: a cell painted twice
// means an overlap, and the bounds checks catch a slot that leaves the atlas.
TEST_F(PerObjectShadowJobManagerTest, TheAtlasGrowsByDemandAndItsSlotsNeverOverlapOrLeaveIt) {
  struct Case {
    int small;
    int doubled;
    int atlas;
    int placed;
  };
  // Atlas 512, slices 128: 16 slots; a doubled slice counts 4; 4 x 512 holds 256 slots at most.
  const Case cases[] = {{16, 0, 512, 16},    {17, 0, 1024, 17}, {65, 0, 2048, 65},
                        {300, 0, 2048, 256}, {10, 2, 1024, 12}, {0, 80, 2048, 64}};
  for (const Case& c : cases) {
    // A new manager per case keeps the atlas size and the slices of the previous row out of this
    // one.
    PerObjectShadowJobManager fresh;
    fresh.SetSetting(PerObjectShadowSettings{});
    for (int i = 0; i < c.small + c.doubled; ++i) {
      int id = 0;
      // NOLINTNEXTLINE(bugprone-integer-division): rows of twenty
      fresh.RegisterSliceData({Cube({static_cast<float>(i % 20), 0, static_cast<float>(i / 20)})},
                              id, i >= c.small);
    }
    fresh.UpdateSliceData({-1000, -1000, 1000, 1000});
    SCOPED_TRACE(testing::Message() << c.small << " small, " << c.doubled << " doubled");
    EXPECT_EQ(fresh.GetAtlasResolution().x, c.atlas);
    EXPECT_EQ(fresh.validCount(), c.placed);
    // One counter per cell: an atlas of 1024 has 8 x 8 = 64 of them.
    std::vector<int> cover(static_cast<size_t>(c.atlas) * c.atlas / (128 * 128), 0);
    for (const auto& r : fresh.GetSliceDataPerFrameList()) {
      if (r.disabled) continue;
      // The resolution in the record is the slot less its padding, so the slot size has to be
      // worked back: 126 belongs to a slot of 128 and 253 to one of 256. Comparing with 128
      // separates the two.
      int slot = r.sliceResolution > 128 ? 256 : 128;
      ASSERT_GE(r.sliceOffset.x, 0);
      ASSERT_GE(r.sliceOffset.y, 0);
      ASSERT_LE(r.sliceOffset.x + slot, c.atlas);
      ASSERT_LE(r.sliceOffset.y + slot, c.atlas);
      // A doubled slice paints 2 x 2 cells, a small one paints a single cell.
      for (int y = r.sliceOffset.y; y < r.sliceOffset.y + slot; y += 128)
        for (int x = r.sliceOffset.x; x < r.sliceOffset.x + slot; x += 128)
          ++cover[static_cast<size_t>(y / 128) * (c.atlas / 128) + x / 128];
    }
    for (int n : cover)
      ASSERT_LE(n, 1) << "two slices share a cell";
  }
}

TEST_F(PerObjectShadowJobManagerTest, DoubledSlicesStartTopRightAndSmallOnesBottomLeft) {
  // The doubled slice is registered between two small ones, so the offsets below depend on its
  // size and not on its place in the list. Starting from opposite corners keeps the small slots
  // adjacent, at x = 0 and x = 128.
  Register({0, 0, 0});
  Register({3, 0, 0}, true);
  Register({6, 0, 0});
  Update();
  auto records = manager.GetSliceDataPerFrameList();
  EXPECT_EQ(manager.GetAtlasResolution().x, 512);
  EXPECT_EQ(records[1].sliceOffset.x, 256);
  EXPECT_EQ(records[1].sliceOffset.y, 256);
  EXPECT_EQ(records[1].sliceResolution, 253) << "256 less the padding, rounded up";
  EXPECT_EQ(records[0].sliceOffset.x, 0);
  EXPECT_EQ(records[0].sliceOffset.y, 0);
  EXPECT_EQ(records[0].sliceResolution, 126);
  EXPECT_EQ(records[2].sliceOffset.x, 128);
  EXPECT_EQ(records[2].sliceOffset.y, 0);
  // The object's centre lands inside its own slot, its depth inside the clip range.
  for (int i = 0; i < 3; ++i) {
    const auto& r = records[i];
    // The matrix maps a world position to atlas coordinates. The x and y of the offset-and-extent
    // vector give the slot's corner and z and w its size, so the middle of the slot is the corner
    // plus half the size.
    velk::Vector3 uv = r.worldToAtlasUVMatrix.MultiplyPoint(
        {r.boundsWS_center.x, r.boundsWS_center.y, r.boundsWS_center.z});
    EXPECT_NEAR(uv.x, r.sliceUVOffsetExtend.x + r.sliceUVOffsetExtend.z / 2, 1e-4f);
    EXPECT_NEAR(uv.y, r.sliceUVOffsetExtend.y + r.sliceUVOffsetExtend.w / 2, 1e-4f);
    EXPECT_GT(uv.z, -1.0f);
    EXPECT_LT(uv.z, 1.0f);
  }
}

TEST_F(PerObjectShadowJobManagerTest, ObjectsOutsideTheViewAreSkippedAndRemovalMovesTheLast) {
  int near = Register({0, 0, 0});
  // This object lies outside the rectangle of -10 to 10 used below, while the other two lie inside
  // it.
  int far = Register({500, 0, 500});
  int last = Register({2, 0, 0});
  manager.UpdateSliceData({-10, -10, 10, 10});
  // The records keep one entry per registered slice, with a flag for the culled one, whereas the
  // matrix arrays hold just the visible slices. An index into the records therefore does not fit
  // those arrays: 3 records face 2 matrices.
  auto records = manager.GetSliceDataPerFrameList();
  EXPECT_FALSE(records[0].disabled);
  EXPECT_TRUE(records[1].disabled);
  EXPECT_EQ(manager.validCount(), 2);
  EXPECT_EQ(manager.WorldToAtlasUVMatrixArray().size(), 2u);
  EXPECT_EQ(manager.FrustumLocalToWorldMatrixArray().size(), 2u);
  EXPECT_EQ(manager.SliceUVOffsetExtendArray().size(), 2u);
  EXPECT_EQ(records[2].sliceOffset.x, 128) << "the culled slice takes no slot";

  // An unknown id is ignored: nothing is replaced and no new slice is added.
  manager.ReplaceSliceData({}, 9999, false);
  EXPECT_EQ(manager.GetSliceDataList().size(), 3u);
  // The last entry moves into the gap instead of shifting the rest, so near, far, last becomes
  // last, far. The slice list and the per-frame list have to move together, since they are matched
  // by index.
  manager.RemoveSliceData(near);
  ASSERT_EQ(manager.GetSliceDataList().size(), 2u);
  EXPECT_EQ(manager.GetSliceDataList()[0].ID(), last);
  EXPECT_EQ(manager.GetSliceDataPerFrameList()[0].ID, last);
  EXPECT_EQ(manager.GetSliceDataList()[1].ID(), far);
  EXPECT_GT(last, near) << "ids are never reused";
}

// A skinned mesh that casts a visible shadow has to keep its pose up to date even when its body is
// off screen. The flag follows the culling result at each update.
TEST_F(PerObjectShadowJobManagerTest, ASkinnedSlicePosesOffScreenOnlyWhileItsShadowIsSeen) {
  velk::SceneObject* object = velk::SceneObject::Create("Rider");
  auto* skinned = object->AddComponent<velk::SkinnedMeshRenderer>();
  skinned->SetSharedMesh(_cube.Get());
  int id = 0;
  manager.RegisterSliceData({skinned}, id, false);
  struct Step {
    velk::Vector3 at;
    bool posed;
  };
  // The third step returns into the view to show that the flag is switched on again and not just
  // dropped once.
  const Step steps[] = {{{0, 0, 0}, true}, {{500, 0, 500}, false}, {{2, 0, 2}, true}};
  for (const Step& step : steps) {
    // The object moves without being registered again, so the update has to take its current
    // bounds.
    object->GetTransform()->SetPosition(step.at);
    manager.UpdateSliceData({-10, -10, 10, 10});
    EXPECT_EQ(skinned->GetUpdateWhenOffscreen(), step.posed) << step.at.x;
  }
}

TEST_F(PerObjectShadowJobManagerTest, TheResolveBoxSpansTheLightBoxWithItsFacesWoundOutwards) {
  velk::Mesh* cube = PerObjectShadowJobManager::FrustumCube();
  ASSERT_EQ(cube, PerObjectShadowJobManager::FrustumCube()) << "made once";
  // Six faces with four corners of their own make 24 vertices, and two triangles per face make 12
  // x 3 = 36 indices.
  ASSERT_EQ(cube->VertexCount(), 24);
  std::vector<int> indices = cube->GetTriangles();
  ASSERT_EQ(indices.size(), 36u);
  // The box is centred in x and y but starts at 0 in z, so its middle is at z = 0.5, the reference
  // point used below.
  EXPECT_EQ(cube->GetBounds().Min(), velk::Vector3(-0.5f, -0.5f, 0.0f));
  EXPECT_EQ(cube->GetBounds().Max(), velk::Vector3(0.5f, 0.5f, 1.0f));
  // Clockwise fronts: each triangle's normal by the left-handed rule points away from the middle.
  const auto& v = cube->GetVertices();
  const velk::Vector3 middle{0, 0, 0.5f};
  // The line from the middle to a triangle's centre points outwards. A positive dot product with
  // the normal means the normal does too; swapping two indices would flip its sign.
  for (size_t i = 0; i < indices.size(); i += 3) {
    velk::Vector3 a = v[indices[i]], b = v[indices[i + 1]], c = v[indices[i + 2]];
    velk::Vector3 normal = velk::Vector3::Cross(b - a, c - a);
    EXPECT_GT(velk::Vector3::Dot(normal, (a + b + c) / 3.0f - middle), 0.0f)
        << "triangle " << i / 3;
  }
}

}  // namespace
