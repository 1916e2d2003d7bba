// The root of a shooting level's authoring scene: the level information that goes into the map
// asset, and the ids of the map objects laid out below it. Each group of map objects is a child
// scene object of the root, and the group's view, obstacle, collider and unit spawner sit on the
// group's own object. The root hands out their ids and keeps them unique; nothing in a running
// level uses it. One per authoring scene, on its own object.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"
#include "engine/scene/component.h"
#include "shooting/authoring/authoring_outline.h"
#include "shooting/map/level_info.h"
#include "shooting/map/map_dynamic_object.h"

namespace velk {
class SceneObject;
}  // namespace velk

namespace Velk::ShootingGame {

class VELK_REFLECT ShootRoot : public velk::Component {
 public:
  using IdMap = std::map<int32_t, int32_t>;

  /// The id of a component of kind `dycType` on the scene object of identity `hascode` that holds
  /// `value`: the one already recorded for the object, else `value` when it is free and above 0,
  /// else the next of the kind's counter. Records the answer. Any other kind answers `value`.
  int32_t GetParamIDByEnum(EMapDynamicObjType dycType, int32_t hascode, int32_t value);
  /// Records `value` as the id of that object (replacing an earlier one) and returns it; any other
  /// kind records nothing.
  int32_t SetParamIDByEnum(EMapDynamicObjType dycType, int32_t hascode, int32_t value);
  /// max(kind x `scaParm`, the largest id of `map`) + 1.
  int32_t GetMaxID(EMapDynamicObjType dyc_type, const IdMap& map) const;
  /// Sets every counter to `GetMaxID` of its kind: 1001, 2001 ... in an empty level.
  void SetMaxID();
  /// A new group under the root at the origin, named `name` (the default name when empty).
  velk::SceneObject* CreatGroup(const std::string& name);
  /// Moves the main player's start and every direct child by `offset`.
  void MovePos(velk::Vector3 offset);
  /// Multiplies the local scale of every direct child by `scale`, per axis.
  void ScaleTran(velk::Vector3 scale);
  /// Has no effect.
  void RotateAngle(float angle);

  /// The outline shown while the root is selected: the starts of the main player and the
  /// teammates, each a ring and a line along its start yaw.
  std::vector<OutlineLine> Outline() const;
  /// Draws the outline for this frame.
  void DrawSelected() const;

  /// The identity by which the root records a component's scene object.
  static int32_t IdentityOf(const velk::SceneObject& object);

  VELK_FIELD int32_t scaParm = 1000;
  VELK_FIELD int32_t group_id = 0;
  VELK_FIELD IdMap groupDic;
  VELK_FIELD int32_t view_id = 0;
  VELK_FIELD IdMap viewDic;
  VELK_FIELD int32_t obstacle_id = 0;
  VELK_FIELD IdMap obstacleDic;
  VELK_FIELD int32_t collloder_id = 0;
  VELK_FIELD IdMap collloderDic;
  VELK_FIELD int32_t enemy_id = 0;
  VELK_FIELD IdMap enemyDic;
  /// The level camera's yaw in degrees.
  VELK_FIELD float camRotaAngle = 165.0f;
  /// The main player's start: x, the yaw in degrees, z.
  VELK_FIELD velk::Vector3 bornPosition;
  /// The teammates' starts, encoded as `bornPosition`.
  VELK_FIELD std::vector<velk::Vector3> teamBornPosition{{}, {}, {}};
  VELK_FIELD std::vector<ShootTaskConfig> taskConfigList;
  VELK_FIELD std::vector<velk::Vector3> autoBattleMovePos;
  VELK_FIELD int32_t protectUnitGroupId = 0;
  /// The name of groups made by the authoring commands.
  VELK_FIELD std::string creatName;

 protected:
  void OnCreate() override;
  void Update() override;

 private:
  IdMap* MapOf(EMapDynamicObjType kind);
  int32_t* CounterOf(EMapDynamicObjType kind);
};

}  // namespace Velk::ShootingGame
