/*
 * Draws the shadows of a main light and, when mixing is on, of a second dynamic light into one map
 * that receivers sample. In mixed mode the main light's casters go into a base map that is redrawn
 * only on request; that map is copied into the combined map and the dynamic casters are drawn over
 * the copy. Without mixing, the main light draws directly into the combined map. Configure must
 * run before Execute, and both draws use the single slice that Setup prepares. The shared
 * parameter object carries the lights and update requests in, and the receiver values out.
 */
#include "render/shadow/k_mix_direction_shadow_caster_pass.h"

#include "engine/base/log.h"
#include "engine/gfx/command_buffer.h"
#include "engine/gfx/light.h"
#include "engine/gfx/pipeline/render_pipeline.h"
#include "engine/gfx/shader.h"
#include "engine/gfx/texture.h"
#include "engine/math/bounds.h"
#include "engine/scene/transform.h"
#include "render/feature/k_render_featrue_manager.h"
#include "render/feature/pass_material.h"
#include "render/shadow/k_mix_direction_shadow_feature_render.h"

namespace Velk::Rendering {
namespace {

constexpr const char* kShadowsKeyword = "_MAIN_LIGHT_SHADOWS";
constexpr const char* kCascadeKeyword = "_MAIN_LIGHT_SHADOWS_CASCADE";
constexpr const char* kSoftKeyword = "_SHADOWS_SOFT";

int ScreenSpaceShadowId() {
  static const int id = velk::PropertyToID("_SCREEN_SPACE_SHADOW_ON");
  return id;
}

/// The visible light of that index, or null when the index lies outside the frame's list.
velk::Light* VisibleLight(const velk::RenderingData& data, int index) {
  const auto& lights = data.lightData.visibleLights;
  if (index < 0 || index >= static_cast<int>(lights.size())) return nullptr;
  return lights[index];
}

}  // namespace

KMixDirectionShadowCasterPass::KMixDirectionShadowCasterPass(int evt, velk::Shader* copyShader)
    : m_MainLightShadowmap(velk::PropertyToID("_MainLightShadowmapTexture")),
      m_CopyDepthMaterial(render_feature::CreatePassMaterial(copyShader, "")) {
  SetRenderPassEvent(evt);
  SetProfilingName(m_ProfilerTag);
  m_MainLightShadowMatrices.fill(velk::Matrix4x4::Identity());
}

bool KMixDirectionShadowCasterPass::Setup(velk::RenderingData& data) {
  if (!data.shadowData.supportsMainLightShadows || !K_Params) return false;
  // Old values are wiped before the light is looked up, so the slice is either filled by
  // ExtractCascade below or left cleared.
  m_MainLightShadowMatrices[0] = velk::Matrix4x4::Identity();
  m_CascadeSplitDistances[0] = {};
  m_CascadeSlices[0].Clear();
  velk::Light* main = K_Params->MainLight.Get();
  int index = -1;
  const auto& lights = data.lightData.visibleLights;
  for (int i = 0; i < static_cast<int>(lights.size()); ++i) {
    // The light is looked up by identity because the caster bounds further down need its index in
    // this frame's visible list.
    if (main && lights[i] == main) index = i;
  }
  // The index can be set only when main is not null, so testing it first is what allows main to be
  // dereferenced from here on.
  if (index < 0 || main->shadows == velk::LightShadows::None) return false;
  if (main->type != velk::LightType::Directional) {
    velk::LogWarning("Only directional lights are supported as main light.");
  }
  velk::Bounds bounds;
  if (!data.cullResults.GetShadowCasterBounds(index, bounds)) return false;
  m_ShadowCasterCascadesCount = 1;
  // One resolution feeds both sides, which is why ConfigMap can judge a map by its height alone.
  m_ShadowmapWidth = data.shadowData.mainLightShadowmapResolution;
  m_ShadowmapHeight = data.shadowData.mainLightShadowmapResolution;
  return main_light_shadow::ExtractCascade(data, *main, m_ShadowmapWidth, m_CascadeSlices[0],
                                           m_CascadeSplitDistances[0]);
}

void KMixDirectionShadowCasterPass::Configure(velk::CommandBuffer&, velk::RenderingData& data) {
  // A frame that does not prepare leaves the slice, the splits and the map size from the last
  // Setup in place and depends on IsValid alone.
  _ready = _prepare ? Setup(data) : IsValid();
}

void KMixDirectionShadowCasterPass::Execute(velk::ScriptableRenderContext& context,
                                            velk::RenderingData& data) {
  if (!K_Params || !_ready) return;
  // Looked up again each time, since the light's place in the visible list can differ from frame
  // to frame.
  m_MainShadowLightIndex = -1;
  const auto& lights = data.lightData.visibleLights;
  velk::Light* main = K_Params->MainLight.Get();
  velk::Light* dynamic = K_Params->DynamicLight.Get();
  for (int i = 0; i < static_cast<int>(lights.size()); ++i) {
    // Main is tested first, so a light given both roles counts as the main one.
    if (main && lights[i] == main) {
      m_MainShadowLightIndex = i;
    } else if (dynamic && lights[i] == dynamic) {
      m_DynamicShadowLightIndex = i;
    }
  }
  // Nothing prepared the maps yet, or the main light is out of sight: the last maps stay.
  if (m_MainShadowLightIndex < 0 || !IsValid()) return;

  auto buffer = velk::CommandBufferPool::Get("Render Mix Shadow");
  buffer->SetGlobalInt(ScreenSpaceShadowId(), K_Params->useScreenSpaceShadow ? 1 : -1);
  // Sends the target change to the context at once, because the caster draws that follow go
  // through the context and not through this buffer. Clearing the buffer afterwards keeps the same
  // commands from being run again by the next call.
  auto retarget = [&](velk::RenderTexture* map, bool clear) {
    buffer->SetRenderTarget(map);
    if (clear) buffer->ClearRenderTarget(true, true, velk::Color{0, 0, 0, 1});
    context.ExecuteCommandBuffer(*buffer);
    buffer->Clear();
  };
  if (K_Params->Mix()) {
    bool dynamicPass = K_Params->VailidDynamicPass();
    // The expensive static draw happens only on request; in other frames the base map keeps its
    // depths and is merely copied.
    if (K_Params->UpdateAll) {
      ConfigBaseShadowMap();
      retarget(m_BaseShadowmapTexture.Get(), true);
      // When a dynamic pass follows, receivers are not pointed at the base map, because the
      // combined map is published further down. Without one, this call publishes the base map
      // itself.
      RenderMainLightCascadeShadowmap(context, data, *m_BaseShadowmapTexture, true,
                                      m_MainShadowLightIndex, !dynamicPass);
      ++_staticDraws;
      // With no dynamic pass the receivers read the base map, so the combined map can go back to
      // the pool.
      if (!dynamicPass) ReleaseShadowTexture();
    } else if (!m_BaseShadowmapTexture) {
      ConfigBaseShadowMap();
    }
    if (K_Params->GetConfigDynamicPass() || K_Params->GetConfigDynamicPassIsOff()) {
      ConfigMainLightShadowMap();
      // No clear is requested here, as the copy on the next line fills the map from the base map.
      retarget(m_MainLightShadowmapTexture.Get(), false);
      // The copy has to come before the dynamic casters: done afterwards, it would overwrite their
      // depths with the static ones.
      CopyDepth(context, data);
      // A stored index that the frame's list no longer reaches draws no dynamic casters.
      if (VisibleLight(data, m_DynamicShadowLightIndex)) {
        // Pushing is off, so the shader keywords stay as they are, but the receiver constants are
        // computed and now name the combined map.
        RenderMainLightCascadeShadowmap(context, data, *m_MainLightShadowmapTexture, false,
                                        m_DynamicShadowLightIndex, true);
        ++_dynamicDraws;
      } else {
        // The copy alone still carries the static shadows.
        SetupMainLightShadowReceiverConstants(data, *lights[m_MainShadowLightIndex],
                                              *m_MainLightShadowmapTexture, false);
      }
    }
  } else {
    // Without mixing there is no base map to reuse, so the main light's casters are cleared and
    // redrawn each time this branch runs.
    ConfigMainLightShadowMap();
    retarget(m_MainLightShadowmapTexture.Get(), true);
    RenderMainLightCascadeShadowmap(context, data, *m_MainLightShadowmapTexture, true,
                                    m_MainShadowLightIndex, true);
    ++_staticDraws;
  }
  velk::CommandBufferPool::Release(buffer.Get());
  // The draws above left a shadow map as the render target; later passes expect the camera's.
  context.RestoreCameraTarget();
  // Reached only after the maps were handled, so a frame that returned early above leaves the flag
  // set for a later one.
  K_Params->updateBaseMap = false;
}

void KMixDirectionShadowCasterPass::FrameCleanup(velk::CommandBuffer& cmd) {
  // -1 is the same off value that Execute writes, so the screen-space switch does not stay on
  // after this camera.
  cmd.SetGlobalInt(ScreenSpaceShadowId(), -1);
}

void KMixDirectionShadowCasterPass::CopyDepth(velk::ScriptableRenderContext& context,
                                              velk::RenderingData& data) {
  if (!m_CopyDepthMaterial) {
    velk::LogError(
        "Missing {0}. {1} render pass will not execute. Check for missing reference in the "
        "renderer resources.",
        "CopyDepth material", "KMixDirectionShadowCasterPass");
    return;
  }
  // Without a base map there is no source to copy, and the target keeps what it holds.
  if (!m_BaseShadowmapTexture) return;
  auto buffer = velk::CommandBufferPool::Get(m_ProfilerTag);
  velk::RenderTexture* target = data.cameraData.colorTarget;
  // The sample count is that of the camera's colour target, with 1 assumed when there is none.
  int samples = target ? target->GetAntiAliasing() : 1;
  const char* keywords[3] = {"_DEPTH_MSAA_2", "_DEPTH_MSAA_4", "_DEPTH_MSAA_8"};
  for (int i = 0; i < 3; ++i) {
    // 2 << i runs through 2, 4 and 8. A count of 4 enables the second keyword and disables the
    // other two; a count of 1 disables all three, so no choice from an earlier copy survives.
    if (samples == (2 << i)) {
      buffer->EnableShaderKeyword(keywords[i]);
    } else {
      buffer->DisableShaderKeyword(keywords[i]);
    }
  }
  // Textures are drawn the right way up here: no flip.
  static const int scaleBias = velk::PropertyToID("_ScaleBiasRT");
  static const int attachment = velk::PropertyToID("_CameraDepthAttachment");
  buffer->SetGlobalVector(scaleBias, {1, 0, 1, 1});
  // The copy shader samples the depth raw; the receivers compare against it.
  buffer->SetGlobalTexture(attachment, m_BaseShadowmapTexture.Get());
  buffer->SetRenderTarget(m_MainLightShadowmapTexture.Get());
  // The viewport covers the whole shadow map in its own size, which usually differs from the
  // camera's.
  buffer->SetViewport(
      {0, 0, static_cast<float>(m_ShadowmapWidth), static_cast<float>(m_ShadowmapHeight)});
  render_feature::DrawFullScreen(*buffer, m_CopyDepthMaterial.Get(), 0, data.cameraData.view,
                                 data.cameraData.projection);
  context.ExecuteCommandBuffer(*buffer);
  velk::CommandBufferPool::Release(buffer.Get());
}

void KMixDirectionShadowCasterPass::RenderMainLightCascadeShadowmap(
    velk::ScriptableRenderContext& context, velk::RenderingData& data, velk::RenderTexture& target,
    bool pushParams, int shadowLightIndex, bool calculateParams) {
  velk::Light* light = VisibleLight(data, shadowLightIndex);
  if (!light) return;
  // Both lights draw through this one slice, made from the main light. Static and dynamic depths
  // therefore share one projection, can be compared in one map and are read with one matrix.
  const auto& slice = m_CascadeSlices[0];
  // Only renderers whose rendering layers meet the light's mask cast into this map.
  main_light_shadow::DrawCasters(context, data, *light, target, slice, m_CascadeSplitDistances[0],
                                 light->renderingLayerMask);
  if (pushParams) {
    velk::Shader::EnableKeyword(kShadowsKeyword);
    velk::Shader::SetKeyword(kCascadeKeyword, m_ShadowCasterCascadesCount > 1);
    velk::Shader::SetKeyword(kSoftKeyword, light->shadows == velk::LightShadows::Soft &&
                                               data.shadowData.supportsSoftShadows);
  }
  // A light without a transform counts as pointing along the default forward axis.
  velk::Transform* transform = light->GetTransform();
  velk::Vector3 forward = transform ? transform->GetForward() : velk::Vector3::Forward();
  // Stores the direction towards the light: one shining straight down, with forward 0, -1, 0,
  // gives 0, 1, 0. After a mixed frame with a dynamic draw, the values here and in shadowBias are
  // the dynamic light's.
  K_Params->lightDirection = {-forward.x, -forward.y, -forward.z, -0.0f};
  K_Params->shadowBias =
      main_light_shadow::Bias(*light, m_CascadeSplitDistances[0], target.Width());
  if (calculateParams) {
    SetupMainLightShadowReceiverConstants(data, *light, target, pushParams);
  }
}

void KMixDirectionShadowCasterPass::SetupMainLightShadowReceiverConstants(
    velk::RenderingData& data, velk::Light& light, velk::RenderTexture& drawn, bool pushParams) {
  const auto& ids = main_light_shadow::Ids();
  m_MainLightShadowMatrices[0] = m_CascadeSlices[0].shadowTransform;
  // With a count of 1 this fills entries 1 to 4, so the array holds one real matrix followed by
  // matrices that shadow nothing.
  for (int i = m_ShadowCasterCascadesCount; i <= k_MaxCascades; ++i)
    m_MainLightShadowMatrices[i] = main_light_shadow::NoOpShadowMatrix();
  auto& globals = velk::Shader::Globals();
  globals.SetTexture(m_MainLightShadowmap, &drawn);
  // Remembers which map the globals name, so that BindReceiverGlobals can later bind that same one
  // again.
  _published = &drawn;
  // The lit shaders read one cascade: entry 0 of the matrices.
  globals.SetMatrix(ids.worldToShadow, m_MainLightShadowMatrices[0]);
  bool soft = light.shadows == velk::LightShadows::Soft && K_Params->supportsSoftShadows;
  K_Params->_ShadowParams = {light.shadowStrength, soft ? 1.0f : 0.0f, 0, 0};
  // The caster draw wrote values of its own: what receivers read is this pass's.
  globals.SetVector(ids.shadowParams, K_Params->_ShadowParams);
  // Without soft shadows the filter offsets are neither computed nor published, and the map size
  // goes out as the parameter object holds it.
  if (!K_Params->supportsSoftShadows) {
    globals.SetVector(ids.shadowmapSize, K_Params->_ShadowmapSize);
    return;
  }
  K_Params->SupportsBoxFilterForShadows = true;
  auto offsets = main_light_shadow::SoftOffsets(m_ShadowmapWidth, m_ShadowmapHeight);
  K_Params->_ShadowOffset0 = offsets[0];
  K_Params->_ShadowOffset1 = offsets[1];
  K_Params->_ShadowOffset2 = offsets[2];
  K_Params->_ShadowOffset3 = offsets[3];
  float w = static_cast<float>(m_ShadowmapWidth);
  float h = static_cast<float>(m_ShadowmapHeight);
  // Texel size first, then map size: a 2048 map gives about 0.000488, 0.000488, 2048, 2048.
  K_Params->_ShadowmapSize = {1.0f / w, 1.0f / h, w, h};
  // When pushing is off, the offsets and the size are only stored in the parameter object and the
  // shader globals keep their values.
  if (pushParams) {
    for (int i = 0; i < 4; ++i)
      globals.SetVector(ids.offsets[i], offsets[i]);
    globals.SetVector(ids.shadowmapSize, K_Params->_ShadowmapSize);
  }
}

void KMixDirectionShadowCasterPass::BindReceiverGlobals(velk::CommandBuffer& buffer) const {
  velk::RenderTexture* map = nullptr;
  for (velk::RenderTexture* own : {m_MainLightShadowmapTexture.Get(), m_BaseShadowmapTexture.Get()})
    if (own && own == _published) map = own;
  const KRenderFeatrueManager* kept = KRenderFeatrueManager::TryInstance();
  // A map that the manager no longer holds may be in use elsewhere, so it is not bound.
  // TryInstance avoids creating the manager just for this question.
  if (!map || !kept || !kept->Holds(map)) return;
  buffer.SetGlobalTexture(m_MainLightShadowmap, map);
  buffer.SetGlobalMatrix(main_light_shadow::Ids().worldToShadow, m_MainLightShadowMatrices[0]);
}

void KMixDirectionShadowCasterPass::ConfigMap(velk::Ref<velk::RenderTexture>& map,
                                              const char* name) {
  KRenderFeatrueManager* kept = KRenderFeatrueManager::Instance();
  // A map given back by a pipeline switch may already be somebody else's: forget it.
  if (map && !kept->Holds(map.Get())) map.Reset();
  // The order of the steps matters: a map that is no longer held was dropped above without a
  // release, so only a map still owned here is given back for having the wrong size.
  if (map && map->Height() != m_ShadowmapHeight) ReleaseMap(map);
  // A map of the right size is kept with its contents, which is how the base map's static depths
  // last from frame to frame.
  if (map) return;
  map = velk::RenderTexture::GetTemporary(m_ShadowmapWidth, m_ShadowmapHeight,
                                          k_ShadowmapBufferBits, velk::TextureFormat::Depth16);
  map->SetName(name);
  // Registering the new map lets the Holds test recognise it next time.
  kept->Add(map.Get());
}

void KMixDirectionShadowCasterPass::ReleaseMap(velk::Ref<velk::RenderTexture>& map) {
  if (!map) return;
  if (KRenderFeatrueManager* kept = KRenderFeatrueManager::TryInstance()) kept->Release(map.Get());
  // The parameter refers to the member itself, so the reset empties that member and a repeated
  // release returns at the first line.
  map.Reset();
}

void KMixDirectionShadowCasterPass::ConfigBaseShadowMap() {
  ConfigMap(m_BaseShadowmapTexture, "_StaticShadowMap");
}
void KMixDirectionShadowCasterPass::ConfigMainLightShadowMap() {
  ConfigMap(m_MainLightShadowmapTexture, "_MainLightShadowmapTexture");
}
void KMixDirectionShadowCasterPass::ReleaseBaseShadowMap() { ReleaseMap(m_BaseShadowmapTexture); }
void KMixDirectionShadowCasterPass::ReleaseShadowTexture() {
  ReleaseMap(m_MainLightShadowmapTexture);
}

}  // namespace Velk::Rendering
