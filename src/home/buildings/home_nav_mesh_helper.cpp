/*
 * Keeps the home's navigation mesh in step with its tiles and buildings and answers walk queries
 * against it. SetHomeSize has to come first, because the tile size and offsets it stores place the
 * obstacles and convert home coordinates to world ones. SetNavMeshObstacle and
 * AddHomeBuildObstacle then create obstacle objects under this component and keep weak handles to
 * them by cell and by key. Straight-line queries go through WalkHits, while path queries fill one
 * shared path object whose corners last until the next such query.
 */
#include "home/buildings/home_nav_mesh_helper.h"

#include <cmath>
#include <utility>

#include "engine/math/quaternion.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_obstacle.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace {

constexpr const char* kObstacleName = "HomeNavObstacle";
/// Two wall normals belong to the same wall above this dot product.
constexpr float kSameWall = 0.9f;
// Degrees turned per trial. With 71 trials the sweep covers 355 degrees, one step short of
// returning to the direction it began with.
constexpr float kSweepStep = 5.0f;
constexpr int kSweepTrials = 71;
/// Two path corners this close stand for a path that goes nowhere.
constexpr float kSameCorner = 0.01f;

/// A yaw in degrees read as (-180, 180].
float Signed(float degrees) { return degrees > 180.0f ? degrees - 360.0f : degrees; }

velk::Quaternion Yaw(float degrees) { return velk::Quaternion::Euler(0.0f, degrees, 0.0f); }

bool WalkHits(velk::Vector3 from, velk::Vector3 to, velk::NavMeshHit& hit) {
  return velk::NavMesh::Raycast(from, to, hit, velk::NavMesh::kAllAreas);
}

}  // namespace

HomeNavMeshHelper::HomeNavMeshHelper() : _path(velk::MakeRef<velk::NavMeshPath>()) {}

HomeNavMeshHelper::~HomeNavMeshHelper() = default;

void HomeNavMeshHelper::SetHomeSize(int32_t tileSize, int32_t x, int32_t z) {
  size = tileSize;
  offsetX = float(x);
  offsetZ = float(z);
}

velk::Vector3 HomeNavMeshHelper::WorldOf(float homeX, float homeZ) const {
  return {offsetX + homeX, 0.0f, offsetZ + homeZ};
}

// Gives the obstacle an object of its own, so destroying that object removes it. The caller still
// has to set shape and size and keep a handle.
velk::NavMeshObstacle* HomeNavMeshHelper::MakeObstacle(velk::Vector3 center) {
  velk::SceneObject* object = velk::SceneObject::Create(kObstacleName, GetTransform());
  object->GetTransform()->SetPosition(center);
  return object->AddComponent<velk::NavMeshObstacle>();
}

// Works in two passes: a flood fill marks the rim cells, then the marks are compared with the
// boxes that stand, and just the differences are built or destroyed.
void HomeNavMeshHelper::SetNavMeshObstacle(const TileGrid& tilePosId, const TileStates& tileState) {
  auto tileAt = [&](int32_t row, int32_t column) -> const int32_t* {
    auto line = tilePosId.find(row);
    if (line == tilePosId.end()) return nullptr;
    auto cell = line->second.find(column);
    return cell == line->second.end() ? nullptr : &cell->second;
  };
  auto isOpen = [&](int32_t row, int32_t column) {
    const int32_t* tile = tileAt(row, column);
    if (!tile) return false;
    auto state = tileState.find(*tile);
    return state != tileState.end() && state->second == kOpenTile;
  };

  // Every tile reachable from cell (0, 0) through tiles, with the eight neighbours of each;
  // flagged: the cells that are not open but touch an open tile.
  std::map<int32_t, std::map<int32_t, bool>> rim;
  std::vector<std::pair<int32_t, int32_t>> pending{{0, 0}};
  while (!pending.empty()) {
    const auto [row, column] = pending.back();
    pending.pop_back();
    auto& line = rim[row];
    // A cell can be pushed by several neighbours; the entry made on its first visit cuts the later
    // ones short, which is what makes the fill finish.
    if (line.count(column)) continue;
    bool& flag = line[column];
    flag = false;
    const bool tile = tileAt(row, column) != nullptr;
    const bool open = isOpen(row, column);
    for (int32_t dr = -1; dr <= 1; ++dr) {
      for (int32_t dc = -1; dc <= 1; ++dc) {
        if (!open && isOpen(row + dr, column + dc)) flag = true;
        // A cell without a tile gets its mark but pushes nothing, so the fill stops one cell
        // outside the grid.
        if (tile) pending.emplace_back(row + dr, column + dc);
      }
    }
  }

  // With size 4 the side is 4.4, so a box passes its cell by 0.2 on each side and leaves no gap to
  // the box next to it.
  const float edge = float(size) + kEdgeOverlap;
  for (const auto& [row, line] : rim) {
    for (const auto& [column, flagged] : line) {
      velk::NavMeshObstacle* present = EdgeObstacle(row, column);
      if (flagged && !present) {
        // Column c spans (c - 1) to c tile sizes past the offset, and rows do the same along z.
        // With size 4 and offsetX 10, column 3 is centred at 10 + 2.5 * 4 = 20, and column 0 lies
        // before the offset, at 8.
        const velk::Vector3 center(offsetX + (float(column) - 0.5f) * float(size), 0.0f,
                                   offsetZ + (float(row) - 0.5f) * float(size));
        velk::NavMeshObstacle* obstacle = MakeObstacle(center);
        obstacle->SetShape(velk::NavMeshObstacleShape::Box);
        obstacle->SetSize({edge, 1.0f, edge});
        obstacles[row][column] = velk::Weak<velk::NavMeshObstacle>(obstacle);
      } else if (!flagged && present) {
        present->GetSceneObject()->Destroy();
        obstacles[row].erase(column);
      }
    }
  }
}

