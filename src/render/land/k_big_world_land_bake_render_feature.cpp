/*
 * Bakes the land renderers into a texture the size of the camera's rectangle and turns on a shader
 * keyword once that texture is bound. The static methods change one shared parameter object, which
 * the pass reads when a camera with the bake bit renders. In the pass, Configure secures the
 * texture, then Execute bakes, keeps the earlier bake or switches the keyword off. The feature
 * manager holds the texture across frames, and Cleanup returns it.
 */
#include "render/land/k_big_world_land_bake_render_feature.h"

#include <algorithm>

#include "engine/gfx/command_buffer.h"
#include "engine/gfx/renderer.h"
#include "engine/gfx/shader.h"
#include "engine/gfx/texture.h"
#include "render/feature/k_render_featrue_manager.h"
#include "render/shadow/k_mix_direction_shadow_feature_render.h"

namespace {

constexpr const char* kScreenSpaceLand = "_ENABLE_SCREENSPACE_LAND";
const int kLandTexture = velk::PropertyToID("_BigWorldLandRenderTexture");

// Acts on the global keyword at once, without a command buffer, so it works even when no pass is
// queued.
void SwitchScreenSpaceLandOff(KBigWorldLandBakeParams& params) {
  velk::Shader::DisableKeyword(kScreenSpaceLand);
  params.IsBaked = false;
}

}  // namespace

// Empties only the two lists; the texture, the switches and the baked state stay, and ClearLandMap
// is what gives the texture back.
void KBigWorldLandBakeParams::Clear() {
  lands.clear();
  externalPauseKeys.clear();
}

KBigWorldLandBakeParams* KBigWorldLandBakeRenderFeature::m_Params() {
  static velk::Ref<KBigWorldLandBakeParams> params = velk::MakeRef<KBigWorldLandBakeParams>();
  return params.Get();
}

void KBigWorldLandBakeRenderFeature::ConfigEnable(bool yes) {
  KBigWorldLandBakeParams::ConfigEnable = yes;
  // With ConfigEnable off, AddRenderPasses queues nothing, so the pass could not turn the keyword
  // off itself and it is done here.
  if (!yes) SwitchScreenSpaceLandOff(*m_Params());
}

void KBigWorldLandBakeRenderFeature::Enable(bool yes) {
  KBigWorldLandBakeParams* params = m_Params();
  params->Enable = yes;
  params->beginBake = yes;
  if (!yes) SwitchScreenSpaceLandOff(*params);
}

void KBigWorldLandBakeRenderFeature::Bake() {
  KBigWorldLandBakeParams* params = m_Params();
  if (params->Enable) params->beginBake = true;
}

void KBigWorldLandBakeRenderFeature::AddPauseBakeKey(PauseBakeKey key) {
  auto& keys = m_Params()->externalPauseKeys;
  if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
}

void KBigWorldLandBakeRenderFeature::RemovePauseBakeKey(PauseBakeKey key) {
  auto& keys = m_Params()->externalPauseKeys;
  const bool held = !keys.empty();
  std::erase(keys, key);
  // Only the removal that empties the list asks for a bake: with two keys held, the first removal
  // asks for nothing and the second calls Bake. Removing from an empty list asks for nothing
  // either.
  if (held && keys.empty()) Bake();
}

void KBigWorldLandBakeRenderFeature::AddLand(velk::Renderer* renderer) {
  // Not checked for duplicates: a renderer added twice is drawn twice in a bake and needs two
  // RemoveLand calls.
  if (renderer) m_Params()->lands.emplace_back(renderer);
}

void KBigWorldLandBakeRenderFeature::RemoveLand(velk::Renderer* renderer) {
  auto& lands = m_Params()->lands;
  auto at = std::find_if(lands.begin(), lands.end(), [&](const velk::Weak<velk::Renderer>& land) {
    return land.Get() == renderer;
  });
  if (at != lands.end()) lands.erase(at);
}

void KBigWorldLandBakeRenderFeature::Clear() { m_Params()->Clear(); }

void KBigWorldLandBakeRenderFeature::Create() {
  m_ScriptablePass = velk::MakeRef<KBigWordLandBakeRenderPass>();
}

void KBigWorldLandBakeRenderFeature::AddRenderPasses(velk::ScriptableRenderer& renderer,
                                                     velk::RenderingData& data) {
  if (!m_ScriptablePass || !KBigWorldLandBakeParams::ConfigEnable) return;
  if (!feature_camera::IsBase(data.cameraData) ||
      !feature_camera::HasBit(data.cameraData, EnumFeatureMask::BigWorldLandBake)) {
    return;
  }
  m_ScriptablePass->ConfigLandParams(m_Params());
  renderer.EnqueuePass(m_ScriptablePass.Get());
}

void KBigWorldLandBakeRenderFeature::Cleanup() {
  if (m_ScriptablePass) m_ScriptablePass->ClearLandMap();
}

