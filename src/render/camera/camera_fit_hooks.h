// What the cameras of the rendering ask of the UI kit's screen fitting, which builds on them: a
// camera that becomes a base of the UI, or the camera of a new pipeline, is fitted to the design
// aspect when the fitting is switched on. The UI kit installs the answer with its screen fitting;
// until then the request does nothing. Main thread only.
#pragma once

#include <functional>

namespace velk {
class SceneObject;
}  // namespace velk

struct CameraFitHooks {
  /// Gives the camera's object the screen-fitting component, when the fitting is on and the
  /// object has none.
  std::function<void(velk::SceneObject* cameraObject)> fitCamera;

  void FitCamera(velk::SceneObject* cameraObject) const {
    if (fitCamera) fitCamera(cameraObject);
  }
};

CameraFitHooks& CameraFit();
