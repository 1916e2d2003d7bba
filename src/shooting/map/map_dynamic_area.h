// The dynamic map objects with an area: obstacles that block the navigation mesh and trigger
// colliders that the map events watch. Records of the level's private copy of its map asset, as
// the other kinds in map_dynamic_object.h.
#pragma once

#include <cstdint>

#include "engine/base/object.h"
#include "engine/reflect/macros.h"
#include "shooting/map/map_dynamic_object.h"
#include "shooting/runtime/character/shape.h"

namespace velk {
class NavMeshObstacle;
}  // namespace velk

namespace Velk::ShootingGame {

enum class VELK_REFLECT EMapColliderState : int32_t { None = 0, Exit = 1, Enter = 2, Stay = 3 };

class VELK_REFLECT MapDynamicObstacle : public MapDynamicObject {
 public:
  MapDynamicObstacle() = default;
  MapDynamicObstacle(MapDynamicObjectGroup* group, bool isEnable, int32_t id, Shape mapShape,
                     bool deleteWithUnit, bool bulletCanPass)
      : MapDynamicObject(group, isEnable, id),
        mapShape(mapShape),
        deleteWithUnit(deleteWithUnit),
        bulletCanPass(bulletCanPass) {}

  /// The blocking area: a circle or a box.
  VELK_FIELD Shape mapShape;
  /// The obstacle made for it on the navigation mesh (run time).
  velk::Weak<velk::NavMeshObstacle> navMeshObstacle;
  /// Switches itself off once a unit spawner of its group has died out.
  VELK_FIELD bool deleteWithUnit = false;
  VELK_FIELD bool bulletCanPass = false;
};

class VELK_REFLECT MapDynamicCollider : public MapDynamicObject {
 public:
  MapDynamicCollider() = default;
  MapDynamicCollider(MapDynamicObjectGroup* group, bool isEnable, int32_t id, Shape mapShape)
      : MapDynamicObject(group, isEnable, id), mapShape(mapShape) {}

  /// The trigger area.
  VELK_FIELD Shape mapShape;
  /// Advanced every frame by its manager; read by the map events (run time).
  VELK_FIELD EMapColliderState colliderState = EMapColliderState::None;
};

}  // namespace Velk::ShootingGame
