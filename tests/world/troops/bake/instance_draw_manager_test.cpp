/*
 * Checks how the instance managers gather transforms into named groups and turn each group into
 * one instanced draw. A test registers instances with their own property blocks, then reads either
 * the group's arrays or the draws that Tick puts into velk::FrameDraws(). No frame is rendered
 * here, so queued draws stay in that list until the fixture clears it. Managers, scene and draw
 * list are shared by the whole process, which is why teardown empties them all.
 */
#include "world/troops/bake/instance_draw_manager.h"

#include <gtest/gtest.h>

#include "engine/base/object.h"
#include "engine/gfx/frame_draws.h"
#include "engine/gfx/material.h"
#include "engine/gfx/mesh.h"
#include "engine/gfx/shader.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace {

class InstanceDrawTest : public ::testing::Test {
 protected:
  // Draws queued by earlier tests that ticked soldiers without drawing a frame are not ours.
  void SetUp() override { velk::FrameDraws().clear(); }
  // TryInstance can give null, so a manager that does not exist is skipped. The managers end
  // before the scene they point into is reset, and the flush comes last so that objects released
  // by the earlier steps are gone before the next test.
  void TearDown() override {
    if (auto* draws = InstanceDrawManager::TryInstance()) draws->End();
    if (auto* shadows = InstanceShadowManager::TryInstance()) shadows->End();
    velk::FrameDraws().clear();
    velk::SceneManager::Reset();
    velk::ObjectHeap::FlushFrameEnd();
  }

  velk::Transform* At(float x) {
    velk::Transform* tran = velk::SceneObject::Create("Soldier")->GetTransform();
    tran->SetPosition({x, 0.0f, 0.0f});
    return tran;
  }
  // Each instance carries single floats; the manager collects them into arrays of the same names,
  // one element per instance.
  velk::Ref<velk::MaterialPropertyBlock> Block(float speed, float alpha) {
    auto block = velk::MakeRef<velk::MaterialPropertyBlock>();
    block->SetFloat("_Speed", speed);
    block->SetFloat("_AlphaScale", alpha);
    return block;
  }

  velk::Ref<velk::Mesh> mesh = velk::Mesh::CreateQuad(1.0f);
  velk::Ref<velk::Material> material =
      velk::MakeRef<velk::Material>(velk::Shader::Find("Velk/Unlit"));
};

TEST_F(InstanceDrawTest, OneDrawPerGroupWithArraysInInstanceOrder) {
  InstanceDrawManager* manager = InstanceDrawManager::Instance();
  velk::Transform* a = At(1.0f);
  velk::Transform* b = At(2.0f);
  auto first = Block(1.0f, 0.5f);
  const int32_t key = manager->Register("red", mesh.Get(), material.Get(), a, first.Get(), false);
  // The block of 9s must be ignored: a transform already in the group gets its old key back, and
  // the arrays below still read 1 and 0.5 for it.
  EXPECT_EQ(manager->Register("red", mesh.Get(), material.Get(), a, Block(9.0f, 9.0f).Get(), false),
            key)
      << "the same transform keeps its first block";
  auto other = velk::MakeRef<velk::Material>(velk::Shader::Find("Velk/Unlit"));
  manager->Register("red", mesh.Get(), other.Get(), b, Block(2.0f, 1.0f).Get(), true);
  SoldierDrawData* group = manager->Group("red");
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->RenderMat.Get(), material.Get()) << "the first registration fixes the material";
  // Element 0 comes from a with (1, 0.5) and element 1 from b with (2, 1), the order of
  // registration.
  EXPECT_EQ(group->ConvertMPB->GetFloatArray("_Speed"), (std::vector<float>{1.0f, 2.0f}));
  EXPECT_EQ(group->ConvertMPB->GetFloatArray("_AlphaScale"), (std::vector<float>{0.5f, 1.0f}));
  // A changed block counts after its instance is marked dirty; matrices follow every frame.
  first->SetFloat("_Speed", 3.0f);
  manager->SetInstanceDirty("red", key);
  // Read before any Tick, so marking the instance dirty is enough to refresh its element. Only
  // element 0 changes, from 1 to 3.
  EXPECT_EQ(group->ConvertMPB->GetFloatArray("_Speed"), (std::vector<float>{3.0f, 2.0f}));
  b->SetPosition({5.0f, 0.0f, 0.0f});
  manager->Tick(0.0f);
  const auto& draws = velk::FrameDraws();
  ASSERT_EQ(draws.size(), 1u);
  ASSERT_EQ(draws[0].matrices.size(), 2u);
  // Column 3 of the matrix holds the translation. Instance 1 is b, which moved from x = 2 to 5
  // without being marked dirty.
  EXPECT_FLOAT_EQ(draws[0].matrices[1].GetColumn(3).x, 5.0f);
}

