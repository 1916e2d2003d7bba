/*
 * Keeps the one hook table, constructed empty on the first call.
 */
#include "render/pipeline/render_quality_hooks.h"

RenderQualityHooks& RenderQuality() {
  static RenderQualityHooks hooks;
  return hooks;
}
