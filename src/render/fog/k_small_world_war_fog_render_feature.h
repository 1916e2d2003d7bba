// The small world's war fog: every visible range is drawn as an instanced mesh into a one-channel
// visibility texture, "_SmallWorldWarFogTexture", and then a ground plane under the camera's view
// is drawn with the fog material, which reads that texture. For base cameras, while the range
// registry is enabled and the settings name the object that carries the fog mesh and material.
#pragma once

#include "engine/gfx/pipeline/render_pass.h"
#include "engine/math/vector2.h"
#include "engine/reflect/macros.h"

class VELK_REFLECT KSmallWorldWarFogRenderFeature : public velk::ScriptableRendererFeature {
 public:
  struct VELK_REFLECT Settings {
    /// Carries, on itself or below, the fog mesh renderer (its material) and mesh filter.
    VELK_FIELD velk::Weak<velk::SceneObject> Object;
    VELK_FIELD velk::Vector2Int rtSize{256, 256};
  };

  class KSmallWorldWarFogRenderPass : public velk::ScriptableRenderPass {
   public:
    explicit KSmallWorldWarFogRenderPass(const Settings& settings);
    void Configure(velk::CommandBuffer& buffer, velk::RenderingData& data) override;
    void Execute(velk::ScriptableRenderContext& context, velk::RenderingData& data) override;
    void FrameCleanup(velk::CommandBuffer& buffer) override;

    /// The fog plane's object-to-world matrix for a camera: a square under the middle of its view,
    /// large enough to cover the ground it sees.
    static velk::Matrix4x4 GetPlaneL2W(const velk::Camera& camera);

   private:
    velk::Mesh* PlaneMesh();

    velk::Ref<velk::Material> fogMaterial;
    velk::Ref<velk::Mesh> visibleRangeMesh;
    velk::Vector2Int rtSize;
    int rtId = -1;
    velk::Ref<velk::Mesh> _planeMesh;
  };

  void Create() override;
  VELK_NATIVE void AddRenderPasses(velk::ScriptableRenderer& renderer,
                                   velk::RenderingData& data) override;

  VELK_FIELD Settings m_Settings;

 private:
  velk::Ref<KSmallWorldWarFogRenderPass> m_ScriptablePass;
};
