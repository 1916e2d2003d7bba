// The dynamic objects of a shooting level's map asset: groups, views and unit spawners (the objects
// with an area are in map_dynamic_area.h). Each is a record of the level's private copy of the
// asset, shared by the `MapInfo` lists and the manager that presents it. The thousands digit of an
// id names the object's kind.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/delegate.h"
#include "engine/base/object.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"

namespace velk {
class SceneObject;
}  // namespace velk

namespace Velk::Res {
class AssetReference;
}  // namespace Velk::Res

namespace Velk::ShootingGame {

class MapDynamicObjectGroup;
struct ChaLink;

enum class VELK_REFLECT EMapDynamicObjType : int32_t {
  Group = 1,
  View = 2,
  Obstacle = 3,
  Collider = 4,
  Enemy = 5,
};

class VELK_REFLECT MapDynamicObject : public velk::Object {
 public:
  MapDynamicObject() = default;
  /// The group form: the object is its own group.
  MapDynamicObject(int32_t id, bool isEnable, velk::Vector3 position, velk::Quaternion rotation,
                   velk::Vector3 scale);
  /// The member form: joins `group`, stands where it stands and takes its switch.
  MapDynamicObject(MapDynamicObjectGroup* group, bool isEnable, int32_t id);

  /// Takes part in the level: its own switch and its group's are both on.
  bool IsOn() const { return isEnable && isActivie; }

  VELK_FIELD int32_t id = 0;
  VELK_FIELD int32_t groupId = 0;
  VELK_FIELD velk::Vector3 position;
  VELK_FIELD velk::Quaternion rotation = velk::Quaternion::Identity();
  VELK_FIELD velk::Vector3 scale = velk::Vector3::One();
  VELK_FIELD bool isEnable = true;
  /// The switch of its group.
  VELK_FIELD bool isActivie = true;
  /// A switch changed; the presenting manager applies it on its next update.
  VELK_FIELD bool isDirty = false;
};

class VELK_REFLECT MapDynamicObjectGroup : public MapDynamicObject {
 public:
  MapDynamicObjectGroup() = default;
  MapDynamicObjectGroup(int32_t id, bool isEnable, velk::Vector3 position,
                        velk::Quaternion rotation, velk::Vector3 scale)
      : MapDynamicObject(id, isEnable, position, rotation, scale) {}

  VELK_FIELD std::string objName;
  /// The members' ids, of any kind, in the order they joined.
  VELK_FIELD std::vector<int32_t> objIdList;
};

class VELK_REFLECT MapDynamicView : public MapDynamicObject {
 public:
  MapDynamicView();
  MapDynamicView(MapDynamicObjectGroup* group, bool isEnable, int32_t id, std::string path,
                 bool notUpdateRotationAndRotation);
  ~MapDynamicView() override;

  /// The model template to show.
  VELK_FIELD std::string path;
  /// Keeps the template's own rotation and scale; only the position is applied.
  VELK_FIELD bool notUpdateRotationAndRotation = false;

  /// The scene object made from the template (run time).
  velk::Weak<velk::SceneObject> gameObj;
  /// The model is loaded and placed (run time).
  bool isCreate = false;
  /// The model's load (run time).
  velk::Ref<Velk::Res::AssetReference> assetReference;
  /// Runs once when the view has been created (run time).
  velk::Delegate<void()> loadCallBack;
};

/// A unit spawner: fixed slots, or waves around the player in roguelike levels.
class VELK_REFLECT MapDynamicUnit : public MapDynamicObject {
 public:
  MapDynamicUnit();
  MapDynamicUnit(MapDynamicObjectGroup* group, bool isEnable, int32_t id, int32_t configId,
                 int32_t level, int32_t unitGroupId, std::vector<velk::Vector3> posList,
                 std::vector<float> bornTimeList, int32_t dropId, float scale, float hpHeigth,
                 float hpWidth, int32_t lockAttackGroupId, int32_t powerProb, int32_t powerNum,
                 bool roguelike, float bornStartTime, float bornEndTime, int32_t minNum,
                 int32_t maxNum, float interval, int32_t bornNum, bool bornInScreenEdge);
  ~MapDynamicUnit() override;

  /// Every slot has spawned: as many characters as slots.
  VELK_PROPERTY bool GetIsCreated() const;

  VELK_FIELD int32_t configId = 0;
  VELK_FIELD int32_t level = 1;
  VELK_FIELD int32_t unitGroupId = 0;
  /// Spawn slots: x and z offsets from `position`, y the spawn yaw in degrees.
  VELK_FIELD std::vector<velk::Vector3> posList;
  /// Per slot, the spawner's seconds before it may spawn; a slot without an entry spawns at once.
  VELK_FIELD std::vector<float> bornTimeList;
  VELK_FIELD int32_t lockAttackGroupId = 0;
  VELK_FIELD int32_t dropId = 0;
  VELK_FIELD float unitScale = 1.0f;
  VELK_FIELD float hpHeigth = 2.2f;
  VELK_FIELD float hpWidth = 1.0f;
  VELK_FIELD int32_t powerProb = 100;
  VELK_FIELD int32_t powerNum = 1;
  /// The spawner's clock in seconds (run time).
  VELK_FIELD float timeElapsed = 0.0f;
  /// Waves around the player instead of fixed slots.
  VELK_FIELD bool roguelike = false;
  VELK_FIELD float bornStartTime = 0.0f;
  VELK_FIELD float bornEndTime = 0.0f;
  VELK_FIELD int32_t minNum = 0;
  VELK_FIELD int32_t maxNum = 0;
  VELK_FIELD float interval = 0.0f;
  VELK_FIELD int32_t bornNum = 0;
  VELK_FIELD bool bornInScreenEdge = false;

  /// Every character spawned, in spawn order (run time). Characters go back to their pool and
  /// live other lives; a link to a past life tests null.
  VELK_NATIVE std::vector<ChaLink> chaStateList;
  /// Parallel to `chaStateList`: the death has been handled (run time).
  VELK_NATIVE std::vector<bool> isDeadList;
  VELK_NATIVE std::vector<bool> isDestroyList;
};

}  // namespace Velk::ShootingGame
