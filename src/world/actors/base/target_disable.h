// The callback through which a troop that attacks a target hears that the target went away.
#pragma once

#include "engine/reflect/macros.h"

/// Told when the castle or soldier it attacks goes away; troops and attack effects register it.
class VELK_REFLECT ITargetDisAble {
 public:
  virtual ~ITargetDisAble() = default;
  virtual void TargetDisAble() = 0;
};
