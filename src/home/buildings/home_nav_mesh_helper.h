// Adapts the home scene's walkable surface to the player's home: walls off the unlocked ground
// with carving boxes around its rim, carves one obstacle per building footprint, and answers the
// scripts' movement questions and the dotted routes' path query. The scripts speak in home
// coordinates, a world position being the home position plus (`offsetX`, 0, `offsetZ`); the ray,
// reach and sample queries take world coordinates. A scene-component singleton that owns its
// obstacles, each on a child object; main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "core/framework/mono_singleton.h"
#include "engine/base/object.h"
#include "engine/base/ordered_map.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"

namespace velk {
class NavMeshObstacle;
class NavMeshPath;
}  // namespace velk

class VELK_REFLECT HomeNavMeshHelper : public MonoSingleton<HomeNavMeshHelper> {
 public:
  /// The state of an unlocked, walkable tile.
  static constexpr int32_t kOpenTile = 1;
  /// How much an edge box overlaps its neighbours.
  static constexpr float kEdgeOverlap = 0.4f;
  /// A radius above this asks for a capsule footprint.
  static constexpr float kCapsuleRadius = 0.01f;
  /// Reach of the nearest-point search of `CheckPosReachable`.
  static constexpr float kReachDistance = 1.0f;

  /// Row (z index) -> column (x index) -> tile id.
  using TileGrid = std::map<int32_t, std::map<int32_t, int32_t>>;
  /// Tile id -> state.
  using TileStates = std::map<int32_t, int32_t>;

  HomeNavMeshHelper();
  ~HomeNavMeshHelper() override;

  void SetHomeSize(int32_t size, int32_t offsetX, int32_t offsetZ);
  /// Rebuilds the wall around the unlocked tiles reachable from cell (0, 0).
  void SetNavMeshObstacle(const TileGrid& tilePosId, const TileStates& tileState);
  /// Places or updates footprint `key` centred at home (posX, posY): a capsule of radius `r` for
  /// `r` above 0.01, else a box of (sizeX, 1, sizeY). An existing footprint keeps its shape.
  void AddHomeBuildObstacle(int32_t key, float posX, float posY, float sizeX, float sizeY, float r);
  void DelHomeBuildObstacle(int32_t key);
  /// Bends a blocked walk from the pivot toward the target along the wall it meets.
  void FixTargetPosition(float pivotX, float pivotZ, float targetX, float targetZ, bool& obstacled,
                         float& newX, float& newZ);
  /// True with the hit when a straight walk from (x, 0, z) meets an edge; else false with the
  /// target.
  bool GetPosByRay(float x, float z, float targetX, float targetZ, float& resultX, float& resultZ);
  bool CheckPosByRay(float x, float z, float targetX, float targetZ);
  /// A path of more than one corner exists (a partial one counts).
  bool CheckPosCanBeReached(velk::Vector3 point, velk::Vector3 targetPos);
  /// The first corner after the start, in home coordinates; false with (0, 0) without a path.
  bool FindPath(float pivotX, float pivotZ, float targetX, float targetZ, float& x, float& z);
  /// The path's corners in world coordinates, or none.
  std::optional<std::vector<velk::Vector3>> GetPathPos(float pivotX, float pivotZ, float targetX,
                                                       float targetZ);
  /// The nearest mesh point within 1 unit: true with it, else false with (0, 0, 0).
  bool CheckPosReachable(velk::Vector3 pos, velk::Vector3& hitPos);
  /// The scripts' `Destroy`: does nothing unless they patch it.
  VELK_NAME("Destroy") void ScriptDestroy();

  /// The edge obstacle of the cell, or null.
  VELK_NATIVE velk::NavMeshObstacle* EdgeObstacle(int32_t row, int32_t column) const;
  VELK_NATIVE velk::NavMeshObstacle* BuildObstacle(int32_t key) const;
  VELK_NATIVE int EdgeObstacleCount() const;

  int32_t size = 4;
  float offsetX = 0.0f;
  float offsetZ = 0.0f;

 private:
  velk::Vector3 WorldOf(float homeX, float homeZ) const;
  /// Computes the path from pivot to target into `_path`; false when the query fails.
  bool ComputePath(float pivotX, float pivotZ, float targetX, float targetZ);
  velk::NavMeshObstacle* MakeObstacle(velk::Vector3 center);

  std::map<int32_t, std::map<int32_t, velk::Weak<velk::NavMeshObstacle>>> obstacles;
  velk::OrderedMap<int32_t, velk::Weak<velk::NavMeshObstacle>> _buildObstacles;
  velk::Ref<velk::NavMeshPath> _path;
};
