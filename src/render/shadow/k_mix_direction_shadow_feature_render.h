// The steering state of the mixed direction shadow: which cameras it serves, whether main-light
// shadows and the dynamic pass are on, and when the static shadow map must be drawn again. The
// shadow managers, camera helpers and quality settings write it; the feature reads it each frame.
#pragma once

#include "engine/base/object.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/light.h"
#include "engine/math/vector4.h"
#include "engine/reflect/macros.h"
#include "render/feature/i_manual_update.h"

namespace Velk::Rendering {

class VELK_REFLECT KMixDirectionShadowParams : public IManualUpdate {
 public:
  VELK_FIELD velk::Weak<velk::Camera> mainCamera;
  VELK_FIELD velk::Weak<velk::Camera> shadowCamera;
  VELK_FIELD velk::Weak<velk::Light> DynamicLight;
  VELK_FIELD velk::Weak<velk::Light> MainLight;
  VELK_FIELD bool mix = true;
  VELK_FIELD velk::Vector4 _ShadowmapSize;
  VELK_FIELD velk::Vector4 _ShadowParams;
  VELK_FIELD velk::Vector4 _ShadowOffset0;
  VELK_FIELD velk::Vector4 _ShadowOffset1;
  VELK_FIELD velk::Vector4 _ShadowOffset2;
  VELK_FIELD velk::Vector4 _ShadowOffset3;
  VELK_FIELD velk::Vector4 lightDirection;
  VELK_FIELD velk::Vector4 shadowBias;
  VELK_FIELD bool SupportsBoxFilterForShadows = true;
  VELK_FIELD bool UpdateAll = true;
  VELK_FIELD bool supportsMainLightShadows = true;
  VELK_FIELD bool supportsSoftShadows = true;
  VELK_FIELD bool UseConfigDynamicPass = true;
  VELK_FIELD bool useScreenSpaceShadow = false;
  VELK_FIELD bool updateBaseMap = false;
  VELK_FIELD int renderID = 1;

  /// Wanted (real-time mode), and always on in the home scene.
  VELK_PROPERTY bool GetEnableDynamicPass() const { return _enableDynamicPass || _isHomeShadow; }
  VELK_PROPERTY void SetEnableDynamicPass(bool value) { _enableDynamicPass = value; }
  /// Allowed by the quality setting, and always on in the home scene.
  VELK_PROPERTY bool GetConfigDynamicPass() const { return _configDynamicPass || _isHomeShadow; }
  VELK_PROPERTY void SetConfigDynamicPass(bool value) { _configDynamicPass = value; }
  /// Engine time until which the static map is drawn every frame. Setting asks for `value`
  /// seconds from now; a shorter request never shortens a longer one.
  VELK_PROPERTY float GetUpdateDuration() const { return _updateDuration; }
  VELK_PROPERTY void SetUpdateDuration(float value);
  VELK_PROPERTY bool GetIsHomeShadow() const { return _isHomeShadow; }
  VELK_PROPERTY void SetIsHomeShadow(bool value) { _isHomeShadow = value; }
  VELK_PROPERTY bool GetConfigDynamicPassIsOff() const { return __ConfigDynamicPassIsOff; }
  VELK_PROPERTY void SetConfigDynamicPassIsOff(bool value) { __ConfigDynamicPassIsOff = value; }

  bool Mix() const { return mix && MainLight && DynamicLight; }
  /// The dynamic pass is configured and honoured.
  bool VailidDynamicPass() const {
    return (__ConfigDynamicPassIsOff || GetConfigDynamicPass()) && UseConfigDynamicPass;
  }
  int NewID() { return renderID++; }
  void Clear() override;

 private:
  bool _enableDynamicPass = true;
  bool _configDynamicPass = false;
  float _updateDuration = 0.0f;
  bool _isHomeShadow = false;
  bool __ConfigDynamicPassIsOff = false;
};

class VELK_REFLECT KMixDirectionShadowFeatureRender {
 public:
  /// The one parameter object of the feature type, made on first use and kept for the process.
  VELK_PROPERTY static KMixDirectionShadowParams* K_Params();
};

}  // namespace Velk::Rendering
