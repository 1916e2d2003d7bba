// The part of a baked-animation controller's state that its ticking owner reads every frame. Kept
// by the controller, or lent to it by the owner; see `BakeRoleController::LendTickState`.
#pragma once

#include "world/actors/base/anim_type.h"
#include "world/troops/soldier/byte_enum.h"

/// An animation type kept in one byte (`None` and every named type fit).
using AnimTypeByte = ByteEnum<AnimType>;

/// What an owner that ticks a controller every frame reads of it: the idle timer and the latest
/// play. The controller keeps it in itself, or in memory that its owner lends it, so that a
/// crowd's walk finds it among the figure's own fields and need not visit the controller.
struct BakeRoleTickState {
  float currTime = 0.0f;
  /// The idle timer's limit; the timer runs only while it is above 0.
  float timeChangeAnim = -1.0f;
  AnimTypeByte currPlayType = AnimType::None;
  /// Set while a live controller keeps its state here (lent memory only).
  bool bound = false;

  /// Whether the controller's `Tick` would do anything (unless a script patched it).
  bool TimerRunning() const { return bound && timeChangeAnim > 0.0f; }
};

/// Whether a script has patched `BakeRoleController::Tick`: an owner that calls the tick only while
/// the timer runs calls a patched one every frame, as it would be called without the shortcut.
bool BakeRoleTickPatched();