void HomeNavMeshHelper::AddHomeBuildObstacle(int32_t key, float posX, float posY, float sizeX,
                                             float sizeY, float r) {
  const velk::Vector3 center = WorldOf(posX, posY);
  const bool capsule = r > kCapsuleRadius;
  velk::Weak<velk::NavMeshObstacle>* known = _buildObstacles.Find(key);
  // The handle may outlive its obstacle. A dead one is treated like an unknown key: a new obstacle
  // is made and replaces the entry.
  velk::NavMeshObstacle* obstacle = known ? known->Get() : nullptr;
  if (!obstacle) {
    obstacle = MakeObstacle(center);
    obstacle->SetShape(capsule ? velk::NavMeshObstacleShape::Capsule
                               : velk::NavMeshObstacleShape::Box);
    _buildObstacles.Set(key, velk::Weak<velk::NavMeshObstacle>(obstacle));
  } else {
    obstacle->GetTransform()->SetPosition(center);
  }
  if (capsule) {
    obstacle->SetRadius(r);
    obstacle->SetHeight(1.0f);
  } else {
    obstacle->SetSize({sizeX, 1.0f, sizeY});
  }
}

void HomeNavMeshHelper::DelHomeBuildObstacle(int32_t key) {
  velk::Weak<velk::NavMeshObstacle>* known = _buildObstacles.Find(key);
  if (!known) return;
  if (velk::NavMeshObstacle* obstacle = known->Get()) obstacle->GetSceneObject()->Destroy();
  _buildObstacles.Remove(key);
}

// Tries the straight walk, then one slide along the wall it meets, then a sweep of further turns
// against that same wall. The flag obstacled reports the straight walk, so it stays true when a
// free point is found; meeting a different wall gives back the pivot.
void HomeNavMeshHelper::FixTargetPosition(float pivotX, float pivotZ, float targetX, float targetZ,
                                          bool& obstacled, float& newX, float& newZ) {
  const velk::Vector3 pivot = WorldOf(pivotX, pivotZ);
  const velk::Vector3 goal = WorldOf(targetX, targetZ);
  const velk::Vector3 delta = goal - pivot;
  const velk::Vector3 dir = delta.Normalized();
  velk::Vector3 result = goal;
  velk::NavMeshHit hit;
  obstacled = WalkHits(pivot, goal, hit);
  if (obstacled) {
    // Copied because the later walks overwrite hit and are judged against this first wall.
    const velk::Vector3 wall = hit.normal;
    const float h = Signed(velk::Quaternion::FromToRotation(dir, wall).EulerAngles().y);
    // h is the turn from the walk to the wall's normal, so 90 degrees less lies along the wall.
    // With h = 150 the walk turns by 60 and k is 30, which leaves 30 / 90, a third, of its length;
    // head on, at 180, k is 0 and the walk shrinks to the pivot. Negative angles mirror this.
    const float slideYaw = h > 0.0f ? h - 90.0f : h + 90.0f;
    const float k = h > 0.0f ? 180.0f - h : h + 180.0f;
    const velk::Quaternion slide = Yaw(slideYaw);
    const velk::Vector3 candidate = pivot + slide * (delta * k / 90.0f);
    if (!WalkHits(pivot, candidate, hit)) {
      result = candidate;
    } else if (velk::Vector3::Dot(wall, hit.normal) <= kSameWall) {
      result = pivot;
    } else {
      float w = Signed(slide.EulerAngles().y);
      // The direction is chosen once and kept when w wraps past 180. From 60 the first trial turns
      // 65 degrees and keeps (90 - 65) / 90, about 0.28, of the length.
      const float step = w > 0.0f ? kSweepStep : -kSweepStep;
      for (int trial = 0; trial < kSweepTrials; ++trial) {
        w += step;
        const velk::Quaternion turn = Yaw(w);
        w = Signed(w);
        const float s = w > 0.0f ? 90.0f : -90.0f;
        result = pivot + turn * (delta * (90.0f - std::fabs(w)) / s);
        if (!WalkHits(pivot, result, hit)) break;
        if (velk::Vector3::Dot(wall, hit.normal) <= kSameWall) {
          result = pivot;
          break;
        }
      }
    }
  }
  newX = result.x - offsetX;
  newZ = result.z - offsetZ;
}

