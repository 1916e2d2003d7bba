// The shadow maps of the mixed direction shadow, drawn from the shadow proxy camera: a static map
// of the static casters, drawn only on redraw frames, and a mixed map rebuilt every frame from a
// copy of it plus the dynamic casters as the assist light sees them. Publishes the receiver
// constants for the main camera, which renders later in the frame.
#pragma once

#include <array>

#include "engine/gfx/pipeline/render_pass.h"
#include "render/shadow/main_light_shadow_constants.h"

namespace Velk::Rendering {

class KMixDirectionShadowParams;

class KMixDirectionShadowCasterPass : public velk::ScriptableRenderPass {
 public:
  static constexpr int k_MaxCascades = 4;
  static constexpr int k_ShadowmapBufferBits = 16;
  static constexpr const char* m_ProfilerTag = "Render Direction Shadowmap";

  /// The feature's far plane, shadow distance and offset settings stay with the feature: this
  /// pass fits its cascade to the main light alone and reads none of them.
  KMixDirectionShadowCasterPass(int evt, velk::Shader* copyShader);

  void SetParams(KMixDirectionShadowParams* params) { K_Params = params; }
  /// Fits the one cascade to the main light; only redraw frames call it.
  bool Setup(velk::RenderingData& data);
  /// Whether this frame prepares (`Setup`) before drawing; set by the feature before it enqueues.
  void Prepare(bool prepare) { _prepare = prepare; }
  /// Prepares when asked, once the camera culled; a failed preparation draws nothing.
  void Configure(velk::CommandBuffer&, velk::RenderingData& data) override;
  void Execute(velk::ScriptableRenderContext& context, velk::RenderingData& data) override;
  void FrameCleanup(velk::CommandBuffer& cmd) override;

  void ConfigBaseShadowMap();
  void ConfigMainLightShadowMap();
  void ReleaseBaseShadowMap();
  void ReleaseShadowTexture();
  bool IsValid() const { return m_ShadowmapWidth != 0 && m_ShadowmapHeight != 0; }

  velk::RenderTexture* BaseShadowMap() const { return m_BaseShadowmapTexture.Get(); }
  velk::RenderTexture* MixedShadowMap() const { return m_MainLightShadowmapTexture.Get(); }
  /// Static maps and dynamic layers drawn so far.
  int StaticDraws() const { return _staticDraws; }
  int DynamicDraws() const { return _dynamicDraws; }
  int DynamicShadowLightIndex() const { return m_DynamicShadowLightIndex; }
  /// Binds the map this pass published last, with its world-to-shadow matrix, for the receivers
  /// of the main camera: the frames between redraws draw no map, and cameras drawn since may
  /// have bound shadow globals of their own. Nothing once that map went back to the pool.
  void BindReceiverGlobals(velk::CommandBuffer& buffer) const;

 private:
  void CopyDepth(velk::ScriptableRenderContext& context, velk::RenderingData& data);
  /// Draws the casters of the visible light `shadowLightIndex` into the bound map.
  void RenderMainLightCascadeShadowmap(velk::ScriptableRenderContext& context,
                                       velk::RenderingData& data, velk::RenderTexture& target,
                                       bool pushParams, int shadowLightIndex, bool calculateParams);
  void SetupMainLightShadowReceiverConstants(velk::RenderingData& data, velk::Light& light,
                                             velk::RenderTexture& drawn, bool pushParams);
  void ConfigMap(velk::Ref<velk::RenderTexture>& map, const char* name);
  void ReleaseMap(velk::Ref<velk::RenderTexture>& map);

  int m_ShadowmapWidth = 0;
  int m_ShadowmapHeight = 0;
  int m_ShadowCasterCascadesCount = 0;
  int m_MainLightShadowmap;
  velk::Ref<velk::RenderTexture> m_MainLightShadowmapTexture;
  velk::Ref<velk::RenderTexture> m_BaseShadowmapTexture;
  std::array<velk::Matrix4x4, k_MaxCascades + 1> m_MainLightShadowMatrices;
  std::array<main_light_shadow::ShadowSlice, k_MaxCascades> m_CascadeSlices;
  std::array<velk::Vector4, k_MaxCascades> m_CascadeSplitDistances;
  velk::Ref<velk::Material> m_CopyDepthMaterial;
  KMixDirectionShadowParams* K_Params = nullptr;
  int m_MainShadowLightIndex = -1;
  int m_DynamicShadowLightIndex = 1;
  bool _prepare = false;
  bool _ready = false;
  /// The map that the receiver constants name: the mixed or the static one.
  const velk::RenderTexture* _published = nullptr;
  int _staticDraws = 0;
  int _dynamicDraws = 0;
};

}  // namespace Velk::Rendering
