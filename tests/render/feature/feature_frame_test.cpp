// The frame the rendering features share: one-shot redraw flags, the begin-camera render
// registry, the kept-texture owner and the pass material rule.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/gfx/pipeline/render_pipeline.h"
#include "engine/gfx/texture.h"
#include "engine/scene/frame_loop.h"
#include "engine/scene/scene_object.h"
#include "helper_fixture.h"
#include "render/feature/i_manual_update.h"
#include "render/feature/k_color_grading_lut_feature.h"
#include "render/feature/k_render_featrue_manager.h"
#include "render/feature/pass_material.h"
#include "render/feature/render_context.h"

namespace {

// Clear does nothing, so in these tests the flag changes through direct assignment and ShouldRedo
// alone.
class CountingParams : public IManualUpdate {
 public:
  void Clear() override {}
};

// In Manual mode ShouldRedo lowers the flag as it reads it. The call therefore has a side effect:
// asking twice in one frame gives true and then false.
TEST(ManualUpdateTest, OneRaiseBuysOneRedrawAndPerFrameIgnoresTheFlag) {
  CountingParams params;
  EXPECT_FALSE(feature_camera::ShouldRedo(UpdateFeatureMode::Manual, params));
  params.immediately = true;
  params.immediately = true;
  EXPECT_TRUE(feature_camera::ShouldRedo(UpdateFeatureMode::Manual, params));
  EXPECT_FALSE(feature_camera::ShouldRedo(UpdateFeatureMode::Manual, params))
      << "two raises before the frame give one redraw";
  params.immediately = true;
  EXPECT_TRUE(feature_camera::ShouldRedo(UpdateFeatureMode::PerFrame, params));
  EXPECT_TRUE(params.immediately) << "a per-frame feature leaves the raise pending";
  // The raise that the per-frame call left pending is used up here.
  EXPECT_TRUE(feature_camera::ShouldRedo(UpdateFeatureMode::Manual, params));
}

TEST(ManualUpdateTest, CameraTestsReadTheFrameData) {
  velk::CameraData data;
  // 0x46 is 64 + 4 + 2, so bits 1, 2 and 6 are set. The first two features tested must be found in
  // this mask and WaterActive must not.
  data.featureMask = 0x46;
  EXPECT_TRUE(feature_camera::HasBit(data, EnumFeatureMask::KMixDirectionShadow));
  EXPECT_TRUE(feature_camera::HasBit(data, EnumFeatureMask::BigWorldLandBake));
  EXPECT_FALSE(feature_camera::HasBit(data, EnumFeatureMask::WaterActive));
  EXPECT_TRUE(feature_camera::IsBase(data));
  // Until this line the default render type counts as a base camera.
  data.renderType = velk::CameraRenderType::Overlay;
  EXPECT_FALSE(feature_camera::IsBase(data));
}

// Writes its name to a shared list when rendered, so the list shows the order of the calls. It
// ignores the context and camera, which lets the tests pass null for both. The list is not owned
// and must outlive the render.
class RecordingRender : public ICommandBufferRender {
 public:
  RecordingRender(int priority, std::string name, std::vector<std::string>* log)
      : _priority(priority), _name(std::move(name)), _log(log) {}
  void Render(velk::ScriptableRenderContext*, velk::Camera*) override { _log->push_back(_name); }
  int GetPriority() const override { return _priority; }
  void SetPriority(int value) override { _priority = value; }
  int GetExcuteTimes() const override { return 0; }
  void SetExcuteTimes(int) override {}

