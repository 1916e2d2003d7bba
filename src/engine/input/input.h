// The per-frame touch list, the game's only pointer input. Raw events (window events, real fingers,
// the mouse as finger 0, the wheel as a two-finger pinch unless the interface under the mouse takes
// it, and touches that tests and the drive inject) queue up between frames; `BeginFrame` turns
// them into this frame's list. A finger never begins and moves or ends in the same frame: it is
// listed where it went down, the later events wait for the next one, and an ended or cancelled
// touch stays listed for the frame in which it ended. Main thread only.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "engine/math/vector2.h"
#include "engine/reflect/macros.h"

namespace velk {

enum class VELK_REFLECT TouchPhase : uint8_t { Began, Moved, Stationary, Ended, Canceled };

/// One finger in this frame. Positions are in pixels from the screen's bottom-left corner.
struct VELK_REFLECT Touch {
  VELK_FIELD int fingerId = 0;
  VELK_FIELD Vector2 position;
  /// The move since the previous frame.
  VELK_FIELD Vector2 deltaPosition;
  /// Seconds since this finger last changed.
  VELK_FIELD float deltaTime = 0;
  VELK_FIELD TouchPhase phase = TouchPhase::Began;
};

/// The keys that text editing and the desktop's back button need, and the keys that steer and act
/// in the desktop's play (arrows, letters, the space bar).
enum class VELK_REFLECT KeyCode : uint8_t {
  None,
  Backspace,
  Delete,
  Return,
  Escape,
  Tab,
  LeftArrow,
  RightArrow,
  UpArrow,
  DownArrow,
  Home,
  End,
  /// Shows and hides the developer overlay on the desktop.
  F1,
  /// The text-editing shortcuts (control or command with A, C, X and V on the desktop).
  SelectAll,
  Copy,
  Cut,
  Paste,
  Space,
  W,
  A,
  S,
  D,
  Q,
  E,
  R,
};

class VELK_REFLECT Input {
 public:
  /// The finger that the wheel's pinch uses first; the second is the next id.
  static constexpr int kPinchFingerId = 20;
  /// Half the distance between the pinch's fingers when it starts, in pixels (less where the
  /// mouse is near the top or bottom edge). The fingers lie above and below the mouse.
  static constexpr float kPinchStartSpread = 120.0f;
  /// A pinch's spread stays within this factor of its start either way; beyond, the fingers lift
  /// and a fresh pinch carries on, so that a long turn of the wheel keeps them on the screen.
  static constexpr float kPinchSpreadRange = 2.0f;
  /// Each wheel notch moves the fingers apart (up) or together (down) by this factor.
  static constexpr float kPinchStepFactor = 1.12f;
  /// A pinch lifts its fingers this many frames after the last notch.
  static constexpr int kPinchIdleFrames = 6;

  /// Hangs `BeginFrame` on the frame loop's before-update hook, once for each scene layer (a reset
  /// of the layer drops its hooks).
  VELK_NATIVE static void Install();
  /// Builds this frame's touch list from the queued events. Called once a frame by the hook.
  VELK_NATIVE static void BeginFrame();
  /// Forgets every touch, key and queued event (tests, and a return to the login screen).
  VELK_NATIVE static void Reset();

  static int TouchCount();
  /// Throws `IndexError` outside 0..TouchCount()-1.
  static Touch GetTouch(int index);
  VELK_NATIVE static std::span<const Touch> Touches();
  /// With multi-touch off, only the first finger down is listed.
  static bool MultiTouchEnabled();
  static void SetMultiTouchEnabled(bool enabled);
  /// True while any finger is listed and not ended.
  static bool AnyTouch();

  /// The mouse's last position, and whether its left button is held (the desktop's finger 0).
  static Vector2 MousePosition();
  static bool GetMouseButton(int button);
  /// Wheel notches of this frame (positive away from the user).
  static float MouseScrollDelta();

  /// UTF-8 typed during the last frame, and editing keys pressed in it.
  static const std::string& InputString();
  static bool GetKeyDown(KeyCode key);
  /// Whether the key is held down now (pressed and not yet released).
  static bool GetKey(KeyCode key);
  /// Every key press of the last frame in the order pressed, repeats included: a key held down
  /// repeats faster than frames come.
  VELK_NATIVE static std::span<const KeyCode> FrameKeys();
  /// Whether a shift key is held: arrows then extend a text selection.
  static bool ShiftHeld();
  /// Set by the window layer as shift goes down and up (and by tests).
  static void SetShiftHeld(bool held);
  /// Starts or stops the platform's text entry (the on-screen keyboard on a phone).
  static void StartTextInput();
  static void StopTextInput();
  static bool TextInputActive();

  /// Whether the device has a gyroscope and an accelerometer that the platform reports.
  static bool SupportsGyroscope();
  static bool SupportsAccelerometer();

  /// Queues a finger event as a real one would arrive. `Stationary` is ignored.
  static void InjectTouch(int fingerId, TouchPhase phase, Vector2 position);
  /// Queues the left mouse button (finger 0) going down or up, or the mouse moving.
  VELK_NATIVE static void InjectMouseButton(bool down, Vector2 position);
  VELK_NATIVE static void InjectMouseMove(Vector2 position);
  /// Queues wheel notches at the mouse position (a pinch: positive spreads the fingers).
  static void InjectScroll(float notches);

  /// Whether the interface at a screen point takes the wheel (a list there scrolls) in place of
  /// the pinch. The UI's event system installs it; with none installed the wheel always pinches.
  using WheelClaim = bool (*)(Vector2 position);
  VELK_NATIVE static void SetWheelClaim(WheelClaim claim);
  /// Whether this frame's notches went to the interface under the mouse rather than to a pinch.
  static bool WheelClaimed();
  static void InjectText(std::string_view utf8);
  static void InjectKey(KeyCode key);
  /// The key goes down or comes up, as the window reports it; `GetKey` answers from it.
  static void InjectKeyHeld(KeyCode key, bool held);
};

}  // namespace velk
