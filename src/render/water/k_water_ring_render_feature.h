// Water rings: the objects of the configured layers (ripples, rings) are drawn into a camera-sized
// disturbance map, "_WaveRingMap", before the opaques, so that the water shader can read it. For
// base cameras whose feature mask has bit 0x8, which the shooting levels set while their water is
// active. The ring objects need not be in the camera's own culling mask.
#pragma once

#include <string>
#include <vector>

#include "engine/gfx/pipeline/render_pass.h"
#include "engine/reflect/macros.h"

class VELK_REFLECT KWaterRingRenderFeature : public velk::ScriptableRendererFeature {
 public:
  struct VELK_REFLECT Settings {
    VELK_FIELD int renderPassEvent = velk::RenderPassEvent::kBeforeRenderingOpaques;
    VELK_FIELD uint32_t LayerMask = 0;
  };

  class KWaterRingRenderPass : public velk::ScriptableRenderPass {
   public:
    explicit KWaterRingRenderPass(const Settings& settings);
    void Configure(velk::CommandBuffer& buffer, velk::RenderingData& data) override;
    void Execute(velk::ScriptableRenderContext& context, velk::RenderingData& data) override;
    void FrameCleanup(velk::CommandBuffer& buffer) override;

   private:
    std::vector<std::string> m_ShaderTagIdList;
    velk::FilteringSettings m_FilteringSettings;
    velk::Ref<velk::RenderTexture> m_WaterRingMap;
  };

  void Create() override;
  VELK_NATIVE void AddRenderPasses(velk::ScriptableRenderer& renderer,
                                   velk::RenderingData& data) override;

  VELK_FIELD Settings m_Settings;

 private:
  velk::Ref<KWaterRingRenderPass> m_ScriptablePass;
};
