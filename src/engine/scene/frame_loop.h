// The frame of the scene layer: the frame clock, scene loads, component starts, fixed steps,
// update, late update, GUI and the frame-end flush of destroyed objects, each callback in its own
// guard. The application shell calls `Tick` once per displayed frame; other engine layers
// (animation, canvases, drawing, routines) hang their work on the phase hooks.
#pragma once

#include <cstdint>

#include "engine/base/delegate.h"
#include "engine/reflect/macros.h"

namespace velk {

/// Where a hook runs within the frame.
enum class FramePhase : uint8_t {
  /// After scene loads and starts, before the fixed steps and `Update`.
  BeforeUpdate,
  /// After `Update`, before `LateUpdate` (animation).
  AfterUpdate,
  /// After `LateUpdate` (canvas rebuilds, drawing).
  AfterLateUpdate,
  /// After `OnGui`, before destroyed objects are flushed (routines waiting for the frame's end).
  EndOfFrame,
};

/// Keeps an application loop to a frame rate: after each frame, how long to wait for the next.
/// A loop that has fallen behind goes on at once and counts again from there.
class FramePacer {
 public:
  /// Seconds to wait at `now` (seconds on any steady clock) to keep `rate` frames a second;
  /// 0 when the rate is 0 or less.
  double WaitSeconds(double now, int rate);

 private:
  double _next = 0.0;
  bool _started = false;
};

class VELK_REFLECT FrameLoop {
 public:
  /// At most this many fixed steps run in one frame; the rest of a long frame is dropped.
  static constexpr int kMaxFixedStepsPerFrame = 8;

  /// Runs one frame: advances the frame clock (`Time::BeginFrame`), then the phases above. Main
  /// thread; throws `StateError` when called from inside a frame.
  static void Tick();

  /// The scaled step of `FixedUpdate` (0.02 s unless changed).
  static float FixedDeltaTime();
  /// Throws `ArgumentError` unless the step is above 0.
  static void SetFixedDeltaTime(float step);
  /// True from the first frame on.
  static bool IsPlaying();

  /// The frame rate that the application loop keeps to while the display does not pace it;
  /// -1 (the start value) runs as fast as the display allows.
  static void SetTargetFrameRate(int rate);
  static int TargetFrameRate();
  /// Display refreshes that each frame waits for; 0 leaves the pace to the target frame rate.
  static void SetVSyncCount(int count);
  static int VSyncCount();

  /// The hooks of a phase; each hook runs in its own guard.
  VELK_NATIVE static MulticastDelegate<void()>& Hook(FramePhase phase);

  /// Passes the application's pause or resume to every enabled, active component.
  static void SendAppPause(bool paused);
  /// Passes the application's quit to every enabled, active component.
  static void SendAppQuit();
  /// Passes a low-memory warning to every enabled, active component, then to `LowMemory`.
  static void SendLowMemory();
  /// Listeners of the low-memory warning that are no components.
  VELK_NATIVE static MulticastDelegate<void()>& LowMemory();
};

}  // namespace velk
