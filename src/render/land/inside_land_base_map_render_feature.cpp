/*
 * Keeps a square texture and draws a list of renderers into it with their own materials. Configure
 * makes sure that the pass has a texture still held by the feature manager, Execute draws into it,
 * and Cleanup hands it back through the pass's Clear. The contents build up from frame to frame
 * until a new texture is taken.
 */
#include "render/land/inside_land_base_map_render_feature.h"

#include "engine/gfx/command_buffer.h"
#include "engine/gfx/renderer.h"
#include "engine/gfx/texture.h"
#include "render/feature/k_render_featrue_manager.h"

namespace {
constexpr int kBaseMapSize = 1024;
}  // namespace

void InsideLandBaseMapRenderFeature::Create() {
  m_ScriptablePass = velk::MakeRef<InsideLandBaseMapRenderPass>();
}

void InsideLandBaseMapRenderFeature::AddRenderPasses(velk::ScriptableRenderer& renderer,
                                                     velk::RenderingData&) {
  if (m_ScriptablePass) renderer.EnqueuePass(m_ScriptablePass.Get());
}

void InsideLandBaseMapRenderFeature::Cleanup() {
  if (m_ScriptablePass) m_ScriptablePass->Clear();
}

InsideLandBaseMapRenderFeature::InsideLandBaseMapRenderPass::InsideLandBaseMapRenderPass() {
  SetRenderPassEvent(velk::RenderPassEvent::kAfterRenderingOpaques);
  SetProfilingName("Create InsideLandBaseMap");
}

void InsideLandBaseMapRenderFeature::InsideLandBaseMapRenderPass::Configure(velk::CommandBuffer&,
                                                                            velk::RenderingData&) {
  KRenderFeatrueManager* kept = KRenderFeatrueManager::Instance();
  // A texture the manager no longer holds is not this pass's to use, so the reference is dropped
  // and a new one is taken below.
  if (m_InsideLandBaseMap && !kept->Holds(m_InsideLandBaseMap.Get())) m_InsideLandBaseMap.Reset();
  if (m_InsideLandBaseMap) return;
  m_InsideLandBaseMap = velk::RenderTexture::GetTemporary(kBaseMapSize, kBaseMapSize, 8);
  m_InsideLandBaseMap->SetName("InsideLandBaseMap");
  kept->Add(m_InsideLandBaseMap.Get());
  _fresh = true;
}

void InsideLandBaseMapRenderFeature::InsideLandBaseMapRenderPass::Execute(
    velk::ScriptableRenderContext& context, velk::RenderingData&) {
  InsideLandBaseMapParams* params = k_Params.Get();
  // Returning here leaves _fresh as it is, so the clear waits for the first frame that has a list
  // to draw.
  if (!params || params->objectRenders.empty() || !m_InsideLandBaseMap) return;
  auto buffer = velk::CommandBufferPool::Get("Create InsideLandBaseMap");
  buffer->SetRenderTarget(m_InsideLandBaseMap.Get());
  // The map is drawn over, never cleared, except once when taken: a pooled texture holds
  // whatever its last user left, depth included.
  if (_fresh) buffer->ClearRenderTarget(true, true, velk::Color::Clear());
  _fresh = false;
  for (const auto& object : params->objectRenders) {
    // The list holds weak references; a renderer that is gone is skipped and its entry stays.
    if (velk::Renderer* renderer = object.Get())
      buffer->DrawRenderer(renderer, renderer->GetSharedMaterial(), 0, 0);
  }
  context.ExecuteCommandBuffer(*buffer);
  velk::CommandBufferPool::Release(buffer.Get());
}

void InsideLandBaseMapRenderFeature::InsideLandBaseMapRenderPass::Clear() {
  if (!m_InsideLandBaseMap) return;
  // TryInstance may give null, and then the reference is simply dropped. Release needs the
  // pointer, so Reset comes after it.
  if (KRenderFeatrueManager* kept = KRenderFeatrueManager::TryInstance())
    kept->Release(m_InsideLandBaseMap.Get());
  m_InsideLandBaseMap.Reset();
}
