// The city editor's camera controller: the base motion in a small fixed area and height range.
// Made by the city editor camera helper; main thread only.
#pragma once

#include "engine/reflect/macros.h"
#include "world/scene/control/scene_camera_controller.h"

class VELK_REFLECT EditorCityCameraController : public SceneCameraController {
 public:
  explicit EditorCityCameraController(velk::Camera* camera);
};
