// The door mode's compiled side: loads the mode's map object and navigation data at an offset,
// answers the scripts' path and map queries on them, finds map nodes by name prefix, darkens
// character models and offers the 2D geometry tests of hits and ranges (a world point (x, y, z) is
// the 2D point (x, z)). A module that both world scenes register; its start is idempotent, since
// the scripts may start it as well.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/framework/manager_base.h"
#include "engine/base/delegate.h"
#include "engine/base/object.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"

namespace velk {
class MaterialPropertyBlock;
class NavMeshData;
class NavMeshPath;
class SceneObject;
class Transform;
}  // namespace velk

namespace Velk::Res {
class AssetReference;
}  // namespace Velk::Res

class VELK_REFLECT DoorGameManager : public ModuleManager<DoorGameManager> {
 public:
  using Action = velk::Delegate<void()>;

  /// How far from a point `CheckPointIsInMap` looks for the navigation mesh.
  static constexpr float kInMapDistance = 2.0f;
  /// The layer of the map object.
  static constexpr const char* kMapLayer = "CardLayer";

  ~DoorGameManager() override;

  /// Makes the root "DoorGameRoot" and the property block, once.
  void Start() override;
  void InitDoorGame(float offestX, float offestY, int32_t navMeshArea);
  /// Adds to the offsets; a map already placed stays.
  void SetOffestPos(float x, float y);
  /// Loads the map object and its navigation data; `action` runs once both are in.
  void LoadScene(const std::string& scenePath, const std::string& navmeshDataPath, Action action);
  void OnlyLoadScene(const std::string& scenePath, Action action);
  /// Removes the map and its navigation data and gives back every asset reference.
  void ReleaseScene();
  void ExitDoorGame();
  /// Removes the root with the map and ends the game; the scripts may end the mode with it, and
  /// a later `Start` makes a fresh root.
  void Destroy() override;
  VELK_PROPERTY velk::Transform* GetDoorRoot() const;
  velk::Vector3 GetMapPos() const;
  /// A map object is placed (and, after `LoadScene`, its navigation data added).
  VELK_PROPERTY bool GetIsMapLoaded() const { return bLoadMap; }
  /// The offsets the next map is placed at.
  VELK_PROPERTY velk::Vector2 GetOffest() const { return {offestX, offestY}; }

  /// The next corner of a path from `point` toward `targetPos` as (posX, posY); false, with the
  /// start point, when there is no path.
  bool FindPath(velk::Vector3 point, velk::Vector3 targetPos, float& posX, float& posY);
  /// `FindPath` to the target, else to the point `targetRadius` short of it.
  bool CheckAIMoveToTarget(float curPosX, float curPosY, float targetPosX, float targetPosY,
                           float targetRadius, float& posX, float& posY);
  /// The nearest point of the navigation mesh within `kInMapDistance`.
  bool CheckPointIsInMap(velk::Vector3 pos, velk::Vector3& hitPos);

  /// The leaves below `root` whose names begin with `name`, depth first.
  std::vector<velk::Transform*> GetTransListByStr(velk::Transform* root, const std::string& name);
  void GetAllTransByStr(velk::Transform* root, const std::string& name,
                        VELK_REF std::vector<velk::Transform*>& list);
  void SetRoleDark(velk::Transform* transform, bool dark);
  velk::Vector2 TransformPosTo2D(velk::Transform* trans) const;

  /// Touching circles intersect.
  static bool CircleAndCircleIntersect(float o1x, float o1y, float r1, float o2x, float o2y,
                                       float r2);
  static bool CircleAndCircleIntersect(velk::Vector2 o1, float r1, velk::Vector2 o2, float r2);
  /// A rectangle of full sizes `o1width` x `o1height` turned by `rectDegree` degrees of yaw.
  static bool IsRectIntersect(float o1x, float o1y, float o1width, float o1height, float rectDegree,
                              float o2x, float o2y, float r);
  /// The same with the centre `c` and half sizes `h`.
  static bool IsRectIntersect(velk::Vector2 c, velk::Vector2 h, float rectDegree, velk::Vector2 p,
                              float r);
  /// Boxes of half sizes (`Offestx`, `Offesty`) turned by `angle` degrees of yaw; boxes that only
  /// touch do not intersect.
  static bool RectAndRectIntersect(float o1x, float o1y, float o1Offestx, float o1Offesty,
                                   float o1angle, float o2x, float o2y, float o2Offestx,
                                   float o2Offesty, float o2angle);
  /// Each outline holds at least five points; a shorter one is an error.
  static bool RectAndRectIntersect(const std::vector<velk::Vector2>& aPoint,
                                   const std::vector<velk::Vector2>& bPoint);
  /// The boxes' projections on `axis` are apart or only touch.
  static bool CheckNotRectangleIntersect(const std::vector<velk::Vector2>& aPoint,
                                         const std::vector<velk::Vector2>& bPoint,
                                         velk::Vector2 axis);
  /// The box's eight corners: its four corners in order round it, twice over, so that point 4 is
  /// point 0 again. `offest` holds the half sizes and `angle` the yaw in degrees.
  static std::vector<velk::Vector2> GetBoxVertex(velk::Vector2 o, velk::Vector2 offest,
                                                 float angle);
  /// The segment runs from `x0` to `x0 + u`; a zero-length segment gives the distance to its point.
  static float SegmentPointSqrDistance(velk::Vector2 x0, velk::Vector2 u, velk::Vector2 x);
  /// (ex1, ey1) is the segment's direction, not its end.
  static float SegmentPointSqrDistanceXY(float sx1, float sy1, float ex1, float ey1, float x1,
                                         float y1);
  /// A sector of apex `a`, unit direction `u`, half-angle `theta` (radians) and radius `l` against
  /// a disk.
  static bool IsSectorDiskIntersect(velk::Vector2 a, velk::Vector2 u, float theta, float l,
                                    velk::Vector2 c, float r);

  /// The navigation area mask of every query; -1 is every area.
  VELK_FIELD int32_t navMeshAreaMask = -1;

 private:
  friend class ManagerBase<DoorGameManager>;
  DoorGameManager();

  /// Places a loaded map object under the root at the offsets, on the map layer; false, logged,
  /// when it did not load.
  bool PlaceMap(velk::Object* asset, const std::string& scenePath);
  /// Adds the navigation data once both halves of `LoadScene` are in, then runs `action`.
  void FinishLoad(const Action& action);

  std::vector<velk::Ref<Velk::Res::AssetReference>> scenesAssetReferences;
  velk::Weak<velk::SceneObject> _mapObj;
  velk::Ref<velk::NavMeshData> _mapNavMeshData;
  velk::Weak<velk::Transform> _root;
  velk::Ref<velk::NavMeshPath> _path;
  /// The navigation data that is live, added at the offsets; removed with the map.
  velk::Ref<velk::NavMeshData> navDataInstance;
  bool bLoadMap = false;
  float offestX = 0.0f;
  float offestY = 0.0f;
  velk::Ref<velk::MaterialPropertyBlock> block;
};
