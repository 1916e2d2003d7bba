// The level battles' camera controller: the base motion over a level map, with the scripts'
// height range and map size. Made by the level battle camera helper; main thread only.
#pragma once

#include "engine/reflect/macros.h"
#include "world/scene/control/scene_camera_controller.h"

class VELK_REFLECT PVEBattleCameraController : public SceneCameraController {
 public:
  explicit PVEBattleCameraController(velk::Camera* camera);
};
