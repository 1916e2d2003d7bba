// The land bake on the GPU: the land shows the baked picture until a bake is asked for, a still
// camera bakes nothing, many requests cost one bake, and pauses show the live land.
#include <gtest/gtest.h>

#include "engine/gfx/light.h"
#include "engine/gfx/shader.h"
#include "gpu/gpu_fixture.h"
#include "render/feature/k_render_featrue_manager.h"
#include "render/feature/render_shaders.h"
#include "render/land/inside_land_base_map_render_feature.h"
#include "render/land/k_big_world_land_bake_render_feature.h"

namespace render_test {
namespace {

// Renders a red land plane seen from above and tells the baked picture from the live land by
// changing the material's colour afterwards: the old colour on screen means the bake, the new one
// means the live land or a fresh bake. SetUp registers the land and switches baking on, and each
// test then draws frames and compares the centre pixel with the pass's bake count. A change made
// between two frames shows its effect in the next one, so the order of colour change, request and
// frame is what carries a test.
class LandBakeTest : public GpuRenderTest {
 protected:
  void SetUp() override {
    GpuRenderTest::SetUp();
    // The return leaves just this function, so the test bodies repeat the check before they touch
    // the members that would still be null.
    if (!_device) return;
    velk::RenderSettings::ambientMode = velk::AmbientMode::Flat;
    velk::RenderSettings::SetAmbientLight(velk::Color::White());
    _feature = velk::MakeRef<KBigWorldLandBakeRenderFeature>();
    _asset->AddFeature(_feature.Get());
    // The small offset in z keeps the view direction from being exactly parallel to the world's up
    // axis, where the camera's roll would be undefined.
    velk::Camera* camera = MakeCamera({0, 10, -0.01f}, {0, 0, 0});
    camera->Settings().featureMask |= static_cast<int>(EnumFeatureMask::BigWorldLandBake);
    _material = velk::MakeRef<velk::Material>(render_shaders::Find("Velk/World/Land"));
    _material->SetColor("_Color", velk::Color::Red());
    _land = MakeRenderer(velk::Mesh::CreatePlane(40.0f).Get(), _material.Get(), {0, 0, 0});
    KBigWorldLandBakeRenderFeature::AddLand(_land);
    KBigWorldLandBakeRenderFeature::Enable(true);
  }
  // The land, the switch and the texture are reached through static functions and not through
  // _feature, so they are reset by hand, and before the base class tears down the scene.
  void TearDown() override {
    KBigWorldLandBakeRenderFeature::Clear();
    KBigWorldLandBakeRenderFeature::Enable(false);
    KBigWorldLandBakeRenderFeature::m_Params()->m_LandRenderTexture.Reset();
    GpuRenderTest::TearDown();
  }
  int Bakes() const { return _feature->Pass()->BakeCount(); }
  /// The centre pixel as 0xRRGGBB of full channels.
  static bool IsColour(const velk::RgbaImage& image, velk::Color colour) {
    for (int c = 0; c < 3; ++c) {
      float want = c == 0 ? colour.r : c == 1 ? colour.g : colour.b;
      // Each channel may be off by 8 of 255: for red, (250, 3, 0) passes and (246, 0, 0) fails.
      // Alpha is not compared.
      if (std::abs(Channel(image, 32, 32, c) - want * 255.0f) > 8.0f) return false;
    }
    return true;
  }

