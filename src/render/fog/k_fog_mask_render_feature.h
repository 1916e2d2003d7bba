// Default fog and shadow inputs for a camera's frame: default textures as "_FogMaskTex" and
// "_MainLightShadowmapTexture", the mask keyword off and "_MIRROR_NO_SHADOW" raised until the
// camera's frame ends. Works for base cameras whose feature mask has bit 0x20.
#pragma once

#include "engine/gfx/pipeline/render_pass.h"
#include "engine/reflect/macros.h"

class VELK_REFLECT KFogMaskRenderFeature : public velk::ScriptableRendererFeature {
 public:
  struct VELK_REFLECT Settings {
    VELK_FIELD velk::Ref<velk::Texture> defaultFogMask;
    VELK_FIELD velk::Ref<velk::Texture> defaultShadowMap;
    VELK_FIELD int renderPassEvent = velk::RenderPassEvent::kBeforeRendering;
  };

  class KFogMaskRenderPass : public velk::ScriptableRenderPass {
   public:
    KFogMaskRenderPass(const Settings& settings);
    void Execute(velk::ScriptableRenderContext& context, velk::RenderingData& data) override;
    void FrameCleanup(velk::CommandBuffer& buffer) override;

   private:
    velk::Ref<velk::Texture> _defaultFogMask;
    velk::Ref<velk::Texture> _defaultShadowMap;
  };

  void Create() override;
  VELK_NATIVE void AddRenderPasses(velk::ScriptableRenderer& renderer,
                                   velk::RenderingData& data) override;

  VELK_FIELD Settings m_Settings;

 private:
  velk::Ref<KFogMaskRenderPass> m_ScriptablePass;
};
