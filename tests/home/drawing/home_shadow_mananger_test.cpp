/*
 * Checks how HomeShadowMananger fits an orthographic proxy camera to the home's ground for
 * shadows, and how an object enrols in the shadow atlas. Init pairs the main camera with the
 * proxy; then a frame with a moved camera, or a direct CalculateMainCameraShadow call, places the
 * proxy and sets the pipeline's shadow distance. Placement needs both a proxy and an active
 * pipeline, stops while a distance is forced and is counted by PlacementCount. The manager and the
 * render parameters are shared state, so tests first set the flags they later check.
 */
#include "home/drawing/home_shadow_mananger.h"

#include <gtest/gtest.h>

#include <cmath>

#include "../home_fixture.h"
#include "common/hooks/home_hooks.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/pipeline/render_pipeline.h"
#include "engine/gfx/renderer.h"
#include "engine/math/quaternion.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "home/drawing/home_per_obj_shadow_auto_register.h"
#include "home/home_install.h"
#include "render/feature/k_color_grading_lut_feature.h"
#include "render/shadow/k_mix_direction_shadow_feature_render.h"
#include "render/shadow/per_object_shadow_job_manager.h"

namespace {

using Velk::Rendering::KColorGradingLutFeature;
using Velk::Rendering::KMixDirectionShadowFeatureRender;
// The standard trigonometric functions take radians.
constexpr float kDeg = 3.14159265f / 180.0f;

class HomeShadowTest : public home_test::HomeWorld {
 protected:
  void SetUp() override {
    HomeWorld::SetUp();
    // Placement writes its distance into the active pipeline, so one is installed here. The member
    // reference keeps the asset alive until TearDown has taken it out again.
    _pipeline = velk::MakeRef<velk::RenderPipelineAsset>();
    velk::GraphicsSettings::SetRenderPipeline(_pipeline.Get());
    auto* lens = velk::SceneObject::Create("HomeMainCamera");
    main = lens->AddComponent<velk::Camera>();
    // A 60 degree view pitched down by 45 has its edges 75 and 15 degrees below the horizon, so
    // both meet the ground. The expected numbers in the placement test rest on this.
    main->SetFieldOfView(60.0f);
    main->SetFarClipPlane(1000.0f);
    // Ten up, looking down at 45 degrees along +z.
    lens->GetTransform()->SetPosition({0.0f, 10.0f, 0.0f});
    lens->GetTransform()->SetRotation(velk::Quaternion::Euler(45.0f, 0.0f, 0.0f));
  }
  void TearDown() override {
    // The manager is a singleton and would carry its cameras into the next test, so it goes while
    // the world still stands. TryInstance can come back null, as not every test uses the manager.
    if (auto* shadows = HomeShadowMananger::TryInstance()) shadows->DestroySelf();
    velk::GraphicsSettings::SetRenderPipeline(nullptr);
    HomeWorld::TearDown();
  }
  velk::Camera* MakeProxy() {
    // The manager looks for this name, so a test must call MakeProxy before Init. The mask 0x30 is
    // the default that a later check expects back.
    auto* object = velk::SceneObject::Create(HomeShadowMananger::kProxyCameraName);
    velk::Camera* camera = object->AddComponent<velk::Camera>();
    camera->SetOrthographic(true);
    camera->SetCullingMask(0x30);
    return camera;
  }

