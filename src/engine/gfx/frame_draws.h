// Draws queued for the current frame by `Graphics::DrawMesh...`: every camera of the frame draws
// them, and the pipeline forgets them when the frame ends.
#pragma once

#include <vector>

#include "engine/gfx/graphics_buffer.h"
#include "engine/gfx/material.h"
#include "engine/gfx/mesh.h"
#include "engine/gfx/property_sheet.h"

namespace velk {

struct QueuedDraw {
  Ref<Mesh> mesh;
  int subMesh = 0;
  Ref<Material> material;
  std::vector<Matrix4x4> matrices;
  PropertySheet block;
  bool castShadows = true;
  bool receiveShadows = true;
  int layer = 0;
  Ref<GraphicsBuffer> arguments;
  int argumentsOffset = 0;
};

std::vector<QueuedDraw>& FrameDraws();
/// The temporary targets that command buffers took by name id; the pipeline gives back what is
/// left after each camera.
void ReleaseNamedTemporaries();

}  // namespace velk
