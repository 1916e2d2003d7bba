/*
 * Holds the one shared hook table, created on first use.
 */
#include "render/camera/camera_fit_hooks.h"

CameraFitHooks& CameraFit() {
  static CameraFitHooks hooks;
  return hooks;
}
