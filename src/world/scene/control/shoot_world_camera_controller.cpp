/*
 * Only hands the camera to the base controller; both overrides are inline.
 */
#include "world/scene/control/shoot_world_camera_controller.h"

ShootWorldCameraController::ShootWorldCameraController(velk::Camera* camera)
    : SceneCameraController(camera) {}
