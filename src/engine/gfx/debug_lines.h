// Lines for debugging, drawn by every camera of the frame in which they were asked for.
#pragma once

#include "engine/math/color.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"

namespace velk {

class VELK_REFLECT DebugLines {
 public:
  /// A line in world space, shown for this frame only.
  static void DrawLine(Vector3 from, Vector3 to, Color color = Color::White());
  static void DrawRay(Vector3 origin, Vector3 direction, Color color = Color::White()) {
    DrawLine(origin, origin + direction, color);
  }
  /// Lines waiting for the next frame.
  static int PendingCount();
  /// Hands the pending lines to the frame's draws (the pipeline calls it when a frame starts).
  VELK_NATIVE static void SubmitForFrame();
};

}  // namespace velk
