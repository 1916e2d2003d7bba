/*
 * Switching a group stores the flag and then passes it to each member through the manager of that
 * member's kind, chosen from the member's id. `DoAwake` attaches the map, raises the id counter
 * past the map's groups and pushes out the groups that start off. The collider and obstacle
 * managers must have their maps by then, since without one their setters walk an empty list and
 * the switch is lost.
 */
#include "shooting/map/dynamic_group_manager.h"

#include "shooting/map/dynamic_collider_manager.h"
#include "shooting/map/dynamic_obstacle_manager.h"
#include "shooting/map/dynamic_unit_manager.h"
#include "shooting/map/dynamic_view_manager.h"
#include "shooting/map/map_dynamic_object.h"
#include "shooting/map/map_info.h"
#include "shooting/runtime/level/shoot_game_manager.h"

namespace Velk::ShootingGame {

DynamicGroupManager::DynamicGroupManager() = default;
DynamicGroupManager::~DynamicGroupManager() = default;

void DynamicGroupManager::DoAwake() {
  ShootGameManager* level = ShootGameManager::TryInstance();
  DoAwake(level ? level->mapInfo.Get() : nullptr);
}

void DynamicGroupManager::DoAwake(MapInfo* map) {
  _map = map ? velk::Ref<MapInfo>(map) : velk::MakeRef<MapInfo>(nullptr);
  const std::vector<velk::Ref<MapDynamicObjectGroup>>& groups = _map->groupList;
  for (size_t i = 0; i < groups.size(); ++i) {
    // The reference is copied and the loop goes by index, so the group stays alive and the walk
    // stays valid even if a switch changes the list.
    const velk::Ref<MapDynamicObjectGroup> group = groups[i];
    if (!group) continue;
    // Groups that are off count as well, so a new group cannot take their id.
    if (group->id > _groupId) _groupId = group->id;
    if (!group->isEnable) SetGroupEnable(group.Get(), false);
  }
}

const std::vector<velk::Ref<MapDynamicObjectGroup>>& DynamicGroupManager::GetDynamicGroups() const {
  static const std::vector<velk::Ref<MapDynamicObjectGroup>> kNone;
  return _map ? _map->groupList : kNone;
}

void DynamicGroupManager::SetGroupEnable(int32_t id, bool enable) {
  const std::vector<velk::Ref<MapDynamicObjectGroup>>& groups = GetDynamicGroups();
  for (size_t i = 0; i < groups.size(); ++i) {
    const velk::Ref<MapDynamicObjectGroup> group = groups[i];
    if (group && group->id == id) SetGroupEnable(group.Get(), enable);
  }
}

void DynamicGroupManager::SetGroupEnable(MapDynamicObjectGroup* objectGroup, bool enable) {
  if (!objectGroup) return;
  // There is no early return for an unchanged flag: `DoAwake` passes false for groups that already
  // hold false, just to reach their members.
  objectGroup->isEnable = enable;
  const std::vector<int32_t>& members = objectGroup->objIdList;
  for (size_t i = 0; i < members.size(); ++i) {
    const int32_t member = members[i];
    // The thousands of an id give its kind and integer division drops the rest: 5012 / 1000 is 5,
    // as for all of 5000 to 5999. The full id is passed on, and kinds without a case are skipped.
    switch (static_cast<EMapDynamicObjType>(member / 1000)) {
      case EMapDynamicObjType::View:
        DynamicViewManager::Instance()->SetViewActive(member, enable);
        break;
      case EMapDynamicObjType::Obstacle:
        DynamicObstacleManager::Instance()->SetObstacleActive(member, enable);
        break;
      case EMapDynamicObjType::Collider:
        DynamicColliderManager::Instance()->SetColliderActive(member, enable);
        break;
      case EMapDynamicObjType::Enemy:
        DynamicUnitManager::Instance()->SetUnitActive(member, enable);
        break;
      default:
        break;
    }
  }
}

// Groups that are off are found too, unlike in the collider manager's lookup by id. The pointer is
// borrowed from the map's list.
MapDynamicObjectGroup* DynamicGroupManager::GetObjGroupById(int32_t groupId) const {
  for (const velk::Ref<MapDynamicObjectGroup>& group : GetDynamicGroups()) {
    if (group && group->id == groupId) return group.Get();
  }
  return nullptr;
}

MapDynamicObjectGroup* DynamicGroupManager::CreateNewObjGroup(bool isEnable, velk::Vector3 position,
                                                              velk::Quaternion rotation,
                                                              velk::Vector3 scale) {
  if (!_map) _map = velk::MakeRef<MapInfo>(nullptr);
  // The counter is raised before use: with 7 as the highest known id the new group gets 8.
  // `isEnable` is only stored, with no switch sent to members.
  auto group =
      velk::MakeRef<MapDynamicObjectGroup>(++_groupId, isEnable, position, rotation, scale);
  _map->groupList.push_back(group);
  return group.Get();
}

}  // namespace Velk::ShootingGame
