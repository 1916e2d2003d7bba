// The endless land's camera controller: the base motion over the endless map, with the scripts'
// height range and map size. Made by the endless camera helper; main thread only.
#pragma once

#include "engine/reflect/macros.h"
#include "world/scene/control/scene_camera_controller.h"

class VELK_REFLECT EndlessCameraController : public SceneCameraController {
 public:
  explicit EndlessCameraController(velk::Camera* camera);

  void FireCameraEvent() override {}
};
