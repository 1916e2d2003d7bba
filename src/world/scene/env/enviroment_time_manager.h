// Day and night of the big world. The scripts own the game clock and tell the manager which phase
// the world is in; it blends the scene's main light and the ambient colours from one phase to the
// other over a fixed time, switches the night shading keyword and swaps the sky material on
// request. A lazily created singleton that the world environment initialises, ticks and destroys;
// the lighting values come from a configuration asset whose path the scripts give.
#pragma once

#include <map>
#include <string>

#include "core/framework/manager_base.h"
#include "engine/math/color.h"
#include "engine/reflect/macros.h"
#include "engine/scene/component.h"

namespace Velk::Res {
class AssetReference;
}  // namespace Velk::Res

namespace velk {
class Material;
}  // namespace velk

enum class VELK_REFLECT TimeEnum : int32_t {
  None = -1,
  DayTime = 0,
  Night = 1,
  Max = 2,
};

/// The lighting of one phase.
struct VELK_REFLECT TimeFactor {
  /// The ambient colour.
  VELK_FIELD velk::Color EnvironmentColor;
  VELK_FIELD velk::Color MainLightColor;
  VELK_FIELD float MainLightIntensity = 0.0f;
};

/// The configuration asset of day and night.
class VELK_REFLECT ETParam : public velk::Object {
 public:
  /// The night's lighting for `Night`, the day's for everything else.
  const TimeFactor& GetTFactor(TimeEnum time) const;

  VELK_FIELD TimeFactor DayTFactor;
  VELK_FIELD TimeFactor NightTFactor;
  /// The length of a phase blend in seconds.
  VELK_FIELD float ChangeDelay = 1.0f;
};

class VELK_REFLECT EnviromentTimeManager : public ModuleManager<EnviromentTimeManager> {
 public:
  ~EnviromentTimeManager() override;

  /// Loads the parameters once and applies a phase asked for before.
  void Init();
  /// The pending jump, then one step of a running blend; nothing before Init or while paused.
  void Tick(float deltaTime) override;
  void Pause() override { _isPause = true; }
  /// Pauses and jumps to `time`; its lighting waits for the first tick after Resume.
  void Pause(TimeEnum time);
  void Resume() override { _isPause = false; }
  void Resume(TimeEnum time);

  /// Asks for a phase: starts or redirects a blend.
  void UpdateEnviroment(TimeEnum nextTime);
  /// Shows the phase whole at the next tick, without a blend.
  void SetEnviroment(TimeEnum time);
  /// Applies the phase's lighting now, leaving the phase state alone.
  void SetStaticEnviroment(TimeEnum time);
  void Reset(TimeEnum time) { SetEnviroment(time); }
  TimeEnum GetCurTime() const { return _curTime; }
  /// Sets the sky material from a resource path, or clears it with an empty one.
  void SetEnvSkyboxMat(const std::string& matPath);

  VELK_NATIVE bool IsChanging() const { return _isChanging; }
  /// For tests and tools: the parameters to use instead of loading them.
  VELK_NATIVE void SetParam(velk::Ref<ETParam> param) { _param = std::move(param); }

  /// The environment's end: references and the lighting table go; the phase state stays with the
  /// singleton, which lives on.
  void Destroy() override;

 private:
  friend class ManagerBase<EnviromentTimeManager>;
  EnviromentTimeManager();

  void LoadParam();
  void SetEnvironmentOnce(TimeEnum time);
  void ApplyTimeFactor(const TimeFactor& factor);
  void ApplyLighting(velk::Color mainColor, velk::Color environmentColor, float strength);
  void LerpEnviroment(TimeEnum src, TimeEnum dst, float lerp);
  void EnvChangeBagen();
  static void SetNightKeyword(bool night);

  TimeEnum _curTime = TimeEnum::None;
  TimeEnum _nextTime = TimeEnum::None;
  float _changeDelay = 1.0f;
  float _lastDeltaTime = 0.0f;
  bool _isChanging = false;
  std::map<TimeEnum, TimeFactor> _timeFactorDic;
  bool _inital = false;
  bool _isPause = false;
  bool _isDelaySetOnce = false;
  velk::Ref<ETParam> _param;
  velk::Ref<Velk::Res::AssetReference> _ar;
  velk::Ref<Velk::Res::AssetReference> _skyboxMatAr;
  velk::Ref<velk::Material> _skyboxMat;
};

/// A scene marker of the environment; it has no state and does nothing.
class VELK_REFLECT EnvironmentTimeCtrl : public velk::Component {};
