// The callback through which a troop that attacks a target hears that the target went away.
#pragma once

/// Told when a castle it attacks is disabled; troops register it.
class ITargetDisAble {
 public:
  virtual ~ITargetDisAble() = default;
  virtual void TargetDisAble() = 0;
};
