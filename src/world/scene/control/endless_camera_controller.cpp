/*
 * Fixes the base motion's limits for the endless map once, at construction, and leaves the motion
 * steps to the base class.
 */
#include "world/scene/control/endless_camera_controller.h"

#include "core/utility/game_utility.h"
#include "world/scene/control/camera_script.h"

EndlessCameraController::EndlessCameraController(velk::Camera* camera)
    : SceneCameraController(camera) {
  ApplyModeRanges({.springLength = 1.0f,
                   .fov = {8.0f, 30.0f},
                   .height = camera_script::Vector2Of("GlobalConfig.GetEndlessHeightArea"),
                   .scaleSpeed = {0.01f, 0.4f}});
  const velk::Vector2 size = camera_script::Vector2Of("GlobalConfig.EndlessMapWorldSize");
  const velk::Vector2 bound = camera_script::Vector2Of("GlobalConfig.EndlessMapWorldBound");
  const velk::Vector2 centre = camera_script::Vector2Of("GlobalConfig.EndlessMapCenter");
  // The bound comes off both sides: size 100 and bound 10 leave an area 80 wide that starts 40
  // before the centre.
  const velk::Vector2 inner = size - bound * 2.0f;
  _viewArea = velk::Rect(centre - inner * 0.5f, inner);
  GameUtility::UpdateScreenCenterToTerrainPos(camera);
}
