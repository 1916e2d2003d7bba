/*
 * Gives the map's obstacles scene objects with a nav mesh obstacle and keeps these in step with
 * the obstacles' switches. The setters only change a flag and mark the obstacle dirty; `DoUpdate`
 * applies the outcome, so several switches between two updates cost one. An object is made when
 * its obstacle is first on, and from then on is enabled or disabled rather than destroyed.
 * Obstacles with `deleteWithUnit` are also switched off from here, by asking the group and unit
 * managers about the units of their group.
 */
#include "shooting/map/dynamic_obstacle_manager.h"

#include "engine/nav/nav_mesh_obstacle.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "shooting/map/dynamic_group_manager.h"
#include "shooting/map/dynamic_unit_manager.h"
#include "shooting/map/map_dynamic_area.h"
#include "shooting/map/map_info.h"
#include "shooting/runtime/level/shoot_game_manager.h"

namespace Velk::ShootingGame {
namespace {

// Both ends belong to the range, which is the block of ids that the group manager's division by
// 1000 maps to 5.
constexpr int32_t kFirstUnitId = 5000;
constexpr int32_t kLastUnitId = 5999;
constexpr float kBoxHeight = 1.0f;

}  // namespace

DynamicObstacleManager::DynamicObstacleManager() = default;
DynamicObstacleManager::~DynamicObstacleManager() = default;

void DynamicObstacleManager::DoAwake() {
  ShootGameManager* level = ShootGameManager::TryInstance();
  DoAwake(level ? level->mapInfo.Get() : nullptr);
}

void DynamicObstacleManager::DoAwake(MapInfo* map) {
  _map = map ? velk::Ref<MapInfo>(map) : velk::MakeRef<MapInfo>(nullptr);
  for (const velk::Ref<MapDynamicObstacle>& obstacle : _map->obstacleList) {
    // Obstacles that are off get no object yet; `Switch` makes it later. The last test keeps a
    // second waking from making a duplicate.
    if (obstacle && obstacle->IsOn() && !obstacle->navMeshObstacle) CreateObstacle(*obstacle);
  }
}

const std::vector<velk::Ref<MapDynamicObstacle>>& DynamicObstacleManager::GetDynamicObstacles()
    const {
  static const std::vector<velk::Ref<MapDynamicObstacle>> kNone;
  return _map ? _map->obstacleList : kNone;
}

void DynamicObstacleManager::CreateObstacle(MapDynamicObstacle& obstacle) {
  velk::SceneObject* object = velk::SceneObject::Create("Obstacle", GetTransform());
  velk::Transform* node = object->GetTransform();
  // The height is dropped: an obstacle at (10, 3, 4) gets its object at (10, 0, 4).
  node->SetPosition({obstacle.position.x, 0.0f, obstacle.position.z});
  node->SetRotation(obstacle.rotation);
  auto* carve = object->AddComponent<velk::NavMeshObstacle>();
  const Shape& shape = obstacle.mapShape;
  // Every shape other than a circle becomes a box, with its size taken from x and z and a fixed
  // height.
  if (shape.shapeType == EShape::Circular) {
    carve->SetShape(velk::NavMeshObstacleShape::Capsule);
    carve->SetRadius(shape.radius);
  } else {
    carve->SetShape(velk::NavMeshObstacleShape::Box);
    carve->SetSize({shape.size.x, kBoxHeight, shape.size.z});
  }
  // This link is how `DoAwake` and `Switch` know that the object exists.
  obstacle.navMeshObstacle = carve;
}

// One dead unit in the group is enough: with 5001 alive and 5002 dead the result is true. A
// missing manager or group, or a group without units, gives false, so the obstacle stays.
bool DynamicObstacleManager::UnitsGone(const MapDynamicObstacle& obstacle) {
  DynamicGroupManager* groups = DynamicGroupManager::TryInstance();
  DynamicUnitManager* units = DynamicUnitManager::TryInstance();
  MapDynamicObjectGroup* group = groups ? groups->GetObjGroupById(obstacle.groupId) : nullptr;
  if (!group || !units) return false;
  for (int32_t member : group->objIdList) {
    if (member >= kFirstUnitId && member <= kLastUnitId && units->IsUnitDead(member)) return true;
  }
  return false;
}

// Switching off an obstacle that never had an object does nothing; there is nothing to disable.
void DynamicObstacleManager::Switch(MapDynamicObstacle& obstacle, bool on) {
  velk::NavMeshObstacle* carve = obstacle.navMeshObstacle.Get();
  if (on && !carve) {
    CreateObstacle(obstacle);
  } else if (carve) {
    carve->SetEnabled(on);
  }
}

void DynamicObstacleManager::DoUpdate() {
  const std::vector<velk::Ref<MapDynamicObstacle>>& obstacles = GetDynamicObstacles();
  for (size_t i = 0; i < obstacles.size(); ++i) {
    MapDynamicObstacle* obstacle = obstacles[i].Get();
    if (!obstacle) continue;
    // Stands before the dirty test so that the switch-off takes effect in this same update. `IsOn`
    // comes first and spares obstacles that are off the walk through their group.
    if (obstacle->IsOn() && obstacle->deleteWithUnit && UnitsGone(*obstacle)) {
      obstacle->isEnable = false;
      obstacle->isDirty = true;
    }
    if (!obstacle->isDirty) continue;
    Switch(*obstacle, obstacle->IsOn());
    obstacle->isDirty = false;
  }
}

void DynamicObstacleManager::SetObstacleEnable(int32_t id, bool enable) {
  for (const velk::Ref<MapDynamicObstacle>& obstacle : GetDynamicObstacles()) {
    // An unchanged flag leaves the obstacle unmarked, so repeated calls with the same value cause
    // no work in `DoUpdate`.
    if (!obstacle || obstacle->id != id || obstacle->isEnable == enable) continue;
    obstacle->isEnable = enable;
    obstacle->isDirty = true;
  }
}

// The group manager's way in, with a flag separate from `isEnable`. Off and on again between two
// updates leaves the mark set, but `DoUpdate` reads the final state, so the obstacle ends up on if
// it was.
void DynamicObstacleManager::SetObstacleActive(int32_t id, bool active) {
  for (const velk::Ref<MapDynamicObstacle>& obstacle : GetDynamicObstacles()) {
    if (!obstacle || obstacle->id != id || obstacle->isActivie == active) continue;
    obstacle->isActivie = active;
    obstacle->isDirty = true;
  }
}

}  // namespace Velk::ShootingGame
