// The small scene of the rendering tests: the camera helpers' scene with a fresh pipeline
// configuration made active, and every rendering singleton ended afterwards.
#pragma once

#include "engine/gfx/pipeline/render_pipeline.h"
#include "engine/scene/scene_object.h"
#include "helper_fixture.h"
#include "render/feature/k_render_featrue_manager.h"
#include "render/pipeline/change_render_pipline.h"
#include "render/pipeline/post_process_manager.h"
#include "render/pipeline/render_pipe_line_manager.h"
#include "render/shadow/shadow_mananger.h"

namespace render_test {

// Shared base of the pipeline and shadow tests. Tests reach the active configuration through
// _asset, which is new for each test, so changed settings do not carry over.
class RenderTest : public helper_test::HelperTest {
 protected:
  void SetUp() override {
    HelperTest::SetUp();
    _asset = velk::MakeRef<velk::RenderPipelineAsset>();
    velk::GraphicsSettings::SetRenderPipeline(_asset.Get());
    // With no quality override, Active() answers the configuration set on the line above.
    velk::GraphicsSettings::SetQualityRenderPipeline(nullptr);
  }
  void TearDown() override {
    // This goes first because its Destroy also ends the shadow manager. The next line then covers
    // tests that used the shadow manager alone.
    if (RenderPipeLineManager* manager = RenderPipeLineManager::TryInstance()) manager->Destroy();
    if (ShadowMananger* shadows = ShadowMananger::TryInstance()) shadows->Destroy();
    if (PostProcessManager* post = PostProcessManager::TryInstance()) post->Destroy();
    // This manager is ended through its scene object.
    if (KRenderFeatrueManager* kept = KRenderFeatrueManager::TryInstance()) {
      kept->GetSceneObject()->Destroy();
    }
    // The stack is static; entries left by a test that stopped early would be restored in a later
    // one.
    ChangeRenderPipline::OldStackAssets().clear();
    velk::GraphicsSettings::SetRenderPipeline(nullptr);
    velk::GraphicsSettings::SetQualityRenderPipeline(nullptr);
    HelperTest::TearDown();
  }
  velk::Ref<velk::RenderPipelineAsset> _asset;
};

}  // namespace render_test
