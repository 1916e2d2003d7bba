// The world's fog map: one fog renderer drawn into a quarter-resolution "_FogMapTexture" after the
// transparents, with "_DECAl_ON" on for the rest of the camera's frame. It draws only for a caller
// that hands over a renderer and switches it on through `K_Params`, and only for game base cameras
// that take screen-space main-light shadows.
#pragma once

#include "engine/gfx/pipeline/render_pass.h"
#include "engine/reflect/macros.h"
#include "render/feature/i_manual_update.h"

class VELK_REFLECT BigWorldGenarateFogMapFeatureRender : public velk::ScriptableRendererFeature {
 public:
  class VELK_REFLECT KBigWorldFogParams : public IManualUpdate {
   public:
    VELK_FIELD velk::Weak<velk::MeshRenderer> fogRender;
    VELK_FIELD bool enable = false;
    void Clear() override {}
  };

  struct VELK_REFLECT Settins {
    VELK_FIELD velk::Ref<velk::Material> fogMaterial;
    VELK_FIELD int PassEvent = velk::RenderPassEvent::kAfterRenderingTransparents;
  };

  class FogMapPass : public velk::ScriptableRenderPass {
   public:
    FogMapPass(velk::Material* material, int passEvent);
    void SetParams(velk::MeshRenderer* renderer) {
      fogRender = velk::Weak<velk::MeshRenderer>(renderer);
    }
    void Configure(velk::CommandBuffer& buffer, velk::RenderingData& data) override;
    void Execute(velk::ScriptableRenderContext& context, velk::RenderingData& data) override;
    void FrameCleanup(velk::CommandBuffer& buffer) override;

   private:
    velk::Ref<velk::RenderTexture> m_FogMapTexture;
    velk::Ref<velk::Material> m_FogMaterial;
    velk::Weak<velk::MeshRenderer> fogRender;
  };

  /// The one parameter object of the feature type, made on first use and kept for the process.
  VELK_PROPERTY static KBigWorldFogParams* K_Params();

  void Create() override;
  VELK_NATIVE void AddRenderPasses(velk::ScriptableRenderer& renderer,
                                   velk::RenderingData& data) override;

  VELK_FIELD Settins m_Settins;

 private:
  velk::Ref<FogMapPass> m_ScriptablePass;
};
