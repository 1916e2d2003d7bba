// Depth write: a queue of registered renderers drawn again with their depth-writing shader pass
// (pass 1 of their own material) after the opaques, so that transparent objects behind them are
// hidden. For base cameras other than shadow proxies.
#pragma once

#include <vector>

#include "engine/gfx/pipeline/render_pass.h"
#include "engine/reflect/macros.h"
#include "render/feature/i_manual_update.h"

class VELK_REFLECT KWriteDepthRenderFeature : public velk::ScriptableRendererFeature {
 public:
  class VELK_REFLECT KWriteDepthRenderFeatureParams : public IManualUpdate {
   public:
    /// Renderers in drawing order, duplicates allowed; a destroyed one is skipped.
    VELK_NATIVE std::vector<velk::Weak<velk::Renderer>> depthObjectQueue;
    VELK_NATIVE void Add(velk::Renderer* renderer);
    /// Removes its first occurrence.
    VELK_NATIVE void Remove(velk::Renderer* renderer);
    void Clear() override {}
  };

  class KWriteDepthRenderPass : public velk::ScriptableRenderPass {
   public:
    KWriteDepthRenderPass();
    void Setup(KWriteDepthRenderFeatureParams* params) {
      K_Params = velk::Ref<KWriteDepthRenderFeatureParams>(params);
    }
    void Execute(velk::ScriptableRenderContext& context, velk::RenderingData& data) override;

   private:
    velk::Ref<KWriteDepthRenderFeatureParams> K_Params;
  };

  /// The one parameter object of the feature type, made on first use and kept for the process.
  VELK_PROPERTY static KWriteDepthRenderFeatureParams* K_Params();

  void Create() override;
  VELK_NATIVE void AddRenderPasses(velk::ScriptableRenderer& renderer,
                                   velk::RenderingData& data) override;

 private:
  velk::Ref<KWriteDepthRenderPass> m_ScriptablePass;
};
