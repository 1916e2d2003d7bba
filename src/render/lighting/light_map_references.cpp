/*
 * Copies one scene's baked lighting into the engine's global settings and takes it out again with
 * the last such scene. Start installs everything, then registers the component in the process-wide
 * list and keeps the key it gets. OnDestroy hands that key back and clears lightmaps, probes and
 * fog only once the list is empty. The settings are shared, so with several scenes loaded the one
 * started last decides them.
 */
#include "render/lighting/light_map_references.h"

#include <algorithm>

#include "common/hooks/shoot_scene_hooks.h"
#include "core/logging/logger.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/renderer.h"
#include "render/feature/i_manual_update.h"
#include "render/pipeline/render_quality_hooks.h"
#include "render/shadow/per_object_shadow_job_manager.h"

void MeshRendererLightmapData::SetLightmapData() {
  velk::MeshRenderer* renderer = meshRenderer.Get();
  if (!renderer) {
    SetEnabled(false);
    return;
  }
  renderer->SetLightmapIndex(LightmapIndex);
  renderer->SetLightmapScaleOffset(LightmapScaleOffset);
}

void LightMapReferences::Start() {
  // Without textures nothing is installed or registered, and `_started` stays false, so OnDestroy
  // leaves the global state alone.
  if (textures.empty()) return;
  velk::LightmapSettings::lightmaps = textures;
  velk::LightmapSettings::lightProbes = lightProbes;
  for (MeshRendererLightmapData* data :
       GetSceneObject()->GetComponentsInChildren<MeshRendererLightmapData>(false))
    data->SetLightmapData();
  SetAmbientColor();
  SetFog();
  PerObjectShadowJobManager::Instance()->SetShadowColor({0, 0, 0, 0.5f});
  const RenderQualityHooks& quality = RenderQuality();
  const std::optional<int32_t> level =
      quality.qualityLevel ? quality.qualityLevel(false) : std::nullopt;
  // Level 0 forces the water off whatever the scene asks; level 1 and up, or no known level, keep
  // the scene's choice.
  if (level && *level < 1) activeWater = false;
  SetWaterSetting(activeWater);
  _keyInLightMapList = LightMapList::Instance()->AddLightMap(this);
  _started = true;
}

void LightMapReferences::OnDestroy() {
  if (!_started) return;
  LightMapList* list = LightMapList::Instance();
  list->RemoveLightMap(_keyInLightMapList);
  if (!list->IsMapListEmpty()) return;
  velk::LightmapSettings::lightmaps.clear();
  velk::LightmapSettings::lightProbes.Reset();
  velk::RenderSettings::fog = false;
}

void LightMapReferences::SetAmbientColor() {
  velk::RenderSettings::ambientMode = ambientMode;
  velk::RenderSettings::ambientGroundColor = groundColor;
  velk::RenderSettings::ambientEquatorColor = equatorColor;
  velk::RenderSettings::ambientSkyColor = skyColor;
  velk::RenderSettings::SetAmbientLight(ambientLight);
}

void LightMapReferences::SetFog() {
  velk::RenderSettings::fog = fog;
  velk::RenderSettings::fogColor = fogColor;
  velk::RenderSettings::fogMode = fogMode;
  velk::RenderSettings::fogStartDistance = fogStartDistance;
  velk::RenderSettings::fogEndDistance = fogEndDistance;
  velk::RenderSettings::fogDensity = fogDensity;
}

void LightMapReferences::SetWaterSetting(bool active) {
  ShootSceneHooks& shooting = ShootHooks();
  if (shooting.setActiveWater) shooting.setActiveWater(active);
  // The main camera stands in only when no hook is installed; a hook that returns null leaves the
  // mask untouched.
  velk::Camera* camera =
      shooting.shootMainCamera ? shooting.shootMainCamera() : velk::Camera::Main();
  if (!camera) return;
  constexpr int kWater = static_cast<int>(EnumFeatureMask::WaterActive);
  int& mask = camera->Settings().featureMask;
  mask = active ? (mask | kWater) : (mask & ~kWater);
}

LightMapList* LightMapList::Instance() {
  static LightMapList list;
  return &list;
}

int32_t LightMapList::AddLightMap(LightMapReferences* references) {
  // Counted up before use, so the first key is 1 and a component's initial 0 matches no entry.
  _lightKey += 1;
  _lightMapList.emplace_back(_lightKey, velk::Weak<LightMapReferences>(references));
  return _lightKey;
}

void LightMapList::RemoveLightMap(int32_t key) {
  auto at = std::find_if(_lightMapList.begin(), _lightMapList.end(),
                         [key](const auto& entry) { return entry.first == key; });
  // An unknown key, such as one already removed, is logged and the list stays as it is.
  if (at == _lightMapList.end()) {
    Logger::LogError("移除了一个没有缓存的LightMapReferences key: " + std::to_string(key));
    return;
  }
  _lightMapList.erase(at);
}
