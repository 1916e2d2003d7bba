// Reading the arguments of the arms' numbered messages. Scripts may send any message through a
// logic arm, so an argument that is missing or of another type is logged and the message skipped.
#pragma once

#include <cstdint>
#include <optional>

#include "world/actors/base/l_actor.h"

class ArmMessage {
 public:
  static std::optional<bool> Bool(const ActorMsgParams& ps, size_t index, int message);
  /// Integers, and numbers that hold a whole value.
  static std::optional<int64_t> Int64(const ActorMsgParams& ps, size_t index, int message);
  /// The messages after which the rebuilding kinds make their soldiers anew: new arm data, death.
  static bool IsRebuild(int message);
};
