// The guide map's camera controller: no touch motion; the scripts orbit the camera and move it
// with scripted tweens, and each step hands the moving camera to the helper's view computation.
// Made by the guide map camera helper; main thread only.
#pragma once

#include "engine/reflect/macros.h"
#include "world/scene/control/scene_camera_controller.h"

class VELK_REFLECT GuideWorldCameraController : public SceneCameraController {
 public:
  explicit GuideWorldCameraController(velk::Camera* camera);

  bool MoveCamera(float deltaTime) override;
  /// Turns the camera by `angle` degrees about `axis` through `center` over `duration` seconds.
  void SetCameraRotateAround(velk::Vector3 center, velk::Vector3 axis, float angle, float duration,
                             MoveCallback finishCb);

  VELK_FIELD bool useHeightFrame = false;
};
