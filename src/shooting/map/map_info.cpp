/*
 * Holds a level's working lists and answers its movement questions against the navigation mesh and
 * the physics scene. The constructor takes the lists from the map asset, and the queries then work
 * from the points they are given. Straight moves are tested with mesh raycasts, longer routes with
 * a path calculation. Both path queries refill the same `_path`, so its corners last only until
 * the next of these calls.
 */
#include "shooting/map/map_info.h"

#include <cmath>

#include "engine/math/quaternion.h"
#include "engine/math/random.h"
#include "engine/math/ray.h"
#include "engine/nav/nav_mesh.h"
#include "engine/physics/physics.h"
#include "engine/scene/scene_object.h"
#include "shooting/map/map_dynamic_area.h"
#include "shooting/map/map_dynamic_object.h"

namespace Velk::ShootingGame {
namespace {

// A move no longer than this has no usable direction; its unit vector becomes zero instead of a
// division by almost nothing.
constexpr float kZeroLength = 1e-5f;
/// Normals closer than this cosine belong to the same wall.
constexpr float kSameWall = 0.9f;
// 71 turns of 5 degrees make 355, one step short of returning to the first slide's angle.
constexpr int kSlideTurns = 71;
constexpr float kSlideStep = 5.0f;

/// The yaw of a rotation in (-180, 180].
float SignedYaw(velk::Quaternion rotation) {
  // `fmod` keeps the sign of its input, hence the two corrections: -270 becomes 90, 270 becomes
  // -90, and both 180 and -180 give 180.
  float yaw = std::fmod(rotation.EulerAngles().y, 360.0f);
  if (yaw < 0.0f) yaw += 360.0f;
  return yaw > 180.0f ? yaw - 360.0f : yaw;
}

velk::Vector3 Turned(float degrees, velk::Vector3 v) {
  return velk::Quaternion::AngleAxis(degrees, velk::Vector3::Up()) * v;
}

velk::Vector3 AtHeight(velk::Vector3 point, float y) { return {point.x, y, point.z}; }

}  // namespace

MapDynamicScriptObj::MapDynamicScriptObj() = default;
MapDynamicScriptObj::~MapDynamicScriptObj() = default;

// Entries that are null or have no path are skipped. A path used by two views is listed twice.
std::vector<std::string> MapDynamicScriptObj::GetDependces() const {
  std::vector<std::string> paths;
  for (const velk::Ref<MapDynamicView>& item : view) {
    if (item && !item->path.empty()) paths.push_back(item->path);
  }
  return paths;
}

// The lists copy references, so the records themselves are shared with `config`. `_path` is
// created even when `config` is null, because the path queries use it without a check.
MapInfo::MapInfo(MapDynamicScriptObj* config) : _path(velk::MakeRef<velk::NavMeshPath>()) {
  if (!config) return;
  levelInfo = config->levelInfo;
  groupList = config->group;
  obstacleList = config->obstacle;
  viewList = config->view;
  colliderList = config->collider;
  unitList = config->units;
}

MapInfo::~MapInfo() = default;

bool MapInfo::CanGridPasses(int32_t gridX, int32_t gridY, MoveType moveType,
                            bool ignoreBorder) const {
  return true;
}

// Picks a triangle by index, so small triangles are as likely as large ones. `moveType` has no
// influence. Twelve indices make four triangles; pick 2 starts at index 6 and uses entries 6, 7
// and 8. An empty mesh gives the zero vector.
velk::Vector3 MapInfo::GetRandomPosForCharacter(MoveType moveType) {
  velk::NavMeshTriangulation mesh = velk::NavMesh::CalculateTriangulation();
  const std::vector<int>& indices = mesh.indices;
  const int triangles = static_cast<int>(indices.size() / 3);
  if (triangles == 0) return velk::Vector3::Zero();
  // One whole triangle: three indices that straddle two triangles name a point off the mesh.
  const size_t first = static_cast<size_t>(velk::Random::Range(0, triangles)) * 3;
  auto vertex = [&](size_t at) {
    int index = indices[at];
    if (index < 0 || static_cast<size_t>(index) >= mesh.vertices.size()) return velk::Vector3{};
    return mesh.vertices[static_cast<size_t>(index)];
  };
  float t = velk::Random::Range(0.0f, 1.0f);
  float w = velk::Random::Range(0.0f, 1.0f);
  // First a point on the edge between the first two vertices, then a point between that and the
  // third, which stays inside the triangle. With both factors at 0.5 the weights are 0.25, 0.25
  // and 0.5.
  velk::Vector3 ab = velk::Vector3::Lerp(vertex(first), vertex(first + 1), t);
  return velk::Vector3::Lerp(ab, vertex(first + 2), w);
}

// Returns the target unchanged when the straight way is open. Otherwise it tries a shortened slide
// along the wall that was hit, and stays at `pivot` when a different wall blocks that slide.
// Blocked results take the target's height.
MapTargetPosInfo MapInfo::FixTargetPosition(velk::Vector3 pivot, float radius,
                                            velk::Vector3 targetPos, MoveType moveType,
                                            bool ignoreBorder) {
  velk::Vector3 d = targetPos - pivot;
  float length = d.Magnitude();
  velk::Vector3 u = length > kZeroLength ? d / length : velk::Vector3::Zero();
  velk::NavMeshHit first;
  if (!velk::NavMesh::Raycast(pivot, targetPos, first, velk::NavMesh::kAllAreas)) {
    return {false, targetPos};
  }
  velk::Vector3 na = first.normal;
  // `e` is the turn from the move to the wall's normal, and 90 degrees less of it runs along the
  // wall. For `e` = 135, `a0` is 45 and `k` is 45, so the slide has half the move's length. Head
  // on, `e` = 180 gives `k` = 0 and the candidate is `pivot` itself.
  float e = SignedYaw(velk::Quaternion::FromToRotation(u, na));
  float a0 = e > 0.0f ? e - 90.0f : e + 90.0f;
  float k = e > 0.0f ? 180.0f - e : e + 180.0f;
  velk::Vector3 candidate = pivot + Turned(a0, d * (k / 90.0f));
  velk::NavMeshHit hit;
  if (!velk::NavMesh::Raycast(pivot, candidate, hit, velk::NavMesh::kAllAreas)) {
    return {true, AtHeight(candidate, targetPos.y)};
  }
  // A clearly different normal (cosine 0.9 or less, about 26 degrees apart) means a corner, where
  // sliding on would only meet the second wall.
  if (velk::Vector3::Dot(na, hit.normal) <= kSameWall) return {true, AtHeight(pivot, targetPos.y)};
  // Along the same wall: turn further until the way opens. Backward turns keep the positive
  // factor of the first slide, so that the candidate slides along the wall, not away from it.
  float a = a0;
  float step = a > 0.0f ? kSlideStep : -kSlideStep;
  for (int turn = 0; turn < kSlideTurns; ++turn) {
    a += step;
    if (a > 180.0f) a -= 360.0f;
    // The same scale as the first slide, since `k` equals 90 - |`a0`| there. From 45 the next turn
    // is 50, with 40/90 of the move.
    candidate = pivot + Turned(a, d * ((90.0f - std::fabs(a)) / 90.0f));
    if (!velk::NavMesh::Raycast(pivot, candidate, hit, velk::NavMesh::kAllAreas)) {
      return {true, AtHeight(candidate, targetPos.y)};
    }
    if (velk::Vector3::Dot(na, hit.normal) <= kSameWall) {
      return {true, AtHeight(pivot, targetPos.y)};
    }
  }
  return {true, AtHeight(candidate, targetPos.y)};
}

// True means blocked, with `pos` at the hit; false means the way is open, with `pos` at the target
// on height 0. Both ends are flattened to height 0 before the ray is cast.
bool MapInfo::GetPosByRay(velk::Vector3 pivot, velk::Vector3 targetPos, velk::Vector3& pos) {
  velk::NavMeshHit hit;
  if (velk::NavMesh::Raycast(AtHeight(pivot, 0.0f), AtHeight(targetPos, 0.0f), hit,
                             velk::NavMesh::kAllAreas)) {
    pos = hit.position;
    return true;
  }
  pos = AtHeight(targetPos, 0.0f);
  return false;
}

// Keeps the sense of `GetPosByRay`: true when something is in the way.
bool MapInfo::CheckPosByRay(velk::Vector3 pivot, velk::Vector3 targetPos) {
  velk::Vector3 pos;
  return GetPosByRay(pivot, targetPos, pos);
}

bool MapInfo::CheckBoxColliderByRay(velk::Vector3 pivot, velk::Vector3 direction, float maxDistance,
                                    velk::Vector3& pos, velk::Vector3& normal, std::string& tag) {
  velk::RaycastHit hit;
  if (!velk::Physics::Raycast(velk::Ray(pivot, direction), hit, maxDistance)) {
    // A miss resets all three outputs, so a caller never reads values left from an earlier hit.
    pos = velk::Vector3::Zero();
    normal = velk::Vector3::Zero();
    tag.clear();
    return false;
  }
  pos = hit.point;
  normal = hit.normal.Normalized();
  velk::SceneObject* object = hit.GetSceneObject();
  tag = object ? object->GetTag() : std::string();
  return true;
}

bool MapInfo::CheckBoxColliderByRay(velk::Vector3 pivot, velk::Vector3 direction, float maxDistance,
                                    velk::Vector3& pos) {
  velk::Vector3 normal;
  std::string tag;
  return CheckBoxColliderByRay(pivot, direction, maxDistance, pos, normal, tag);
}

bool MapInfo::CheckPosCanBeReached(velk::Vector3 point, velk::Vector3 targetPos) {
  _path->ClearCorners();
  velk::NavMesh::CalculatePath(point, targetPos, velk::NavMesh::kAllAreas, *_path);
  // Every status except `PathInvalid` passes, provided the path has at least two corners; a lone
  // corner leads nowhere.
  return _path->GetStatus() != velk::NavMeshPathStatus::PathInvalid &&
         _path->GetCorners().size() > 1;
}

bool MapInfo::FindPath(velk::Vector3 point, velk::Vector3 targetPos, velk::Vector3& pos) {
  _path->ClearCorners();
  velk::NavMesh::CalculatePath(point, targetPos, velk::NavMesh::kAllAreas, *_path);
  // Set before the test, so on failure the caller gets its own point back, height included.
  pos = point;
  const std::vector<velk::Vector3>& corners = _path->GetCorners();
  if (_path->GetStatus() == velk::NavMeshPathStatus::PathInvalid || corners.size() < 2) {
    return false;
  }
  velk::Vector3 corner = corners[1];
  // Skips a first corner that would send the character backwards: when `point` is nearer to the
  // second one, or when the two lie in opposite directions from the start. With corners at x = 0,
  // -0.1 and 5, the dot product is -0.5 and the corner at 5 is taken.
  if (corners.size() >= 3) {
    velk::Vector3 c0 = corners[0];
    velk::Vector3 c1 = corners[1];
    velk::Vector3 c2 = corners[2];
    if ((point - c1).Magnitude() > (point - c2).Magnitude() ||
        velk::Vector3::Dot(c2 - c0, c1 - c0) < 0.0f) {
      corner = c2;
    }
  }
  pos = AtHeight(corner, 0.0f);
  return true;
}

}  // namespace Velk::ShootingGame
