// The picking interface of the world input: a manager of actors (castles, troops, home buildings)
// tells which of the objects a ray hit are drawn objects of its actors. It registers itself with
// `BigWorldInputManager::RegisterEventModule`; the input only refers to it.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/base/object.h"
#include "engine/math/vector3.h"

namespace velk {
class SceneObject;
}
class LActor;

/// What a world ray found. There is no member 0.
enum class WorldRayTarget : int32_t { None = 1, Terrian = 2, Mark = 3, Fog = 4, WorldActor = 5 };

class IEventCastHandler {
 public:
  virtual ~IEventCastHandler() = default;

  /// When `castObj` is the drawn object of one of the handler's actors: its logic actor in
  /// `outActor` and true; otherwise `outActor` is null and the answer false.
  virtual bool OnCast(velk::SceneObject* castObj, LActor*& outActor) const = 0;
  /// Looks through the hit objects in order and appends the logic actors it recognises (at most
  /// one unless `bRayCastAll`); `index` is the place in `castObj` of the one it accepted, -1 when
  /// none. With no hits `castObj` is empty and `worldPos` is the ground point under the finger, so
  /// that a handler may pick by position; otherwise `worldPos` is zero and `castObj` may hold null
  /// entries (hits too low to count). True when it accepted something.
  virtual bool OnCastArrar(const std::vector<velk::SceneObject*>& castObj,
                           std::vector<LActor*>& outActorList, int& index, velk::Vector3 worldPos,
                           bool bRayCastAll) const = 0;
};
