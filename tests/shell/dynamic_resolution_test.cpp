/*
 * Sets the same render scale on the whole pipeline and on one camera, then checks what each keeps.
 * The pipeline asset must be current before the global scale is set, since the result is read from
 * that asset.
 */
#include "shell/quality/dynamic_resolution.h"

#include <gtest/gtest.h>

#include "engine/gfx/camera.h"
#include "engine/gfx/pipeline/render_pipeline.h"
#include "engine/scene/scene_object.h"

namespace Velk::Quality {
namespace {

TEST(DynamicResolutionTest, ScalesBelowOneTakeEffectGloballyAndPerCamera) {
  velk::Ref<velk::RenderPipelineAsset> asset = velk::MakeRef<velk::RenderPipelineAsset>();
  velk::GraphicsSettings::SetRenderPipeline(asset.Get());
  velk::SceneObject* object = velk::SceneObject::Create("camera");
  velk::Camera* camera = object->AddComponent<velk::Camera>();
  DynamicResolution* resolution = DynamicResolution::Instance();

  struct Case {
    float scale;
    float global;
    bool local;
  };
  // At 1.5 the pipeline is held at 1.0, while the camera records 1.5 but has its switch off.
  // Ending on 0.5 shows that scaling comes back after being off.
  for (const Case& c : {Case{0.75f, 0.75f, true}, Case{1.0f, 1.0f, false}, Case{1.5f, 1.0f, false},
                        Case{0.5f, 0.5f, true}}) {
    resolution->SetGlobalResolutionScale(c.scale);
    resolution->SetResolutionScale(c.scale, camera);
    EXPECT_FLOAT_EQ(asset->renderScale, c.global) << c.scale;
    EXPECT_EQ(camera->Settings().useRenderScale, c.local) << c.scale;
    EXPECT_FLOAT_EQ(camera->Settings().renderScale, c.scale) << c.scale;
  }
  EXPECT_THROW(resolution->SetResolutionScale(0.5f, nullptr), velk::ArgumentError);

  object->Destroy();
  velk::GraphicsSettings::SetRenderPipeline(nullptr);
}

}  // namespace
}  // namespace Velk::Quality
