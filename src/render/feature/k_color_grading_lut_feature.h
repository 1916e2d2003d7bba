// The colour-grading table: a strip of N slices of N x N texels baked from the grading settings of
// the post-processing volumes and handed to the frame's final pass. In manual mode it is baked only
// when game code asks (scene switches, weather, camera helpers), so frames whose grading does not
// change cost nothing. The feature belongs to the pipeline configuration; game code steers it
// through `K_Params`.
#pragma once

#include <array>
#include <string>

#include "engine/gfx/pipeline/render_pass.h"
#include "engine/reflect/macros.h"
#include "render/feature/i_manual_update.h"

namespace velk {
class Texture2D;
}  // namespace velk

namespace Velk::Rendering {

class KColorGradingLutFeature;

class VELK_REFLECT KColorGradingLutParams : public IManualUpdate {
 public:
  /// The feature this belongs to; nothing sets it, and `Clear` then does nothing.
  VELK_FIELD velk::Weak<KColorGradingLutFeature> feature;
  void Clear() override;
};

/// Draws the table with a builder shader (pass 0) into a texture that the feature keeps.
class KColorGradingLutPass : public velk::ScriptableRenderPass {
 public:
  KColorGradingLutPass(int passEvent, velk::Shader* ldrBuilder, velk::Shader* hdrBuilder,
                       std::string internalLutName);

  void Execute(velk::ScriptableRenderContext& context, velk::RenderingData& data) override;
  /// Destroys both materials and gives the kept table back.
  void Cleanup();

  /// Set by the feature before the pass runs: bake on this frame.
  bool _NeedReCalculate = false;
  velk::RenderTexture* ColorLutTarget() const { return m_ColorLutTarget.Get(); }
  /// Tables drawn so far.
  int BakeCount() const { return _bakes; }

 private:
  void Bake(velk::ScriptableRenderContext& context, velk::RenderingData& data);
  void BakeCurves(const velk::Camera& camera);

  velk::Ref<velk::Material> m_LutBuilderLdr;
  velk::Ref<velk::Material> m_LutBuilderHdr;
  velk::TextureFormat m_HdrLutFormat = velk::TextureFormat::R11G11B10F;
  velk::TextureFormat m_LdrLutFormat = velk::TextureFormat::RGBA8;
  int m_InternalLut = -1;
  velk::Ref<velk::RenderTexture> m_ColorLutTarget;
  std::array<velk::Ref<velk::Texture2D>, 8> _curves;
  int _bakes = 0;
};

class VELK_REFLECT KColorGradingLutFeature : public velk::ScriptableRendererFeature {
 public:
  struct VELK_REFLECT Settings {
    VELK_FIELD velk::Ref<velk::Shader> lutBuilderLdrPS;
    VELK_FIELD velk::Ref<velk::Shader> lutBuilderHdrPS;
    VELK_FIELD int renderPassEvent = velk::RenderPassEvent::kBeforeRenderingPrePasses;
    VELK_FIELD std::string InternalGradingLut = "_InternalGradingLut";
    VELK_FIELD UpdateFeatureMode updateMode = UpdateFeatureMode::PerFrame;
  };

  /// The one parameter object of the feature type, made on first use and kept for the process.
  VELK_PROPERTY static KColorGradingLutParams* K_Params();

  void Create() override;
  VELK_NATIVE void AddRenderPasses(velk::ScriptableRenderer& renderer,
                                   velk::RenderingData& data) override;
  void Cleanup() override;

  VELK_FIELD Settings m_Settings;
  VELK_NATIVE KColorGradingLutPass* Pass() const { return m_ScriptablePass.Get(); }
  /// Tables baked so far (0 before the feature is made).
  int BakeCount() const { return m_ScriptablePass ? m_ScriptablePass->BakeCount() : 0; }

 private:
  velk::Ref<KColorGradingLutPass> m_ScriptablePass;
};

}  // namespace Velk::Rendering
