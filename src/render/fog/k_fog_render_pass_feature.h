// Screen-space fog: one full-screen draw with the fog material after the sky, for base cameras
// whose feature mask has bit 0x10. The fog shader reads the scene's depth, which the feature asks
// the camera for.
#pragma once

#include "engine/gfx/pipeline/render_pass.h"
#include "engine/reflect/macros.h"

class VELK_REFLECT KFogRenderPassFeature : public velk::ScriptableRendererFeature {
 public:
  struct VELK_REFLECT Settings {
    VELK_FIELD velk::Ref<velk::Shader> screenSpaceShader;
  };

  class CustomRenderPass : public velk::ScriptableRenderPass {
   public:
    explicit CustomRenderPass(velk::Shader* shader);
    void Execute(velk::ScriptableRenderContext& context, velk::RenderingData& data) override;
    velk::Material* FogMaterial() const { return m_ScreenSpaceFogMaterial.Get(); }

   private:
    velk::Ref<velk::Material> m_ScreenSpaceFogMaterial;
  };

  void Create() override;
  VELK_NATIVE void AddRenderPasses(velk::ScriptableRenderer& renderer,
                                   velk::RenderingData& data) override;

  VELK_FIELD Settings m_Settings;
  VELK_NATIVE CustomRenderPass* Pass() const { return m_ScriptablePass.Get(); }

 private:
  velk::Ref<CustomRenderPass> m_ScriptablePass;
};
