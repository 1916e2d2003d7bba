// The base of the objects of the parallel effect system, hubs and effects alike: a slot in the
// effect manager's lists and an enabled flag with the lifecycle the manager calls.
#pragma once

#include "core/containers/index_obj.h"
#include "engine/reflect/macros.h"

namespace Parallal {

class VELK_REFLECT PObject : public com::VELK::FastGeneric::IndexObj {
 public:
  VELK_PROPERTY bool GetIsEnable() const { return isEnable; }

  /// Enables when not enabled.
  virtual void Start();
  /// Disables when enabled.
  virtual void Destroy();
  virtual void Enable();
  virtual void Disable();
  virtual void Tick(float deltaTime);

 protected:
  bool isEnable = false;
};

}  // namespace Parallal
