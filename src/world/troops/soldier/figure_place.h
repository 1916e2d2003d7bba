// Where a figure stands inside its group and which way it heads. A soldier keeps it with the rest
// of its walked state, in its group's slots while it is in a group; other figures keep their own.
#pragma once

#include "engine/math/vector3.h"

struct FigurePlace {
  velk::Vector3 heading = velk::Vector3::Forward();
  /// Offset from the group position; its height is the figure's flying height.
  velk::Vector3 offset;
};
