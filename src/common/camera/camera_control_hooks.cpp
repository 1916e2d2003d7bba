/*
 * Keeps the one shared hook table, built on first call.
 */
#include "common/camera/camera_control_hooks.h"

CameraControlHooks& CameraControl() {
  static CameraControlHooks hooks;
  return hooks;
}
