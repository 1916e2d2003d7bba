// Sets the render scale of the scene cameras, for all of them at once (driven by the quality
// settings) or for one camera (from the scripts). Holds no state of its own: what it sets lives in
// the render pipeline's settings and in each camera's. A lazily created singleton; main thread
// only.
#pragma once

#include "core/framework/manager_base.h"
#include "engine/reflect/macros.h"

namespace velk {
class Camera;
}

namespace Velk::Quality {

class VELK_REFLECT DynamicResolution : public ManagerBase<DynamicResolution> {
 public:
  /// Nothing to prepare; kept as the login state's entry point.
  void Init() {}
  /// Scales every camera's target by `scale` when it is below 1; 1 or more draws at full size.
  VELK_NATIVE void SetGlobalResolutionScale(float scale);
  /// Scales the camera's own target by `scale` when it is below 1; the factor is kept either way.
  void SetResolutionScale(float scale, velk::Camera* camera);

 private:
  friend class ManagerBase<DynamicResolution>;
  DynamicResolution() = default;
};

}  // namespace Velk::Quality
