/*
 * Draws the renderers of the configured layers from the camera's own view into a temporary map and
 * publishes that map to shaders together with an on/off flag. The feature builds one pass in
 * Create and enqueues it for the cameras that qualify. The pass expects Configure, then Execute,
 * then FrameCleanup: the first takes the map, the second fills and binds it, the third clears the
 * flag and gives the map back. m_WaterRingMap is the state that links the three.
 */
#include "render/water/k_water_ring_render_feature.h"

#include <algorithm>

#include "engine/gfx/command_buffer.h"
#include "engine/gfx/culling.h"
#include "engine/gfx/renderer.h"
#include "engine/gfx/texture.h"
#include "render/feature/i_manual_update.h"

namespace {
const int kWaveRingMap = velk::PropertyToID("_WaveRingMap");
// 1 while this camera frame has a ring map: water drawn without one stays flat.
const int kWaveRingActive = velk::PropertyToID("_WaveRingActive");
/// A flat normal with no foam.
const velk::Color kFlatWater{0.5f, 0.5f, 1.0f, 0.0f};

// The range test comes before the shift, since shifting a 32-bit value by a negative count or by
// 32 or more is undefined. With mask 0x30, layer 4 gives 0x30 & 0x10 and is in; layer 6 gives 0x30
// & 0x40 = 0 and is out.
bool LayerIn(uint32_t mask, int layer) {
  return layer >= 0 && layer < 32 && (mask & (1u << layer)) != 0;
}
}  // namespace

// The pass reads its event and layer mask from m_Settings here, so a later change to the settings
// has no effect until Create runs again.
void KWaterRingRenderFeature::Create() {
  m_ScriptablePass = velk::MakeRef<KWaterRingRenderPass>(m_Settings);
}

void KWaterRingRenderFeature::AddRenderPasses(velk::ScriptableRenderer& renderer,
                                              velk::RenderingData& data) {
  if (!m_ScriptablePass || !feature_camera::IsBase(data.cameraData) ||
      !feature_camera::HasBit(data.cameraData, EnumFeatureMask::WaterActive)) {
    return;
  }
  renderer.EnqueuePass(m_ScriptablePass.Get());
}

KWaterRingRenderFeature::KWaterRingRenderPass::KWaterRingRenderPass(const Settings& settings)
    : m_ShaderTagIdList{"Forward", "ForwardLit", "SRPDefaultUnlit"} {
  SetRenderPassEvent(settings.renderPassEvent);
  SetProfilingName("Draw Watering");
  m_FilteringSettings.renderQueueRange = velk::RenderQueueRange::All();
  m_FilteringSettings.layerMask = settings.LayerMask;
}

void KWaterRingRenderFeature::KWaterRingRenderPass::Configure(velk::CommandBuffer& buffer,
                                                              velk::RenderingData& data) {
  const auto& camera = data.cameraData;
  velk::RenderTexture* target = camera.colorTarget;
  // Without a colour target the size comes from the pixel rectangle, raised to at least 1, so a 0
  // x 0 rectangle still asks for a 1 x 1 map.
  m_WaterRingMap = velk::RenderTexture::GetTemporary(
      target ? target->Width() : std::max(1, camera.pixelRect.width),
      target ? target->Height() : std::max(1, camera.pixelRect.height), 24,
      target ? target->Format() : velk::TextureFormat::RGBA8);
  m_WaterRingMap->SetName("_WaveRingMap");
  ConfigureTarget(m_WaterRingMap.Get());
  buffer.SetRenderTarget(m_WaterRingMap.Get());
  buffer.ClearRenderTarget(true, true, kFlatWater);
}

void KWaterRingRenderFeature::KWaterRingRenderPass::Execute(velk::ScriptableRenderContext& context,
                                                            velk::RenderingData& data) {
  if (!m_WaterRingMap) return;
  // The rings are drawn from the camera's view whether or not the camera shows their layers.
  velk::CullingResults rings;
  auto planes = velk::GeometryUtility::CalculateFrustumPlanes(data.cameraData.projection *
                                                              data.cameraData.view);
  for (velk::Renderer* renderer : velk::Renderer::ActiveRenderers()) {
    if (!LayerIn(m_FilteringSettings.layerMask, renderer->GetLayer())) continue;
    if (!renderer->GetDrawMesh()) continue;
    if (!velk::GeometryUtility::TestPlanesAABB(planes, renderer->GetBounds())) continue;
    rings.renderers.push_back(renderer);
  }
  velk::DrawingSettings drawing;
  drawing.passNames = m_ShaderTagIdList;
  drawing.sorting = velk::SortingCriteria::CommonTransparent;
  context.DrawRenderers(rings, drawing, m_FilteringSettings);
  auto buffer = velk::CommandBufferPool::Get("Draw Watering");
  buffer->SetViewProjectionMatrices(data.cameraData.view, data.cameraData.projection);
  buffer->SetGlobalTexture(kWaveRingMap, m_WaterRingMap.Get());
  buffer->SetGlobalFloat(kWaveRingActive, 1.0f);
  context.ExecuteCommandBuffer(*buffer);
  velk::CommandBufferPool::Release(buffer.Get());
}

void KWaterRingRenderFeature::KWaterRingRenderPass::FrameCleanup(velk::CommandBuffer& buffer) {
  // The global texture is not unbound here, so this flag is what tells shaders that the map being
  // released is no longer to be read.
  buffer.SetGlobalFloat(kWaveRingActive, 0.0f);
  if (m_WaterRingMap) velk::RenderTexture::ReleaseTemporary(m_WaterRingMap.Get());
  m_WaterRingMap.Reset();
  ResetTarget();
}
