/*
 * Checks the shapes and flight paths of battle effects with hand-fed time, so no frame loop runs.
 * Meshes are compared vertex by vertex against a known ring and disc, and the indicator's opening
 * sweep is driven through the tween manager. The missile and the arrow are stepped directly by the
 * tests, which then look at position, speed and the arrival callback. Tweens, scene objects and
 * the object heap are global state, so the fixture clears them after each test.
 */
#include <gtest/gtest.h>

#include "battle/effects/indicator/indicator.h"
#include "battle/effects/trajectory/track_missile.h"
#include "engine/base/object.h"
#include "engine/gfx/mesh.h"
#include "engine/gfx/renderer.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/tween/tween.h"

namespace {

class ShapesTest : public ::testing::Test {
 protected:
  // Tweens go first so that none is left pointing at an indicator once the scene is reset; the
  // flush then carries out the destruction that waits for the end of a frame.
  void TearDown() override {
    velk::TweenManager::KillAll();
    velk::SceneManager::Reset();
    velk::ObjectHeap::FlushFrameEnd();
  }
};

TEST_F(ShapesTest, RingSectorLayout) {
  velk::Mesh mesh;
  // Sixty segments need 61 outer/inner pairs, hence 122 vertices, and two triangles each, hence 60
  // × 6 = 360 indices. Even indices are outer, odd ones inner.
  indicator_mesh::Build(mesh, 6.0f, 3.0f, 90.0f, 0.01f, 60);
  EXPECT_EQ(mesh.VertexCount(), 122);
  EXPECT_EQ(mesh.GetTriangles().size(), 360u);
  const auto& v = mesh.GetVertices();
  EXPECT_NEAR(v[0].z, 6.0f, 1e-5f) << "the first outer vertex sits at the opening angle";
  EXPECT_NEAR(v[1].z, 3.0f, 1e-5f);
  EXPECT_NEAR(v[120].x, 6.0f, 1e-5f) << "the last pair sits at angle 0";
  EXPECT_FLOAT_EQ(v[7].y, 0.01f);
  EXPECT_EQ(mesh.GetUVs(1)[120], velk::Vector2(1.0f, 1.0f));
  EXPECT_EQ(mesh.GetUVs(1)[121], velk::Vector2(1.0f, 0.0f));
  EXPECT_EQ(mesh.GetUVs(0)[120], velk::Vector2(1.0f, 0.5f)) << "the outer radius maps to the edge";
  const std::vector<int> tris = mesh.GetTriangles();
  EXPECT_EQ((std::vector<int>(tris.begin(), tris.begin() + 6)),
            (std::vector<int>{0, 3, 1, 2, 3, 0}));

  // With an inner radius of 0 and height 0, the odd vertices must collapse exactly onto the
  // origin.
  velk::Mesh disc;
  indicator_mesh::Build(disc, 1.0f, 0.0f, 360.0f, 0.0f, 8);
  for (int k = 1; k < disc.VertexCount(); k += 2)
    EXPECT_EQ(disc.GetVertices()[size_t(k)], velk::Vector3::Zero()) << "a disc's inner edge";
}

TEST_F(ShapesTest, IndicatorSweepsOpenAfterItsDelay) {
  velk::SceneObject* object = velk::SceneObject::Create("Area");
  // Kept inactive until the mesh filter and the tween flag are set, because activation is what
  // starts the sweep.
  object->SetActive(false);
  auto* filter = object->AddComponent<velk::MeshFilter>();
  object->AddComponent<velk::MeshRenderer>();
  auto* indicator = object->AddComponent<Indicator>();
  indicator->meshFilter = velk::Weak<velk::MeshFilter>(filter);
  indicator->isEnableTween = true;
  object->SetActive(true);
  EXPECT_FLOAT_EQ(indicator->angleDegree, 0.0f);
  velk::TweenManager::Update(0.1f, 0.1f);
  EXPECT_FLOAT_EQ(indicator->angleDegree, 0.0f) << "still within the delay";
  // Brings the total to 0.9 s, where the sweep is under way but below half; the eight updates
  // after the checks reach 1.7 s, past its end.
  for (int i = 0; i < 8; ++i)
    velk::TweenManager::Update(0.1f, 0.1f);
  EXPECT_GT(indicator->angleDegree, 0.0f);
  EXPECT_LT(indicator->angleDegree, 180.0f) << "ease-in: slow at first";
  for (int i = 0; i < 8; ++i)
    velk::TweenManager::Update(0.1f, 0.1f);
  EXPECT_FLOAT_EQ(indicator->angleDegree, 360.0f);
  EXPECT_EQ(filter->GetSharedMesh(), indicator->FilMesh());
}

// Materials are shared between circles, while each circle owns its mesh, so resizing one cannot
// reshape another.
TEST_F(ShapesTest, CirclesShareMaterialsButNotMeshes) {
  auto* a = velk::SceneObject::Create("A")->AddComponent<IndicatorCircle>();
  auto* b = velk::SceneObject::Create("B")->AddComponent<IndicatorCircle>();
  EXPECT_EQ(a->MaskNode().Material.Get(), b->MaskNode().Material.Get());
  EXPECT_EQ(a->CircleNodeOf().Material.Get(), b->CircleNodeOf().Material.Get());
  EXPECT_NE(a->CircleNodeOf().Mesh.Get(), b->CircleNodeOf().Mesh.Get());
  EXPECT_EQ(a->MaskNode().Go->GetName(), "Mask");
  EXPECT_FLOAT_EQ(a->MaskNode().Go->GetTransform()->GetLocalPosition().y, 0.04f);
  EXPECT_EQ(IndicatorCircle::SharedMaskMaterial()->GetRenderQueue(), 3499);
}

TEST_F(ShapesTest, MissileFlyingStraightAcceleratesAndArrives) {
  velk::SceneObject* object = velk::SceneObject::Create("Missile");
  auto* missile = object->AddComponent<TrackMissile>();
  missile->endPos = {0.0f, 0.0f, 20.0f};
  missile->CurrentVelocity = 10.0f;
  int arrived = 0;
  missile->StartPlay(TrackMissile::Callback::Closure(nullptr, [&] { ++arrived; }));
  missile->Step(0.1f);
  EXPECT_FLOAT_EQ(missile->CurrentVelocity, 10.003f);
  EXPECT_NEAR(object->GetTransform()->GetPosition().x, 0.0f, 1e-5f) << "keeps its heading";
  // About one unit is covered per step, so 30 steps are ample for 20 units, and the bound keeps a
  // missile that never arrives from hanging the test.
  for (int i = 0; i < 30 && missile->IsPlaying(); ++i)
    missile->Step(0.1f);
  EXPECT_EQ(arrived, 1);
  EXPECT_FALSE(object->GetActiveSelf());
  EXPECT_LT((object->GetTransform()->GetPosition() - missile->endPos).Magnitude(), 3.5f);

  velk::SceneObject* high = velk::SceneObject::Create("High");
  auto* passing = high->AddComponent<TrackMissile>();
  passing->endPos = {0.0f, 0.0f, 1.0f};
  high->GetTransform()->SetPosition({0.0f, 0.5f, 0.15f});
  passing->StartPlay({});
  // A zero step runs the arrival check without moving the missile.
  passing->Step(0.0f);
  EXPECT_TRUE(passing->IsPlaying()) << "distance 1, height 0.5: not there yet";
}

TEST_F(ShapesTest, ArrowArcsAndYaws) {
  EXPECT_FLOAT_EQ(Trajectory::GetAngleToStop({0, 0, 0}, {-10, 0, 0}), -90.0f);
  EXPECT_FLOAT_EQ(Trajectory::GetAngleToStop({0, 0, 0}, {0, 0, -10}), 180.0f);
  EXPECT_FLOAT_EQ(Trajectory::GetAngleToStop({0, 0, 0}, {10, 0, 0}), 90.0f);
  EXPECT_FLOAT_EQ(Trajectory::GetAngleToStop({1, 0, 1}, {1, 0, 1}), 0.0f);

  velk::SceneObject* object = velk::SceneObject::Create("Arrow");
  auto* arrow = object->AddComponent<Trajectory>();
  arrow->addSpeed = 0.0f;
  arrow->Fire({0, 0, 0}, {0, 0, 10}, {});
  EXPECT_FLOAT_EQ(arrow->AngleToStop(), 0.0f);
  // Five updates of 0.1 s bring the arrow halfway along its 10 units, where the arc peaks at 1.
  for (int i = 0; i < 5; ++i)
    arrow->UpdateArrow(0.1f);
  EXPECT_NEAR(object->GetTransform()->GetPosition().y, 1.0f, 1e-5f) << "the top of the arc";
  int landed = 0;
  // Fired again in mid-flight: the launch starts over, and only this flight's callback is counted.
  arrow->Fire({0, 0, 0}, {0, 0, 10}, Trajectory::Callback::Closure(nullptr, [&] { ++landed; }));
  for (int i = 0; i < 20 && arrow->IsFiring(); ++i)
    arrow->UpdateArrow(0.1f);
  EXPECT_EQ(landed, 1);

  arrow->addSpeed = 1.0f;
  arrow->speed = 10.0f;
  arrow->Fire({0, 0, 0}, {0, 0, 10}, {});
  while (arrow->IsFiring())
    arrow->UpdateArrow(0.1f);
  const float reached = arrow->speed;
  EXPECT_GT(reached, 10.0f);
  arrow->Fire({0, 0, 0}, {0, 0, 10}, {});
  EXPECT_FLOAT_EQ(arrow->speed, reached) << "a second launch keeps the speed it reached";

  // Start and stop differ only in height, so there is no horizontal distance to fly; the first
  // update must end exactly on the target.
  arrow->Fire({2, 1, 2}, {2, 3, 2}, {});
  arrow->UpdateArrow(0.1f);
  EXPECT_FALSE(arrow->IsFiring());
  EXPECT_EQ(object->GetTransform()->GetPosition(), velk::Vector3(2, 3, 2));
}

}  // namespace
