// The payloads that a camera controller posts on the event bus while it glides: the detail levels,
// the map streaming and the shaders' levels of detail listen to them.
#pragma once

#include "core/events/event_type.h"
#include "engine/math/vector3.h"

/// The payload of `CamDiveEvent`: a height glide from above the control height starts, arrives or
/// is stopped. One record per controller, reused for every post: listeners copy what they keep.
class LodDiveMsg : public IMessage {
 public:
  /// The camera position at which the dive ends.
  velk::Vector3 TargetPos;
  bool IsDive = false;
  /// The dive was interrupted before it arrived.
  bool IsStop = false;
};

/// The payload of `CamLongMoving`: whether a glide to a point runs. Reused like `LodDiveMsg`.
class LongMovMsg : public IMessage {
 public:
  bool IsMoving = false;
};
