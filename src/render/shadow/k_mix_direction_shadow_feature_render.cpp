#include "render/shadow/k_mix_direction_shadow_feature_render.h"

#include <algorithm>

#include "common/camera/camera_render_hooks.h"
#include "engine/base/clock.h"
#include "engine/gfx/command_buffer.h"
#include "engine/gfx/shader.h"
#include "engine/scene/scene_object.h"
#include "render/shadow/k_mix_direction_shadow_caster_pass.h"

namespace Velk::Rendering {
namespace {

/// The feature made last: `Clear` of the parameter object releases its maps.
velk::Weak<KMixDirectionShadowFeatureRender>& LiveFeature() {
  static velk::Weak<KMixDirectionShadowFeatureRender> feature;
  return feature;
}

int PropertyId(const char* name) { return velk::PropertyToID(name); }

// The camera helpers switch the shadow modes through a hook of their own folder, below this one.
[[maybe_unused]] const bool kCameraHooksInstalled = [] {
  CameraRender().setMixShadow = [](bool mix) {
    KMixDirectionShadowFeatureRender::K_Params()->mix = mix;
  };
  return true;
}();

}  // namespace

void KMixDirectionShadowParams::SetUpdateDuration(float value) {
  _updateDuration = std::max(_updateDuration, velk::Time::GameTime() + value);
}

void KMixDirectionShadowParams::Clear() {
  if (KMixDirectionShadowFeatureRender* owner = LiveFeature().Get()) owner->Cleanup();
}

KMixDirectionShadowParams* KMixDirectionShadowFeatureRender::K_Params() {
  static velk::Ref<KMixDirectionShadowParams> params = velk::MakeRef<KMixDirectionShadowParams>();
  return params.Get();
}

uint32_t KMixDirectionShadowFeatureRender::LayerBit(int layer) {
  int bit = (layer - 1) % 32;
  if (bit < 0) bit += 32;
  return 1u << bit;
}

KMixDirectionShadowFeatureRender::KMixDirectionShadowFeatureRender() = default;
KMixDirectionShadowFeatureRender::~KMixDirectionShadowFeatureRender() = default;

void KMixDirectionShadowFeatureRender::Create() {
  m_StaticPass = velk::MakeRef<KMixDirectionShadowCasterPass>(m_Settings.renderPassEvent,
                                                              m_Settings.CopyDepthShader.Get());
  m_ShadowParamsSettingPass = velk::MakeRef<ShadowParamsSettingPass>();
  LiveFeature() = velk::Weak<KMixDirectionShadowFeatureRender>(this);
  K_Params()->immediately = true;
}

void KMixDirectionShadowFeatureRender::AddRenderPasses(velk::ScriptableRenderer& renderer,
                                                       velk::RenderingData& data) {
  if (!m_StaticPass) return;
  const auto& camera = data.cameraData;
  if (!feature_camera::HasBit(camera, EnumFeatureMask::KMixDirectionShadow)) return;
  KMixDirectionShadowParams* params = K_Params();
  if (camera.camera && camera.camera == params->mainCamera.Get()) {
    m_ShadowParamsSettingPass->K_Params = params;
    m_ShadowParamsSettingPass->caster = m_StaticPass.Get();
    renderer.EnqueuePass(m_ShadowParamsSettingPass.Get());
    return;
  }
  velk::Light* main = params->MainLight.Get();
  velk::Light* dynamic = params->DynamicLight.Get();
  velk::Camera* shadowCamera = params->shadowCamera.Get();
  if (!camera.shadowProxy || !main || !dynamic || !shadowCamera || camera.camera != shadowCamera ||
      !params->supportsMainLightShadows) {
    return;
  }
  velk::SceneObject* lightObject = main->GetSceneObject();
  if (lightObject && !lightObject->IsActiveInHierarchy()) return;
  ++_proxyFrames;
  ChooseShadowType(*main, *dynamic);

  bool raised = params->Valid();
  if (m_ShadowType != m_LastShadowType) {
    // The new type is drawn on the next frame.
    m_LastShadowType = m_ShadowType;
    params->immediately = true;
  }
  bool perFrame = m_Settings.updateFeatureMode == UpdateFeatureMode::PerFrame;
  params->UpdateAll = raised || perFrame || params->GetUpdateDuration() > velk::Time::GameTime();
  m_StaticPass->SetParams(params);
  // Low-frequency mode keeps the last maps, except the dynamic casters' when the quality gives
  // them a pass of their own.
  if (!params->GetEnableDynamicPass() && !params->UpdateAll && !perFrame &&
      m_ShadowType != EnumShadowPassType::Mix) {
    return;
  }
  // The frame's lights and casters are known only once the camera culled: the pass prepares in
  // its configuration step and draws nothing when that fails.
  if (params->UpdateAll || perFrame) {
    m_StaticPass->Prepare(true);
    renderer.EnqueuePass(m_StaticPass.Get());
    return;
  }
  if (m_StaticPass->IsValid() && params->VailidDynamicPass()) {
    m_StaticPass->Prepare(false);
    renderer.EnqueuePass(m_StaticPass.Get());
  }
}

void KMixDirectionShadowFeatureRender::ChooseShadowType(velk::Light& main, velk::Light& dynamic) {
  KMixDirectionShadowParams* params = K_Params();
  uint32_t staticBit = LayerBit(m_Settings.StaticShadowLayer);
  uint32_t dynamicBit = LayerBit(m_Settings.DynamicShadowLayer);
  bool configured = params->GetConfigDynamicPassIsOff() || params->GetConfigDynamicPass();
  // Once the quality gives the moving casters a pass of their own, low-frequency mode slows only
  // the static map's redraws: a marching or falling troop drawn into the kept map would leave its
  // shadow on the ground until the view next changed.
  if (configured && params->mix && m_Settings.mix) {
    main.renderingLayerMask = staticBit;
    dynamic.renderingLayerMask = dynamicBit;
    m_ShadowType = EnumShadowPassType::Mix;
  } else {
    // The main light alone casts every shadow into the one map.
    main.renderingLayerMask = staticBit | dynamicBit;
    m_ShadowType = EnumShadowPassType::Static;
  }
}

void KMixDirectionShadowFeatureRender::Cleanup() {
  if (!m_StaticPass) return;
  m_StaticPass->ReleaseBaseShadowMap();
  m_StaticPass->ReleaseShadowTexture();
}

KMixDirectionShadowFeatureRender::ShadowParamsSettingPass::ShadowParamsSettingPass() {
  SetRenderPassEvent(velk::RenderPassEvent::kBeforeRenderingShadows);
  SetProfilingName(" Shadow Params");
}

void KMixDirectionShadowFeatureRender::ShadowParamsSettingPass::Execute(
    velk::ScriptableRenderContext& context, velk::RenderingData&) {
  if (!K_Params) return;
  const auto& ids = main_light_shadow::Ids();
  static const int screenSpace = PropertyId("_SCREEN_SPACE_SHADOW_ON");
  auto buffer = velk::CommandBufferPool::Get(" Shadow Params");
  if (!K_Params->useScreenSpaceShadow && K_Params->supportsMainLightShadows) {
    buffer->EnableShaderKeyword("_MAIN_LIGHT_SHADOWS");
  } else {
    buffer->DisableShaderKeyword("_MAIN_LIGHT_SHADOWS");
  }
  if (K_Params->supportsSoftShadows) {
    buffer->EnableShaderKeyword("_SHADOWS_SOFT");
  } else {
    buffer->DisableShaderKeyword("_SHADOWS_SOFT");
  }
  buffer->SetGlobalInt(screenSpace, K_Params->useScreenSpaceShadow ? 1 : -1);
  buffer->SetGlobalVector(ids.shadowmapSize, K_Params->_ShadowmapSize);
  buffer->SetGlobalVector(ids.shadowParams, K_Params->_ShadowParams);
  if (K_Params->SupportsBoxFilterForShadows && K_Params->supportsSoftShadows) {
    buffer->SetGlobalVector(ids.offsets[0], K_Params->_ShadowOffset0);
    buffer->SetGlobalVector(ids.offsets[1], K_Params->_ShadowOffset1);
    buffer->SetGlobalVector(ids.offsets[2], K_Params->_ShadowOffset2);
    buffer->SetGlobalVector(ids.offsets[3], K_Params->_ShadowOffset3);
  }
  buffer->SetGlobalVector(ids.shadowBias, K_Params->shadowBias);
  const velk::Vector4& direction = K_Params->lightDirection;
  buffer->SetGlobalVector(ids.lightDirection, {direction.x, direction.y, direction.z, 0});
  if (caster) caster->BindReceiverGlobals(*buffer);
  context.ExecuteCommandBuffer(*buffer);
  velk::CommandBufferPool::Release(buffer.Get());
}

void KMixDirectionShadowFeatureRender::ShadowParamsSettingPass::FrameCleanup(
    velk::CommandBuffer& cmd) {
  static const int screenSpace = PropertyId("_SCREEN_SPACE_SHADOW_ON");
  cmd.SetGlobalInt(screenSpace, -1);
}

}  // namespace Velk::Rendering
