// The card game's camera controller: no motion of its own, answering every step so that its
// input keeps ticking it; the scripts give it the team's centre and the camera's height range.
// Made by the card camera helper; main thread only.
#pragma once

#include "engine/reflect/macros.h"
#include "world/scene/control/scene_camera_controller.h"

class VELK_REFLECT CardCameraController : public SceneCameraController {
 public:
  explicit CardCameraController(velk::Camera* camera);

  /// False while locked, else true without moving.
  bool MoveCamera(float deltaTime) override;
  void UpdateCameraParams() override {}

  void SetCardCamParam(velk::Vector3 centerPos, velk::Vector3 camPos, float minHeight,
                       float maxHeight, float scaleSpeed);
  /// The card motion step's hook; nothing moves here.
  void TapMoveCamera() {}

  VELK_FIELD velk::Vector3 teamCenterPos;

 protected:
  bool _initScale = false;
  float _scaleSpeed = 1.0f;
};
