// The drawing side of the per-object shadow atlas. The atlas pass updates the slices of the
// per-object shadow job manager once per camera frame and draws each visible slice's casters
// into one shared depth atlas; the resolve pass, later in the same frame, draws one box per slice
// over the scene and darkens what the atlas says lies in shadow, either straight into the
// camera's target or into a screen-space shadow map that other shaders read. Both serve only base
// cameras that take their shadows from outside and carry the per-object shadow bit.
#pragma once

#include "engine/base/object.h"
#include "engine/gfx/pipeline/render_pass.h"
#include "engine/reflect/macros.h"
#include "render/shadow/per_object_shadow_job_manager.h"

namespace velk {
class MaterialPropertyBlock;
}  // namespace velk

namespace Velk::RenderFeature {

/// Whether the per-object shadow passes serve this camera frame.
bool TakesPerObjectShadows(const velk::CameraData& camera);

/// Draws every visible slice's casters into "_PerObjectShadowAtlas".
class PerObjectShadowPass : public velk::ScriptableRenderPass {
 public:
  static constexpr const char* kProfilingName = "PerObjectShadowPass";

  /// Hands the settings to the job manager.
  PerObjectShadowPass(const PerObjectShadowSettings& settings, int renderPassEvent);
  /// Updates the slices and makes the cleared atlas the target.
  void Configure(velk::CommandBuffer& cmd, velk::RenderingData& data) override;
  void Execute(velk::ScriptableRenderContext& context, velk::RenderingData& data) override;

  /// Whether this camera frame has an atlas (false when a slice does not fit the atlas).
  bool HasAtlas() const { return _hasAtlas; }
  /// Caster draws recorded by the last execution.
  int DrawCount() const { return _draws; }

  velk::RenderTargetIdentifier atlasTextureId;
  int atlasHandle;
  PerObjectShadowSettings settings;

 private:
  bool _hasAtlas = false;
  int _draws = 0;
};

class VELK_REFLECT PerObjectShadowRendererFeature : public velk::ScriptableRendererFeature {
 public:
  void Create() override;
  VELK_NATIVE void AddRenderPasses(velk::ScriptableRenderer& renderer,
                                   velk::RenderingData& data) override;
  VELK_NATIVE PerObjectShadowPass* Pass() const { return perObjectShadowPass.Get(); }

  VELK_FIELD int renderPassEvent = velk::RenderPassEvent::kAfterRenderingShadows;
  VELK_FIELD PerObjectShadowSettings perObjectShadowSettings;

 private:
  velk::Ref<PerObjectShadowPass> perObjectShadowPass;
};

/// What the resolve feature configures.
struct VELK_REFLECT PerObjectShadowResolveSettings {
  VELK_FIELD int renderPassEvent = velk::RenderPassEvent::kBeforeRenderingTransparents;
  /// Without it the resolve draws nothing.
  VELK_FIELD velk::Ref<velk::Material> resolveMat;
  /// Resolve into "_ScreenSpaceShadowMap" instead of the camera's target.
  VELK_FIELD bool resolveToRenderTexture = false;
  VELK_NATIVE velk::TextureFormat renderTextureFormat = velk::TextureFormat::R8;
};

/// Draws one light box per valid slice with the resolve material, instanced.
class PerObjectShadowResolvePass : public velk::ScriptableRenderPass {
 public:
  static constexpr const char* kProfilingName = "PerObjectShadowResolvePass";

  explicit PerObjectShadowResolvePass(const PerObjectShadowResolveSettings& settings);
  void Configure(velk::CommandBuffer& cmd, velk::RenderingData& data) override;
  void Execute(velk::ScriptableRenderContext& context, velk::RenderingData& data) override;

  /// Boxes drawn by the last execution.
  int BoxCount() const { return _boxes; }

  PerObjectShadowJobManager* Impl;
  velk::RenderTargetIdentifier sssmTextureId;
  int sssmHandle;
  PerObjectShadowResolveSettings resolveSettings;
  velk::Ref<velk::MaterialPropertyBlock> block;

 private:
  int _boxes = 0;
};

class VELK_REFLECT PerObjectShadowResolveRendererFeature : public velk::ScriptableRendererFeature {
 public:
  void Create() override;
  VELK_NATIVE void AddRenderPasses(velk::ScriptableRenderer& renderer,
                                   velk::RenderingData& data) override;
  VELK_NATIVE PerObjectShadowResolvePass* Pass() const { return perObjectShadowResolvePass.Get(); }

  VELK_FIELD PerObjectShadowResolveSettings perObjectShadowResolveSettings;

 private:
  velk::Ref<PerObjectShadowResolvePass> perObjectShadowResolvePass;
};

}  // namespace Velk::RenderFeature
