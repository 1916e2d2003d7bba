/*
 * Overwrites a few global shader inputs with defaults for eligible base cameras. Create builds the
 * pass from the settings, so its textures and event are those set at that moment; AddRenderPasses
 * then queues that same pass object for each eligible camera. Execute sets the globals through one
 * command buffer, and FrameCleanup changes only the integer one.
 */
#include "render/fog/k_fog_mask_render_feature.h"

#include "engine/gfx/command_buffer.h"
#include "engine/gfx/texture.h"
#include "render/feature/i_manual_update.h"

namespace {
const int kFogMask = velk::PropertyToID("_FogMaskTex");
const int kShadowMap = velk::PropertyToID("_MainLightShadowmapTexture");
const int kMirrorNoShadow = velk::PropertyToID("_MIRROR_NO_SHADOW");
}  // namespace

void KFogMaskRenderFeature::Create() {
  m_ScriptablePass = velk::MakeRef<KFogMaskRenderPass>(m_Settings);
}

void KFogMaskRenderFeature::AddRenderPasses(velk::ScriptableRenderer& renderer,
                                            velk::RenderingData& data) {
  if (!m_ScriptablePass || !feature_camera::IsBase(data.cameraData) ||
      !feature_camera::HasBit(data.cameraData, EnumFeatureMask::FOGMASK)) {
    return;
  }
  renderer.EnqueuePass(m_ScriptablePass.Get());
}

KFogMaskRenderFeature::KFogMaskRenderPass::KFogMaskRenderPass(const Settings& settings)
    : _defaultFogMask(settings.defaultFogMask), _defaultShadowMap(settings.defaultShadowMap) {
  SetRenderPassEvent(settings.renderPassEvent);
  SetProfilingName("Set FogMaskDefault");
}

void KFogMaskRenderFeature::KFogMaskRenderPass::Execute(velk::ScriptableRenderContext& context,
                                                        velk::RenderingData&) {
  auto buffer = velk::CommandBufferPool::Get("Set FogMaskDefault");
  buffer->SetGlobalTexture(kFogMask, _defaultFogMask.Get());
  buffer->SetGlobalTexture(kShadowMap, _defaultShadowMap.Get());
  buffer->DisableShaderKeyword("_MASK_ON");
  buffer->SetGlobalInt(kMirrorNoShadow, 1);
  context.ExecuteCommandBuffer(*buffer);
  velk::CommandBufferPool::Release(buffer.Get());
}

void KFogMaskRenderFeature::KFogMaskRenderPass::FrameCleanup(velk::CommandBuffer& buffer) {
  // A global integer outlives the pass that set it, so the 1 from Execute is replaced with -1
  // here; the textures and the keyword stay as Execute left them.
  buffer.SetGlobalInt(kMirrorNoShadow, -1);
}
