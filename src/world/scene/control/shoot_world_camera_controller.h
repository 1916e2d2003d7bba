// A camera controller without motion for the shooting world, whose own camera code moves its
// camera.
#pragma once

#include "engine/reflect/macros.h"
#include "world/scene/control/scene_camera_controller.h"

class VELK_REFLECT ShootWorldCameraController : public SceneCameraController {
 public:
  explicit ShootWorldCameraController(velk::Camera* camera);

  bool MoveCamera(float) override { return true; }
  void UpdateCameraParams() override {}
};
