/*
 * Builds the records of a level map and wires members to their groups. A group is constructed
 * first; each view, spawner or area object built with it then adds its id to the group and copies
 * the group's placement and switch through the shared base constructor. These are copies made at
 * construction, so a later change to the group does not reach its members through this code.
 */
#include "shooting/map/map_dynamic_object.h"

#include <algorithm>
#include <utility>

#include "assets/system/asset_reference.h"
#include "engine/scene/scene_object.h"
#include "shooting/runtime/character/cha_state.h"

namespace Velk::ShootingGame {

// `groupId` equals the object's own id. `isActivie` starts true, so `IsOn` depends on `isEnable`
// alone.
MapDynamicObject::MapDynamicObject(int32_t id, bool isEnable, velk::Vector3 position,
                                   velk::Quaternion rotation, velk::Vector3 scale)
    : id(id),
      groupId(id),
      position(position),
      rotation(rotation),
      scale(scale),
      isEnable(isEnable),
      isActivie(true) {}

MapDynamicObject::MapDynamicObject(MapDynamicObjectGroup* group, bool isEnable, int32_t id)
    : id(id), isEnable(isEnable) {
  // Without a group the object keeps the header's defaults: `groupId` 0, the origin, identity
  // rotation, unit scale and `isActivie` true.
  if (!group) return;
  std::vector<int32_t>& members = group->objIdList;
  // An id joins once: building a second record with id 2001 in the same group leaves `objIdList`
  // unchanged.
  if (std::find(members.begin(), members.end(), id) == members.end()) members.push_back(id);
  groupId = group->id;
  // The member's own `isEnable` stays as passed. With a group switched off and a member switched
  // on, `IsOn` is false.
  isActivie = group->isEnable;
  position = group->position;
  rotation = group->rotation;
  scale = group->scale;
}

MapDynamicView::MapDynamicView() = default;

MapDynamicView::MapDynamicView(MapDynamicObjectGroup* group, bool isEnable, int32_t id,
                               std::string path, bool notUpdateRotationAndRotation)
    : MapDynamicObject(group, isEnable, id),
      path(std::move(path)),
      notUpdateRotationAndRotation(notUpdateRotationAndRotation) {}

MapDynamicView::~MapDynamicView() = default;

MapDynamicUnit::MapDynamicUnit() = default;

// A level below 2 is stored as 1, so 0 and -3 both give 1.
MapDynamicUnit::MapDynamicUnit(MapDynamicObjectGroup* group, bool isEnable, int32_t id,
                               int32_t configId, int32_t level, int32_t unitGroupId,
                               std::vector<velk::Vector3> posList, std::vector<float> bornTimeList,
                               int32_t dropId, float scale, float hpHeigth, float hpWidth,
                               int32_t lockAttackGroupId, int32_t powerProb, int32_t powerNum,
                               bool roguelike, float bornStartTime, float bornEndTime,
                               int32_t minNum, int32_t maxNum, float interval, int32_t bornNum,
                               bool bornInScreenEdge)
    : MapDynamicObject(group, isEnable, id),
      configId(configId),
      level(level < 2 ? 1 : level),
      unitGroupId(unitGroupId),
      posList(std::move(posList)),
      bornTimeList(std::move(bornTimeList)),
      lockAttackGroupId(lockAttackGroupId),
      dropId(dropId),
      unitScale(scale),
      hpHeigth(hpHeigth),
      hpWidth(hpWidth),
      powerProb(powerProb),
      powerNum(powerNum),
      roguelike(roguelike),
      bornStartTime(bornStartTime),
      bornEndTime(bornEndTime),
      minNum(minNum),
      maxNum(maxNum),
      interval(interval),
      bornNum(bornNum),
      bornInScreenEdge(bornInScreenEdge) {}

// Defined here because the header only declares `ChaLink`, and destroying the vector of links
// needs the complete type.
MapDynamicUnit::~MapDynamicUnit() = default;

// Compares counts, so three slots need three entries in `chaStateList`. A spawner without slots
// reads as created from the start, since 0 equals 0.
bool MapDynamicUnit::GetIsCreated() const { return chaStateList.size() == posList.size(); }

}  // namespace Velk::ShootingGame
