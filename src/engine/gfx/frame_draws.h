// Draws queued for the current frame by `Graphics::DrawMesh...`: every camera of the frame draws
// them, and the pipeline puts them aside when the frame ends. A draw put aside keeps the room of
// its lists, and the next frame's draws refill those, so a frame that queues what the last one did
// allocates nothing.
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
/// A new draw at the end of `FrameDraws()`, refilling one put aside by an earlier frame when there
/// is one: its lists are empty but keep their room, its block still holds the last values, and
/// its other fields are the defaults. The reference holds until the next draw is queued.
QueuedDraw& NextFrameDraw();
/// Ends the frame's draws: they let go of what they reference and are put aside, in order, for
/// the next frame's draws to refill.
void RecycleFrameDraws();
/// The temporary targets that command buffers took by name id; the pipeline gives back what is
/// left after each camera.
void ReleaseNamedTemporaries();

}  // namespace velk
