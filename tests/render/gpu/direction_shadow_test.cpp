// The direction shadow feature on the GPU: a map fitted to the ground the camera sees, drawn for
// cameras that take their shadows from outside, and kept between requests in manual mode.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/gfx/light.h"
#include "engine/gfx/shader.h"
#include "engine/gfx/texture.h"
#include "engine/scene/transform.h"
#include "gpu/gpu_fixture.h"
#include "render/shadow/k_direction_shadow_feature_render.h"

namespace render_test {
namespace {

using Velk::Rendering::KDirectionShadowCasterPass;
using Velk::Rendering::KDirectionShadowFeatureRender;

// Both the ambient light and the shadow keyword are global state, so they are set before each test
// instead of being inherited from the one before.
class DirectionShadowTest : public GpuRenderTest {
 protected:
  void SetUp() override {
    GpuRenderTest::SetUp();
    if (!_device) return;
    velk::RenderSettings::ambientMode = velk::AmbientMode::Flat;
    // Flat ambient keeps shadowed ground from being black: 0.2 x 255 = 51, which still leaves room
    // under the limit of 80 that the tests use for shadow.
    velk::RenderSettings::SetAmbientLight({0.2f, 0.2f, 0.2f, 1});
    _asset->mainLightShadowmapResolution = 512;
    _asset->shadowDistance = 20.0f;
    velk::Shader::DisableKeyword("_MAIN_LIGHT_SHADOWS");
  }
  void TearDown() override {
    // The keyword is global and a frame can leave it raised, so it is lowered before the base
    // class takes the device down.
    velk::Shader::DisableKeyword("_MAIN_LIGHT_SHADOWS");
    GpuRenderTest::TearDown();
  }

  /// Ground and a floating cube under a steep sun; the camera takes its shadows from outside.
  velk::Camera* Scene() {
    velk::Camera* camera = MakeCamera({0, 6, -6}, {0, 0, 0});
    // With this set the pipeline's own shadow pass leaves the camera alone, so a shadow in the
    // picture has to come from the feature.
    camera->Settings().useExternalShadow = true;
    velk::SceneObject* sun = velk::SceneObject::Create("Sun");
    // The slope decides where the shadow lands: each unit of height moves it by 0.3 in x and 0.2
    // in z. Changing it means changing the points in ShadowAndOpen().
    sun->GetTransform()->SetForward(velk::Vector3{0.3f, -1, 0.2f}.Normalized());
    sun->AddComponent<velk::Light>()->shadows = velk::LightShadows::Hard;
    _lit = velk::MakeRef<velk::Material>(velk::Shader::Find("Velk/Lit"));
    MakeRenderer(velk::Mesh::CreatePlane(10.0f).Get(), _lit.Get(), {0, 0, 0});
    MakeRenderer(velk::Mesh::CreateCube(1.0f).Get(), _lit.Get(), {0, 1.5f, 0});
    return camera;
  }

  /// Red of the ground under the cube's shadow and of open ground.
  std::pair<int, int> ShadowAndOpen(const velk::RgbaImage& picture, velk::Camera* camera) {
    // The cube's centre is 1.5 above the ground, so its shadow falls at (0.3 x 1.5, 0, 0.2 x 1.5)
    // = (0.45, 0, 0.3). The cube does not hide this point: at height 1, its underside, the line of
    // sight is at z = -0.75, in front of the cube's face at -0.5.
    velk::Vector3 shadowed = camera->WorldToScreenPoint({0.45f, 0, 0.3f});
    // The shadow reaches from about -0.2 to 1.1 in x and from -0.3 to 0.9 in z, so this point is
    // well clear of it.
    velk::Vector3 open = camera->WorldToScreenPoint({3, 0, -2});
    return {Channel(picture, static_cast<int>(shadowed.x), static_cast<int>(shadowed.y), 0),
            Channel(picture, static_cast<int>(open.x), static_cast<int>(open.y), 0)};
  }

  // The mode is set before the feature joins the pipeline and is created. The returned pointer is
  // borrowed from _feature.
  KDirectionShadowFeatureRender* AddFeature(UpdateFeatureMode mode) {
    _feature = velk::MakeRef<KDirectionShadowFeatureRender>();
    _feature->m_Settings.updateMode = mode;
    _asset->AddFeature(_feature.Get());
    _feature->EnsureCreated();
    return _feature.Get();
  }

