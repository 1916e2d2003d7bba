// Makes its camera a base camera, with the UI camera stacked on it, while it is enabled: the
// camera of an additive scene shown over the world, or the world camera itself. It follows the
// additive-scene camera visibility messages unless it sits on the world camera, and the world
// camera controllers switch it off and on around their previews.
#pragma once

#include "engine/base/object.h"
#include "engine/reflect/macros.h"
#include "engine/scene/component.h"

class IMessage;

namespace velk {
class Camera;
}  // namespace velk

class VELK_REFLECT OverMaskUICamera : public velk::Component {
 public:
  /// Set in the scene: the component is on the world camera.
  VELK_FIELD bool bigWorldCamera = false;

  /// Registers the camera as a base camera.
  void InitCamera();
  /// Takes the camera out of the base cameras.
  void DisableCamera();
  void SetCameraVisible(IMessage* message);

 protected:
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  velk::Weak<velk::Camera> _curCamera;
};
