// The module contract of the host `Game`: what every per-frame subsystem offers, in this order.
#pragma once

#include "core/containers/index_obj.h"
#include "engine/base/object.h"

/// A subsystem that the host walks every frame. Modules carry their slot index in the host's list,
/// and are objects: the list holds references to them (`AddRef`, `Release` and `IsAlive` forward to
/// the object, so `Ref<IModuel>` works).
class IModuel : public com::VELK::FastGeneric::IIndexObj {
 public:
  virtual const velk::Object& ModuleObject() const = 0;
  void AddRef() const noexcept { ModuleObject().AddRef(); }
  void Release() const noexcept { ModuleObject().Release(); }
  bool IsAlive() const noexcept { return ModuleObject().IsAlive(); }

  virtual void Start() = 0;
  virtual void End() = 0;
  /// Part of the contract; the host has no walk for it.
  virtual void Pause() = 0;
  /// Part of the contract; the host has no walk for it.
  virtual void Resume() = 0;
  virtual void Tick(float deltaTime) = 0;
  virtual void Update() = 0;
  virtual void LateUpdate(float deltaTime) = 0;
  virtual void DebugGUI() = 0;
};
