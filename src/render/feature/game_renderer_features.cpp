/*
 * Builds the renderer features one by one, gives each a name and the settings it cannot take from
 * its defaults, and appends it to the asset. Shaders are looked up by name among the built-in
 * ones. The war fog also gets a hidden scene object that carries its mesh and material. The colour
 * grading feature doubles as the mark that the set is already installed.
 */
#include "render/feature/game_renderer_features.h"

#include "engine/gfx/material.h"
#include "engine/gfx/mesh.h"
#include "engine/gfx/pipeline/render_pipeline.h"
#include "engine/gfx/renderer.h"
#include "engine/gfx/texture.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene_object.h"
#include "render/feature/k_color_grading_lut_feature.h"
#include "render/feature/render_shaders.h"
#include "render/fog/k_fog_mask_render_feature.h"
#include "render/fog/k_fog_render_pass_feature.h"
#include "render/fog/k_small_world_war_fog_render_feature.h"
#include "render/fur/fur_render_feature.h"
#include "render/land/inside_land_base_map_render_feature.h"
#include "render/land/k_big_world_land_bake_render_feature.h"
#include "render/shadow/k_mix_direction_shadow_feature_render.h"
#include "render/shadow/per_object_shadow_renderer_feature.h"
#include "render/water/k_water_ring_render_feature.h"
#include "render/water/k_write_depth_render_feature.h"

