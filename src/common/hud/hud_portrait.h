// A fight's head portrait as the HUD sees it: the HUD files each portrait under a level and keeps
// them apart, so that a portrait moving onto one of a lower level gives way. The battle's head
// portraits implement it; the HUD only refers to them. Main thread only.
#pragma once

#include <cstdint>

#include "engine/math/vector3.h"

class IHudPortrait {
 public:
  virtual ~IHudPortrait() = default;

  /// Whether a head moved to `pos` would clash with this one for a portrait of `moveLevel`.
  virtual bool IsCheckToMove(velk::Vector3 pos, int32_t moveLevel) const = 0;
  virtual int32_t GetAvoidLevel() const = 0;
};
