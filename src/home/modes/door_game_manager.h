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

class DoorGameManager : public ModuleManager<DoorGameManager> {
 public:
  using Action = velk::Delegate<void()>;

  ~DoorGameManager() override;

  /// Makes the root "DoorGameRoot" and the property block, once.
  void Start() override;
  void InitDoorGame(float offestX, float offestY, int32_t navMeshArea);
  /// Adds to the offsets; a map already placed stays.
  void SetOffestPos(float x, float y);
  /// Loads the map object and its navigation data; `action` runs once both are in.
  void LoadScene(const std::string& scenePath, const std::string& navmeshDataPath, Action action);
  void OnlyLoadScene(const std::string& scenePath, Action action);
  void ReleaseScene();
  void ExitDoorGame();
  VELK_PROPERTY velk::Transform* GetDoorRoot() const;
  velk::Vector3 GetMapPos() const;

  bool FindPath(velk::Vector3 point, velk::Vector3 targetPos, float& posX, float& posY);
  bool CheckAIMoveToTarget(float curPosX, float curPosY, float targetPosX, float targetPosY,
                           float targetRadius, float& posX, float& posY);
  bool CheckPointIsInMap(velk::Vector3 pos, velk::Vector3& hitPos);

  std::vector<velk::Transform*> GetTransListByStr(velk::Transform* root, const std::string& name);
  void GetAllTransByStr(velk::Transform* root, const std::string& name,
                        VELK_REF std::vector<velk::Transform*>& list);
  void SetRoleDark(velk::Transform* transform, bool dark);
  velk::Vector2 TransformPosTo2D(velk::Transform* trans) const;

  static bool CircleAndCircleIntersect(float o1x, float o1y, float r1, float o2x, float o2y,
                                       float r2);
  static bool CircleAndCircleIntersect(velk::Vector2 o1, float r1, velk::Vector2 o2, float r2);
  static bool IsRectIntersect(float o1x, float o1y, float o1width, float o1height, float rectDegree,
                              float o2x, float o2y, float r);
  static bool IsRectIntersect(velk::Vector2 c, velk::Vector2 h, float rectDegree, velk::Vector2 p,
                              float r);
  static bool RectAndRectIntersect(float o1x, float o1y, float o1Offestx, float o1Offesty,
                                   float o1angle, float o2x, float o2y, float o2Offestx,
                                   float o2Offesty, float o2angle);
  /// Each outline holds at least five points; a shorter one is an error.
  static bool RectAndRectIntersect(const std::vector<velk::Vector2>& aPoint,
                                   const std::vector<velk::Vector2>& bPoint);
  static bool CheckNotRectangleIntersect(const std::vector<velk::Vector2>& aPoint,
                                         const std::vector<velk::Vector2>& bPoint,
                                         velk::Vector2 axis);
  /// The box's corners.
  static std::vector<velk::Vector2> GetBoxVertex(velk::Vector2 o, velk::Vector2 offest,
                                                 float angle);
  /// A zero-length segment gives the distance to its point.
  static float SegmentPointSqrDistance(velk::Vector2 x0, velk::Vector2 u, velk::Vector2 x);
  static float SegmentPointSqrDistanceXY(float sx1, float sy1, float ex1, float ey1, float x1,
                                         float y1);
  static bool IsSectorDiskIntersect(velk::Vector2 a, velk::Vector2 u, float theta, float l,
                                    velk::Vector2 c, float r);

  /// The navigation area mask of every query; -1 is every area.
  int32_t navMeshAreaMask = -1;

 protected:
  void Destroy() override;

 private:
  friend class ManagerBase<DoorGameManager>;
  DoorGameManager();

  /// Adds the navigation data once both halves of `LoadScene` are in, then runs `action`.
  void FinishLoad(const Action& action);

  std::vector<velk::Ref<Velk::Res::AssetReference>> scenesAssetReferences;
  velk::Weak<velk::SceneObject> _mapObj;
  velk::Ref<velk::NavMeshData> _mapNavMeshData;
  velk::Weak<velk::Transform> _root;
  velk::Ref<velk::NavMeshPath> _path;
  int32_t navDataInstance = 0;
  bool bLoadMap = false;
  float offestX = 0.0f;
  float offestY = 0.0f;
  velk::Ref<velk::MaterialPropertyBlock> block;
};