KBigWordLandBakeRenderPass::KBigWordLandBakeRenderPass() {
  SetRenderPassEvent(velk::RenderPassEvent::kAfterRenderingShadows);
  SetProfilingName("BigWorldland Bake");
}

void KBigWordLandBakeRenderPass::Configure(velk::CommandBuffer&, velk::RenderingData& data) {
  ConfigLandMap(data);
}

void KBigWordLandBakeRenderPass::ConfigLandMap(const velk::RenderingData& data) {
  KBigWorldLandBakeParams* params = m_Prams.Get();
  if (!params) return;
  KRenderFeatrueManager* kept = KRenderFeatrueManager::Instance();
  // A texture given back by a pipeline switch may be drawn into by its next user: take another.
  if (params->m_LandRenderTexture && !kept->Holds(params->m_LandRenderTexture.Get())) {
    params->m_LandRenderTexture.Reset();
    params->IsBaked = false;
  }
  if (params->m_LandRenderTexture) return;
  const auto& camera = data.cameraData;
  velk::RenderTexture* target = camera.colorTarget;
  params->m_LandRenderTexture = velk::RenderTexture::GetTemporary(
      std::max(1, camera.pixelRect.width), std::max(1, camera.pixelRect.height), 24,
      target ? target->Format() : velk::TextureFormat::RGBA8);
  params->m_LandRenderTexture->SetName("_BigWorldLandRenderTexture");
  kept->Add(params->m_LandRenderTexture.Get());
  // Lets Execute bake without a request, since the new texture holds no land yet.
  isNewTexture = true;
}

void KBigWordLandBakeRenderPass::ClearLandMap() {
  KBigWorldLandBakeParams* params = m_Prams.Get();
  if (!params || !params->m_LandRenderTexture) return;
  if (KRenderFeatrueManager* kept = KRenderFeatrueManager::TryInstance()) {
    kept->Release(params->m_LandRenderTexture.Get());
  }
  params->m_LandRenderTexture.Reset();
}

void KBigWordLandBakeRenderPass::Execute(velk::ScriptableRenderContext& context,
                                         velk::RenderingData& data) {
  KBigWorldLandBakeParams* params = m_Prams.Get();
  if (!params) return;
  const bool dynamicShadow =
      Velk::Rendering::KMixDirectionShadowFeatureRender::K_Params()->VailidDynamicPass();
  // A valid dynamic shadow pass unbakes whatever the other flags say; with Enable off, unbaking
  // waits until isNewTexture has been lowered.
  const bool unbake = dynamicShadow || (!params->Enable && !isNewTexture);
  // Pausing after a finished bake fails this test, so the code at the end marks the land unbaked
  // and turns the keyword off. On the next frame IsBaked is false and the test passes, but the
  // inner one bakes nothing until the last key is gone.
  if (!unbake && (!params->Paused() || !params->IsBaked)) {
    const bool requested = params->ToggleBake();
    if ((requested || isNewTexture) && !params->lands.empty() && !params->Paused()) {
      Bake(context, data);
      params->IsBaked = true;
    }
    isNewTexture = false;
    return;
  }
  params->IsBaked = false;
  auto buffer = velk::CommandBufferPool::Get("BigWorldland Bake");
  buffer->DisableShaderKeyword(kScreenSpaceLand);
  context.ExecuteCommandBuffer(*buffer);
  velk::CommandBufferPool::Release(buffer.Get());
}

void KBigWordLandBakeRenderPass::Bake(velk::ScriptableRenderContext& context,
                                      velk::RenderingData& data) {
  KBigWorldLandBakeParams* params = m_Prams.Get();
  velk::RenderTexture* target = params->m_LandRenderTexture.Get();
  if (!target) return;
  auto buffer = velk::CommandBufferPool::Get("BigWorldland Bake");
  buffer->SetRenderTarget(target);
  buffer->ClearRenderTarget(true, true, velk::Color(0, 0, 0, 1));
  // The camera's own matrices, with a texture taken at its rectangle's size, put the land where
  // the camera sees it.
  buffer->SetViewProjectionMatrices(data.cameraData.view, data.cameraData.projection);
  // Off while the land is drawn into the texture and on again only after the texture is bound, so
  // that the keyword is not in force during the bake itself.
  buffer->DisableShaderKeyword(kScreenSpaceLand);
  for (const auto& land : params->lands) {
    velk::Renderer* renderer = land.Get();
    if (!renderer) continue;
    buffer->DrawRenderer(renderer, renderer->GetSharedMaterial(), 0, 0);
  }
  buffer->SetGlobalTexture(kLandTexture, target);
  buffer->EnableShaderKeyword(kScreenSpaceLand);
  context.ExecuteCommandBuffer(*buffer);
  velk::CommandBufferPool::Release(buffer.Get());
  ++_bakes;
}