  velk::Ref<velk::RenderPipelineAsset> _pipeline;
  velk::Camera* main = nullptr;
};

TEST_F(HomeShadowTest, EnteringTheHomeSetsUpBothCamerasThroughTheWorldsHook) {
  velk::Camera* proxy = MakeProxy();
  auto* shadows = KMixDirectionShadowFeatureRender::K_Params();
  // Both flags start false, so the checks below can't pass on values left from before.
  shadows->supportsMainLightShadows = false;
  KColorGradingLutFeature::K_Params()->immediately = false;
  InstallHome();
  HomeHooks().initHomeShadows(main);

  EXPECT_EQ(proxy->GetFarClipPlane(), 500.0f);
  EXPECT_TRUE(main->Settings().useExternalShadow);
  EXPECT_TRUE(main->Settings().renderShadows);
  EXPECT_FALSE(main->Settings().shadowProxy);
  // Comparing the masked value with 0x6 requires both bits; a plain truth test would pass with
  // either one.
  EXPECT_EQ(main->Settings().featureMask & 0x6, 0x6) << "mixed shadow and colour grading";
  EXPECT_EQ(proxy->Settings().featureMask & 0x2, 0x2);
  EXPECT_EQ(shadows->mainCamera.Get(), main);
  EXPECT_EQ(shadows->shadowCamera.Get(), proxy);
  EXPECT_TRUE(shadows->supportsMainLightShadows);
  EXPECT_TRUE(KColorGradingLutFeature::K_Params()->immediately);

  // Hiding switches off the proxy camera and the main light's shadows together.
  HomeHooks().setHomeShadowCameraVisible(false);
  EXPECT_FALSE(proxy->IsEnabled());
  EXPECT_FALSE(shadows->supportsMainLightShadows);
  HomeHooks().setHomeShadowCameraVisible(true);
  EXPECT_TRUE(proxy->IsEnabled());

  // The culling mask found at set-up comes back.
  HomeShadowMananger::Instance()->SetCullingMask(0x1);
  EXPECT_EQ(proxy->GetCullingMask(), 0x1u);
  HomeShadowMananger::Instance()->SetCullingDefautMask();
  EXPECT_EQ(proxy->GetCullingMask(), 0x30u);
}

TEST_F(HomeShadowTest, TheProxyFramesTheGroundBetweenTheViewEdges) {
  velk::Camera* proxy = MakeProxy();
  HomeShadowMananger* manager = HomeShadowMananger::Instance();
  manager->Init(main);
  manager->CalculateMainCameraShadow(main);

  // The bottom edge's ray dips 75 degrees, the top edge's 15.
  const float sb = 10.0f / std::sin(75.0f * kDeg);
  const float st = 10.0f / std::sin(15.0f * kDeg);
  const float depth = (st - sb) * std::cos(30.0f * kDeg) - 0.003f;
  EXPECT_NEAR(proxy->GetFarClipPlane(), depth, 1e-3f);
  EXPECT_NEAR(_pipeline->shadowDistance, depth, 1e-3f);
  EXPECT_FLOAT_EQ(proxy->GetNearClipPlane(), 0.003f);
  EXPECT_FLOAT_EQ(proxy->GetAspect(), 0.45f);
  // The hits lie at z 2.679 and 37.321, so 34.641 apart. Across a 45 degree axis that span
  // measures 24.495, and an orthographic size is half the height, about 12.247.
  const float groundSpan = 10.0f / std::tan(15.0f * kDeg) - 10.0f / std::tan(75.0f * kDeg);
  EXPECT_NEAR(proxy->GetOrthographicSize(), groundSpan * std::sin(45.0f * kDeg) / 2.0f, 1e-3f);

  // The proxy looks along the main camera, from the bottom hit's depth, through the ground
  // between the two hits.
  const velk::Vector3 f = main->GetTransform()->GetForward();
  const velk::Vector3 at = proxy->GetTransform()->GetPosition();
  EXPECT_NEAR(velk::Vector3::Dot(proxy->GetTransform()->GetForward(), f), 1.0f, 1e-5f);
  const velk::Vector3 eye(0.0f, 10.0f, 0.0f);
  EXPECT_NEAR(velk::Vector3::Dot(at - eye, f), sb * std::cos(30.0f * kDeg), 1e-3f);
  const velk::Vector3 middle(0.0f, 0.0f,
                             (10.0f / std::tan(15.0f * kDeg) + 10.0f / std::tan(75.0f * kDeg)) / 2);
  // Removing the part along f leaves the sideways offset from the proxy's axis, so the check holds
  // at whatever depth the middle lies.
  const velk::Vector3 across = (middle - at) - f * velk::Vector3::Dot(middle - at, f);
  EXPECT_LT(across.Magnitude(), 1e-3f) << "the middle of the ground lies on the proxy's axis";

  // A far plane nearer than the top hit cuts the top ray there.
  main->SetFarClipPlane(20.0f);
  // The limit applies to the length of the ray: 20 replaces 38.637, so the depth shrinks to (20 -
  // 10.353) * 0.866 - 0.003, about 8.352. The bottom ray still reaches the ground.
  manager->CalculateMainCameraShadow(main);
  EXPECT_NEAR(proxy->GetFarClipPlane(), (20.0f - sb) * std::cos(30.0f * kDeg) - 0.003f, 1e-3f);
}

TEST_F(HomeShadowTest, OnlyAMovedCameraIsPlacedAgain) {
  MakeProxy();
  HomeShadowMananger* manager = HomeShadowMananger::Instance();
  manager->Init(main);
  auto* shadows = KMixDirectionShadowFeatureRender::K_Params();
  // The first frame after Init places the proxy although the camera hasn't moved, since there is
  // no earlier placement to compare with.
  Frame();
  EXPECT_EQ(manager->PlacementCount(), 1);
  EXPECT_TRUE(shadows->immediately);
  // Cleared by hand, so that a needless placement in the next frames would show by setting it
  // again.
  shadows->immediately = false;
  for (int i = 0; i < 3; ++i)
    Frame();
  EXPECT_EQ(manager->PlacementCount(), 1) << "a still camera costs a comparison";
  EXPECT_FALSE(shadows->immediately);

  // Position and rotation change in separate frames to show that either one alone is enough.
  main->GetTransform()->SetPosition({1.0f, 10.0f, 0.0f});
  Frame();
  EXPECT_EQ(manager->PlacementCount(), 2);
  main->GetTransform()->SetRotation(velk::Quaternion::Euler(50.0f, 0.0f, 0.0f));
  Frame();
  EXPECT_EQ(manager->PlacementCount(), 3);
}

TEST_F(HomeShadowTest, OnlyTheForcedDistanceLiftsTheForce) {
  velk::Camera* proxy = MakeProxy();
  HomeShadowMananger* manager = HomeShadowMananger::Instance();
  manager->Init(main);
  manager->ForceSetShadowDistance(30.0f);
  manager->CalculateMainCameraShadow(main);
  EXPECT_EQ(_pipeline->shadowDistance, 30.0f);
  EXPECT_EQ(manager->PlacementCount(), 0) << "a forced distance places nothing";

  // The forced value works as a key: 40 leaves the force in place, while 30 lifts it and
  // recalculates without a further call.
  manager->UnForceSetShadowDistance(40.0f);
  manager->CalculateMainCameraShadow(main);
  EXPECT_EQ(_pipeline->shadowDistance, 30.0f) << "another caller's value is ignored";
  manager->UnForceSetShadowDistance(30.0f);
  EXPECT_EQ(manager->PlacementCount(), 1) << "lifting places at once";
  EXPECT_NEAR(_pipeline->shadowDistance, proxy->GetFarClipPlane(), 1e-5f);
}

TEST_F(HomeShadowTest, WithoutAProxyShadowsStillSwitchOnAndPlacementStops) {
  auto* shadows = KMixDirectionShadowFeatureRender::K_Params();
  shadows->supportsMainLightShadows = false;
  HomeShadowMananger* manager = HomeShadowMananger::Instance();
  // No proxy was made in this test, so Init finds the main camera alone.
  manager->Init(main);
  EXPECT_TRUE(shadows->supportsMainLightShadows);
  EXPECT_FALSE(main->Settings().useExternalShadow) << "the cameras are left as they are";
  manager->CalculateMainCameraShadow(main);
  Frame();
  EXPECT_EQ(manager->PlacementCount(), 0);
  Run(R"(ok = pcall(function() Native.HomeShadowMananger.Instance:SetCullingMask(1) end))");
  EXPECT_FALSE(Global<bool>("ok"));
  errors.clear();

  // Without an active pipeline nothing is placed either.
  MakeProxy();
  velk::GraphicsSettings::SetRenderPipeline(nullptr);
  // This time a proxy exists, so the count of zero comes from the missing pipeline.
  manager->Init(main);
  manager->CalculateMainCameraShadow(main);
  EXPECT_EQ(manager->PlacementCount(), 0);
}

}  // namespace

