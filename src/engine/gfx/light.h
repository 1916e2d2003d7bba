// Lights and the scene-wide light, ambient and fog settings. The brightest enabled directional
// light (or `RenderSettings::sun`) is the main light that the forward pipeline shades and shadows
// with; its scene object owns it.
#pragma once

#include <vector>

#include "engine/gfx/material.h"
#include "engine/math/color.h"
#include "engine/reflect/macros.h"
#include "engine/scene/component.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace velk {

enum class LightType : uint8_t { Spot = 0, Directional = 1, Point = 2 };
enum class LightShadows : uint8_t { None = 0, Hard = 1, Soft = 2 };
enum class LightRenderMode : uint8_t { Auto = 0, ForcePixel = 1, ForceVertex = 2 };

class VELK_REFLECT Light : public Component {
 public:
  VELK_FIELD LightType type = LightType::Directional;
  VELK_FIELD Color color = Color::White();
  VELK_FIELD float intensity = 1.0f;
  /// Reach of a point or spot light (spot lights shade as point lights).
  VELK_FIELD float range = 10.0f;
  VELK_FIELD LightShadows shadows = LightShadows::None;
  VELK_FIELD float shadowStrength = 1.0f;
  /// World-unit offsets along the light and along the normal when casting.
  VELK_FIELD float shadowBias = 0.05f;
  VELK_FIELD float shadowNormalBias = 0.4f;
  /// The casters drawn into this light's shadows: renderers whose rendering-layer mask meets it.
  VELK_FIELD uint32_t renderingLayerMask = 0xFFFFFFFFu;
  VELK_FIELD uint32_t cullingMask = 0xFFFFFFFFu;
  VELK_FIELD LightRenderMode renderMode = LightRenderMode::Auto;

  /// The direction the light shines in (its forward axis).
  Vector3 Direction() const;
  static std::vector<Light*> ActiveLights();
  /// The same into `out` (emptied first), which a caller reuses from frame to frame.
  VELK_NATIVE static void CollectActiveLights(std::vector<Light*>& out);
  /// `RenderSettings::sun` when set and active, else the brightest directional light.
  static Light* MainLight();

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

enum class VELK_REFLECT FogMode : uint8_t { Linear = 1, Exponential = 2, ExponentialSquared = 3 };
enum class VELK_REFLECT AmbientMode : uint8_t { Skybox = 0, Trilight = 1, Flat = 3 };

/// Scene-wide lighting and fog. Values persist until changed.
struct VELK_REFLECT RenderSettings {
  static inline bool fog = false;
  static inline FogMode fogMode = FogMode::ExponentialSquared;
  static inline Color fogColor{0.5f, 0.5f, 0.5f, 1.0f};
  static inline float fogDensity = 0.01f;
  static inline float fogStartDistance = 0.0f;
  static inline float fogEndDistance = 300.0f;
  static inline AmbientMode ambientMode = AmbientMode::Trilight;
  static inline Color ambientSkyColor{0.21f, 0.23f, 0.26f, 1.0f};
  static inline Color ambientEquatorColor{0.11f, 0.13f, 0.13f, 1.0f};
  static inline Color ambientGroundColor{0.05f, 0.04f, 0.03f, 1.0f};
  static inline float ambientIntensity = 1.0f;
  static inline Ref<Material> skybox;
  static inline Weak<Light> sun;

  /// The flat ambient colour (the sky colour).
  static Color AmbientLight() { return ambientSkyColor; }
  static void SetAmbientLight(Color color) { ambientSkyColor = color; }
};

}  // namespace velk
