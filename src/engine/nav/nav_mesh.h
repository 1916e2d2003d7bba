// The walkable surface that characters path over: baked data made from triangles, made live by
// adding it, and queried for paths, straight-line walks, and nearest points. Carving obstacles cut
// holes into it at run time; a query first brings the holes up to date.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/base/error.h"
#include "engine/base/object.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"

namespace velk {

/// How a walkable surface is measured when it is baked.
struct VELK_REFLECT NavMeshBuildSettings {
  float agentRadius = 0.5f;
  float agentHeight = 2.0f;
  /// Steepest walkable slope, in degrees.
  float agentSlope = 45.0f;
  /// Highest step an agent climbs.
  float agentClimb = 0.4f;
  /// Edge of a voxel across, and its height.
  float cellSize = 0.2f;
  float cellHeight = 0.2f;
  /// Edge of a tile in voxels; carving rebuilds only the tiles an obstacle touches.
  int tileSize = 48;
};

/// Baked walkable surface, as bytes that can be stored and read back. Owned by whoever loaded or
/// baked it; `NavMesh::AddNavMeshData` makes it live.
class VELK_REFLECT NavMeshData : public Object {
 public:
  /// Bakes the triangles (indices into `vertices`, three per triangle, clockwise seen from the
  /// walkable side). Throws `ArgumentError` for an index outside the vertices or no triangles.
  static Ref<NavMeshData> Bake(std::span<const Vector3> vertices, std::span<const int> triangles,
                               const NavMeshBuildSettings& settings);
  /// Bakes the colliders of active objects on the layers of `layerMask` (every loaded scene).
  static Ref<NavMeshData> BakeScene(const NavMeshBuildSettings& settings, int layerMask = -1);
  /// Reads stored bytes; throws `IoError` when they are damaged or not baked data.
  static Ref<NavMeshData> FromBytes(std::vector<uint8_t> bytes);

  const std::vector<uint8_t>& GetBytes() const { return _bytes; }

 private:
  VELK_FIELD std::vector<uint8_t> _bytes;
};

enum class NavMeshPathStatus : uint8_t { PathComplete, PathPartial, PathInvalid };

/// The corners of a path, start and end included. Reused by callers from query to query.
class VELK_REFLECT NavMeshPath : public Object {
 public:
  const std::vector<Vector3>& GetCorners() const { return _corners; }
  NavMeshPathStatus GetStatus() const { return _status; }
  void ClearCorners();

 private:
  friend class NavMesh;

  std::vector<Vector3> _corners;
  NavMeshPathStatus _status = NavMeshPathStatus::PathInvalid;
};

struct VELK_REFLECT NavMeshHit {
  Vector3 position;
  /// For a walk that stopped at an edge: the edge's normal, along the ground, facing the walker.
  Vector3 normal;
  float distance = 0.0f;
  bool hit = false;
};

/// The live walkable surface as triangles, clockwise seen from above.
struct VELK_REFLECT NavMeshTriangulation {
  std::vector<Vector3> vertices;
  std::vector<int> indices;
  /// The area of each triangle.
  std::vector<int> areas;
};

class VELK_REFLECT NavMesh {
 public:
  static constexpr int kAllAreas = -1;
  /// The area of every baked surface; bit `1 << area` of an area mask selects it.
  static constexpr int kWalkableArea = 0;

  /// Makes the data live; adding live data again does nothing. Throws `IoError` when its
  /// bytes cannot be read.
  static void AddNavMeshData(NavMeshData* data);
  /// The same, with the whole surface moved by `offset` (data baked for one place, put at
  /// another); data already live stays where it is.
  static void AddNavMeshData(NavMeshData* data, Vector3 offset);
  static void RemoveNavMeshData(NavMeshData* data);
  static void RemoveAllNavMeshData();

  /// A path from the mesh point nearest `source` toward the one nearest `target`. False, with an
  /// invalid path, when either lies off the mesh; a target that cannot be reached gives a partial
  /// path to the nearest point that can.
  static bool CalculatePath(Vector3 source, Vector3 target, int areaMask, NavMeshPath& path);
  /// Walks straight along the mesh from `source` toward `target`: true when an edge stops the
  /// walk (`hit` is then where, with the edge's normal), false when it arrives (`hit` at the
  /// target). A source off the mesh counts as stopped where it is.
  static bool Raycast(Vector3 source, Vector3 target, VELK_OUT NavMeshHit& hit, int areaMask);
  /// The mesh point nearest `source` within `maxDistance`.
  static bool SamplePosition(Vector3 source, VELK_OUT NavMeshHit& hit, float maxDistance,
                             int areaMask);
  /// Every polygon of every live mesh, carved holes left out, cut into triangles.
  static NavMeshTriangulation CalculateTriangulation();
};

}  // namespace velk
