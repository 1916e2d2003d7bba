/*
 * Configures the base controller entirely at construction: ranges first, then the fixed view area,
 * and last the screen-centre update for the camera.
 */
#include "world/scene/control/editor_city_camera_controller.h"

#include "core/utility/game_utility.h"

EditorCityCameraController::EditorCityCameraController(velk::Camera* camera)
    : SceneCameraController(camera) {
  ApplyModeRanges({.springLength = 1.0f,
                   .fov = {8.0f, 12.0f},
                   .height = {8.0f, 12.0f},
                   .scaleSpeed = {0.01f, 0.4f}});
  _viewArea = velk::Rect(0.0f, -0.5f, 3.0f, 4.0f);
  GameUtility::UpdateScreenCenterToTerrainPos(camera);
}
