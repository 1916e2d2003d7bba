// The main directional light's shadow map for a camera that takes its shadows from outside the
// pipeline's own shadow pass: the light's orthographic view is fitted to the patch of a ground
// plane that the camera sees. In manual mode the last map is only bound again.
#pragma once

#include <array>

#include "engine/gfx/pipeline/render_pass.h"
#include "engine/math/plane.h"
#include "engine/reflect/macros.h"
#include "render/feature/i_manual_update.h"
#include "render/shadow/main_light_shadow_constants.h"

namespace Velk::Rendering {

class KDirectionShadowFeatureRender;

class VELK_REFLECT KDirectionShadowParams : public IManualUpdate {
 public:
  /// The feature this belongs to; nothing sets it, and `Clear` then does nothing.
  VELK_FIELD velk::Weak<KDirectionShadowFeatureRender> feature;
  void Clear() override;
};

class KDirectionShadowCasterPass : public velk::ScriptableRenderPass {
 public:
  static constexpr int k_MaxCascades = 4;
  static constexpr int k_ShadowmapBufferBits = 16;
  static constexpr const char* m_ProfilerTag = "Render Direction Shadowmap";

  KDirectionShadowCasterPass(int evt, const LightFarPlane& plane, float shadowDistance,
                             velk::Vector3 offset);

  void Keep(bool keep) { m_Keep = keep; }
  bool Setup(velk::RenderingData& data);
  void Configure(velk::CommandBuffer& cmd, velk::RenderingData& data) override;
  void Execute(velk::ScriptableRenderContext& context, velk::RenderingData& data) override;
  void FrameCleanup(velk::CommandBuffer&) override {}
  void ReleaseShadowTexture();

  /// Fits the light's view to where the camera's view-port corner rays meet `plane`; false when a
  /// ray runs parallel to the plane or meets it behind the camera.
  static bool CaculateViewAndProjection(const velk::Camera& camera, const velk::Plane& plane,
                                        float farplane, velk::Vector3 offset,
                                        const velk::Light& light, velk::Matrix4x4& view,
                                        velk::Matrix4x4& projection);

  velk::RenderTexture* ShadowMap() const { return m_MainLightShadowmapTexture.Get(); }
  const main_light_shadow::ShadowSlice& Slice() const { return m_CascadeSlices[0]; }
  /// Maps drawn so far (frames that bound the kept map do not count).
  int DrawCount() const { return _draws; }

 private:
  void RenderMainLightCascadeShadowmap(velk::ScriptableRenderContext& context,
                                       velk::RenderingData& data, velk::Light& light);

  int m_ShadowmapWidth = 0;
  int m_ShadowmapHeight = 0;
  int m_ShadowCasterCascadesCount = 0;
  // Desktop builds filter the four samples in the shader themselves.
  bool m_SupportsBoxFilterForShadows = false;
  int m_MainLightShadowmap;
  velk::Ref<velk::RenderTexture> m_MainLightShadowmapTexture;
  std::array<velk::Matrix4x4, k_MaxCascades + 1> m_MainLightShadowMatrices;
  std::array<main_light_shadow::ShadowSlice, k_MaxCascades> m_CascadeSlices;
  std::array<velk::Vector4, k_MaxCascades> m_CascadeSplitDistances;
  velk::Plane plane;
  velk::Vector3 offset{5, 5, 0};
  float farPlane = 10.0f;
  bool m_Keep = false;
  // Whether this frame's preparation succeeded.
  bool _ready = false;
  int _draws = 0;
};

class VELK_REFLECT KDirectionShadowFeatureRender : public velk::ScriptableRendererFeature {
 public:
  struct VELK_REFLECT Settings {
    VELK_FIELD int renderPassEvent = velk::RenderPassEvent::kBeforeRenderingShadows;
    VELK_FIELD LightFarPlane plane;
    VELK_FIELD float ShadowDistance = 100.0f;
    VELK_FIELD UpdateFeatureMode updateMode = UpdateFeatureMode::PerFrame;
    VELK_FIELD velk::Vector3 offset{0.1f, 0.1f, 0.1f};
  };

  /// The one parameter object of the feature type, made on first use and kept for the process.
  VELK_PROPERTY static KDirectionShadowParams* K_Params();

  void Create() override;
  VELK_NATIVE void AddRenderPasses(velk::ScriptableRenderer& renderer,
                                   velk::RenderingData& data) override;
  void Cleanup() override;

  VELK_FIELD Settings m_Settings;
  VELK_NATIVE KDirectionShadowCasterPass* Pass() const { return m_ScriptablePass.Get(); }

 private:
  velk::Ref<KDirectionShadowCasterPass> m_ScriptablePass;
};

}  // namespace Velk::Rendering
