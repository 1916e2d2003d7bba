/*
 * Sets up the card mode's ranges and stores the scaling line that the scripts supply, leaving the
 * camera where it is on each motion step.
 */
#include "world/scene/control/card_camera_controller.h"

#include "core/utility/game_utility.h"

CardCameraController::CardCameraController(velk::Camera* camera) : SceneCameraController(camera) {
  ApplyModeRanges({.springLength = 8.0f,
                   .fov = {8.0f, 30.0f},
                   .height = {5.0f, 10.0f},
                   .scaleSpeed = {0.01f, 0.4f}});
  GameUtility::UpdateScreenCenterToTerrainPos(camera);
}

bool CardCameraController::MoveCamera(float) {
  if (LockCamPos) return false;
  TapMoveCamera();
  return true;
}

void CardCameraController::SetCardCamParam(velk::Vector3 centerPos, velk::Vector3 camPos,
                                           float minHeight, float maxHeight, float scaleSpeed) {
  MinCameraHeight = minHeight;
  MaxCameraHeight = maxHeight;
  teamCenterPos = centerPos;
  _scaleSpeed = scaleSpeed;
  _scaleBeginPoint = camPos;
  _scaleEndPoint = centerPos;
  // Unit direction from the camera towards the team: camPos (0, 10, 0) and centre (0, 4, 0) give
  // (0, -1, 0).
  _scaleDir = (centerPos - camPos).Normalized();
}
