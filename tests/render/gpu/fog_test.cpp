// The fog features on the GPU: screen fog by scene depth, the fog-mask defaults of a camera's
// frame, the quarter-size fog map and the small world's war fog.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/gfx/shader.h"
#include "engine/gfx/texture.h"
#include "gpu/gpu_fixture.h"
#include "render/feature/i_manual_update.h"
#include "render/feature/render_shaders.h"
#include "render/fog/big_world_genarate_fog_map_feature_render.h"
#include "render/fog/k_fog_mask_render_feature.h"
#include "render/fog/k_fog_render_pass_feature.h"
#include "render/fog/k_small_world_war_fog_render_feature.h"
#include "render/fog/k_small_world_war_fog_render_helper.h"
#include "render/shadow/k_mix_direction_shadow_feature_render.h"

namespace render_test {
namespace {

/// Paints the fog-mask global, dimmed to nothing while "_MIRROR_NO_SHADOW" is not raised.
constexpr const char* kMaskReceiver = R"(@shader Test/FogMaskReceiver
@common
#include "velk.glsl"
@pass Forward
@tags LightMode=Forward
@vertex
out vec2 v_UV;
void main() {
  v_UV = in_UV0;
  gl_Position = VelkWorldToClip(VelkObjectToWorld(in_Position));
}
@fragment
uniform sampler2D _FogMaskTex;
uniform int _MIRROR_NO_SHADOW;
in vec2 v_UV;
out vec4 o_Color;
void main() {
  float raised = _MIRROR_NO_SHADOW > 0 ? 1.0 : 0.0;
  o_Color = vec4(texture(_FogMaskTex, v_UV).rgb * raised, 1.0);
}
)";

// All four pixels are alike, so filtering returns the same colour at any coordinate. Apply() runs
// once, after the last pixel is written.
velk::Ref<velk::Texture2D> Solid(velk::Color colour) {
  auto texture = velk::MakeRef<velk::Texture2D>(2, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x)
      texture->SetPixel(x, y, colour);
  texture->Apply();
  return texture;
}

using FogTest = GpuRenderTest;

// The wall's green channel tells clear from fogged: white and red both have full red, so red alone
// could not show that the near wall is free of fog.
TEST_F(FogTest, ScreenFogThickensWithTheSceneDepthOnlyForBaseCamerasWithItsBit) {
  if (!_device) return;
  auto feature = velk::MakeRef<KFogRenderPassFeature>();
  feature->m_Settings.screenSpaceShader =
      velk::Ref<velk::Shader>(render_shaders::Find("Hidden/Velk/ScreenSpaceFog"));
  _asset->AddFeature(feature.Get());
  velk::Camera* camera = MakeCamera({0, 0, -10}, {0, 0, 0});
  camera->SetFarClipPlane(100.0f);
  auto white = Unlit(velk::Color::White());
  // A near wall on the left half; the right half shows the far plane.
  MakeRenderer(velk::Mesh::CreateCube(1.0f).Get(), white.Get(), {-3, 0, 0}, {6, 20, 1});
  // The background is black, so any red in this pixel could only be fog.
  EXPECT_EQ(Channel(Frame(), 56, 32, 0), 0) << "without the bit no fog";

  camera->Settings().featureMask |= static_cast<int>(EnumFeatureMask::ScreenSpaceFog);
  velk::Material* fog = feature->Pass()->FogMaterial();
  fog->SetColor("_FogColor", velk::Color::Red());
  // The wall's front face is at z = -0.5, 9.5 from the camera and short of the start at 20. The
  // far plane at 100 lies beyond the end at 40, where the fog is full.
  fog->SetFloat("_FogStart", 20.0f);
  fog->SetFloat("_FogEnd", 40.0f);
  velk::RgbaImage picture = Frame();
  Save(picture, "screen_fog");
  EXPECT_GT(Channel(picture, 56, 32, 0), 240) << "the far plane lies deep in the fog";
  EXPECT_EQ(Channel(picture, 56, 32, 1), 0);
  EXPECT_GT(Channel(picture, 8, 32, 1), 240) << "the near wall stays clear";

  camera->Settings().renderType = velk::CameraRenderType::Overlay;
  // The overlay needs a base camera to be drawn in a frame. This one lacks the fog bit and its
  // empty culling mask draws no objects, so fog in the picture could come only from the overlay.
  velk::Camera* base = MakeCamera({0, 0, -10}, {0, 0, 0});
  base->AddToStack(camera);
  base->SetCullingMask(0);
  EXPECT_EQ(Channel(Frame(), 56, 32, 0), 0) << "an overlay camera draws no fog";
}

TEST_F(FogTest, FogMaskDefaultsHoldForTheCamerasFrameOnly) {
  if (!_device) return;
  auto feature = velk::MakeRef<KFogMaskRenderFeature>();
  auto red = Solid(velk::Color::Red());
  feature->m_Settings.defaultFogMask = red;
  feature->m_Settings.defaultShadowMap = velk::Ref<velk::Texture>(velk::Texture::FarDepth());
  _asset->AddFeature(feature.Get());
  auto receiver = velk::MakeRef<velk::Material>(velk::Shader::Parse(kMaskReceiver).Get());
  velk::Camera* camera = MakeCamera({0, 0, -3}, {0, 0, 0});
  MakeRenderer(velk::Mesh::CreateCube(1.0f).Get(), receiver.Get(), {0, 0, 0}, {5, 5, 1});
  auto blue = Solid(velk::Color::Blue());
  // Blue stands for a mask left over from earlier and red for the feature's default, so the colour
  // of the cube tells which of them was bound while it was drawn.
  velk::Shader::SetGlobalTexture("_FogMaskTex", blue.Get());
  velk::Shader::EnableKeyword("_MASK_ON");
  // The receiver multiplies the mask by zero unless this is above zero, so without it the control
  // frame would be black instead of blue.
  velk::Shader::SetGlobalInt("_MIRROR_NO_SHADOW", 1);
  EXPECT_GT(Channel(Frame(), 32, 32, 2), 240) << "without the bit the camera sees the old mask";

  camera->Settings().featureMask |= static_cast<int>(EnumFeatureMask::FOGMASK);
  velk::RgbaImage picture = Frame();
  Save(picture, "fog_mask");
  EXPECT_GT(Channel(picture, 32, 32, 0), 240) << "the default mask, with the shadow flag raised";
  EXPECT_EQ(Channel(picture, 32, 32, 2), 0);
  // The test raised this keyword itself, so finding it off shows that the camera's frame lowered
  // it.
  EXPECT_FALSE(velk::Shader::IsKeywordEnabled("_MASK_ON"));
  // The receiver tests for a value above zero, so -1 counts as lowered.
  EXPECT_EQ(velk::Shader::GetGlobalFloat("_MIRROR_NO_SHADOW"), -1.0f) << "lowered after the frame";
}

TEST_F(FogTest, FogMapDrawsItsRendererAtAQuarterOfTheTargetForAskingCamerasOnly) {
  if (!_device) return;
  auto* shadows = Velk::Rendering::KMixDirectionShadowFeatureRender::K_Params();
  // These parameters are shared through the class and belong to another feature, so the end of the
  // test puts the flag back.
  shadows->useScreenSpaceShadow = true;
  auto feature = velk::MakeRef<BigWorldGenarateFogMapFeatureRender>();
  feature->m_Settins.fogMaterial = Unlit(velk::Color::Green());
  _asset->AddFeature(feature.Get());
  velk::Camera* camera = MakeCamera({0, 0, -3}, {0, 0, 0});
  camera->Settings().useExternalShadow = true;
  // The renderer's own material is black while the fog material is green, so green in the map
  // proves that the feature replaced the material.
  velk::MeshRenderer* fogRender =
      MakeRenderer(velk::Mesh::CreateCube(1.0f).Get(), Unlit(velk::Color::Black()).Get(), {0, 0, 0},
                   {20, 20, 1});
  auto* params = BigWorldGenarateFogMapFeatureRender::K_Params();
  params->fogRender = velk::Weak<velk::MeshRenderer>(fogRender);
  params->enable = false;
  // The global is emptied before each frame under test, so a texture found there afterwards must
  // have been bound by that frame.
  velk::Shader::SetGlobalTexture("_FogMapTexture", nullptr);
  Frame();
  EXPECT_EQ(velk::Shader::GetGlobalTexture("_FogMapTexture"), nullptr) << "switched off";

  params->enable = true;
  Frame();
  // The cast gives null both for an empty global and for a texture that is not a render target, so
  // one assertion covers both before the map is read.
  auto* map = dynamic_cast<velk::RenderTexture*>(velk::Shader::GetGlobalTexture("_FogMapTexture"));
  ASSERT_NE(map, nullptr);
  // The target is 64 wide, so the map is 64 / 4 = 16 wide, and pixel (8, 8) below is its middle.
  EXPECT_EQ(map->Width(), kSize / 4);
  EXPECT_GT(map->ReadPixels().Channel(8, 8, 1), 240) << "the fog renderer in the fog material";
  EXPECT_FALSE(velk::Shader::IsKeywordEnabled("_DECAl_ON")) << "only for the camera's frame";

  velk::Shader::SetGlobalTexture("_FogMapTexture", nullptr);
  camera->Settings().shadowProxy = true;
  // The renderer is set again and the feature is still enabled, so the proxy flag is what keeps
  // the map from being drawn.
  params->fogRender = velk::Weak<velk::MeshRenderer>(fogRender);
  Frame();
  EXPECT_EQ(velk::Shader::GetGlobalTexture("_FogMapTexture"), nullptr) << "not for a proxy";
  shadows->useScreenSpaceShadow = false;
  params->fogRender.Reset();
  params->enable = false;
}

// The range registry is a singleton that outlives each test, so TearDown() removes the ids and
// turns the fog back on after a test that switched it off. Deleting an id that is not registered
// changes nothing, as the deletion of 9 below checks.
class WarFogTest : public GpuRenderTest {
 protected:
  void TearDown() override {
    auto* ranges = KSmallWorldWarFogRenderHelper::Instance();
    for (int64_t id : {1, 2, 3})
      ranges->DelVisibleRangeData(id);
    ranges->SetEnable(true);
    GpuRenderTest::TearDown();
  }
};

TEST_F(WarFogTest, RangesKeepOneMatrixPerIdInTheirOrder) {
  // The registry lives for the process, and a freed place is taken by the next range, so the
  // order is compared with the one before the replacement rather than with a fresh registry's.
  auto* ranges = KSmallWorldWarFogRenderHelper::Instance();
  ranges->AddVisibleRangeData(2, {1, 0, 1}, 3.0f);
  ranges->AddVisibleRangeData(1, {5, 0, 5}, 1.0f);
  // This is a copy on purpose: the next call changes the registry, and a reference would show the
  // new matrices instead of the old order.
  const std::vector<velk::Matrix4x4> before = ranges->GetMatrices();
  // Id 1 is added again with the same values and id 2 moves to (7, 0, 7) with a radius of 4, so
  // just one matrix should differ.
  ranges->AddVisibleRangeData({{1, {5, 0, 5}, 1.0f}, {2, {7, 0, 7}, 4.0f}});
  const auto& matrices = ranges->GetMatrices();
  ASSERT_EQ(matrices.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    // The old position (1, 0, 1) identifies id 2's place, whichever index it had. The other entry
    // must keep its position.
    if (before[i].GetPosition() != velk::Vector3(1, 0, 1)) {
      EXPECT_EQ(matrices[i].GetPosition(), before[i].GetPosition());
      continue;
    }
    EXPECT_EQ(matrices[i].GetPosition(), velk::Vector3(7, 0, 7))
        << "a replaced range keeps its place";
    // The radius is stored as the scale in x and z, so a radius of 4 puts 4 on both diagonal
    // entries.
    EXPECT_EQ(matrices[i].m00, 4.0f);
    EXPECT_EQ(matrices[i].m22, 4.0f);
  }
  ranges->DelVisibleRangeData(9);
  EXPECT_EQ(ranges->GetMatrices().size(), 2u);
  ranges->DelVisibleRangeData(2);
  EXPECT_EQ(ranges->GetMatrices().size(), 1u);
}

TEST_F(WarFogTest, FogCoversTheGroundOutsideTheRanges) {
  if (!_device) return;
  velk::SceneObject* carrier = velk::SceneObject::Create("WarFogMesh");
  auto fogMaterial = velk::MakeRef<velk::Material>(render_shaders::Find("Velk/World/WarFog"));
  fogMaterial->SetColor("_FogColor", velk::Color(0, 0, 1, 1));
  carrier->AddComponent<velk::MeshFilter>()->SetSharedMesh(velk::Mesh::CreatePlane(2.0f).Get());
  carrier->AddComponent<velk::MeshRenderer>()->SetSharedMaterial(fogMaterial.Get());
  // The carrier only supplies the mesh and the material. Being inactive, it is not drawn as part
  // of the scene, so blue in the picture comes from the feature.
  carrier->SetActive(false);
  auto feature = velk::MakeRef<KSmallWorldWarFogRenderFeature>();
  feature->m_Settings.Object = velk::Weak<velk::SceneObject>(carrier);
  feature->m_Settings.rtSize = {64, 64};
  _asset->AddFeature(feature.Get());
  // The small offset in z keeps the view from pointing exactly along the up axis, where LookAt()
  // has no defined roll.
  velk::Camera* camera = MakeCamera({0, 20, -0.01f}, {0, 0, 0});
  // Init() raises the war fog bit in the camera's mask, which is why the test does not set it by
  // hand.
  KSmallWorldWarFogRenderHelper::Instance()->Init(camera);
  EXPECT_NE(camera->Settings().featureMask & static_cast<int>(EnumFeatureMask::WarFog), 0);
  auto ground = Unlit(velk::Color::White());
  MakeRenderer(velk::Mesh::CreatePlane(200.0f).Get(), ground.Get(), {0, 0, 0});
  EXPECT_GT(Channel(Frame(), 4, 4, 0), 240) << "no range: no fog, not even the plane";

  KSmallWorldWarFogRenderHelper::Instance()->AddVisibleRangeData(1, {0, 0, 0}, 3.0f);
  velk::RgbaImage picture = Frame();
  Save(picture, "war_fog");
  // The middle pixel looks at the origin, the centre of the range of radius 3.
  EXPECT_GT(Channel(picture, 32, 32, 0), 240) << "the ground inside the range";
  // White ground and blue fog both have full blue, so the missing red is what shows the fog. The
  // check on blue then rules out a pixel that is simply black.
  EXPECT_LT(Channel(picture, 4, 4, 0), 20) << "fog outside";
  EXPECT_GT(Channel(picture, 4, 4, 2), 240);

  // The range stays registered, so only the switch can account for the ground showing again.
  KSmallWorldWarFogRenderHelper::Instance()->SetEnable(false);
  EXPECT_GT(Channel(Frame(), 4, 4, 0), 240) << "switched off";
}

TEST_F(WarFogTest, ThePlaneCoversTheGroundUnderTheMiddleOfTheView) {
  velk::SceneObject* object = velk::SceneObject::Create("Camera");
  object->GetTransform()->SetPosition({0, 100, 0});
  object->GetTransform()->SetEulerAngles({90, 0, 0});
  auto* camera = object->AddComponent<velk::Camera>();
  camera->SetFieldOfView(60.0f);
  velk::Matrix4x4 plane =
      KSmallWorldWarFogRenderFeature::KSmallWorldWarFogRenderPass::GetPlaneL2W(*camera);
  // 0.5235988 is 30 degrees in radians, half the field of view. From a height of 100 half the view
  // covers 100 x tan 30 = 57.74 of ground, and 8 times that is 461.9, the scale expected on both
  // axes.
  EXPECT_NEAR(plane.m00, 100.0f * std::tan(0.5235988f) * 8.0f, 0.05f);
  EXPECT_NEAR(plane.m22, 461.9f, 0.05f);
  // The camera looks straight down from above the origin, so the middle of the view meets the
  // ground at (0, 0, 0).
  EXPECT_NEAR(plane.GetPosition().x, 0.0f, 1e-3f);
  EXPECT_NEAR(plane.GetPosition().y, 0.0f, 1e-3f);
}

}  // namespace
}  // namespace render_test