 private:
  int _priority;
  std::string _name;
  std::vector<std::string>* _log;
};

class RenderContextTest : public ::testing::Test {
 protected:
  // RenderContext is a singleton, while the registered renders are locals of a test body and are
  // gone by now. End stops the pipeline from calling them and Release drops the pointers; without
  // both, the next test could reach dead objects. End also has to cope with a Begin that never
  // came, as in the first test.
  void TearDown() override {
    RenderContext::Instance()->End();
    RenderContext::Instance()->Release();
  }
  std::vector<std::string> _ran;
};

TEST_F(RenderContextTest, RendersRunInAscendingPriorityLastRegisteredFirstAmongEquals) {
  RecordingRender a(5, "5a", &_ran), b(1, "1", &_ran), c(5, "5b", &_ran), d(9, "9", &_ran);
  RenderContext* context = RenderContext::Instance();
  for (ICommandBufferRender* render : {&a, &b, &c, &d})
    context->Register(render);
  // Registering again must neither add a second entry nor move the render: 5a still runs once,
  // after 5b. Unregistering null changes nothing.
  context->Register(&a);
  context->UnRegister(nullptr);
  context->Render(nullptr, nullptr);
  EXPECT_EQ(_ran, (std::vector<std::string>{"1", "5b", "5a", "9"}));
  context->UnRegister(&c);
  // One render is taken out singly and Release drops the other three, so the next Render finds
  // nothing to run.
  context->Release();
  _ran.clear();
  context->Render(nullptr, nullptr);
  EXPECT_TRUE(_ran.empty());
}

TEST_F(RenderContextTest, BeginSubscribesOnceAndEndStopsTheRenders) {
  RecordingRender a(0, "a", &_ran);
  RenderContext* context = RenderContext::Instance();
  context->Register(&a);
  context->Begin();
  // If the second Begin subscribed again, the single pipeline event below would record two runs.
  context->Begin();
  velk::RenderPipeline::BeginCameraRendering()(nullptr, nullptr);
  EXPECT_EQ(_ran.size(), 1u);
  // One End undoes both Begins. The render is still registered, so the unchanged count shows that
  // the subscription is gone.
  context->End();
  velk::RenderPipeline::BeginCameraRendering()(nullptr, nullptr);
  EXPECT_EQ(_ran.size(), 1u);
}

class KRenderFeatrueManagerTest : public helper_test::HelperTest {
 protected:
  void TearDown() override {
    // TryInstance does not create a manager, whereas Instance would make a new one here just to
    // destroy it.
    if (KRenderFeatrueManager* manager = KRenderFeatrueManager::TryInstance()) {
      manager->GetSceneObject()->Destroy();
    }
    HelperTest::TearDown();
  }
};

TEST_F(KRenderFeatrueManagerTest, IsMadeOnAPersistentObjectAndMadeAgainAfterItsDestruction) {
  KRenderFeatrueManager* first = KRenderFeatrueManager::Instance();
  EXPECT_EQ(first->GetSceneObject()->GetName(), "KRenderTextrueManager");
  EXPECT_EQ(KRenderFeatrueManager::Instance(), first);
  first->GetSceneObject()->Destroy();
  // The instance is gone as soon as its object is destroyed, with no frame in between. The manager
  // made on the next line is left for TearDown.
  EXPECT_EQ(KRenderFeatrueManager::TryInstance(), nullptr);
  EXPECT_NE(KRenderFeatrueManager::Instance(), nullptr);
}

TEST_F(KRenderFeatrueManagerTest, CleanUpGivesEveryTextureBackOnceAndALateReleaseTakesNothing) {
  KRenderFeatrueManager* manager = KRenderFeatrueManager::Instance();
  manager->CleanUP();
  EXPECT_TRUE(manager->Textures().empty()) << "an empty list stays empty";

  // These references keep the textures alive after the manager gives them back, so their pool
  // state can still be read.
  velk::Ref<velk::RenderTexture> kept = velk::RenderTexture::GetTemporary(8, 8);
  velk::Ref<velk::RenderTexture> other = velk::RenderTexture::GetTemporary(16, 16);
  manager->Add(kept.Get());
  // Added twice on purpose: a texture returned to the pool twice could be handed to two users at
  // once.
  manager->Add(kept.Get());
  manager->Add(other.Get());
  EXPECT_TRUE(manager->Holds(kept.Get()));
  manager->CleanUP();
  EXPECT_TRUE(manager->Textures().empty());
  EXPECT_FALSE(manager->Holds(kept.Get())) << "the feature sees its texture is gone";
  EXPECT_TRUE(kept->IsInPool());
  EXPECT_TRUE(other->IsInPool());

  // The pool hands the texture to its next user; the first owner's late release must not take it.
  velk::Ref<velk::RenderTexture> reused = velk::RenderTexture::GetTemporary(8, 8);
  // The rest depends on the pool returning the very same texture for the same size, so the test
  // stops here if it does not.
  ASSERT_EQ(reused.Get(), kept.Get());
  EXPECT_FALSE(reused->IsInPool());
  // Both names now mean one texture, in use by its second owner. The manager no longer lists it,
  // yet Release must leave it alone.
  manager->Release(kept.Get());
  EXPECT_FALSE(reused->IsInPool());

  // A texture that was never listed still goes back.
  velk::Ref<velk::RenderTexture> stray = velk::RenderTexture::GetTemporary(4, 4);
  // Being unlisted is therefore not enough to ignore a release: this texture never went through
  // CleanUP, so it does go back.
  manager->Release(stray.Get());
  EXPECT_TRUE(stray->IsInPool());
}

TEST_F(KRenderFeatrueManagerTest, DestroyingTheManagerGivesItsTexturesBack) {
  velk::Ref<velk::RenderTexture> kept = velk::RenderTexture::GetTemporary(8, 8);
  KRenderFeatrueManager::Instance()->Add(kept.Get());
  // No CleanUP call comes first; destruction alone has to return the textures.
  KRenderFeatrueManager::Instance()->GetSceneObject()->Destroy();
  EXPECT_TRUE(kept->IsInPool());
}

TEST_F(KRenderFeatrueManagerTest, ResetRenderSettingsAsksForTheGradingTableOneFrameLater) {
  auto* grading = Velk::Rendering::KColorGradingLutFeature::K_Params();
  // The parameters are reached through a static call and may keep a raise from earlier, so the
  // flag is lowered before the reset.
  grading->immediately = false;
  KRenderFeatrueManager::Instance()->ResetRenderSettings();
  EXPECT_FALSE(grading->immediately);
  velk::FrameLoop::Tick();
  EXPECT_TRUE(grading->immediately);
  // Lowered by hand so that the next frame can show the request was made once and is not repeated.
  grading->immediately = false;
  velk::FrameLoop::Tick();
  EXPECT_FALSE(grading->immediately);
}

TEST(PassMaterialTest, AMissingShaderLogsAndLeavesNoMaterial) {
  // The capture must exist before the call whose message it is to catch. A null shader yields an
  // empty material, and the logged text includes the pass name given as the second argument.
  velk::LogCapture log;
  EXPECT_EQ(render_feature::CreatePassMaterial(nullptr, "KFogRenderPass").Get(), nullptr);
  EXPECT_TRUE(
      log.Contains("Missing shader. KFogRenderPass render pass will not execute. Check for "
                   "missing reference in the renderer resources.",
                   velk::LogLevel::Error));
}

}  // namespace
