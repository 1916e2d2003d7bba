// What the actors, the troops and the UI kit ask of the world input (`BigWorldInputManager`), which
// builds on them and installs the answers from its own source file, so that they are in place
// wherever the world input is part of the program. A request on an entry left empty does nothing
// and a question answers the default stated here. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/math/vector2.h"
#include "engine/math/vector3.h"

namespace velk {
class Camera;
}  // namespace velk
class IEventCastHandler;
class LActor;

struct WorldInputHooks {
  /// Files a picking handler in slot `cityIndex` of the home list and slot `worldIndex` of the
  /// world list, making the world input when there is none yet.
  std::function<void(IEventCastHandler* handler, int cityIndex, int worldIndex)>
      registerCastHandler;
  /// Scrolls the camera toward the finger for this frame (an actor dragged to the screen edge).
  std::function<void(float deltaTime)> moveCameraToDir;
  /// The world input exists; false by default.
  std::function<bool()> exists;
  /// The actor under the screen point, asked of the handlers in slot order; null by default.
  std::function<LActor*(velk::Camera* camera, velk::Vector2 screenPos, bool rayCastAll,
                        std::vector<LActor*>* allHits)>
      rayWorldGameActor;
  /// The terrain point under the screen point in `rayPoint`; false by default.
  std::function<bool(velk::Camera* camera, velk::Vector2 screenPos, velk::Vector3& rayPoint)>
      rayToTerrain;
  /// A troop dragged from the UI onto the map takes the coming drag and release.
  std::function<void(int64_t uid)> dragLegionToTerrain;

  void RegisterCastHandler(IEventCastHandler* handler, int cityIndex, int worldIndex) const {
    if (registerCastHandler) registerCastHandler(handler, cityIndex, worldIndex);
  }
  void MoveCameraToDir(float deltaTime) const {
    if (moveCameraToDir) moveCameraToDir(deltaTime);
  }
  bool Exists() const { return exists && exists(); }
  LActor* RayWorldGameActor(velk::Camera* camera, velk::Vector2 screenPos, bool rayCastAll,
                            std::vector<LActor*>* allHits) const {
    return rayWorldGameActor ? rayWorldGameActor(camera, screenPos, rayCastAll, allHits) : nullptr;
  }
  bool RayToTerrain(velk::Camera* camera, velk::Vector2 screenPos, velk::Vector3& rayPoint) const {
    return rayToTerrain && rayToTerrain(camera, screenPos, rayPoint);
  }
  void DragLegionToTerrain(int64_t uid) const {
    if (dragLegionToTerrain) dragLegionToTerrain(uid);
  }
};

WorldInputHooks& WorldInput();