bool HomeNavMeshHelper::GetPosByRay(float x, float z, float targetX, float targetZ, float& resultX,
                                    float& resultZ) {
  velk::NavMeshHit hit;
  if (WalkHits({x, 0.0f, z}, {targetX, 0.0f, targetZ}, hit)) {
    resultX = hit.position.x;
    resultZ = hit.position.z;
    return true;
  }
  resultX = targetX;
  resultZ = targetZ;
  return false;
}

bool HomeNavMeshHelper::CheckPosByRay(float x, float z, float targetX, float targetZ) {
  float resultX = 0.0f;
  float resultZ = 0.0f;
  return GetPosByRay(x, z, targetX, targetZ, resultX, resultZ);
}

bool HomeNavMeshHelper::CheckPosCanBeReached(velk::Vector3 point, velk::Vector3 targetPos) {
  // The path object is shared with ComputePath, so the corners of an earlier query are dropped
  // first.
  _path->ClearCorners();
  velk::NavMesh::CalculatePath(point, targetPos, velk::NavMesh::kAllAreas, *_path);
  return _path->GetStatus() != velk::NavMeshPathStatus::PathInvalid &&
         _path->GetCorners().size() > 1;
}

bool HomeNavMeshHelper::ComputePath(float pivotX, float pivotZ, float targetX, float targetZ) {
  _path->ClearCorners();
  velk::NavMesh::CalculatePath(WorldOf(pivotX, pivotZ), WorldOf(targetX, targetZ),
                               velk::NavMesh::kAllAreas, *_path);
  if (_path->GetStatus() == velk::NavMeshPathStatus::PathInvalid) return false;
  const std::vector<velk::Vector3>& corners = _path->GetCorners();
  if (corners.size() < 2) return false;
  // A start and target at almost the same spot can still yield two corners; differences of 0.005
  // in x and 0 in z count as no path. Height is not compared.
  if (corners.size() == 2 && std::fabs(corners[0].x - corners[1].x) <= kSameCorner &&
      std::fabs(corners[0].z - corners[1].z) < kSameCorner)
    return false;
  return true;
}

bool HomeNavMeshHelper::FindPath(float pivotX, float pivotZ, float targetX, float targetZ, float& x,
                                 float& z) {
  x = 0.0f;
  z = 0.0f;
  if (!ComputePath(pivotX, pivotZ, targetX, targetZ)) return false;
  // Corner 1 exists because ComputePath accepts no path with fewer than two corners.
  const velk::Vector3 next = _path->GetCorners()[1];
  x = next.x - offsetX;
  z = next.z - offsetZ;
  return true;
}

std::optional<std::vector<velk::Vector3>> HomeNavMeshHelper::GetPathPos(float pivotX, float pivotZ,
                                                                        float targetX,
                                                                        float targetZ) {
  if (!ComputePath(pivotX, pivotZ, targetX, targetZ)) return std::nullopt;
  // Returns a copy, since the next query clears the shared path.
  return _path->GetCorners();
}

bool HomeNavMeshHelper::CheckPosReachable(velk::Vector3 pos, velk::Vector3& hitPos) {
  velk::NavMeshHit hit;
  if (velk::NavMesh::SamplePosition(pos, hit, kReachDistance, velk::NavMesh::kAllAreas)) {
    hitPos = hit.position;
    return true;
  }
  hitPos = velk::Vector3::Zero();
  return false;
}

void HomeNavMeshHelper::ScriptDestroy() {}

// Null covers both a cell without an entry and one whose box is gone, so SetNavMeshObstacle builds
// a lost box again.
velk::NavMeshObstacle* HomeNavMeshHelper::EdgeObstacle(int32_t row, int32_t column) const {
  auto line = obstacles.find(row);
  if (line == obstacles.end()) return nullptr;
  auto cell = line->second.find(column);
  return cell == line->second.end() ? nullptr : cell->second.Get();
}

velk::NavMeshObstacle* HomeNavMeshHelper::BuildObstacle(int32_t key) const {
  const velk::Weak<velk::NavMeshObstacle>* known = _buildObstacles.Find(key);
  return known ? known->Get() : nullptr;
}

int HomeNavMeshHelper::EdgeObstacleCount() const {
  int count = 0;
  for (const auto& [row, line] : obstacles)
    for (const auto& [column, obstacle] : line)
      if (obstacle) ++count;
  return count;
}
