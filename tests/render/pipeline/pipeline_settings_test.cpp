// The quality switches written into the active pipeline configuration, the colour adjustments of
// the world camera's volume, the render-texture helper and the nested pipeline switch.
#include <gtest/gtest.h>

#include "engine/base/log.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/pipeline/post_process.h"
#include "engine/gfx/pipeline/render_pipeline.h"
#include "engine/gfx/texture.h"
#include "engine/scene/frame_loop.h"
#include "engine/scene/scene_object.h"
#include "render/feature/k_render_featrue_manager.h"
#include "render/pipeline/change_render_pipline.h"
#include "render/pipeline/post_process_manager.h"
#include "render/pipeline/render_pipe_line_manager.h"
#include "render/pipeline/u_render_utility.h"
#include "render/shadow/k_mix_direction_shadow_feature_render.h"
#include "render/shadow/shadow_mananger.h"
#include "render_fixture.h"
#include "shell/quality/game_quality.h"

namespace {

using velk::AntialiasingMode;
using velk::AntialiasingQuality;

using PipelineSettingsTest = render_test::RenderTest;

// Walks through the same setters before and after InitRenderPipelineAsset. Before it the manager
// holds no configuration, so the calls leave the asset alone, and -1 stands for an unknown shadow
// map resolution.
TEST_F(PipelineSettingsTest, BeforeAConfigurationIsTakenTheSettersChangeNothing) {
  RenderPipeLineManager* manager = RenderPipeLineManager::Instance();
  EXPECT_EQ(manager->CurRenderPipelineMainLightShadowmapResolution(), -1);
  manager->SetHDR(true);
  manager->SetShadowMapResolution(512);
  manager->SetDepthRender(true);
  // This switch is a field of the manager and not of the asset, so it is kept even without a
  // configuration. The depth user registered on the line before is not counted.
  manager->SetDepth(false);
  EXPECT_FALSE(_asset->supportsHDR);
  EXPECT_EQ(_asset->mainLightShadowmapResolution, 2048);
  EXPECT_EQ(manager->DepthUsers(), 0) << "without a configuration a depth user changes nothing";
  EXPECT_FALSE(manager->IsDepthEnable()) << "the quality switch is stored all the same";
  // Takes the configuration the fixture made active. From here on the same calls reach _asset,
  // which is why 512 is now read back where it was dropped before.
  manager->InitRenderPipelineAsset();
  manager->SetShadowMapResolution(512);
  EXPECT_EQ(manager->CurRenderPipelineMainLightShadowmapResolution(), 512);
  manager->SetHDR(true);
  manager->SetPipelineBatcher(false);
  EXPECT_TRUE(_asset->supportsHDR);
  EXPECT_FALSE(_asset->useSRPBatcher);
}

TEST_F(PipelineSettingsTest, AntiAliasingLevelsSetSamplesAndSmaaOnEveryEnabledCamera) {
  RenderPipeLineManager* manager = RenderPipeLineManager::Instance();
  manager->InitRenderPipelineAsset();
  struct Case {
    int level;
    int samples;
    AntialiasingMode mode;
  };
  // Levels 1 and 2 mean 2 and 4 samples per pixel, while level 3 keeps a single sample and turns
  // on the camera's morphological filter instead. Level 3 stands first so that the next row also
  // proves the filter is switched off again. 7 is not a known level and ends up like 0.
  const Case cases[] = {{3, 1, AntialiasingMode::SubpixelMorphological},
                        {1, 2, AntialiasingMode::None},
                        {2, 4, AntialiasingMode::None},
                        {0, 1, AntialiasingMode::None},
                        {7, 1, AntialiasingMode::None}};
  for (const Case& c : cases) {
    manager->SetAA(c.level);
    EXPECT_EQ(_asset->msaaSampleCount, c.samples) << "level " << c.level;
    EXPECT_EQ(camera->Settings().antialiasing, c.mode) << "level " << c.level;
  }
  manager->SetAA(3);
  EXPECT_EQ(camera->Settings().antialiasingQuality, AntialiasingQuality::Medium);
  // The bool overload has its own meaning and is not level 1: true gives the morphological filter
  // with one sample, whereas the integer 1 gives two samples and no filter. Passing a bool where a
  // level is meant therefore picks a different mode.
  manager->SetAA(true);
  EXPECT_EQ(camera->Settings().antialiasing, AntialiasingMode::SubpixelMorphological);
  EXPECT_EQ(_asset->msaaSampleCount, 1);
  manager->SetAA(false);
  EXPECT_EQ(camera->Settings().antialiasing, AntialiasingMode::None);
  EXPECT_EQ(camera->Settings().antialiasingQuality, AntialiasingQuality::Medium)
      << "switching off leaves the quality";
}

TEST_F(PipelineSettingsTest, TheDepthTextureNeedsAUserAndTheGrabTextureEveryUsersLeave) {
  RenderPipeLineManager* manager = RenderPipeLineManager::Instance();
  manager->InitRenderPipelineAsset();
  // Two conditions must hold for the depth texture: the quality switch is on and at least one user
  // is registered. The switch alone leaves it off.
  manager->SetDepth(true);
  EXPECT_FALSE(_asset->supportsCameraDepthTexture);
  manager->SetDepthRender(true);
  EXPECT_TRUE(_asset->supportsCameraDepthTexture);
  manager->SetDepthRender(false);
  EXPECT_FALSE(_asset->supportsCameraDepthTexture);
  // The user count is already 0 here and must stay there. Were it to drop to -1, the next
  // registration would bring it to 0 and the depth texture would stay off for a real user.
  manager->SetDepthRender(false);
  manager->SetDepthRender(true);
  EXPECT_TRUE(_asset->supportsCameraDepthTexture)
      << "an unmatched unregister does not swallow the next user";

  // Grab users are kept by id, not counted: 11 registers twice but is gone after a single
  // unregister. The texture stays on while some id remains, so it goes off when 22 leaves.
  manager->RegisterNeedGrab(11);
  manager->RegisterNeedGrab(11);
  manager->RegisterNeedGrab(22);
  EXPECT_TRUE(_asset->supportsCameraOpaqueTexture);
  // 33 was not registered, so removing it has no effect on the users that are.
  manager->UnregisterNeedGrab(33);
  manager->UnregisterNeedGrab(11);
  EXPECT_TRUE(_asset->supportsCameraOpaqueTexture);
  manager->UnregisterNeedGrab(22);
  EXPECT_FALSE(_asset->supportsCameraOpaqueTexture);
}

TEST_F(PipelineSettingsTest, SetShadowSwitchesMainLightShadowsAndTheProxyCamera) {
  // Init below receives null for the proxy, yet this is the camera that SetShadow switches. The
  // object and its camera must therefore exist before Init runs.
  velk::SceneObject* proxyObject = velk::SceneObject::Create("ShadowProxyCamera");
  velk::Camera* proxy = proxyObject->AddComponent<velk::Camera>();
  ShadowMananger::Instance()->Init(camera, nullptr);
  // These parameters are shared, so the test reads the same object that the shadow manager writes.
  auto* params = Velk::Rendering::KMixDirectionShadowFeatureRender::K_Params();
  RenderPipeLineManager* manager = RenderPipeLineManager::Instance();
  // The switch has to change three places together: the pipeline configuration, the proxy camera
  // and the mixed shadow's parameters. If one lagged behind, shadows would be half on.
  manager->SetShadow(false);
  EXPECT_FALSE(_asset->supportsMainLightShadows);
  EXPECT_FALSE(proxy->IsEnabled());
  EXPECT_FALSE(params->supportsMainLightShadows);
  EXPECT_TRUE(manager->IsShadowDisabled());
  manager->SetShadow(true);
  EXPECT_TRUE(_asset->supportsMainLightShadows);
  EXPECT_TRUE(proxy->IsEnabled());
  EXPECT_TRUE(params->supportsMainLightShadows);
}

TEST_F(PipelineSettingsTest, DestroyEndsTheShadowManagerAndTheNextUseStartsAfresh) {
  RenderPipeLineManager* manager = RenderPipeLineManager::Instance();
  manager->InitRenderPipelineAsset();
  // A registered user turns the opaque texture on, so that its fall after Destroy can be seen.
  manager->RegisterNeedGrab(5);
  ShadowMananger* shadows = ShadowMananger::Instance();
  manager->Destroy();
  EXPECT_FALSE(_asset->supportsCameraOpaqueTexture);
  EXPECT_EQ(ShadowMananger::TryInstance(), nullptr);
  EXPECT_NE(ShadowMananger::Instance(), shadows);
  // This check must come before the next Instance call, which creates a new manager. The new one
  // has taken no configuration yet and reports -1 again.
  EXPECT_EQ(RenderPipeLineManager::TryInstance(), nullptr);
  EXPECT_EQ(RenderPipeLineManager::Instance()->CurRenderPipelineMainLightShadowmapResolution(), -1);
}

TEST_F(PipelineSettingsTest, ColourAdjustmentsReachTheWorldCamerasVolume) {
  PostProcessManager* post = PostProcessManager::Instance();
  // Init looks the volume up once, at the time of the call. The camera has none yet, so there are
  // no adjustments to write to and the setter does nothing.
  post->Init(camera);
  post->SetColorAdjustmentsConstrast(30.0f) /* without a volume: nothing */;
  EXPECT_EQ(post->GetColorAdjustments(), nullptr);

  auto* volume = camera->GetSceneObject()->AddComponent<velk::Volume>();
  auto* adjustments = volume->GetOrCreateProfile()->Add<velk::ColorAdjustments>();
  // Init is repeated because the volume was added after the first call. The profile and its
  // adjustments must be in place by now to be found.
  post->Init(camera);
  // The profile holds colour adjustments and no bloom, so the getter for the missing effect
  // answers null.
  EXPECT_EQ(post->GetBloom(), nullptr);
  post->SetColorAdjustmentsConstrast(30.0f);
  post->SetColorAdjustmentsSaturation(-20.0f);
  post->SetColorAdjustmentsColorFilter(velk::Color(0.5f, 0.5f, 0.5f, 1.0f));
  EXPECT_EQ(adjustments->contrast, 30.0f);
  EXPECT_EQ(adjustments->saturation, -20.0f);
  EXPECT_EQ(adjustments->colorFilter, velk::Color(0.5f, 0.5f, 0.5f, 1.0f));
  post->Destroy();
  EXPECT_EQ(PostProcessManager::TryInstance(), nullptr);
}

TEST_F(PipelineSettingsTest, RenderTexturesTakeTheQualitysAntiAliasingAndRefuseBadRequests) {
  // The sample count is a static of GameQuality that other tests read too, so it is saved here and
  // put back once the pooled textures are checked.
  const int32_t saved = GameQuality::RenderTextureAA;
  GameQuality::RenderTextureAA = 4;
  velk::Ref<velk::RenderTexture> pooled = URenderUtility::GetTemporary(32, 16, 0, 0);
  ASSERT_NE(pooled.Get(), nullptr);
  EXPECT_TRUE(pooled->IsTemporary());
  EXPECT_EQ(pooled->GetAntiAliasing(), 4);
  // With 4 samples the pooled texture is memoryless; the request below with 1 sample is not.
  EXPECT_TRUE(pooled->IsMemoryless());
  GameQuality::RenderTextureAA = 1;
  EXPECT_FALSE(URenderUtility::GetTemporary(8, 8, 0, 0)->IsMemoryless());
  GameQuality::RenderTextureAA = saved;
  velk::Ref<velk::RenderTexture> own = URenderUtility::GetRenderTexture(8, 8, 24, 0);
  EXPECT_FALSE(own->IsTemporary());

  // The capture begins after the valid requests, so the count of 2 belongs to the two refusals:
  // one for a size of 0, one for the last argument 99. Both answer null and log one error.
  velk::LogCapture log;
  EXPECT_EQ(URenderUtility::GetTemporary(0, 8, 0, 0).Get(), nullptr);
  EXPECT_EQ(URenderUtility::GetRenderTexture(8, 8, 0, 99).Get(), nullptr);
  EXPECT_EQ(log.Count(velk::LogLevel::Error), 2u);
}

// Each switch remembers the configuration it replaced, which forms a stack. From _asset the test
// goes to outer and then inner, and destroying the objects in reverse order leads back the same
// way.
TEST_F(PipelineSettingsTest, SwitchesNestAndEachDestroyReturnsToTheOuterConfiguration) {
  auto inner = velk::MakeRef<velk::RenderPipelineAsset>();
  auto outer = velk::MakeRef<velk::RenderPipelineAsset>();
  velk::Ref<velk::RenderTexture> kept = velk::RenderTexture::GetTemporary(8, 8);
  // The feature manager holds this texture for reuse. A configuration switch has to hand such
  // textures back to the pool, which is checked after the first tick.
  KRenderFeatrueManager::Instance()->Add(kept.Get());

  velk::SceneObject* first = velk::SceneObject::Create("OuterSwitch");
  first->AddComponent<velk::Camera>();
  // The target is assigned before the tick because the switch takes place during it.
  first->AddComponent<ChangeRenderPipline>()->targetAsset = outer;
  velk::FrameLoop::Tick();
  EXPECT_EQ(velk::GraphicsSettings::Active(), outer.Get());
  EXPECT_EQ(velk::GraphicsSettings::GetRenderPipeline(), outer.Get());
  EXPECT_TRUE(kept->IsInPool()) << "a switch gives the kept textures back";

  velk::SceneObject* second = velk::SceneObject::Create("InnerSwitch");
  second->AddComponent<ChangeRenderPipline>()->targetAsset = inner;
  velk::FrameLoop::Tick();
  EXPECT_EQ(velk::GraphicsSettings::Active(), inner.Get());

  // The restore happens within Destroy: the checks follow without another tick.
  second->Destroy();
  EXPECT_EQ(velk::GraphicsSettings::Active(), outer.Get());
  first->Destroy();
  EXPECT_EQ(velk::GraphicsSettings::Active(), _asset.Get());
  EXPECT_TRUE(ChangeRenderPipline::OldStackAssets().empty());
}

TEST_F(PipelineSettingsTest, ASwitchWithoutATargetIsLoggedAndSwitchesNothing) {
  velk::LogCapture log;
  velk::SceneObject* object = velk::SceneObject::Create("EmptySwitch");
  // targetAsset stays unset. The component reports this with the name of its object and leaves the
  // active configuration as it is.
  object->AddComponent<ChangeRenderPipline>();
  velk::FrameLoop::Tick();
  EXPECT_TRUE(log.Contains("当前场景没有挂切换的管线资源，EmptySwitch", velk::LogLevel::Error));
  EXPECT_EQ(velk::GraphicsSettings::Active(), _asset.Get());
  // A component that did not switch must not restore anything when it goes, or it would undo a
  // switch that belongs to another object.
  object->Destroy();
  EXPECT_EQ(velk::GraphicsSettings::Active(), _asset.Get());
}

}  // namespace
