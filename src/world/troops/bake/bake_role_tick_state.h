// The part of a baked-animation controller's state that its ticking owner reads every frame. Kept
// by the controller, or lent to it by the owner; see `BakeRoleController::LendTickState`.
#pragma once

#include <cstdint>

#include "world/actors/base/anim_type.h"

/// An animation type kept in one byte. Every type the enumeration names fits (0 to 41, and `None`,
/// 100); a value outside 0 to 254, which only a script or a bad record can give and which names no
/// clip, is kept as 255.
class AnimTypeByte {
 public:
  constexpr AnimTypeByte(AnimType type = AnimType::None) : _value(Pack(type)) {}
  constexpr operator AnimType() const { return static_cast<AnimType>(_value); }

 private:
  static constexpr uint8_t kOther = 255;
  static constexpr uint8_t Pack(AnimType type) {
    const auto value = static_cast<int32_t>(type);
    return value >= 0 && value < kOther ? static_cast<uint8_t>(value) : kOther;
  }
  uint8_t _value;
};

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
