// The owner of a shooting level's object groups: switching a group switches its members through
// the managers that present them. A per-level singleton component, woken and destroyed by the
// level manager; groups made during play (for pickups) take ids above the map's highest.
#pragma once

#include <cstdint>
#include <vector>

#include "core/framework/mono_singleton.h"
#include "engine/base/object.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"

namespace Velk::ShootingGame {

class MapDynamicObjectGroup;
class MapInfo;

class VELK_REFLECT DynamicGroupManager : public MonoSingleton<DynamicGroupManager> {
 public:
  DynamicGroupManager();
  ~DynamicGroupManager() override;

  /// Takes the groups of the level's map and switches off, with their members, those that are.
  void DoAwake();
  VELK_NATIVE void DoAwake(MapInfo* map);
  /// Every group with this id.
  void SetGroupEnable(int32_t id, bool enable);
  /// The group's own switch, and the group switch of each of its members.
  void SetGroupEnable(MapDynamicObjectGroup* objectGroup, bool enable);
  /// The first group with this id, or null.
  MapDynamicObjectGroup* GetObjGroupById(int32_t groupId) const;
  /// A new group with the next id, appended to the map's groups.
  MapDynamicObjectGroup* CreateNewObjGroup(bool isEnable, velk::Vector3 position,
                                           velk::Quaternion rotation, velk::Vector3 scale);

  /// The groups: the very group list of the level's map.
  VELK_NATIVE const std::vector<velk::Ref<MapDynamicObjectGroup>>& GetDynamicGroups() const;

 private:
  velk::Ref<MapInfo> _map;
  /// The highest group id known: the counter of new groups.
  int32_t _groupId = 0;
};

}  // namespace Velk::ShootingGame
