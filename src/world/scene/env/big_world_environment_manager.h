// The big world's environment: one module that runs its clouds, rain, weather and day and night,
// and two scene components, a light animation over a chain of colour segments and the cloud
// settings that the scripts read. The big-world scene registers the module and ends it with the
// world.
#pragma once

#include <string>
#include <vector>

#include "core/framework/manager_base.h"
#include "engine/math/animation_curve.h"
#include "engine/math/color.h"
#include "engine/reflect/macros.h"
#include "engine/scene/component.h"

namespace velk {
class Light;
}  // namespace velk

class VELK_REFLECT BigWorldEnvironmentManager : public ModuleManager<BigWorldEnvironmentManager> {
 public:
  /// Clouds, rain, day and night, and the weather above the normal quality level.
  void Init();
  void Tick(float deltaTime) override;

 protected:
  /// Rain, clouds and day and night end; the weather carries over to the next big world.
  void Destroy() override;

 private:
  friend class ManagerBase<BigWorldEnvironmentManager>;
  BigWorldEnvironmentManager() = default;
};

/// One segment of a light animation.
struct VELK_REFLECT ColorLerpData {
  VELK_FIELD velk::Color LightColorFrom;
  VELK_FIELD velk::Color LightColorTo;
  VELK_FIELD velk::Color AmbientColorFrom;
  VELK_FIELD velk::Color AmbientColorTo;
  VELK_FIELD float LightIntensityFrom = 0.0f;
  VELK_FIELD float LightIntensityTo = 0.0f;
  /// Seconds.
  VELK_FIELD float Length = 0.0f;
  VELK_FIELD velk::AnimationCurve AnimCurve;

  /// Adds the keys (0, 0) and (1, 1) to the curve, beside those it has.
  void InitAnimCurve();
};

enum class VELK_REFLECT PlayType : int32_t { None = 0, Forward = 1, Backward = 2 };

/// Plays a chain of light and ambient colour segments on the light of its object, forward or
/// backward; started by the scene's content.
class VELK_REFLECT BigWorldLightCtrl : public velk::Component {
 public:
  void Play();
  void PlayBack();
  /// Gives every segment's curve the keys (0, 0) and (1, 1) (`ColorLerpData::InitAnimCurve`).
  void Make();
  VELK_NATIVE bool IsPlaying() const { return _isPlaying; }

  VELK_FIELD std::vector<ColorLerpData> CLDatas;
  VELK_FIELD velk::Weak<velk::Light> MainLight;

 protected:
  void Start() override;
  void Update() override;

 private:
  void UpdateLerpIdx(float time);
  void UpdateWorldLightColor();

  bool _isPlaying = false;
  float _lastTime = 0.0f;
  PlayType _playTpe = PlayType::None;
  int _lerpIdx = 0;
  float _passTotalClipLength = 0.0f;
};

/// Two cloud settings kept for the scripts.
class VELK_REFLECT BigWorldCloudCtrl : public velk::Component {
 public:
  VELK_FIELD float Delay = 1.0f;
  VELK_FIELD std::string Path = "Models/Textures/e_wenli_11";
};
