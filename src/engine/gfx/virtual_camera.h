// Hand-driven virtual cameras. A `VirtualCamera` is a pose (its object's transform) and a lens
// field of view that code moves instead of the engine camera; a `CameraBrain` on the engine
// camera's object gives that camera the pose and lens of the live virtual camera with the highest
// priority, after the frame's updates or at once when asked. Both are components, owned by their
// objects.
#pragma once

#include <cstdint>

#include "engine/reflect/macros.h"
#include "engine/scene/component.h"

namespace velk {

class Camera;

class VELK_REFLECT VirtualCamera : public Component {
 public:
  float GetFieldOfView() const { return _fieldOfView; }
  void SetFieldOfView(float degrees) { _fieldOfView = degrees; }
  int GetPriority() const { return _priority; }
  void SetPriority(int priority) { _priority = priority; }

  /// The enabled virtual camera on an active object with the highest priority; of equal ones the
  /// one enabled last. Null when there is none.
  static VirtualCamera* Live();

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  VELK_FIELD float _fieldOfView = 60.0f;
  VELK_FIELD int _priority = 10;
  uint64_t _enabledOrder = 0;
};

class VELK_REFLECT CameraBrain : public Component {
 public:
  /// Gives the camera on this object the live virtual camera's world pose and field of view.
  /// Nothing without a camera or a live virtual camera.
  void ManualUpdate();
  /// The virtual camera applied last, or null.
  VirtualCamera* GetActiveVirtualCamera() const { return _active.Get(); }

  /// Off: the brain only follows when `ManualUpdate` is called.
  VELK_FIELD bool updateEveryFrame = true;

 protected:
  void LateUpdate() override;

 private:
  Weak<VirtualCamera> _active;
};

}  // namespace velk