  velk::Ref<KBigWorldLandBakeRenderFeature> _feature;
  velk::Ref<velk::Material> _material;
  velk::MeshRenderer* _land = nullptr;
};

TEST_F(LandBakeTest, TheLandShowsItsBakeUntilABakeIsAskedForAndAStillCameraBakesNothing) {
  if (!_device) return;
  velk::RgbaImage baked = Frame();
  Save(baked, "land_bake");
  EXPECT_TRUE(IsColour(baked, velk::Color::Red()));
  EXPECT_EQ(Bakes(), 1);
  EXPECT_TRUE(KBigWorldLandBakeRenderFeature::m_Params()->IsBaked);
  EXPECT_TRUE(velk::Shader::IsKeywordEnabled("_ENABLE_SCREENSPACE_LAND"));

  _material->SetColor("_Color", velk::Color::Blue());
  for (int frame = 0; frame < 3; ++frame)
    EXPECT_TRUE(IsColour(Frame(), velk::Color::Red())) << "the bake, not the live land";
  EXPECT_EQ(Bakes(), 1) << "a still camera bakes nothing";

  // Three calls before a single frame must add one bake, 1 + 1 = 2 and not 4. The extra frame
  // before the count would reveal a request left over in a queue.
  for (int request = 0; request < 3; ++request)
    KBigWorldLandBakeRenderFeature::Bake();
  EXPECT_TRUE(IsColour(Frame(), velk::Color::Blue()));
  Frame();
  EXPECT_EQ(Bakes(), 2) << "many requests in one frame cost one bake";
}

TEST_F(LandBakeTest, APauseShowsTheLiveLandAndItsEndBakesAgain) {
  if (!_device) return;
  Frame();
  KBigWorldLandBakeRenderFeature::AddPauseBakeKey(PauseBakeKey::CameraShake);
  // The same key goes in twice but is taken out once below, and baking resumes then, so keys are
  // held without counting how often they were added.
  KBigWorldLandBakeRenderFeature::AddPauseBakeKey(PauseBakeKey::CameraShake);
  _material->SetColor("_Color", velk::Color::Green());
  EXPECT_TRUE(IsColour(Frame(), velk::Color::Green())) << "the live land while paused";
  EXPECT_FALSE(KBigWorldLandBakeRenderFeature::m_Params()->IsBaked);
  // This request falls into the pause. Together with the removal of the key it costs one bake,
  // since the count goes from 1 to 2.
  KBigWorldLandBakeRenderFeature::Bake();
  Frame();
  EXPECT_EQ(Bakes(), 1) << "no bake while a key holds";

  // EnvChange was not added in this test, so taking it out must neither fail nor add a bake of its
  // own.
  KBigWorldLandBakeRenderFeature::RemovePauseBakeKey(PauseBakeKey::EnvChange);
  KBigWorldLandBakeRenderFeature::RemovePauseBakeKey(PauseBakeKey::CameraShake);
  Frame();
  EXPECT_EQ(Bakes(), 2) << "the last key's removal asks for a bake";
  EXPECT_TRUE(KBigWorldLandBakeRenderFeature::m_Params()->IsBaked);
  KBigWorldLandBakeRenderFeature::RemovePauseBakeKey(PauseBakeKey::CameraShake);
  Frame();
  EXPECT_EQ(Bakes(), 2) << "removing from an empty list asks for nothing";

  KBigWorldLandBakeRenderFeature::ConfigEnable(false);
  EXPECT_FALSE(velk::Shader::IsKeywordEnabled("_ENABLE_SCREENSPACE_LAND"));
  // TearDown does not touch this switch, so the test puts it back itself.
  KBigWorldLandBakeRenderFeature::ConfigEnable(true);
}

TEST_F(LandBakeTest, ATextureGivenBackByAPipelineSwitchIsTakenAgainAndBaked) {
  if (!_device) return;
  Frame();
  velk::RenderTexture* first =
      KBigWorldLandBakeRenderFeature::m_Params()->m_LandRenderTexture.Get();
  KRenderFeatrueManager::Instance()->CleanUP();
  // Asks for the same size, depth and format, so that the pool can hand out the very texture the
  // feature gave back. A feature that kept its old pointer would then bake into a texture owned by
  // someone else.
  velk::Ref<velk::RenderTexture> stranger =
      velk::RenderTexture::GetTemporary(first->Width(), first->Height(), 24, first->Format());
  _material->SetColor("_Color", velk::Color::Blue());
  EXPECT_TRUE(IsColour(Frame(), velk::Color::Blue()));
  EXPECT_NE(KBigWorldLandBakeRenderFeature::m_Params()->m_LandRenderTexture.Get(), stranger.Get());
  EXPECT_EQ(Bakes(), 2);
  velk::RenderTexture::ReleaseTemporary(stranger.Get());
}

TEST_F(LandBakeTest, TheInsideLandBaseMapDrawsItsObjectsIntoItsOwnTexture) {
  if (!_device) return;
  auto inside = velk::MakeRef<InsideLandBaseMapRenderFeature>();
  _asset->AddFeature(inside.Get());
  Frame();
  auto* pass = inside->Pass();
  // Fatal on null, because the lines below dereference the texture.
  ASSERT_NE(pass->BaseMap(), nullptr) << "the texture is taken even with nothing to draw";
  EXPECT_EQ(pass->BaseMap()->Width(), 1024);
  pass->k_Params = velk::MakeRef<InsideLandBaseMapRenderFeature::InsideLandBaseMapParams>();
  auto white = Unlit(velk::Color::White());
  velk::MeshRenderer* quad =
      MakeRenderer(velk::Mesh::CreatePlane(2.0f).Get(), white.Get(), {0, 1, 0});
  pass->k_Params->objectRenders.emplace_back(quad);
  Frame();
  velk::RgbaImage map = pass->BaseMap()->ReadPixels();
  // Texel 512 is the middle of the 1024-wide map, where the camera looks at the origin and the
  // two-unit quad lies.
  EXPECT_GT(map.Channel(512, 512, 0), 200) << "the quad under the camera's view";
}

}  // namespace
}  // namespace render_test
