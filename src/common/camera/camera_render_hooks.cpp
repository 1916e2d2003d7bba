/*
 * Holds the program's single hook table, constructed on the first call.
 */
#include "common/camera/camera_render_hooks.h"

CameraRenderHooks& CameraRender() {
  static CameraRenderHooks hooks;
  return hooks;
}
