// What lower folders ask of a camera mode's controller (`SceneCameraController`), which builds on
// the world: a skill's show shakes the current camera. The controllers install the answer from
// their own source file, so that it is in place wherever a controller can exist; a request on an
// entry left empty does nothing. Main thread only.
#pragma once

#include <functional>

#include "engine/base/delegate.h"

class SceneCameraController;

struct CameraControlHooks {
  /// Shakes the controller's camera for `duration` seconds; `finish` runs when the shake ends.
  std::function<void(SceneCameraController* controller, float duration, float strength, int vibrato,
                     velk::Delegate<void()> finish)>
      shakeCamera;

  void ShakeCamera(SceneCameraController* controller, float duration, float strength, int vibrato,
                   velk::Delegate<void()> finish) const {
    if (shakeCamera) shakeCamera(controller, duration, strength, vibrato, std::move(finish));
  }
};

CameraControlHooks& CameraControl();
