// The map objects of a level's authoring scene, as components of the scene object of their group:
// the group itself, and at most one each of a view (a model shown in the level), an obstacle that
// carves the walkable area, a trigger collider and a unit spawner. Their fields are the values of
// the level map asset's records; when one is made it takes its id from the scene's `ShootRoot`,
// which keeps the ids of each kind unique. Members share their group's position, rotation and
// scale. Owned by their scene object; nothing in a running level uses them.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/base/object.h"
#include "engine/content/asset.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"
#include "engine/scene/component.h"
#include "shooting/authoring/authoring_outline.h"
#include "shooting/map/map_dynamic_object.h"

namespace velk {
class SceneObject;
}  // namespace velk

namespace Velk::ShootingGame {

class ShootRoot;

/// What the object components share: the switch, the root and the id rules.
class VELK_REFLECT ShootMapComponent : public velk::Component {
 public:
  /// Forces `id` as the component's id, even when another component holds it.
  void SetConstID(int32_t id);
  /// The component's id.
  int32_t GetId() const;
  virtual EMapDynamicObjType Kind() const = 0;

  /// The object takes part in the level; true when made.
  VELK_FIELD bool enable = true;
  /// The scene's root, found when the component is made.
  VELK_FIELD velk::Weak<ShootRoot> root;

 protected:
  void OnCreate() override;

 private:
  virtual int32_t& HeldId() = 0;
};

class VELK_REFLECT ShootGroup : public ShootMapComponent {
 public:
  /// Adds a view, obstacle, collider or unit spawner (kinds 2 to 5) to the group's object; any
  /// other kind adds nothing.
  void AddShootByEnum(EMapDynamicObjType dycType);
  /// Removes the group's view at once, after destroying its preview.
  void DelShootShow();
  void DelShootObstacle();
  void DelShootCollider();
  void DelShootEnemy();
  /// All four.
  void ClearAllScr();

  EMapDynamicObjType Kind() const override { return EMapDynamicObjType::Group; }

  VELK_FIELD int32_t GroupId = 0;

 private:
  int32_t& HeldId() override { return GroupId; }
};

class VELK_REFLECT ShootView : public ShootMapComponent {
 public:
  /// Destroys the preview at once when there is one.
  void DestoryPre();

  EMapDynamicObjType Kind() const override { return EMapDynamicObjType::View; }

  VELK_FIELD int32_t ViewId = 0;
  /// The model template shown in the level: a prefab or a model.
  VELK_FIELD velk::Ref<velk::Asset> model;
  /// The preview made from the template.
  VELK_FIELD velk::Weak<velk::SceneObject> resLoad;

 protected:
  void Update() override;
  void OnDestroy() override;

 private:
  int32_t& HeldId() override { return ViewId; }
};

/// The shapes of an authored area.
enum class VELK_REFLECT EAuthoringShape : int32_t { Capsule = 0, Box = 1 };

class VELK_REFLECT ShootObstacle : public ShootMapComponent {
 public:
  /// Its area, shown while it is selected.
  std::vector<OutlineLine> Outline() const;
  void DrawSelected() const;

  EMapDynamicObjType Kind() const override { return EMapDynamicObjType::Obstacle; }

  VELK_FIELD int32_t ObstacleId = 0;
  /// An `EAuthoringShape`: 0 a capsule of `radius`, 1 a box of `size`.
  VELK_FIELD int32_t Shape = 0;
  VELK_FIELD velk::Vector3 size;
  VELK_FIELD float radius = 0.0f;
  /// The obstacle goes once a unit spawner of its group has died out.
  VELK_FIELD bool deleteWithUnit = false;

 protected:
  void OnCreate() override;

 private:
  int32_t& HeldId() override { return ObstacleId; }
};

class VELK_REFLECT ShootCollider : public ShootMapComponent {
 public:
  std::vector<OutlineLine> Outline() const;
  void DrawSelected() const;

  EMapDynamicObjType Kind() const override { return EMapDynamicObjType::Collider; }

  VELK_FIELD int32_t ColliderId = 0;
  /// An `EAuthoringShape`.
  VELK_FIELD int32_t Shape = 0;
  VELK_FIELD velk::Vector3 size;
  VELK_FIELD float radius = 0.0f;

 protected:
  void OnCreate() override;

 private:
  int32_t& HeldId() override { return ColliderId; }
};

class VELK_REFLECT ShootEnemy : public ShootMapComponent {
 public:
  EMapDynamicObjType Kind() const override { return EMapDynamicObjType::Enemy; }

  VELK_FIELD int32_t EnemyId = 0;
  VELK_FIELD int32_t configId = 0;
  VELK_FIELD int32_t lv = 1;
  VELK_FIELD float unitScale = 1.0f;
  VELK_FIELD float hpHeigth = 2.2f;
  VELK_FIELD float hpWidth = 1.0f;
  VELK_FIELD int32_t enemyGroupId = 0;
  VELK_FIELD int32_t dropId = 0;
  VELK_FIELD int32_t lockAttackGroupId = 0;
  VELK_FIELD int32_t powerProb = 100;
  VELK_FIELD int32_t powerNum = 1;
  /// Spawn slots: x and z offsets from the group, y the spawn yaw in degrees.
  VELK_FIELD std::vector<velk::Vector3> posList;
  VELK_FIELD std::vector<float> bornTimeList;
  VELK_FIELD bool roguelike = false;
  VELK_FIELD float bornStartTime = 0.0f;
  VELK_FIELD float bornEndTime = 0.0f;
  VELK_FIELD int32_t minNum = 0;
  VELK_FIELD int32_t maxNum = 0;
  VELK_FIELD float interval = 0.0f;
  VELK_FIELD int32_t bornNum = 0;
  VELK_FIELD bool bornInScreenEdge = false;

 private:
  int32_t& HeldId() override { return EnemyId; }
};

/// The outline of an authored area of `shape` on `component`'s object.
std::vector<OutlineLine> AreaOutline(const velk::Component& component, int32_t shape,
                                     velk::Vector3 size, float radius, velk::Color color);

}  // namespace Velk::ShootingGame
