// Measures the frame rate and, while the overload analysis runs, declares the game overloaded when
// the frames of consecutive seconds stay below a threshold that depends on the device's grade. A
// component of the boot object; the scripts learn of a change through events.
#pragma once

#include <cstdint>

#include "engine/base/object.h"
#include "engine/reflect/macros.h"
#include "engine/scene/component.h"

enum class VELK_REFLECT FPSState : int32_t { Normal = 0, Overload = 1 };

class GameFPS : public velk::Component {
 public:
  /// The live component, or null.
  static GameFPS* Instance() { return _instance.Get(); }

  void EnterAnalysis();
  /// Analysis off and the state back to Normal, without an event.
  void ExistAnalysis();

  float FPS() const { return _fps; }
  FPSState CurFPSSate() const { return _fpsState; }

 protected:
  void Start() override;
  void Update() override;

 private:
  void CalFPS();
  void CalCurFpsState(bool overload);

  static inline velk::Weak<GameFPS> _instance;
  float _updateInterval = 0.5f;
  float _lastInterval = 0;
  int32_t _frames = 0;
  float _fps = 0;
  FPSState _fpsState = FPSState::Normal;
  bool _isAnalysis = false;
  float _analysisDelay = 10;
  float _lastTotalFps = 0;
  float _lastAnalysisTime = 0;
  float _curDeviceOverloadFps = 30;
  int32_t _lowFpsTimes = 0;
};
