// What the effect player asks of the folders above it: the level at which world effects play (the
// battle's effect manager), the device's quality level with the map's effect cut (the shell's
// quality settings) and the screen grab (the render pipeline). Each installs its answers when its
// library is part of the program; an entry left empty answers the default stated here and a
// request does nothing. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

struct EffectPlayerHooks {
  /// The level world effects play at, as a `GFXQuality`; High when empty.
  std::function<int32_t()> worldQuality;
  /// The device's quality level, with the map's effect cut added when `withMapCut`; empty
  /// without quality settings, when the asked level stands.
  std::function<std::optional<int32_t>(bool withMapCut)> deviceLevel;
  /// Holds the render pipeline's screen grab for the player of `key` (the pipeline is made first
  /// when there is none), and gives it back.
  std::function<void(int32_t key)> holdGrab;
  std::function<void(int32_t key)> releaseGrab;
};

EffectPlayerHooks& EffectPlayer();
