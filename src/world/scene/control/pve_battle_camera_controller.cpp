/*
 * Fixes the base motion's limits for a level map at construction; the motion itself is the base
 * class's.
 */
#include "world/scene/control/pve_battle_camera_controller.h"

#include "core/utility/game_utility.h"
#include "world/scene/control/camera_script.h"

PVEBattleCameraController::PVEBattleCameraController(velk::Camera* camera)
    : SceneCameraController(camera) {
  ApplyModeRanges({.springLength = 8.0f,
                   .fov = {8.0f, 30.0f},
                   .height = camera_script::Vector2Of("GlobalConfig.GetPvpCameraHeightArea"),
                   .scaleSpeed = {0.01f, 0.4f}});
  const velk::Vector2 size = camera_script::Vector2Of("GlobalConfig.LevelMapWorldSize");
  const velk::Vector2 bound = camera_script::Vector2Of("GlobalConfig.LevelMapWorldBound");
  const velk::Vector2 inner = size - bound * 2.0f;
  // The map is taken to start at the origin, so the area's corner equals the bound: size 100 and
  // bound 10 give 10 to 90.
  _viewArea = velk::Rect(size * 0.5f - inner * 0.5f, inner);
  GameUtility::UpdateScreenCenterToTerrainPos(camera);
}
