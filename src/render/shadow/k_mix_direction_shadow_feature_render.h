// The steering state of the mixed direction shadow: which cameras it serves, whether main-light
// shadows and the dynamic pass are on, and when the static shadow map must be drawn again. The
// shadow managers, camera helpers and quality settings write it; the feature reads it each frame.
#pragma once

#include <string>

#include "core/defines/shadow_layers.h"
#include "engine/base/object.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/light.h"
#include "engine/gfx/pipeline/render_pass.h"
#include "engine/math/vector4.h"
#include "engine/reflect/macros.h"
#include "render/feature/i_manual_update.h"
#include "render/shadow/i_after_caster_shaodow.h"
#include "render/shadow/k_mix_direction_shadow_caster_pass.h"
#include "render/shadow/main_light_shadow_constants.h"

namespace Velk::Rendering {

class VELK_REFLECT KMixDirectionShadowParams : public IManualUpdate {
 public:
  VELK_FIELD velk::Weak<velk::Camera> mainCamera;
  VELK_FIELD velk::Weak<velk::Camera> shadowCamera;
  VELK_FIELD velk::Weak<velk::Light> DynamicLight;
  VELK_FIELD velk::Weak<velk::Light> MainLight;
  VELK_FIELD bool mix = true;
  VELK_FIELD velk::Vector4 _ShadowmapSize;
  VELK_FIELD velk::Vector4 _ShadowParams;
  VELK_FIELD velk::Vector4 _ShadowOffset0;
  VELK_FIELD velk::Vector4 _ShadowOffset1;
  VELK_FIELD velk::Vector4 _ShadowOffset2;
  VELK_FIELD velk::Vector4 _ShadowOffset3;
  VELK_FIELD velk::Vector4 lightDirection;
  VELK_FIELD velk::Vector4 shadowBias;
  VELK_FIELD bool SupportsBoxFilterForShadows = true;
  VELK_FIELD bool UpdateAll = true;
  VELK_FIELD bool supportsMainLightShadows = true;
  VELK_FIELD bool supportsSoftShadows = true;
  VELK_FIELD bool UseConfigDynamicPass = true;
  VELK_FIELD bool useScreenSpaceShadow = false;
  VELK_FIELD bool updateBaseMap = false;
  VELK_FIELD int renderID = 1;

  /// Wanted (real-time mode), and always on in the home scene.
  VELK_PROPERTY bool GetEnableDynamicPass() const { return _enableDynamicPass || _isHomeShadow; }
  VELK_PROPERTY void SetEnableDynamicPass(bool value) { _enableDynamicPass = value; }
  /// Allowed by the quality setting, and always on in the home scene.
  VELK_PROPERTY bool GetConfigDynamicPass() const { return _configDynamicPass || _isHomeShadow; }
  VELK_PROPERTY void SetConfigDynamicPass(bool value) { _configDynamicPass = value; }
  /// Engine time until which the static map is drawn every frame. Setting asks for `value`
  /// seconds from now; a shorter request never shortens a longer one.
  VELK_PROPERTY float GetUpdateDuration() const { return _updateDuration; }
  VELK_PROPERTY void SetUpdateDuration(float value);
  /// Ends the window at once. The window is kept in engine time, which tests start over.
  VELK_NATIVE void ResetUpdateDuration() { _updateDuration = 0.0f; }
  VELK_PROPERTY bool GetIsHomeShadow() const { return _isHomeShadow; }
  VELK_PROPERTY void SetIsHomeShadow(bool value) { _isHomeShadow = value; }
  VELK_PROPERTY bool GetConfigDynamicPassIsOff() const { return __ConfigDynamicPassIsOff; }
  VELK_PROPERTY void SetConfigDynamicPassIsOff(bool value) { __ConfigDynamicPassIsOff = value; }

  bool Mix() const { return mix && MainLight && DynamicLight; }
  /// The dynamic pass is configured and honoured.
  bool VailidDynamicPass() const {
    return (__ConfigDynamicPassIsOff || GetConfigDynamicPass()) && UseConfigDynamicPass;
  }
  int NewID() { return renderID++; }
  /// A new id (from 1); `r` is not kept.
  VELK_NATIVE int RegisterRender(IAfterCasterShaodow*) { return NewID(); }
  VELK_NATIVE void UnRegisterRender(IAfterCasterShaodow*) {}
  void Clear() override;