namespace {

TEST_F(HomeShadowTest, AnObjectIsOneSliceOfTheAtlasWhileItIsEnabled) {
  PerObjectShadowJobManager* atlas = PerObjectShadowJobManager::Instance();
  // The atlas is a singleton and may already hold slices, so later sizes are compared with this
  // one.
  const size_t before = atlas->GetSliceDataList().size();
  velk::SceneObject* house = velk::SceneObject::Create("house");
  house->AddComponent<velk::MeshRenderer>();
  velk::SceneObject* chimney = velk::SceneObject::Create("chimney", house->GetTransform());
  chimney->AddComponent<velk::MeshRenderer>();
  velk::SceneObject* hidden = velk::SceneObject::Create("hidden", house->GetTransform());
  hidden->AddComponent<velk::MeshRenderer>();
  hidden->SetActive(false);
  // Adding the component to an active object enrols it at once, so the children must be in place
  // and the hidden one switched off beforehand. Two of the three renderers are then collected.
  auto* enrol = house->AddComponent<HomePerObjShadowAutoRegister>();
  ASSERT_EQ(atlas->GetSliceDataList().size(), before + 1);
  EXPECT_EQ(atlas->GetSliceDataList().back().ID(), enrol->id);
  EXPECT_EQ(atlas->GetSliceDataList().back().renderers.size(), 2u) << "active renderers only";
  EXPECT_FALSE(atlas->GetSliceDataList().back().doubleResolution);
  // Switching the object off takes its slice out again; the component itself stays.
  house->SetActive(false);
  EXPECT_EQ(atlas->GetSliceDataList().size(), before);

  // The scripts' helper does nothing unless they patch it.
  auto* helper = house->AddComponent<HomePerObjShadowHelper>();
  EXPECT_EQ(helper->RegisterSliceData(house->GetTransform(), true), 0);
  EXPECT_EQ(atlas->GetSliceDataList().size(), before);
}

}  // namespace