namespace render_features {
namespace {

constexpr const char* kWaterRingLayer = "WaterRing";

// Wraps the looked-up shader in the reference type that the settings fields take.
velk::Ref<velk::Shader> Builtin(const char* name) {
  return velk::Ref<velk::Shader>(render_shaders::Find(name));
}

/// The hidden object that carries the war fog's range mesh and material.
velk::SceneObject* WarFogCarrier() {
  velk::SceneObject* carrier = velk::SceneObject::Create("SmallWorldWarFog");
  // The feature refers to this object only weakly, which does not keep it alive, so it has to
  // survive scene loads by itself.
  carrier->KeepAcrossSceneLoads();
  carrier->SetActive(false);
  carrier->AddComponent<velk::MeshFilter>()->SetSharedMesh(velk::Mesh::CreatePlane(2.0f).Get());
  auto material = velk::MakeRef<velk::Material>(render_shaders::Find("Velk/World/WarFog"));
  carrier->AddComponent<velk::MeshRenderer>()->SetSharedMaterial(material.Get());
  return carrier;
}

// A class derived from `T` counts as a match too, and an empty entry in the list fails the cast
// and is passed over.
template <class T>
bool Has(const velk::RenderPipelineAsset& asset) {
  for (const auto& feature : asset.Features()) {
    if (dynamic_cast<T*>(feature.Get())) return true;
  }
  return false;
}

}  // namespace

void InstallGameFeatures(velk::RenderPipelineAsset& asset) {
  // This one type stands for the whole set: an asset that already has colour grading gets none of
  // the features below. Whatever type is tested here must also be added below, or a second call
  // would add everything again.
  if (Has<Velk::Rendering::KColorGradingLutFeature>(asset)) return;
  auto grading = velk::MakeRef<Velk::Rendering::KColorGradingLutFeature>();
  grading->SetName("ColorGradingLut");
  grading->m_Settings.lutBuilderLdrPS = Builtin("Hidden/Velk/LutBuilderLdr");
  grading->m_Settings.lutBuilderHdrPS = Builtin("Hidden/Velk/LutBuilderHdr");
  // The table is redrawn only when its request flag is raised, which creating the feature does
  // once. Per-frame mode would redraw it for each qualifying camera frame.
  grading->m_Settings.updateMode = UpdateFeatureMode::Manual;
  asset.AddFeature(grading.Get());

  // Main-light shadows of the cameras that take them from outside: the static casters drawn into
  // a kept map when asked, the moving ones every frame over a copy of it.
  auto shadows = velk::MakeRef<Velk::Rendering::KMixDirectionShadowFeatureRender>();
  shadows->SetName("MixDirectionShadow");
  shadows->m_Settings.mix = true;
  shadows->m_Settings.UseGameShadowLayers();
  shadows->m_Settings.CopyDepthShader = Builtin("Hidden/Velk/CopyDepth");
  asset.AddFeature(shadows.Get());

  // Both land features get nothing but a name here and run on their default settings.
  auto land = velk::MakeRef<KBigWorldLandBakeRenderFeature>();
  land->SetName("BigWorldLandBake");
  asset.AddFeature(land.Get());
  auto inside = velk::MakeRef<InsideLandBaseMapRenderFeature>();
  inside->SetName("InsideLandBaseMap");
  asset.AddFeature(inside.Get());

  auto rings = velk::MakeRef<KWaterRingRenderFeature>();
  rings->SetName("WaterRing");
  int ringLayer = velk::Layers::NameToLayer(kWaterRingLayer);
  // Turns the layer index into a one-bit mask, so index 9 gives 0x200. A negative index gives an
  // empty mask, because shifting by a negative count is undefined.
  rings->m_Settings.LayerMask = ringLayer >= 0 ? 1u << ringLayer : 0u;
  asset.AddFeature(rings.Get());
  auto depth = velk::MakeRef<KWriteDepthRenderFeature>();
  depth->SetName("WriteDepth");
  asset.AddFeature(depth.Get());

  auto warFog = velk::MakeRef<KSmallWorldWarFogRenderFeature>();
  warFog->SetName("SmallWorldWarFog");
  // Each call that gets this far creates a carrier of its own, so the early return at the top also
  // keeps a repeated call on the same asset from leaving a second hidden object behind.
  warFog->m_Settings.Object = velk::Weak<velk::SceneObject>(WarFogCarrier());
  asset.AddFeature(warFog.Get());
  auto screenFog = velk::MakeRef<KFogRenderPassFeature>();
  screenFog->SetName("ScreenSpaceFog");
  screenFog->m_Settings.screenSpaceShader = Builtin("Hidden/Velk/ScreenSpaceFog");
  asset.AddFeature(screenFog.Get());
  auto fogMask = velk::MakeRef<KFogMaskRenderFeature>();
  fogMask->SetName("FogMask");
  // Both defaults are textures the engine provides, so the feature needs none from content.
  fogMask->m_Settings.defaultFogMask = velk::Ref<velk::Texture>(velk::Texture::White());
  fogMask->m_Settings.defaultShadowMap = velk::Ref<velk::Texture>(velk::Texture::FarDepth());
  asset.AddFeature(fogMask.Get());

  auto fur = velk::MakeRef<FurRenderFeature>();
  fur->SetName("Fur");
  asset.AddFeature(fur.Get());

  auto perObject = velk::MakeRef<Velk::RenderFeature::PerObjectShadowRendererFeature>();
  perObject->SetName("PerObjectShadow");
  // This feature and the resolve one take a finished material, so it is built here, where the
  // features above that need a shader are handed the shader itself.
  perObject->perObjectShadowSettings.depthMaterial =
      velk::MakeRef<velk::Material>(render_shaders::Find("Hidden/Velk/PerObjectShadowDepth"));
  asset.AddFeature(perObject.Get());
  // Appended after the depth feature, so that the asset lists the drawing of the shadow depth
  // before its resolve.
  auto resolve = velk::MakeRef<Velk::RenderFeature::PerObjectShadowResolveRendererFeature>();
  resolve->SetName("PerObjectShadowResolve");
  resolve->perObjectShadowResolveSettings.resolveMat =
      velk::MakeRef<velk::Material>(render_shaders::Find("Hidden/Velk/PerObjectShadowResolve"));
  asset.AddFeature(resolve.Get());
}

}  // namespace render_features
