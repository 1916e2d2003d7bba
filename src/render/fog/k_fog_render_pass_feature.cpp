/*
 * Draws a material over the whole screen for eligible base cameras. Create builds the material
 * from the settings' shader and fixes the event; AddRenderPasses asks for depth before it queues
 * the pass, and Execute records the draws with the camera's clip range and matrices.
 */
#include "render/fog/k_fog_render_pass_feature.h"

#include "engine/gfx/command_buffer.h"
#include "render/feature/i_manual_update.h"
#include "render/feature/pass_material.h"

namespace {
const int kDepthRange = velk::PropertyToID("_FogDepthRange");
}  // namespace

void KFogRenderPassFeature::Create() {
  m_ScriptablePass = velk::MakeRef<CustomRenderPass>(m_Settings.screenSpaceShader.Get());
  m_ScriptablePass->SetRenderPassEvent(velk::RenderPassEvent::kAfterRenderingSkybox);
}

void KFogRenderPassFeature::AddRenderPasses(velk::ScriptableRenderer& renderer,
                                            velk::RenderingData& data) {
  if (!m_ScriptablePass || !feature_camera::IsBase(data.cameraData) ||
      !feature_camera::HasBit(data.cameraData, EnumFeatureMask::ScreenSpaceFog)) {
    return;
  }
  // The fog grows with the distance of what each pixel shows.
  data.cameraData.requiresDepthTexture = true;
  renderer.EnqueuePass(m_ScriptablePass.Get());
}

KFogRenderPassFeature::CustomRenderPass::CustomRenderPass(velk::Shader* shader)
    : m_ScreenSpaceFogMaterial(
          render_feature::CreatePassMaterial(shader, "KFogRenderPassFeature")) {
  SetProfilingName("Screen Space Fog");
}

void KFogRenderPassFeature::CustomRenderPass::Execute(velk::ScriptableRenderContext& context,
                                                      velk::RenderingData& data) {
  velk::Material* material = m_ScreenSpaceFogMaterial.Get();
  velk::Camera* camera = data.cameraData.camera;
  // Tested before the pool is asked for a buffer, so this early return has none to give back.
  if (!material || !camera) return;
  // Near goes in x and far in y: clip planes at 0.3 and 1000 give (0.3, 1000, 0, 0).
  material->SetVector(kDepthRange, {camera->GetNearClipPlane(), camera->GetFarClipPlane(), 0, 0});
  auto buffer = velk::CommandBufferPool::Get("Screen Space Fog");
  // One draw for each pass of the material, in index order; a shader with two passes covers the
  // screen twice.
  for (int pass = 0; pass < material->PassCount(); ++pass) {
    render_feature::DrawFullScreen(*buffer, material, pass, data.cameraData.view,
                                   data.cameraData.projection);
  }
  context.ExecuteCommandBuffer(*buffer);
  velk::CommandBufferPool::Release(buffer.Get());
}
