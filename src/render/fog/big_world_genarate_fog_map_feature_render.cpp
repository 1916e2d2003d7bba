/*
 * Draws one renderer into a small pooled texture and publishes it to shaders as a global texture
 * along with a keyword. AddRenderPasses decides per camera whether the pass is queued and hands it
 * the renderer. The pass then takes its texture in Configure, draws in Execute and gives
 * everything up in FrameCleanup, so nothing is carried from one use to the next.
 */
#include "render/fog/big_world_genarate_fog_map_feature_render.h"

#include <algorithm>

#include "engine/gfx/command_buffer.h"
#include "engine/gfx/renderer.h"
#include "engine/gfx/shader.h"
#include "engine/gfx/texture.h"
#include "render/shadow/k_mix_direction_shadow_feature_render.h"

namespace {
const int kFogMap = velk::PropertyToID("_FogMapTexture");
// Execute turns this on and FrameCleanup turns it off; shaders must use exactly this spelling.
constexpr const char* kDecalKeyword = "_DECAl_ON";
}  // namespace

BigWorldGenarateFogMapFeatureRender::KBigWorldFogParams*
BigWorldGenarateFogMapFeatureRender::K_Params() {
  static velk::Ref<KBigWorldFogParams> params = velk::MakeRef<KBigWorldFogParams>();
  return params.Get();
}

void BigWorldGenarateFogMapFeatureRender::Create() {
  // The pass receives the material and event here, so later changes to m_Settins need another
  // Create.
  m_ScriptablePass = velk::MakeRef<FogMapPass>(m_Settins.fogMaterial.Get(), m_Settins.PassEvent);
}

void BigWorldGenarateFogMapFeatureRender::AddRenderPasses(velk::ScriptableRenderer& renderer,
                                                          velk::RenderingData& data) {
  const auto& camera = data.cameraData;
  KBigWorldFogParams* params = K_Params();
  if (!m_ScriptablePass ||
      !Velk::Rendering::KMixDirectionShadowFeatureRender::K_Params()->useScreenSpaceShadow ||
      !camera.useExternalShadow || !feature_camera::IsGame(camera) ||
      !feature_camera::IsBase(camera) || camera.shadowProxy || !params->fogRender ||
      !params->enable) {
    return;
  }
  // Needed on every queueing, because FrameCleanup resets the renderer.
  m_ScriptablePass->SetParams(params->fogRender.Get());
  renderer.EnqueuePass(m_ScriptablePass.Get());
}

BigWorldGenarateFogMapFeatureRender::FogMapPass::FogMapPass(velk::Material* material, int passEvent)
    : m_FogMaterial(material) {
  SetRenderPassEvent(passEvent);
  SetProfilingName("Create FogMap");
}

void BigWorldGenarateFogMapFeatureRender::FogMapPass::Configure(velk::CommandBuffer& buffer,
                                                                velk::RenderingData& data) {
  const auto& camera = data.cameraData;
  velk::RenderTexture* target = camera.colorTarget;
  // A camera without a colour target is measured by its pixel rectangle instead.
  int width = target ? target->Width() : camera.pixelRect.width;
  int height = target ? target->Height() : camera.pixelRect.height;
  // Shifting by 2 divides by four: 1920 x 1080 gives 480 x 270. A side under 4 would become 0, so
  // it is raised to 1.
  m_FogMapTexture =
      velk::RenderTexture::GetTemporary(std::max(1, width >> 2), std::max(1, height >> 2), 0);
  m_FogMapTexture->SetFilterMode(velk::FilterMode::Bilinear);
  m_FogMapTexture->SetName("_FogMapTexture");
  ConfigureTarget(m_FogMapTexture.Get());
  // A pooled target holds what its last user drew; the fog renderer draws over a clean map.
  buffer.SetRenderTarget(m_FogMapTexture.Get());
  buffer.ClearRenderTarget(false, true, velk::Color::Clear());
}

void BigWorldGenarateFogMapFeatureRender::FogMapPass::Execute(
    velk::ScriptableRenderContext& context, velk::RenderingData&) {
  velk::MeshRenderer* renderer = fogRender.Get();
  // The renderer is held weakly and may have died since it was queued; the keyword then stays
  // untouched.
  if (!m_FogMaterial || !renderer || !m_FogMapTexture) return;
  auto buffer = velk::CommandBufferPool::Get("Create FogMap");
  buffer->SetRenderTarget(m_FogMapTexture.Get());
  buffer->DrawRenderer(renderer, m_FogMaterial.Get(), 0, 0);
  // Recorded after the draw, so the map is filled before shaders that sample it run.
  buffer->SetGlobalTexture(kFogMap, m_FogMapTexture.Get());
  buffer->EnableShaderKeyword(kDecalKeyword);
  context.ExecuteCommandBuffer(*buffer);
  velk::CommandBufferPool::Release(buffer.Get());
}

void BigWorldGenarateFogMapFeatureRender::FogMapPass::FrameCleanup(velk::CommandBuffer&) {
  // Returned to the pool before the reference is dropped, as the pointer is needed for the call.
  if (m_FogMapTexture) velk::RenderTexture::ReleaseTemporary(m_FogMapTexture.Get());
  m_FogMapTexture.Reset();
  ResetTarget();
  // The keyword is global and would otherwise stay on for cameras that draw no fog map.
  velk::Shader::DisableKeyword(kDecalKeyword);
  fogRender.Reset();
}
