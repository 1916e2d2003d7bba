// The map of a running shooting level: the level information and the lists of dynamic objects of
// the level's private copy of its map asset (shared with the managers that present them, which
// append what they make at run time), and the level's spatial questions on the navigation mesh and
// the physics scene. Made by the level runtime when the map asset arrives; owned by it.
//
// Also the configuration assets: the level map asset and the camera-shake table shared by every
// level.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/object.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"
#include "shooting/map/level_info.h"

namespace velk {
class NavMeshPath;
}  // namespace velk

namespace Velk::ShootingGame {

class MapDynamicObjectGroup;
class MapDynamicView;
class MapDynamicObstacle;
class MapDynamicCollider;
class MapDynamicUnit;

/// The level map asset.
class VELK_REFLECT MapDynamicScriptObj : public velk::Object {
 public:
  MapDynamicScriptObj();
  ~MapDynamicScriptObj() override;

  /// The `path` of every view with one, in list order, duplicates included.
  std::vector<std::string> GetDependces() const;
  /// Whether the asset can be played: no empty entries, ids of their list's kind, finite numbers,
  /// known shapes and bounded spawners. False, with `why` naming the first fault, when damaged.
  VELK_NATIVE bool Validate(std::string& why) const;

  /// Spawn slots of one spawner, and units of one wave, at most.
  static constexpr size_t kMaxSlots = 1000;
  static constexpr int32_t kMaxWave = 1000;

  VELK_FIELD LevelInfo levelInfo;
  VELK_FIELD std::vector<velk::Ref<MapDynamicObjectGroup>> group;
  VELK_FIELD std::vector<velk::Ref<MapDynamicView>> view;
  VELK_FIELD std::vector<velk::Ref<MapDynamicObstacle>> obstacle;
  VELK_FIELD std::vector<velk::Ref<MapDynamicCollider>> collider;
  VELK_FIELD std::vector<velk::Ref<MapDynamicUnit>> units;
};

/// One camera-shake preset, played by the shooting camera by id.
struct VELK_REFLECT CameraShakeInfo {
  int32_t id = 0;
  /// The designer's note.
  std::string desc;
  /// Seconds.
  float duration = 0.0f;
  /// Amplitude per axis.
  velk::Vector3 strength;
  int32_t vibrato = 0;
  bool fadeOut = false;
};

/// The camera-shake table, "asset/shoot_camerashake_config".
class VELK_REFLECT CameraShakeScriptObj : public velk::Object {
 public:
  /// False, with `why` naming the first damaged row: a negative or non-finite time or strength.
  VELK_NATIVE bool Validate(std::string& why) const;

  VELK_FIELD std::vector<CameraShakeInfo> cameraShakeInfos;
};

class VELK_REFLECT MapInfo : public velk::Object {
 public:
  /// Takes the level information and the five lists of `config` as they are.
  explicit MapInfo(MapDynamicScriptObj* config);
  ~MapInfo() override;

  /// Always true.
  bool CanGridPasses(int32_t gridX, int32_t gridY, MoveType moveType, bool ignoreBorder) const;
  /// A random point of the navigation mesh; the zero vector without one.
  velk::Vector3 GetRandomPosForCharacter(MoveType moveType);
  /// Keeps a move from `pivot` to `targetPos` on the walkable area, sliding along its edge.
  MapTargetPosInfo FixTargetPosition(velk::Vector3 pivot, float radius, velk::Vector3 targetPos,
                                     MoveType moveType, bool ignoreBorder);
  /// A navigation-mesh ray on the ground plane; on a hit `pos` is where it hit.
  bool GetPosByRay(velk::Vector3 pivot, velk::Vector3 targetPos, VELK_REF velk::Vector3& pos);
  /// The straight line from `pivot` to `targetPos` leaves the walkable area.
  bool CheckPosByRay(velk::Vector3 pivot, velk::Vector3 targetPos);
  /// A physics ray against the walls; on a hit the point, the wall's unit normal and its tag.
  bool CheckBoxColliderByRay(velk::Vector3 pivot, velk::Vector3 direction, float maxDistance,
                             VELK_REF velk::Vector3& pos, VELK_REF velk::Vector3& normal,
                             VELK_REF std::string& tag);
  bool CheckBoxColliderByRay(velk::Vector3 pivot, velk::Vector3 direction, float maxDistance,
                             VELK_REF velk::Vector3& pos);
  /// A complete or partial path of more than one corner leads there.
  bool CheckPosCanBeReached(velk::Vector3 point, velk::Vector3 targetPos);
  /// The next waypoint toward `targetPos`, on the ground; false (and `pos` = `point`) without one.
  bool FindPath(velk::Vector3 point, velk::Vector3 targetPos, VELK_REF velk::Vector3& pos);

  VELK_FIELD LevelInfo levelInfo;
  VELK_FIELD std::vector<velk::Ref<MapDynamicObjectGroup>> groupList;
  VELK_FIELD std::vector<velk::Ref<MapDynamicObstacle>> obstacleList;
  VELK_FIELD std::vector<velk::Ref<MapDynamicView>> viewList;
  VELK_FIELD std::vector<velk::Ref<MapDynamicCollider>> colliderList;
  VELK_FIELD std::vector<velk::Ref<MapDynamicUnit>> unitList;

 private:
  /// Reused by every path query.
  velk::Ref<velk::NavMeshPath> _path;
};

}  // namespace Velk::ShootingGame
