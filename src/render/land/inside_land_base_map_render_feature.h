// The inside-land base map: a fixed 1024 x 1024 texture into which a list of object renderers is
// drawn (not cleared) after the opaques, for every camera. The pass takes and keeps its texture
// even while it has nothing to draw.
#pragma once

#include <vector>

#include "engine/gfx/pipeline/render_pass.h"
#include "engine/reflect/macros.h"
#include "render/feature/i_manual_update.h"

class VELK_REFLECT InsideLandBaseMapRenderFeature : public velk::ScriptableRendererFeature {
 public:
  class VELK_REFLECT InsideLandBaseMapParams : public IManualUpdate {
   public:
    VELK_NATIVE std::vector<velk::Weak<velk::Renderer>> objectRenders;
    VELK_NATIVE std::vector<velk::Weak<velk::Renderer>> RoadsRenderers;
    void Clear() override {}
  };

  class InsideLandBaseMapRenderPass : public velk::ScriptableRenderPass {
   public:
    InsideLandBaseMapRenderPass();
    void Configure(velk::CommandBuffer& buffer, velk::RenderingData& data) override;
    void Execute(velk::ScriptableRenderContext& context, velk::RenderingData& data) override;
    /// Gives the texture back and forgets it.
    void Clear();

    velk::RenderTexture* BaseMap() const { return m_InsideLandBaseMap.Get(); }
    /// The renderers to draw; nothing in the game sets it.
    velk::Ref<InsideLandBaseMapParams> k_Params;

   private:
    velk::Ref<velk::RenderTexture> m_InsideLandBaseMap;
    bool _fresh = false;
  };

  void Create() override;
  VELK_NATIVE void AddRenderPasses(velk::ScriptableRenderer& renderer,
                                   velk::RenderingData& data) override;
  void Cleanup() override;

  VELK_NATIVE InsideLandBaseMapRenderPass* Pass() const { return m_ScriptablePass.Get(); }

 private:
  velk::Ref<InsideLandBaseMapRenderPass> m_ScriptablePass;
};
