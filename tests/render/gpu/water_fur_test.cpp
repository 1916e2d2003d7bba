// Water rings, depth write and fur on the GPU.
#include <gtest/gtest.h>

#include "engine/gfx/shader.h"
#include "gpu/gpu_fixture.h"
#include "render/feature/i_manual_update.h"
#include "render/feature/render_shaders.h"
#include "render/fur/fur_render_feature.h"
#include "render/water/command_buffer_z_write.h"
#include "render/water/k_water_ring_render_feature.h"
#include "render/water/k_write_depth_render_feature.h"

namespace render_test {
namespace {

// Checks three water and depth features and the fur feature by drawing small scenes and reading
// single pixels or counting covered ones. Most tests draw a frame without the effect first, so
// that the later difference can be put down to the one setting changed in between. Two of them
// share a shader whose colour pass is fully transparent, so that what it hides or shows comes from
// depth or from another material.
constexpr int kRingLayer = 4;

/// Transparent in colour, with a second pass that writes only depth.
constexpr const char* kDepthWriter = R"(@shader Test/DepthWriter
@queue Transparent
@common
#include "velk.glsl"
@pass Colour
@tags LightMode=Forward
@zwrite off
@blend SrcAlpha OneMinusSrcAlpha
@vertex
void main() { gl_Position = VelkWorldToClip(VelkObjectToWorld(in_Position)); }
@fragment
out vec4 o_Color;
void main() { o_Color = vec4(0.0); }
@pass Depth
@tags LightMode=DepthOnly
@colormask 0
@vertex
void main() { gl_Position = VelkWorldToClip(VelkObjectToWorld(in_Position)); }
@fragment
out vec4 o_Color;
void main() { o_Color = vec4(0.0); }
)";

class WaterTest : public GpuRenderTest {
 protected:
  void SetUp() override {
    GpuRenderTest::SetUp();
    if (!_device) return;
    velk::RenderSettings::ambientMode = velk::AmbientMode::Flat;
    velk::RenderSettings::SetAmbientLight(velk::Color::White());
  }
  void TearDown() override {
    // The queue sits in parameters shared through a static accessor and holds the test's
    // renderers, so it is emptied before the scene is torn down.
    KWriteDepthRenderFeature::K_Params()->depthObjectQueue.clear();
    GpuRenderTest::TearDown();
  }
};

TEST_F(WaterTest, RingsOutsideTheCamerasMaskFoamTheWaterOnlyWithTheWaterBit) {
  if (!_device) return;
  auto feature = velk::MakeRef<KWaterRingRenderFeature>();
  feature->m_Settings.LayerMask = 1u << kRingLayer;
  _asset->AddFeature(feature.Get());
  velk::Camera* camera = MakeCamera({0, 10, -0.01f}, {0, 0, 0});
  // Takes the ring's layer, bit 4 or value 16, out of the camera's own drawing, so the ring can
  // reach the water only through the feature.
  camera->SetCullingMask(~(1u << kRingLayer));
  auto water = velk::MakeRef<velk::Material>(render_shaders::Find("Velk/World/Water"));
  water->SetColor("_Color", velk::Color::Blue());
  MakeRenderer(velk::Mesh::CreatePlane(40.0f).Get(), water.Get(), {0, 0, 0});
  auto ringMaterial = velk::MakeRef<velk::Material>(render_shaders::Find("Velk/World/WaterRing"));
  ringMaterial->SetFloat("_Width", 1.0f);
  velk::MeshRenderer* ring =
      MakeRenderer(velk::Mesh::CreatePlane(4.0f).Get(), ringMaterial.Get(), {0, 0.1f, 0});
  ring->GetSceneObject()->SetLayer(kRingLayer);

  velk::RgbaImage still = Frame();
  // Red tells foam from water: the water is pure blue, so its red stays near 0 until bright foam
  // covers it.
  EXPECT_LT(Channel(still, 32, 32, 0), 20) << "no bit: plain water";

  camera->Settings().featureMask |= static_cast<int>(EnumFeatureMask::WaterActive);
  velk::RgbaImage rippled = Frame();
  Save(rippled, "water_rings");
  EXPECT_GT(Channel(rippled, 32, 32, 0), 200) << "foam at the ring's centre";
  EXPECT_LT(Channel(rippled, 2, 2, 0), 20) << "flat water away from it";
  // The corner must still be blue, which rules out a low red value from a pixel where nothing was
  // drawn.
  EXPECT_GT(Channel(rippled, 2, 2, 2), 200);
}

TEST_F(WaterTest, DepthWritersHideTransparentsBehindThemForBaseCamerasOnly) {
  if (!_device) return;
  auto feature = velk::MakeRef<KWriteDepthRenderFeature>();
  _asset->AddFeature(feature.Get());
  velk::Camera* camera = MakeCamera({0, 0, -5}, {0, 0, 0});
  auto writer = velk::MakeRef<velk::Material>(velk::Shader::Parse(kDepthWriter).Get());
  velk::MeshRenderer* glass =
      MakeRenderer(velk::Mesh::CreateCube(1.0f).Get(), writer.Get(), {0, 0, -1}, {3, 3, 0.1f});
  auto behind = Unlit(velk::Color::Red());
  // 3000 is the transparent queue. An opaque wall would be drawn before the glass's depth is
  // written and would stay visible; a transparent one is tested against that depth.
  behind->SetRenderQueue(3000);
  MakeRenderer(velk::Mesh::CreateCube(1.0f).Get(), behind.Get(), {0, 0, 2}, {3, 3, 0.1f});
  EXPECT_GT(Channel(Frame(), 32, 32, 0), 200) << "nothing registered: the red wall shows";

  // From the camera at z = -5 the glass at z = -1 is 4 away and the wall at z = 2 is 7 away, so
  // once the glass has written depth the wall fails the test.
  KWriteDepthRenderFeature::K_Params()->Add(glass);
  velk::RgbaImage hidden = Frame();
  Save(hidden, "depth_write");
  EXPECT_LT(Channel(hidden, 32, 32, 0), 20) << "the glass's depth hides the wall";

  // The glass stays registered and the role of the camera is all that changes, so the wall's
  // return is due to the proxy check.
  camera->Settings().shadowProxy = true;
  EXPECT_GT(Channel(Frame(), 32, 32, 0), 200) << "a shadow proxy skips the depth pass";
}

TEST_F(WaterTest, TheZWriteComponentDrawsItsObjectAfterTheSky) {
  if (!_device) return;
  velk::Camera* camera = MakeCamera({0, 0, -5}, {0, 0, 0});
  auto invisible = velk::MakeRef<velk::Material>(velk::Shader::Parse(kDepthWriter).Get());
  velk::MeshRenderer* glass =
      MakeRenderer(velk::Mesh::CreateCube(1.0f).Get(), invisible.Get(), {0, 0, -1}, {3, 3, 0.1f});
  auto* zwrite = glass->GetSceneObject()->AddComponent<CommandBufferZWrite>();
  ASSERT_NE(zwrite->GetZWriteMaterial(), nullptr);
  zwrite->GetZWriteMaterial()->SetColor("_Color", velk::Color(0, 1, 0, 1));
  // Switched off and on again before the first frame, so the picture also shows that the component
  // draws after being re-enabled.
  zwrite->SetEnabled(false);
  zwrite->SetEnabled(true);
  velk::RgbaImage drawn = Frame();
  // The cube's own material blends with alpha 0 and adds no colour, so green can come from the
  // component's material alone.
  EXPECT_GT(Channel(drawn, 32, 32, 1), 200) << "the object again, in the depth-writing shader";
  zwrite->SetEnabled(false);
  // Disabling must take the component's buffer off the camera, or the object would go on being
  // drawn.
  EXPECT_TRUE(camera->GetCommandBuffers(velk::CameraEvent::AfterSkybox).empty());
}

TEST_F(WaterTest, FurGrowsShellsOutsideTheSkinWithStepsBelowOne) {
  if (!_device) return;
  auto feature = velk::MakeRef<FurRenderFeature>();
  _asset->AddFeature(feature.Get());
  MakeCamera({0, 3, -5}, {0, 0, 0});
  auto fur = velk::MakeRef<velk::Material>(render_shaders::Find("Velk/World/Fur"));
  fur->SetColor("_Color", velk::Color::White());
  fur->SetFloat("_FurLength", 0.6f);
  fur->SetFloat("_FurDensity", 200.0f);
  MakeRenderer(velk::Mesh::CreateCube(1.0f).Get(), fur.Get(), {0, 0, 0});
  // Counts the pixels whose red exceeds 40, a measure of how much of the picture the white fur
  // covers.
  auto covered = [](const velk::RgbaImage& image) {
    int count = 0;
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x)
        count += Channel(image, x, y, 0) > 40 ? 1 : 0;
    return count;
  };
  // Zero layers is the lower edge: the count is raised to one shell, so the object does not
  // vanish.
  feature->settings.PassLayerNum = 0;
  velk::RgbaImage bare = Frame();
  EXPECT_EQ(feature->Pass()->LastShellCount(), 1) << "no layers still draws the skin shell";

  feature->settings.PassLayerNum = 20;
  velk::RgbaImage furry = Frame();
  Save(furry, "fur");
  EXPECT_EQ(feature->Pass()->LastShellCount(), 20);
  // The margin of 40 pixels asks for a clear growth of the outline, beyond a few edge pixels.
  EXPECT_GT(covered(furry), covered(bare) + 40) << "strands stand out beyond the skin";
  // Shell i of 20 uses the step i / 20, and the global keeps the value written last: 19 / 20 =
  // 0.95. The step therefore stays below 1.
  EXPECT_NEAR(velk::Shader::GetGlobalFloat("_FurStep"), 0.95f, 1e-4f) << "the last shell's step";
}

}  // namespace
}  // namespace render_test
