// Applies the quality settings to the active pipeline configuration (main-light shadows and their
// map size, HDR, anti-aliasing, batcher, depth and opaque grab textures) and starts the shadow and
// post-processing managers of a world scene. The settings are written into the configuration
// itself, so they last across scenes until changed again. A lazily made singleton; main thread.
#pragma once

#include <cstdint>
#include <set>

#include "core/framework/manager_base.h"
#include "engine/gfx/pipeline/render_pipeline.h"
#include "engine/reflect/macros.h"

class VELK_REFLECT RenderPipeLineManager : public ManagerBase<RenderPipeLineManager> {
 public:
  void Init();
  /// Takes the active configuration, once until `Destroy` (none when none is active).
  void InitRenderPipelineAsset();
  void Destroy() override;

  void SetShadow(bool enable);
  void DisableShadows(bool disable);
  void DisablePipelineReceiveShadows(bool disable);
  void SetShadowMapResolution(int32_t resolution);
  /// The configuration's main-light shadow-map resolution, or -1 without one.
  int32_t CurRenderPipelineMainLightShadowmapResolution() const;
  void SetHDR(bool enable);
  void SetPipelineBatcher(bool enable);
  /// Multisampling off, and subpixel morphological anti-aliasing on every camera on or off.
  void SetAA(bool enable);
  /// 1: 2 samples; 2: 4 samples; 3: no multisampling but SMAA; anything else: neither.
  void SetAA(int32_t level);
  void SetSMAA(bool enable);
  void SetDepth(bool enable);
  /// One user of the depth texture more (`true`) or less.
  void SetDepthRender(bool enable);
  void RegisterNeedGrab(int32_t hashCode);
  void UnregisterNeedGrab(int32_t hashCode);
  void SetGrab(bool enable);
  void SetAddtionalLight(int32_t mode) {}
  /// The pipeline's global bloom switch, kept across configurations.
  void SetBloom(bool enable) { velk::GraphicsSettings::SetBloomEnabled(enable); }
  bool IsBloomEnable() const { return velk::GraphicsSettings::IsBloomEnabled(); }
  /// Every camera at the global render scale, their own scales ignored.
  void SetForceGlobalResolution(bool force) {
    velk::GraphicsSettings::SetForceGlobalRenderScale(force);
  }
  void SetOptimizedEnable(bool enable);

  VELK_NATIVE velk::RenderPipelineAsset* GetRenderPipelineAsset() const {
    return _renderPipelineAsset.Get();
  }
  int32_t DepthUsers() const { return _depthRef; }
  bool IsDepthEnable() const { return _isDepthEnable; }
  bool IsShadowDisabled() const { return _bDisableShadow; }

 private:
  friend class ManagerBase<RenderPipeLineManager>;
  RenderPipeLineManager() = default;

  velk::Ref<velk::RenderPipelineAsset> _renderPipelineAsset;
  int32_t _depthRef = 0;
  bool _isDepthEnable = true;
  std::set<int32_t> _grabNeed;
  bool _bInit = false;
  bool _bDisableShadow = false;
  bool _tornDown = false;
};
