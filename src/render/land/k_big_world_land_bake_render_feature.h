// The world map's land bake: the registered terrain renderers are drawn once from the world
// camera's view into a screen-sized texture, after which the land shaders read that picture
// (screen-space land) instead of shading the terrain again. The bake is redone only on request,
// and held off while a real-time dynamic shadow pass runs or a pause key holds. Game code steers
// it through the feature's static operations; the world camera carries mask bit 0x40.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/gfx/pipeline/render_pass.h"
#include "engine/reflect/macros.h"
#include "render/feature/i_manual_update.h"
#include "render/land/pause_bake_key.h"

class VELK_REFLECT KBigWorldLandBakeParams : public IManualUpdate {
 public:
  /// The land renderers to bake, duplicates allowed; a destroyed one is skipped.
  VELK_NATIVE std::vector<velk::Weak<velk::Renderer>> lands;
  VELK_FIELD bool Enable = false;
  VELK_FIELD bool beginBake = false;
  VELK_FIELD bool IsBaked = false;
  VELK_FIELD velk::Ref<velk::RenderTexture> m_LandRenderTexture;
  /// Active pauses, each key at most once.
  VELK_NATIVE std::vector<PauseBakeKey> externalPauseKeys;
  /// Land bake allowed by the quality settings.
  VELK_NATIVE inline static bool ConfigEnable = true;

  /// `beginBake`, lowered in the same step.
  bool ToggleBake() {
    const bool requested = beginBake;
    beginBake = false;
    return requested;
  }
  bool Paused() const { return !externalPauseKeys.empty(); }
  /// Forgets the lands and the pause keys.
  void Clear() override;
};

class KBigWordLandBakeRenderPass : public velk::ScriptableRenderPass {
 public:
  KBigWordLandBakeRenderPass();
  void Configure(velk::CommandBuffer& buffer, velk::RenderingData& data) override;
  void Execute(velk::ScriptableRenderContext& context, velk::RenderingData& data) override;
  /// Takes the bake target when there is none (or it is no longer this pass's).
  void ConfigLandMap(const velk::RenderingData& data);
  /// Gives the bake target back and forgets it.
  void ClearLandMap();
  void ConfigLandParams(KBigWorldLandBakeParams* params) {
    m_Prams = velk::Ref<KBigWorldLandBakeParams>(params);
  }

  /// Bakes drawn so far.
  int BakeCount() const { return _bakes; }

 private:
  void Bake(velk::ScriptableRenderContext& context, velk::RenderingData& data);

  velk::Ref<KBigWorldLandBakeParams> m_Prams;
  bool isNewTexture = true;
  int _bakes = 0;
};

class VELK_REFLECT KBigWorldLandBakeRenderFeature : public velk::ScriptableRendererFeature {
 public:
  /// The one parameter object of the feature type, made on first use and kept for the process.
  VELK_PROPERTY static KBigWorldLandBakeParams* m_Params();

  /// Allowed by quality; off also switches the screen-space land off and drops the baked state.
  static void ConfigEnable(bool yes);
  /// Switched on (with a bake request) or off (screen-space land off, baked state dropped).
  static void Enable(bool yes);
  /// Asks for a bake while the bake is enabled.
  static void Bake();
  static void AddPauseBakeKey(PauseBakeKey key);
  /// Removes the key; removing the last one asks for a bake.
  static void RemovePauseBakeKey(PauseBakeKey key);
  VELK_NATIVE static void AddLand(velk::Renderer* renderer);
  /// Removes its first occurrence.
  VELK_NATIVE static void RemoveLand(velk::Renderer* renderer);
  static void Clear();

  void Create() override;
  VELK_NATIVE void AddRenderPasses(velk::ScriptableRenderer& renderer,
                                   velk::RenderingData& data) override;
  void Cleanup() override;

  VELK_NATIVE KBigWordLandBakeRenderPass* Pass() const { return m_ScriptablePass.Get(); }
  /// Bakes drawn so far (0 before the feature is made): what a frame spends on the land.
  int BakeCount() const { return m_ScriptablePass ? m_ScriptablePass->BakeCount() : 0; }

 private:
  velk::Ref<KBigWordLandBakeRenderPass> m_ScriptablePass;
};