  velk::Ref<velk::Material> _lit;
  velk::Ref<KDirectionShadowFeatureRender> _feature;
};

TEST_F(DirectionShadowTest, TheFittedMapShadowsTheGroundOnlyForBaseCamerasWithExternalShadows) {
  if (!_device) return;
  velk::Camera* camera = Scene();
  // This frame is the control: the same point is bright before the feature exists, so the later
  // darkness can only be the feature's work.
  auto [unshadowed, open0] = ShadowAndOpen(Frame(), camera);
  EXPECT_GT(unshadowed, 200) << "without the feature nobody draws the camera's shadows";

  KDirectionShadowFeatureRender* feature = AddFeature(UpdateFeatureMode::PerFrame);
  velk::RgbaImage picture = Frame();
  Save(picture, "direction_shadow");
  auto [shadowed, open] = ShadowAndOpen(picture, camera);
  EXPECT_LT(shadowed, 80) << "the cube's shadow falls on the ground";
  EXPECT_GT(open, 200) << "open ground stays lit";
  // DrawCount() is a running total, so each step below compares it with the previous value; a
  // count that stands still means the pass was left out.
  EXPECT_EQ(feature->Pass()->DrawCount(), 1);
  Frame();
  EXPECT_EQ(feature->Pass()->DrawCount(), 2) << "per-frame mode draws every frame";

  camera->Settings().useExternalShadow = false;
  Frame();
  EXPECT_EQ(feature->Pass()->DrawCount(), 2) << "the pipeline's own pass serves this camera";
  camera->Settings().useExternalShadow = true;
  camera->Settings().renderType = velk::CameraRenderType::Overlay;
  // The only camera is now an overlay that belongs to no stack, so it is drawn directly instead of
  // through Frame().
  velk::RenderPipeline::RenderCamera(*camera);
  EXPECT_EQ(feature->Pass()->DrawCount(), 2) << "overlay cameras take no part";
}

TEST_F(DirectionShadowTest, ManualModeDrawsOnRequestAndRebindsTheKeptMapOtherwise) {
  if (!_device) return;
  velk::Camera* camera = Scene();
  KDirectionShadowFeatureRender* feature = AddFeature(UpdateFeatureMode::Manual);
  Frame();
  EXPECT_EQ(feature->Pass()->DrawCount(), 1) << "creation asks for the first map";
  velk::RenderTexture* map = feature->Pass()->ShadowMap();
  for (int i = 0; i < 3; ++i)
    Frame();
  EXPECT_EQ(feature->Pass()->DrawCount(), 1);
  // Lowering the keyword by hand makes the next frame prove something: the shadow can return only
  // if the feature binds the kept map and raises the keyword again without drawing.
  velk::Shader::DisableKeyword("_MAIN_LIGHT_SHADOWS");
  auto [shadowed, open] = ShadowAndOpen(Frame(), camera);
  EXPECT_LT(shadowed, 80) << "the kept map is bound again";
  EXPECT_GT(open, 200);
  EXPECT_EQ(feature->Pass()->ShadowMap(), map);
  KDirectionShadowFeatureRender::K_Params()->immediately = true;
  // The first frame spends the request, and the second shows that it does not stay pending.
  Frame();
  Frame();
  EXPECT_EQ(feature->Pass()->DrawCount(), 2) << "one request, one redraw";
}

TEST_F(DirectionShadowTest, TheLightViewSpansTheGroundPatchPlusTheMarginsOrFailsAtTheHorizon) {
  if (!_device) return;
  // Straight down on a 40 x 20 patch, the light looking down with its x along the world's x.
  velk::Camera* camera = MakeCamera({0, 30, 0}, {0, 0, 0});
  camera->GetTransform()->SetRotation(velk::Quaternion::Euler(90, 0, 0));
  camera->SetOrthographic(true);
  // The size is half the height, so the view is 2 x 10 = 20 high and, with an aspect of 2, 40
  // wide. Looking straight down, it projects onto the ground as that same rectangle.
  camera->SetOrthographicSize(10.0f);
  camera->SetAspect(2.0f);
  velk::SceneObject* sun = velk::SceneObject::Create("Sun");
  sun->GetTransform()->SetRotation(velk::Quaternion::Euler(90, 0, 0));
  velk::Light* light = sun->AddComponent<velk::Light>();
  velk::Plane ground(velk::Vector3{0, 1, 0}, 0.0f);
  velk::Matrix4x4 view, projection;
  ASSERT_TRUE(KDirectionShadowCasterPass::CaculateViewAndProjection(
      *camera, ground, 10.0f, {0.1f, 0.1f, 0.1f}, *light, view, projection));
  // An orthographic projection stores 2 / width in m00, so 2 / m00 gives the width back: 40 + 0.1
  // margin = 40.1. The height is 40.1 too, although the patch is only 20 deep, because the larger
  // extent serves both axes.
  EXPECT_NEAR(2.0f / projection.m00, 40.1f, 1e-3f) << "width from the larger extent";
  EXPECT_NEAR(2.0f / projection.m11, 40.1f, 1e-3f);
  // The patch is flat in light space: depth 0.1 is below the far plane of 10.
  EXPECT_NEAR(-2.0f / projection.m22, 10.0f, 1e-3f);
  // The light's x runs along the world's x and the patch is centred on the origin, so x stays 5.
  // View space looks down negative z, so a point in front has z below zero.
  velk::Vector3 groundInView = view.MultiplyPoint({5, 0, 3});
  EXPECT_NEAR(groundInView.x, 5.0f, 1e-3f);
  EXPECT_LT(groundInView.z, 0.0f) << "the ground lies in front of the light";

  // The camera now looks level from a height of 30. The rays through its upper corners rise away
  // from the plane, so no patch can be fitted and the matrices are not read afterwards.
  camera->GetTransform()->SetRotation(velk::Quaternion::Euler(0, 0, 0));
  camera->SetOrthographic(false);
  EXPECT_FALSE(KDirectionShadowCasterPass::CaculateViewAndProjection(
      *camera, ground, 10.0f, {0.1f, 0.1f, 0.1f}, *light, view, projection))
      << "the top corners never meet the ground";
}

}  // namespace
}  // namespace render_test
