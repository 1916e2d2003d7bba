// The colour-grading table, drawn on the GPU: the volumes' grading reaches the picture through the
// baked table, manual mode bakes once per request, and a table given back by a pipeline switch is
// drawn again.
#include <gtest/gtest.h>

#include "engine/gfx/pipeline/grading_volumes.h"
#include "gpu/gpu_fixture.h"
#include "render/feature/k_color_grading_lut_feature.h"
#include "render/feature/k_render_featrue_manager.h"
#include "render/feature/render_shaders.h"

namespace render_test {
namespace {

using Velk::Rendering::KColorGradingLutFeature;

// The test body compares absolute bake counts, which works because each test builds its own
// feature here and so starts from a fresh counter.
class ColorGradingTest : public GpuRenderTest {
 protected:
  void SetUp() override {
    GpuRenderTest::SetUp();
    // A skip in the base SetUp() returns from that function only, so this override still runs and
    // must stop by itself when there is no device.
    if (!_device) return;
    _feature = velk::MakeRef<KColorGradingLutFeature>();
    _feature->m_Settings.lutBuilderLdrPS =
        velk::Ref<velk::Shader>(render_shaders::Find("Hidden/Velk/LutBuilderLdr"));
    _feature->m_Settings.lutBuilderHdrPS =
        velk::Ref<velk::Shader>(render_shaders::Find("Hidden/Velk/LutBuilderHdr"));
    _asset->AddFeature(_feature.Get());
    _camera = MakeCamera({0, 0, -5}, {0, 0, 0}, velk::Color(0, 1, 0, 1));
    _camera->Settings().useColorGradingFeature = true;
    // Red takes what green was: a green picture turns yellow only through the table.
    velk::SceneObject* holder = velk::SceneObject::Create("Volume");
    auto* volume = holder->AddComponent<velk::Volume>();
    _mixer = volume->GetOrCreateProfile()->Add<velk::ChannelMixer>();
    // The weights are percentages: red out = 0 x red + 1 x green. The background (0, 1, 0) becomes
    // (1, 1, 0), hence the limits of 230 for red and green and 20 for blue.
    _mixer->redOutRedIn = 0.0f;
    _mixer->redOutGreenIn = 100.0f;
  }
  int Bakes() const { return _feature->Pass()->BakeCount(); }

  velk::Ref<KColorGradingLutFeature> _feature;
  velk::Camera* _camera = nullptr;
  velk::ChannelMixer* _mixer = nullptr;
};

TEST_F(ColorGradingTest, TheVolumesGradingReachesThePictureThroughTheTable) {
  if (!_device) return;
  // The same feature serves both passes of the loop, so the switch between the LDR and HDR builder
  // shaders is covered as well. The scene has no renderers, so the pixel read is plain background.
  for (bool hdr : {false, true}) {
    _asset->supportsHDR = hdr;
    velk::RgbaImage picture = Frame();
    Save(picture, hdr ? "color_grading_hdr" : "color_grading_ldr");
    EXPECT_GT(Channel(picture, 32, 32, 0), 230) << "red from green, hdr " << hdr;
    EXPECT_GT(Channel(picture, 32, 32, 1), 230) << "hdr " << hdr;
    EXPECT_LT(Channel(picture, 32, 32, 2), 20) << "hdr " << hdr;
  }
  _camera->Settings().useColorGradingFeature = false;
  velk::RgbaImage plain = Frame();
  EXPECT_LT(Channel(plain, 32, 32, 0), 20) << "without the table the picture stays green";

  // Neutral grading keeps colours, through either table.
  _camera->Settings().useColorGradingFeature = true;
  // The mixer is switched off while the feature stays on, so the picture still goes through a
  // table. Expected values are the background times 255: 0.5 gives 128, 0.25 gives 64 and 0.75
  // gives 191, with 8 levels of slack for the table's precision.
  _mixer->active = false;
  _camera->SetBackgroundColor({0.5f, 0.25f, 0.75f, 1});
  for (bool hdr : {false, true}) {
    _asset->supportsHDR = hdr;
    velk::RgbaImage neutral = Frame();
    EXPECT_NEAR(Channel(neutral, 32, 32, 0), 128, 8) << "hdr " << hdr;
    EXPECT_NEAR(Channel(neutral, 32, 32, 1), 64, 8) << "hdr " << hdr;
    EXPECT_NEAR(Channel(neutral, 32, 32, 2), 191, 8) << "hdr " << hdr;
  }
}

TEST_F(ColorGradingTest, ManualModeBakesOncePerRequestAndAStillCameraNever) {
  if (!_device) return;
  _feature->m_Settings.updateMode = UpdateFeatureMode::Manual;
  Frame();
  EXPECT_EQ(Bakes(), 1) << "the feature's creation asks for the first table";
  for (int frame = 0; frame < 5; ++frame)
    Frame();
  EXPECT_EQ(Bakes(), 1) << "frames without a request reuse the table";

  // The request is a flag and not a counter, so four writes leave a single request pending.
  for (int request = 0; request < 4; ++request)
    KColorGradingLutFeature::K_Params()->immediately = true;
  // In manual mode this change shows only because a bake was requested. Red out is now 0 x 0 + 0 x
  // 1 = 0.
  _mixer->redOutGreenIn = 0.0f;
  velk::RgbaImage regraded = Frame();
  Frame();
  EXPECT_EQ(Bakes(), 2) << "many requests in one frame cost one bake";
  EXPECT_LT(Channel(regraded, 32, 32, 0), 20) << "the new table drops red";

  // An overlay or a camera without grading neither bakes nor takes the request.
  KColorGradingLutFeature::K_Params()->immediately = true;
  // The request is still pending here, so an unchanged count shows that the frame did not bake,
  // and the flag still being true shows that it was not consumed.
  _camera->Settings().useColorGradingFeature = false;
  Frame();
  EXPECT_EQ(Bakes(), 2);
  EXPECT_TRUE(KColorGradingLutFeature::K_Params()->immediately);
  // The parameters are reached through the class and not through a feature, so a request left
  // raised could leak into another test.
  KColorGradingLutFeature::K_Params()->immediately = false;
}

TEST_F(ColorGradingTest, ATableGivenBackByAPipelineSwitchIsDrawnAgainAndReturnedOnce) {
  if (!_device) return;
  _feature->m_Settings.updateMode = UpdateFeatureMode::Manual;
  Frame();
  velk::RenderTexture* first = _feature->Pass()->ColorLutTarget();
  ASSERT_NE(first, nullptr);
  KRenderFeatrueManager::Instance()->CleanUP();
  EXPECT_TRUE(first->IsInPool());
  // Somebody else takes the pooled texture and fills it.
  velk::Ref<velk::RenderTexture> stranger =
      velk::RenderTexture::GetTemporary(first->Width(), first->Height(), 0, first->Format());
  // The stranger asked for the first table's own size and format, so the pool can hand it that
  // very texture. The feature must therefore draw into another one.
  velk::RgbaImage picture = Frame();
  EXPECT_EQ(Bakes(), 2) << "no request, but the kept table is gone";
  EXPECT_NE(_feature->Pass()->ColorLutTarget(), stranger.Get());
  EXPECT_GT(Channel(picture, 32, 32, 0), 230);
  // Cleanup() may return only the table the feature holds now. Returning the old pointer as well
  // would put the stranger's texture into the pool while it is still in use.
  _feature->Cleanup();
  EXPECT_FALSE(stranger->IsInPool()) << "the feature never gives back a texture twice";
  velk::RenderTexture::ReleaseTemporary(stranger.Get());
}

}  // namespace
}  // namespace render_test
