// The baked lighting of a shooting level's scene: placed on the scene's root, it installs the
// scene's lightmaps, ambient light and fog, tells each renderer its lightmap slot, switches the
// water rings of the level's camera, and counts the loaded lightmapped scenes so that the global
// state is cleared when the last one goes.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/base/object.h"
#include "engine/gfx/light.h"
#include "engine/math/color.h"
#include "engine/math/vector4.h"
#include "engine/reflect/macros.h"
#include "engine/scene/component.h"

namespace velk {
class MeshRenderer;
class Texture;
}  // namespace velk

/// A renderer's place in the scene's lightmaps.
class VELK_REFLECT MeshRendererLightmapData : public velk::Component {
 public:
  VELK_FIELD velk::Weak<velk::MeshRenderer> meshRenderer;
  VELK_FIELD int32_t LightmapIndex = -1;
  VELK_FIELD velk::Vector4 LightmapScaleOffset{1, 1, 0, 0};

  /// Gives the renderer its lightmap slot; without a renderer the component disables itself.
  void SetLightmapData();
};

class VELK_REFLECT LightMapReferences : public velk::Component {
 public:
  VELK_FIELD std::vector<velk::Ref<velk::Texture>> textures;
  VELK_FIELD velk::Ref<velk::Object> lightProbes;
  VELK_FIELD velk::Color groundColor;
  VELK_FIELD velk::Color equatorColor;
  VELK_FIELD velk::Color skyColor;
  VELK_FIELD velk::AmbientMode ambientMode = velk::AmbientMode::Trilight;
  VELK_FIELD velk::Color ambientLight;
  VELK_FIELD bool fog = false;
  VELK_FIELD velk::Color fogColor;
  VELK_FIELD velk::FogMode fogMode = velk::FogMode::Linear;
  VELK_FIELD float fogStartDistance = 0.0f;
  VELK_FIELD float fogEndDistance = 300.0f;
  VELK_FIELD float fogDensity = 0.01f;
  VELK_FIELD velk::Weak<velk::Light> mainLight;
  VELK_FIELD bool activeWater = false;

  void SetAmbientColor();
  void SetFog();
  /// Remembers whether the level's water is on and switches the level camera's water rings.
  void SetWaterSetting(bool activeWater);
  int32_t KeyInLightMapList() const { return _keyInLightMapList; }

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  int32_t _keyInLightMapList = 0;
  bool _started = false;
};

/// The loaded lightmapped scenes by key; keys start at 1 and are never reused.
class LightMapList {
 public:
  static LightMapList* Instance();

  int32_t AddLightMap(LightMapReferences* references);
  void RemoveLightMap(int32_t key);
  bool IsMapListEmpty() const { return _lightMapList.empty(); }

 private:
  std::vector<std::pair<int32_t, velk::Weak<LightMapReferences>>> _lightMapList;
  int32_t _lightKey = 0;
};
