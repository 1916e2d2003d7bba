// Per-object shadows on the GPU: a floating cube's slice drawn into the atlas and resolved over
// the ground, for cameras that take part; the screen-space map variant; and frames that must
// leave the slices and the picture alone.
#include <gtest/gtest.h>

#include <cmath>

#include "common/camera/camera_manager.h"
#include "common/camera/scene_camera_helper.h"
#include "engine/gfx/shader.h"
#include "engine/gfx/texture.h"
#include "engine/scene/transform.h"
#include "gpu/gpu_fixture.h"
#include "render/feature/i_manual_update.h"
#include "render/feature/render_shaders.h"
#include "render/shadow/per_object_shadow_renderer_feature.h"

namespace render_test {
namespace {

using Velk::RenderFeature::PerObjectShadowRendererFeature;
using Velk::RenderFeature::PerObjectShadowResolveRendererFeature;

/// Shows the red of "_ScreenSpaceShadowMap" where it is drawn, in the transparent queue so that
/// it runs after the resolve.
constexpr const char* kMapViewer = R"(@shader Test/ScreenSpaceShadowViewer
@queue Transparent
@common
#include "velk.glsl"
@pass Forward
@tags LightMode=Forward
@zwrite off
@vertex
void main() {
  gl_Position = VelkWorldToClip(VelkObjectToWorld(in_Position));
}
@fragment
uniform sampler2D _ScreenSpaceShadowMap;
out vec4 o_Color;
void main() {
  o_Color = vec4(texture(_ScreenSpaceShadowMap, gl_FragCoord.xy / _ScreenParams.xy).rrr, 1.0);
}
)";

class PerObjectShadowTest : public GpuRenderTest {
 protected:
  void SetUp() override {
    GpuRenderTest::SetUp();
    if (!_device) return;
    // The slices are culled against the current mode's view of the map.
    CameraManager* cameras = CameraManager::Instance();
    cameras->LoadCamera(CamEnum::Home);
    SceneCameraHelper* helper = cameras->GetSceneCameraInfo(CamEnum::Home);
    ASSERT_NE(helper, nullptr);
    helper->CurViewPort.SetCenter({0, 0});
    helper->CurViewPort.SetSize({20, 20});
    _manager = PerObjectShadowJobManager::Instance();
    _manager->SetShadowColor({0, 0, 0, 0.5f});
  }
  void TearDown() override {
    if (_manager) {
      for (int id : _ids)
        _manager->RemoveSliceData(id);
    }
    if (CameraManager* cameras = CameraManager::TryInstance()) cameras->OnDestroy();
    GpuRenderTest::TearDown();
  }

  /// White ground and a cube floating over it under a light 60 degrees down towards +z; the
  /// camera looks from the side so that the cube hides none of its shadow.
  velk::Camera* Scene() {
    velk::Camera* camera = MakeCamera({6, 8, 1}, {0, 0, 1});
    camera->Settings().useExternalShadow = true;
    camera->Settings().featureMask |= static_cast<int>(EnumFeatureMask::HomePerObjShadow);
    _white = Unlit(velk::Color::White());
    MakeRenderer(velk::Mesh::CreatePlane(10.0f).Get(), _white.Get(), {0, 0, 0});
    _cube = MakeRenderer(velk::Mesh::CreateCube(1.0f).Get(), _white.Get(), {0, 1.5f, 0});
    int id = 0;
    _manager->RegisterSliceData({_cube}, id, false);
    _ids.push_back(id);
    return camera;
  }

  /// Adds both features with the built-in materials.
  void AddFeatures(PerObjectShadowSettings settings = {}, bool toTexture = false) {
    settings.eulerAngles = {60, 0, 0};
    settings.depthMaterial =
        velk::MakeRef<velk::Material>(render_shaders::Find("Hidden/Velk/PerObjectShadowDepth"));
    _atlas = velk::MakeRef<PerObjectShadowRendererFeature>();
    _atlas->perObjectShadowSettings = settings;
    _resolve = velk::MakeRef<PerObjectShadowResolveRendererFeature>();
    _resolve->perObjectShadowResolveSettings.resolveMat =
        velk::MakeRef<velk::Material>(render_shaders::Find("Hidden/Velk/PerObjectShadowResolve"));
    _resolve->perObjectShadowResolveSettings.resolveToRenderTexture = toTexture;
    _asset->AddFeature(_atlas.Get());
    _asset->AddFeature(_resolve.Get());
    _atlas->EnsureCreated();
    _resolve->EnsureCreated();
  }