 private:
  bool _enableDynamicPass = true;
  bool _configDynamicPass = false;
  float _updateDuration = 0.0f;
  bool _isHomeShadow = false;
  bool __ConfigDynamicPassIsOff = false;
};

enum class VELK_REFLECT EnumShadowPassType : int32_t { None = 0, Mix = 1, Static = 2 };

/// Main-light shadows for the world and the home scene, with two cameras: the shadow proxy camera
/// draws the maps (a static map redrawn only on request, and every frame the dynamic casters over
/// a copy of it); the main camera, later in the frame, only takes the keywords and constants.
class VELK_REFLECT KMixDirectionShadowFeatureRender : public velk::ScriptableRendererFeature {
 public:
  struct VELK_REFLECT Settings {
    VELK_FIELD int renderPassEvent = velk::RenderPassEvent::kBeforeRenderingShadows;
    VELK_FIELD LightFarPlane plane;
    VELK_FIELD float ShadowDistance = 100.0f;
    VELK_FIELD velk::Vector3 offset{0.1f, 0.1f, 0.1f};
    VELK_FIELD UpdateFeatureMode updateFeatureMode = UpdateFeatureMode::Manual;
    VELK_FIELD bool mix = false;
    VELK_FIELD std::string staticShadowMap = "_StaticShadowMap";
    /// Rendering-layer numbers (from 1) of the static and the dynamic casters. A new record names
    /// them the other way round from the game's masks; the game's renderer configuration sets
    /// them from those (`UseGameShadowLayers`).
    VELK_FIELD int StaticShadowLayer = 1;
    VELK_FIELD int DynamicShadowLayer = 2;
    VELK_FIELD velk::Ref<velk::Shader> CopyDepthShader;

    /// The layers of the masks that the camera helpers give the renderers and the lights.
    void UseGameShadowLayers() {
      StaticShadowLayer = shadow_layers::Number(shadow_layers::kStaticMask);
      DynamicShadowLayer = shadow_layers::Number(shadow_layers::kDynamicMask);
    }
  };

  /// Sets the main camera's shadow keywords and constants from what the caster pass computed.
  class ShadowParamsSettingPass : public velk::ScriptableRenderPass {
   public:
    ShadowParamsSettingPass();
    void Execute(velk::ScriptableRenderContext& context, velk::RenderingData& data) override;
    void FrameCleanup(velk::CommandBuffer& cmd) override;
    KMixDirectionShadowParams* K_Params = nullptr;
    /// The feature's caster pass, whose last map the main camera's receivers read.
    const KMixDirectionShadowCasterPass* caster = nullptr;
  };

  /// The one parameter object of the feature type, made on first use and kept for the process.
  VELK_PROPERTY static KMixDirectionShadowParams* K_Params();
  /// The rendering-layer bit of a layer number: 1 << ((n - 1) mod 32).
  static uint32_t LayerBit(int layer);

  KMixDirectionShadowFeatureRender();
  ~KMixDirectionShadowFeatureRender() override;
  void Create() override;
  VELK_NATIVE void AddRenderPasses(velk::ScriptableRenderer& renderer,
                                   velk::RenderingData& data) override;
  void Cleanup() override;

  VELK_FIELD Settings m_Settings;
  VELK_NATIVE KMixDirectionShadowCasterPass* Pass() const { return m_StaticPass.Get(); }
  /// Static maps and dynamic layers drawn so far (0 before the feature is made).
  int StaticDraws() const { return m_StaticPass ? m_StaticPass->StaticDraws() : 0; }
  int DynamicDraws() const { return m_StaticPass ? m_StaticPass->DynamicDraws() : 0; }
  EnumShadowPassType ShadowType() const { return m_ShadowType; }

 private:
  void ChooseShadowType(velk::Light& main, velk::Light& dynamic);

  velk::Ref<KMixDirectionShadowCasterPass> m_StaticPass;
  velk::Ref<ShadowParamsSettingPass> m_ShadowParamsSettingPass;
  EnumShadowPassType m_ShadowType = EnumShadowPassType::Mix;
  EnumShadowPassType m_LastShadowType = EnumShadowPassType::None;
  int _proxyFrames = 0;
};

}  // namespace Velk::Rendering
