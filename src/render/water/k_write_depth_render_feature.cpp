/*
 * Keeps a process-wide queue of renderers and, after the opaques, redraws the live ones with pass
 * 1 of their own material. Callers fill the queue through K_Params(), AddRenderPasses hands that
 * object to the pass, and Execute walks the queue in order into one command buffer.
 */
#include "render/water/k_write_depth_render_feature.h"

#include <algorithm>

#include "engine/gfx/command_buffer.h"
#include "engine/gfx/renderer.h"

namespace {
constexpr int kDepthPass = 1;
}  // namespace

void KWriteDepthRenderFeature::KWriteDepthRenderFeatureParams::Add(velk::Renderer* renderer) {
  if (renderer) depthObjectQueue.emplace_back(renderer);
}

// Erases one entry per call, so a renderer added twice needs two removals; a renderer that is not
// queued changes nothing.
void KWriteDepthRenderFeature::KWriteDepthRenderFeatureParams::Remove(velk::Renderer* renderer) {
  auto at = std::find_if(depthObjectQueue.begin(), depthObjectQueue.end(),
                         [&](const velk::Weak<velk::Renderer>& r) { return r.Get() == renderer; });
  if (at != depthObjectQueue.end()) depthObjectQueue.erase(at);
}

KWriteDepthRenderFeature::KWriteDepthRenderFeatureParams* KWriteDepthRenderFeature::K_Params() {
  static velk::Ref<KWriteDepthRenderFeatureParams> params =
      velk::MakeRef<KWriteDepthRenderFeatureParams>();
  return params.Get();
}

void KWriteDepthRenderFeature::Create() {
  m_ScriptablePass = velk::MakeRef<KWriteDepthRenderPass>();
}

void KWriteDepthRenderFeature::AddRenderPasses(velk::ScriptableRenderer& renderer,
                                               velk::RenderingData& data) {
  if (!m_ScriptablePass || !feature_camera::IsBase(data.cameraData) ||
      data.cameraData.shadowProxy) {
    return;
  }
  m_ScriptablePass->Setup(K_Params());
  renderer.EnqueuePass(m_ScriptablePass.Get());
}

KWriteDepthRenderFeature::KWriteDepthRenderPass::KWriteDepthRenderPass() {
  SetRenderPassEvent(velk::RenderPassEvent::kAfterRenderingOpaques);
  SetProfilingName("Write Depth");
}

void KWriteDepthRenderFeature::KWriteDepthRenderPass::Execute(
    velk::ScriptableRenderContext& context, velk::RenderingData&) {
  // Inside the pass, K_Params is the reference stored by Setup, which hides the feature's static
  // function of the same name; it is null until Setup has run.
  KWriteDepthRenderFeatureParams* params = K_Params.Get();
  if (!params || params->depthObjectQueue.empty()) return;
  auto buffer = velk::CommandBufferPool::Get("Write Depth");
  for (const auto& entry : params->depthObjectQueue) {
    velk::Renderer* renderer = entry.Get();
    if (!renderer) continue;
    velk::Material* own = renderer->GetMaterial();
    // A material with a single pass has PassCount 1, and 1 > 1 fails, so it is left out rather
    // than drawn with a pass it lacks.
    if (own && own->PassCount() > kDepthPass) buffer->DrawRenderer(renderer, own, 0, kDepthPass);
  }
  context.ExecuteCommandBuffer(*buffer);
  velk::CommandBufferPool::Release(buffer.Get());
}