TEST_F(InstanceDrawTest, AGoneTransformKeepsItsPlaceAndDrawsNothing) {
  InstanceDrawManager* manager = InstanceDrawManager::Instance();
  velk::Transform* a = At(1.0f);
  velk::Transform* b = At(2.0f);
  velk::Transform* c = At(3.0f);
  for (velk::Transform* tran : {a, b, c})
    manager->Register("green", mesh.Get(), material.Get(), tran, Block(1, 1).Get(), false);
  // The flush completes the destruction, so b dangles from here on and only its place in the group
  // is left to look at.
  b->GetSceneObject()->Destroy();
  velk::ObjectHeap::FlushFrameEnd();
  // Both the conversion and the frame's matrices keep instance i at matrix i.
  manager->ForceConvertAllToMPB("green");
  EXPECT_EQ(manager->Group("green")->TranMatrix.size(), 3u);
  manager->Tick(0.0f);
  const auto& draws = velk::FrameDraws();
  ASSERT_EQ(draws.size(), 1u);
  ASSERT_EQ(draws[0].matrices.size(), 3u);
  EXPECT_FLOAT_EQ(draws[0].matrices[2].GetColumn(3).x, 3.0f) << "c keeps its place";
  // The point is off the origin on purpose: an identity matrix would also keep the origin at zero,
  // but would leave (1, 1, 1) where it is.
  EXPECT_EQ(draws[0].matrices[1].MultiplyPoint({1.0f, 1.0f, 1.0f}), velk::Vector3::Zero())
      << "the gone instance collapses to a point";
}

TEST_F(InstanceDrawTest, LastInstanceTakesItsGroupAlong) {
  InstanceDrawManager* manager = InstanceDrawManager::Instance();
  velk::Transform* a = At(1.0f);
  const int32_t key =
      manager->Register("blue", mesh.Get(), material.Get(), a, Block(1, 1).Get(), true);
  // No instance holds key + 1, so this call must leave the group and its one real instance alone.
  manager->Unregister("blue", key + 1, true);
  ASSERT_NE(manager->Group("blue"), nullptr);
  manager->Unregister("blue", key, true);
  EXPECT_EQ(manager->Group("blue"), nullptr);
  auto other = velk::MakeRef<velk::Material>(velk::Shader::Find("Velk/Unlit"));
  manager->Register("blue", mesh.Get(), other.Get(), a, Block(1, 1).Get(), true);
  // The first material of the earlier group must not linger: the name is free again, so this
  // registration fixes the material anew.
  EXPECT_EQ(manager->Group("blue")->RenderMat.Get(), other.Get()) << "a new group";
}

TEST_F(InstanceDrawTest, ShadowGroupsGetTheirOwnMaterial) {
  InstanceShadowManager* shadows = InstanceShadowManager::Instance();
  // Set on the source so that the 0.25 read from the made material can be traced back to it.
  material->SetFloat("_AlphaScale", 0.25f);
  velk::Ref<velk::Material> made =
      shadows->GetShadowMaterialByType(ShadowType::SOLDIER, material.Get());
  ASSERT_TRUE(made);
  EXPECT_EQ(made->GetRenderQueue(), 3000);
  EXPECT_FLOAT_EQ(made->GetFloat("_ShadowFalloff"), 0.1f);
  EXPECT_FLOAT_EQ(made->GetFloat("_AlphaScale"), 0.25f);
  EXPECT_FALSE(shadows->GetShadowMaterialByType(ShadowType::NONE, material.Get()));
  shadows->Register("none", mesh.Get(), material.Get(), At(0.0f), Block(1, 1).Get(),
                    ShadowType::NONE, true);
  shadows->Tick(0.0f);
  EXPECT_TRUE(velk::FrameDraws().empty()) << "a kind without a material is not drawn";
}

}  // namespace
