// Where a figure stands inside its group, which way it heads and how high it flies. A soldier keeps
// it with the rest of its walked state, in its group's slots while it is in a group; other figures
// keep their own.
#pragma once

#include "engine/math/vector3.h"

struct FigurePlace {
  velk::Vector3 heading = velk::Vector3::Forward();
  /// Offset from the group position; its height is the figure's flying height.
  velk::Vector3 offset;
  /// The flying height that the next offset takes (`UpdatePositionHeight`).
  float height = 0.0f;
};
