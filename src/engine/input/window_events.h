// Pumps the window system's events once a frame: fingers, mouse, wheel and keys go to `Input`; a
// resize reaches the graphics device and `Screen`; losing focus or being minimised pauses the
// application and coming back resumes it; the low-memory warning and the request to close reach the
// frame loop and the device. Without a window (offscreen or null drawing) it does nothing.
#pragma once

#include "engine/reflect/macros.h"

namespace velk {

class WindowEvents {
 public:
  /// Handles every queued window event. Main thread; call once before `FrameLoop::Tick`.
  static void Pump();
  /// True while the application is paused by the window (minimised, or focus lost unless it runs
  /// in the background).
  static bool Paused();
  /// Keeps the screen from dimming or sleeping while the game runs.
  static void KeepScreenOn(bool on);
  /// With true, losing the focus no longer pauses the application; minimising still does.
  static void SetRunInBackground(bool run);
};

}  // namespace velk
