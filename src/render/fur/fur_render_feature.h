// Fur as stacked shells: the objects whose shaders have a fur pass are drawn several times in one
// camera frame, each time with a larger global "_FurStep" (0, 1/n, ... (n - 1)/n), so that the
// fur shader pushes each shell further out along the normal and thins it. For every camera, after
// the sky by default.
#pragma once

#include <string>
#include <vector>

#include "engine/gfx/pipeline/render_pass.h"
#include "engine/reflect/macros.h"

class VELK_REFLECT FurRenderFeature : public velk::ScriptableRendererFeature {
 public:
  struct VELK_REFLECT FilterSettings {
    VELK_FIELD uint32_t LayerMask = 0xFFFFFFFFu;
    VELK_FIELD std::vector<std::string> PassNames{"FurRendererBase"};
  };

  struct VELK_REFLECT PassSettings {
    VELK_FIELD std::string passTag = "FurRender";
    VELK_FIELD int PassLayerNum = 20;
    VELK_FIELD int QueueMin = 2000;
    VELK_FIELD int QueueMax = 5000;
    VELK_FIELD int PassEvent = velk::RenderPassEvent::kAfterRenderingSkybox;
    VELK_FIELD FilterSettings filterSettings;
  };

  class FurRenderPass : public velk::ScriptableRenderPass {
   public:
    explicit FurRenderPass(const PassSettings& settings);
    void Execute(velk::ScriptableRenderContext& context, velk::RenderingData& data) override;

    /// The shells of the next frames, read once per frame.
    void SetLayerNum(int layers) { _layers = layers; }
    /// Shells drawn by the last frame.
    int LastShellCount() const { return _lastShells; }

   private:
    std::string m_ProfilerTag;
    int _layers = 20;
    std::vector<std::string> m_ShaderTagIdList;
    velk::FilteringSettings filter;
    int _lastShells = 0;
  };

  /// The feature made last.
  VELK_NATIVE static FurRenderFeature* instance() { return _instance.Get(); }

  void Create() override;
  VELK_NATIVE void AddRenderPasses(velk::ScriptableRenderer& renderer,
                                   velk::RenderingData& data) override;

  VELK_FIELD PassSettings settings;
  VELK_NATIVE FurRenderPass* Pass() const { return m_ScriptablePass.Get(); }

 private:
  inline static velk::Weak<FurRenderFeature> _instance;
  velk::Ref<FurRenderPass> m_ScriptablePass;
};