  /// Red of the ground inside the cube's shadow and of open ground.
  std::pair<int, int> ShadowAndOpen(const velk::RgbaImage& picture, velk::Camera* camera) {
    velk::Vector3 shadowed = camera->WorldToScreenPoint({0, 0, 1.1f});
    velk::Vector3 open = camera->WorldToScreenPoint({-2, 0, -2});
    return {Channel(picture, static_cast<int>(shadowed.x), static_cast<int>(shadowed.y), 0),
            Channel(picture, static_cast<int>(open.x), static_cast<int>(open.y), 0)};
  }

  PerObjectShadowJobManager* _manager = nullptr;
  std::vector<int> _ids;
  velk::Ref<velk::Material> _white;
  velk::MeshRenderer* _cube = nullptr;
  velk::Ref<PerObjectShadowRendererFeature> _atlas;
  velk::Ref<PerObjectShadowResolveRendererFeature> _resolve;
};

TEST_F(PerObjectShadowTest, TheCubesSliceShadowsTheGroundForCamerasThatTakePart) {
  if (!_device) return;
  velk::Camera* camera = Scene();
  auto [unshadowed, open0] = ShadowAndOpen(Frame(), camera);
  EXPECT_GT(unshadowed, 240) << "nothing darkens the ground without the passes";

  AddFeatures();
  velk::RgbaImage picture = Frame();
  Save(picture, "per_object_shadow");
  auto [shadowed, open] = ShadowAndOpen(picture, camera);
  EXPECT_NEAR(shadowed, 128, 24) << "half the shadow colour's alpha under the cube";
  EXPECT_GT(open, 240) << "beside the slice's box the ground stays white";
  EXPECT_EQ(_atlas->Pass()->DrawCount(), 1);
  EXPECT_EQ(_resolve->Pass()->BoxCount(), 1);

  // The shadow colour reaches the material only through the manager.
  _manager->SetShadowColor({0, 0, 0, 1});
  EXPECT_LT(ShadowAndOpen(Frame(), camera).first, 24);

  // Frames of other cameras neither update the slices nor draw.
  _manager->GetSliceDataPerFrameList()[0].boundsWS_center = {99, 99, 99};
  for (auto change : {+[](velk::Camera& c) { c.Settings().featureMask = 0; },
                      +[](velk::Camera& c) { c.Settings().useExternalShadow = false; }}) {
    change(*camera);
    auto [still, _] = ShadowAndOpen(Frame(), camera);
    EXPECT_GT(still, 240);
    EXPECT_EQ(_manager->GetSliceDataPerFrameList()[0].boundsWS_center.x, 99.0f);
    camera->Settings().useExternalShadow = true;
    camera->Settings().featureMask |= static_cast<int>(EnumFeatureMask::HomePerObjShadow);
  }
}

TEST_F(PerObjectShadowTest, TheScreenSpaceMapIsWhiteBesideTheBoxesAndDarkInTheShadow) {
  if (!_device) return;
  velk::Camera* camera = Scene();
  AddFeatures({}, true);
  auto viewer = velk::MakeRef<velk::Material>(velk::Shader::Parse(kMapViewer).Get());
  MakeRenderer(velk::Mesh::CreatePlane(10.0f).Get(), viewer.Get(), {0, 0.01f, 0});
  velk::RgbaImage picture = Frame();
  Save(picture, "per_object_shadow_map");
  auto [shadowed, open] = ShadowAndOpen(picture, camera);
  EXPECT_LT(shadowed, 160) << "shadowed values lie below the cleared white";
  EXPECT_GT(open, 240);
}

TEST_F(PerObjectShadowTest, CulledOrOversizedSlicesLeaveTheAtlasEmptyAndTheGroundLit) {
  if (!_device) return;
  velk::Camera* camera = Scene();
  PerObjectShadowSettings oversized;
  oversized.atlasResolution = PerObjectShadowSettings::AtlasResolution::_512;
  // No listed slice size exceeds the smallest atlas; a configuration may still hold one.
  oversized.sliceResolution = static_cast<PerObjectShadowSettings::SliceResolution>(1024);
  AddFeatures(oversized);
  auto [shadowed, open] = ShadowAndOpen(Frame(), camera);
  EXPECT_FALSE(_atlas->Pass()->HasAtlas());
  EXPECT_GT(shadowed, 240) << "a slice larger than the atlas draws nothing";
  _asset->RemoveFeature(_atlas.Get());
  _asset->RemoveFeature(_resolve.Get());

  AddFeatures();
  CameraManager::Instance()->GetSceneCameraInfo(CamEnum::Home)->CurViewPort.SetCenter({50, 50});
  auto [culled, _] = ShadowAndOpen(Frame(), camera);
  EXPECT_TRUE(_atlas->Pass()->HasAtlas()) << "the atlas is still made and cleared";
  EXPECT_EQ(_atlas->Pass()->DrawCount(), 0);
  EXPECT_EQ(_resolve->Pass()->BoxCount(), 0);
  EXPECT_GT(culled, 240);
}

}  // namespace
}  // namespace render_test
