// The small interfaces through which the animation action queue and the soldier pool drive a baked
// model. They are plain interfaces: the queue keeps the object that implements one weakly beside
// it (`AnimTarget`), so a model destroyed while a request waits is simply skipped.
#pragma once

#include <cstdint>

#include "engine/base/delegate.h"
#include "engine/base/object.h"
#include "engine/reflect/macros.h"
#include "world/actors/base/anim_type.h"

namespace Velk::Anim {

class VELK_REFLECT IAnimationBase {
 public:
  virtual ~IAnimationBase() = default;
  virtual void PlayAnimation(AnimType type, bool useUpandDownPart, bool isOffect,
                             bool playEffect) = 0;
};

class VELK_REFLECT IPlayDeath {
 public:
  virtual ~IPlayDeath() = default;
  virtual void Death(velk::Delegate<void()> back) = 0;
};

class VELK_REFLECT IPlayResetAlpha {
 public:
  virtual ~IPlayResetAlpha() = default;
  virtual void ResetAlpha() = 0;
};

class VELK_REFLECT IPlayToSetToTransparent {
 public:
  virtual ~IPlayToSetToTransparent() = default;
  virtual void ToSetToTransparent(float start, float end, float time, velk::Delegate<void()> back,
                                  velk::Delegate<void()> unload) = 0;
};

/// An interface pointer guarded by the life of the object behind it.
template <class I>
class AnimTarget {
 public:
  AnimTarget() = default;
  explicit AnimTarget(I* target) : _owner(dynamic_cast<velk::Object*>(target)), _target(target) {}
  /// The interface while its object lives, else null.
  I* Get() const { return _owner.Get() ? _target : nullptr; }
  explicit operator bool() const { return Get() != nullptr; }
  void Reset() {
    _owner = nullptr;
    _target = nullptr;
  }

 private:
  velk::Weak<velk::Object> _owner;
  I* _target = nullptr;
};

}  // namespace Velk::Anim

/// A pooled model that its pool may take back at any time.
class VELK_REFLECT IModelRecovery {
 public:
  virtual ~IModelRecovery() = default;
  virtual void AutoRecovery() = 0;
  virtual int32_t GetModelUID() = 0;
};
