/*
 * Runs one map at a time through a load, query and release cycle, and holds the plane geometry of
 * hit tests. Start makes the root that maps hang under and InitDoorGame sets the offsets, area
 * mask and path object, so both come before a load or a path query. The map and its navigation
 * data arrive in separate callbacks that meet in FinishLoad, and ReleaseScene undoes what they set
 * up. The geometry tests are static and share no state with the map; the box and sector tests
 * build on the small vector helpers below.
 */
#include "home/modes/door/door_game_manager.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "assets/facade/res_manager.h"
#include "assets/system/asset_reference.h"
#include "core/logging/logger.h"
#include "core/utility/hierarchy_helper.h"
#include "engine/anim/template_instance.h"
#include "engine/base/error.h"
#include "engine/content/data_asset.h"
#include "engine/gfx/material.h"
#include "engine/gfx/renderer.h"
#include "engine/nav/nav_mesh.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace {

constexpr const char* kRootName = "DoorGameRoot";
/// Below this length a direction has none.
constexpr float kMinDirection = 1e-5f;
/// Points of an outline that the box test reads: corners 0 to 3 and the closing point 4.
constexpr size_t kOutlinePoints = 5;

using velk::Vector2;
using velk::Vector3;

float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }

// A vector too short to have a direction gives the zero vector instead of a division by almost
// zero; callers must cope with a zero result.
Vector2 UnitOf(Vector2 v) {
  const float length = std::sqrt(Dot(v, v));
  return length > kMinDirection ? Vector2(v.x / length, v.y / length) : Vector2();
}

float Radians(float degrees) { return degrees * (std::numbers::pi_v<float> / 180.0f); }

/// The navigation data of a loaded data asset, or the object itself.
velk::NavMeshData* NavDataOf(velk::Object* loaded) {
  if (auto* asset = velk::Cast<velk::DataAsset>(loaded)) return asset->ValueAs<velk::NavMeshData>();
  return velk::Cast<velk::NavMeshData>(loaded);
}

// The list is moved out before the first Release, so the member is already empty while references
// are given back and a call that reaches it meanwhile cannot disturb the loop.
void ReleaseAll(std::vector<velk::Ref<Velk::Res::AssetReference>>& references) {
  auto released = std::move(references);
  references.clear();
  for (auto& reference : released)
    if (reference) reference->Release();
}

}  // namespace

DoorGameManager::DoorGameManager() = default;

// Defaulted here rather than in the header, where the types held by the Ref members are only
// forward-declared.
DoorGameManager::~DoorGameManager() = default;

void DoorGameManager::Start() {
  ModuleManager<DoorGameManager>::Start();
  // Both world scenes register the manager and the scripts may start it too: one root.
  if (!_root) {
    velk::SceneObject* root = velk::SceneObject::Create(kRootName);
    root->KeepAcrossSceneLoads();
    _root = velk::Weak<velk::Transform>(root->GetTransform());
  }
  if (!block) block = velk::MakeRef<velk::MaterialPropertyBlock>();
}

// Sets the offsets outright, where SetOffestPos adds to them. The path object is made once and
// reused by later queries; FindPath throws until this has run.
void DoorGameManager::InitDoorGame(float x, float y, int32_t navMeshArea) {
  offestX = x;
  offestY = y;
  navMeshAreaMask = navMeshArea;
  bLoadMap = false;
  if (!_path) _path = velk::MakeRef<velk::NavMeshPath>();
}

void DoorGameManager::SetOffestPos(float x, float y) {
  offestX += x;
  offestY += y;
}

velk::Transform* DoorGameManager::GetDoorRoot() const { return _root.Get(); }

// Gives the zero vector when there is no map, so zero alone does not tell a missing map from one
// at the origin.
Vector3 DoorGameManager::GetMapPos() const {
  const velk::SceneObject* map = _mapObj.Get();
  return map ? map->GetTransform()->GetPosition() : Vector3();
}

bool DoorGameManager::PlaceMap(velk::Object* asset, const std::string& scenePath) {
  velk::SceneObject* map = asset ? velk::InstantiateTemplate(asset, _root.Get()) : nullptr;
  if (!map) {
    Logger::LogError("scenePath Load Fail! - " + scenePath);
    return false;
  }
  velk::Transform* node = map->GetTransform();
  // The offsets add to the position the template brings along: one at (1, 0, 2) with offsets (10,
  // 20) lands at (11, 0, 22). Height is left alone.
  node->SetPosition(node->GetPosition() + Vector3(offestX, 0.0f, offestY));
  const int layer = velk::Layers::NameToLayer(kMapLayer);
  // A negative index means the layer name was not found; the map then keeps the layers it came
  // with.
  if (layer >= 0) HierarchyHelper::SetLayer(layer, map);
  _mapObj = velk::Weak<velk::SceneObject>(map);
  return true;
}

// The two loads may finish in either order. Each callback stores its half and calls FinishLoad,
// which does nothing until the other half is there too. If either half fails, that is logged and
// `action` does not run for this load.
void DoorGameManager::LoadScene(const std::string& scenePath, const std::string& navmeshDataPath,
                                Action action) {
  ResManager* resources = ResManager::Instance();
  auto onMap = [this, scenePath, action](velk::Object* asset) {
    if (PlaceMap(asset, scenePath)) FinishLoad(action);
  };
  auto onNavData = [this, navmeshDataPath, action](velk::Object* asset) {
    velk::NavMeshData* data = NavDataOf(asset);
    if (!data) {
      Logger::LogError("navmesh配置加载失败：" + navmeshDataPath);
      return;
    }
    _mapNavMeshData = velk::Ref<velk::NavMeshData>(data);
    FinishLoad(action);
  };
  scenesAssetReferences.push_back(
      resources->AsyncLoad(scenePath, ResManager::LoadCallback::Closure(this, onMap)));
  scenesAssetReferences.push_back(
      resources->AsyncLoad(navmeshDataPath, ResManager::LoadCallback::Closure(this, onNavData)));
}

void DoorGameManager::FinishLoad(const Action& action) {
  if (!_mapObj || !_mapNavMeshData) return;
  bLoadMap = true;
  try {
    // The offsets are read again here, not remembered from PlaceMap, so they must not change
    // between the two halves or the mesh will not line up with the map.
    velk::NavMesh::AddNavMeshData(_mapNavMeshData.Get(), Vector3(offestX, 0.0f, offestY));
    // Set only after the add has succeeded, so ReleaseScene removes nothing that was never added.
    navDataInstance = _mapNavMeshData;
  } catch (const velk::Error& error) {
    Logger::LogError(std::string("DoorGameManager: the navigation data is damaged: ") +
                     error.what());
    return;
  }
  if (action) action();
}

// Bypasses FinishLoad, which would wait for navigation data that this load does not request.
void DoorGameManager::OnlyLoadScene(const std::string& scenePath, Action action) {
  auto onMap = [this, scenePath, action](velk::Object* asset) {
    if (!PlaceMap(asset, scenePath)) return;
    bLoadMap = true;
    if (action) action();
  };
  scenesAssetReferences.push_back(
      ResManager::Instance()->AsyncLoad(scenePath, ResManager::LoadCallback::Closure(this, onMap)));
}

void DoorGameManager::ReleaseScene() {
  // The live data is removed while this reference still holds it. The asset references go back
  // last, after the map and the navigation data made from them have been let go.
  if (navDataInstance) velk::NavMesh::RemoveNavMeshData(navDataInstance.Get());
  navDataInstance.Reset();
  // A map whose navigation data never came is placed all the same: it goes too.
  if (velk::SceneObject* map = _mapObj.Get()) map->Destroy();
  bLoadMap = false;
  _mapObj.Reset();
  _mapNavMeshData.Reset();
  if (_path) _path->ClearCorners();
  ReleaseAll(scenesAssetReferences);
}

void DoorGameManager::ExitDoorGame() { ReleaseScene(); }

void DoorGameManager::Destroy() {
  // The map hangs under the root and goes with it. ReleaseScene is still needed afterwards for the
  // navigation data and the asset references, which are not part of the hierarchy.
  if (velk::Transform* root = _root.Get()) root->GetSceneObject()->Destroy();
  _root.Reset();
  ExitDoorGame();
}

bool DoorGameManager::FindPath(Vector3 point, Vector3 targetPos, float& posX, float& posY) {
  if (!_path) throw velk::StateError("DoorGameManager.FindPath: InitDoorGame has not run");
  velk::NavMesh::CalculatePath(point, targetPos, navMeshAreaMask, *_path);
  // The outputs start as the start point, so a caller that ignores a false result stays where it
  // is. posY carries the world z.
  posX = point.x;
  posY = point.z;
  const auto& corners = _path->GetCorners();
  if (_path->GetStatus() == velk::NavMeshPathStatus::PathInvalid || corners.size() < 2) {
    return false;
  }
  // Corner 0 is where the path begins, so corner 1 is the next point to walk to.
  posX = corners[1].x;
  posY = corners[1].z;
  return true;
}

bool DoorGameManager::CheckAIMoveToTarget(float curPosX, float curPosY, float targetPosX,
                                          float targetPosY, float targetRadius, float& posX,
                                          float& posY) {
  const Vector3 start(curPosX, 0.0f, curPosY);
  const Vector3 target(targetPosX, 0.0f, targetPosY);
  if (FindPath(start, target, posX, posY)) return true;
  // Second try for a target that cannot be reached itself, such as one standing off the mesh. From
  // (0, 0) to (10, 0) with radius 2 it aims at (8, 0). When start and target coincide the
  // direction is zero and the same target is tried again.
  const Vector3 toTarget = target - start;
  const float length = toTarget.Magnitude();
  const Vector3 unit = length > kMinDirection ? toTarget / length : Vector3();
  return FindPath(start, target - unit * targetRadius, posX, posY);
}

// On a miss hitPos is the zero vector, so the return value has to be checked before it is used.
bool DoorGameManager::CheckPointIsInMap(Vector3 pos, Vector3& hitPos) {
  hitPos = Vector3();
  velk::NavMeshHit hit;
  if (!velk::NavMesh::SamplePosition(pos, hit, kInMapDistance, navMeshAreaMask)) return false;
  hitPos = hit.position;
  return true;
}

std::vector<velk::Transform*> DoorGameManager::GetTransListByStr(velk::Transform* root,
                                                                 const std::string& name) {
  std::vector<velk::Transform*> list;
  GetAllTransByStr(root, name, list);
  return list;
}

// A node with children is only descended into and its own name is not tested: with the prefix
// "spawn", a group called "spawn" is skipped but its leaf "spawn_1" is taken. Matches are
// appended, so what the list already holds stays. An empty prefix matches every leaf.
void DoorGameManager::GetAllTransByStr(velk::Transform* root, const std::string& name,
                                       std::vector<velk::Transform*>& list) {
  if (!root) throw velk::NullReferenceError("DoorGameManager.GetAllTransByStr: no root");
  for (int i = 0; i < root->ChildCount(); ++i) {
    velk::Transform* child = root->GetChild(i);
    if (child->ChildCount() > 0) {
      GetAllTransByStr(child, name, list);
    } else if (child->GetSceneObject()->GetName().starts_with(name)) {
      list.push_back(child);
    }
  }
}

void DoorGameManager::SetRoleDark(velk::Transform* transform, bool dark) {
  if (!transform) throw velk::NullReferenceError("DoorGameManager.SetRoleDark: no model");
  if (!block) block = velk::MakeRef<velk::MaterialPropertyBlock>();
  for (velk::Renderer* renderer :
       transform->GetSceneObject()->GetComponentsInChildren<velk::Renderer>(false)) {
    // One block serves all renderers in turn. It is refilled from each renderer before the two
    // floats are set, so values of the previous one are not passed on.
    renderer->GetPropertyBlock(*block);
    block->SetFloat("_EnableDark", dark ? 1.0f : 0.0f);
    block->SetFloat("_AniSpeed", dark ? 0.0f : 1.0f);
    renderer->SetPropertyBlock(block.Get());
  }
}

Vector2 DoorGameManager::TransformPosTo2D(velk::Transform* trans) const {
  if (!trans) throw velk::NullReferenceError("DoorGameManager.TransformPosTo2D: no node");
  const Vector3 position = trans->GetPosition();
  return {position.x, position.z};
}

bool DoorGameManager::CircleAndCircleIntersect(float o1x, float o1y, float r1, float o2x, float o2y,
                                               float r2) {
  const float dx = o1x - o2x;
  const float dy = o1y - o2y;
  const float reach = r1 + r2;
  // Comparing squares avoids a root. Radii 1 and 2 with centres 3 apart give 9 <= 9, a hit.
  return dx * dx + dy * dy <= reach * reach;
}

bool DoorGameManager::CircleAndCircleIntersect(Vector2 o1, float r1, Vector2 o2, float r2) {
  return CircleAndCircleIntersect(o1.x, o1.y, r1, o2.x, o2.y, r2);
}

bool DoorGameManager::IsRectIntersect(float o1x, float o1y, float o1width, float o1height,
                                      float rectDegree, float o2x, float o2y, float r) {
  return IsRectIntersect({o1x, o1y}, {o1width * 0.5f, o1height * 0.5f}, rectDegree, {o2x, o2y}, r);
}

// Turns the circle's centre into the rectangle's frame instead of turning the rectangle, so the
// rest is an axis-aligned test. With half sizes (2, 1), a yaw of 90 and the centre at (0, 2) from
// `c`, the point becomes (-2, 0), on the short side.
bool DoorGameManager::IsRectIntersect(Vector2 c, Vector2 h, float rectDegree, Vector2 p, float r) {
  if (rectDegree != 0.0f) {
    // Into the frame of the rectangle, which the yaw turns clockwise seen from above.
    const float angle = Radians(rectDegree);
    const float dx = p.x - c.x;
    const float dy = p.y - c.y;
    p = {c.x + dx * std::cos(angle) - dy * std::sin(angle),
         c.y + dx * std::sin(angle) + dy * std::cos(angle)};
  }
  // How far the centre lies outside the rectangle on each axis, 0 when within it. A centre inside
  // gives 0 for both and always hits.
  const float qx = std::max(std::abs(p.x - c.x) - h.x, 0.0f);
  const float qy = std::max(std::abs(p.y - c.y) - h.y, 0.0f);
  return qx * qx + qy * qy <= r * r;
}

std::vector<Vector2> DoorGameManager::GetBoxVertex(Vector2 o, Vector2 offest, float angle) {
  const float radians = Radians(angle);
  const float cos = std::cos(radians);
  const float sin = std::sin(radians);
  // The yaw turns the box's own axes clockwise seen from above.
  auto corner = [&](float lx, float ly) {
    // The inverse of the turn in IsRectIntersect; the signs in both must stay matched. At 90
    // degrees the local corner (2, 1) goes to (1, -2) from the centre.
    return Vector2(o.x + lx * cos + ly * sin, o.y - lx * sin + ly * cos);
  };
  const Vector2 corners[4] = {corner(-offest.x, -offest.y), corner(offest.x, -offest.y),
                              corner(offest.x, offest.y), corner(-offest.x, offest.y)};
  std::vector<Vector2> outline;
  outline.reserve(8);
  for (int lap = 0; lap < 2; ++lap)
    outline.insert(outline.end(), std::begin(corners), std::end(corners));
  return outline;
}

bool DoorGameManager::RectAndRectIntersect(float o1x, float o1y, float o1Offestx, float o1Offesty,
                                           float o1angle, float o2x, float o2y, float o2Offestx,
                                           float o2Offesty, float o2angle) {
  return RectAndRectIntersect(GetBoxVertex({o1x, o1y}, {o1Offestx, o1Offesty}, o1angle),
                              GetBoxVertex({o2x, o2y}, {o2Offestx, o2Offesty}, o2angle));
}

bool DoorGameManager::RectAndRectIntersect(const std::vector<Vector2>& aPoint,
                                           const std::vector<Vector2>& bPoint) {
  if (aPoint.size() < kOutlinePoints || bPoint.size() < kOutlinePoints) {
    throw velk::ArgumentError("DoorGameManager.RectAndRectIntersect: an outline has " +
                              std::to_string(std::min(aPoint.size(), bPoint.size())) +
                              " points, 5 are needed");
  }
  // Separating axis test: two boxes are apart exactly when their projections are apart along a
  // side direction of one of them. Opposite sides are parallel, so the two sides meeting at point
  // 1 are enough for each box. Point 4 repeats point 0, which is why an outline needs five points.
  const Vector2 axes[4] = {UnitOf(aPoint[2] - aPoint[1]), UnitOf(aPoint[4] - aPoint[1]),
                           UnitOf(bPoint[2] - bPoint[1]), UnitOf(bPoint[4] - bPoint[1])};
  return std::none_of(std::begin(axes), std::end(axes), [&](Vector2 axis) {
    // A box with a zero half size yields a zero axis, on which both projections are 0 and count as
    // touching, so such a box intersects nothing.
    return CheckNotRectangleIntersect(aPoint, bPoint, axis);
  });
}

bool DoorGameManager::CheckNotRectangleIntersect(const std::vector<Vector2>& aPoint,
                                                 const std::vector<Vector2>& bPoint, Vector2 axis) {
  constexpr size_t kCorners = 4;
  if (aPoint.size() < kCorners || bPoint.size() < kCorners) {
    throw velk::ArgumentError(
        "DoorGameManager.CheckNotRectangleIntersect: a box has fewer than "
        "4 corners");
  }
  // Projects the first four points on the axis and keeps the extremes; the repeated points of a
  // longer outline would add nothing.
  auto interval = [axis](const std::vector<Vector2>& points) {
    float low = Dot(points[0], axis);
    float high = low;
    for (size_t i = 1; i < kCorners; ++i) {
      low = std::min(low, Dot(points[i], axis));
      high = std::max(high, Dot(points[i], axis));
    }
    return std::pair(low, high);
  };
  const auto [minA, maxA] = interval(aPoint);
  const auto [minB, maxB] = interval(bPoint);
  // Equality counts as apart: intervals 0 to 2 and 2 to 3 only touch.
  return maxA <= minB || maxB <= minA;
}

float DoorGameManager::SegmentPointSqrDistance(Vector2 x0, Vector2 u, Vector2 x) {
  const Vector2 toPoint = x - x0;
  // This is the squared length, which is what the projection fraction below divides by. For a
  // segment from (0, 0) along (4, 0) and the point (6, 3), 24 / 16 = 1.5 is clamped to 1, the
  // nearest point is the end (4, 0) and the result is 4 + 9 = 13.
  const float length = Dot(u, u);
  // A zero-length segment is its point.
  const float t = length > 0.0f ? std::clamp(Dot(u, toPoint) / length, 0.0f, 1.0f) : 0.0f;
  const Vector2 gap = x - (x0 + u * t);
  return Dot(gap, gap);
}

float DoorGameManager::SegmentPointSqrDistanceXY(float sx1, float sy1, float ex1, float ey1,
                                                 float x1, float y1) {
  return SegmentPointSqrDistance({sx1, sy1}, {ex1, ey1}, {x1, y1});
}

bool DoorGameManager::IsSectorDiskIntersect(Vector2 a, Vector2 u, float theta, float l, Vector2 c,
                                            float r) {
  const Vector2 d = c - a;
  const float reach = l + r;
  const float distanceSqr = Dot(d, d);
  // A disk beyond the sector's full circle cannot touch it. The later angle test relies on this,
  // as it no longer looks at the distance.
  if (distanceSqr > reach * reach) return false;
  // Coordinates of the disk's centre along and across the sector's axis. The absolute value folds
  // both halves of the symmetric sector into one, so a single edge is left to test. `u` must have
  // length 1, since px is compared with a true distance.
  const float px = Dot(u, d);
  const float py = std::abs(u.x * d.y - u.y * d.x);
  // The centre lies within the half-angle, so being in reach is enough.
  if (px > std::sqrt(distanceSqr) * std::cos(theta)) return true;
  // Otherwise only the straight edge can be touched. With a half-angle of 60 degrees, l = 2, r =
  // 1.5 and the centre 2 to the side of the apex, the squared distance to the edge is 1, below
  // 2.25, so it hits. A centre on the apex also ends here, at distance 0.
  const Vector2 edge(l * std::cos(theta), l * std::sin(theta));
  return SegmentPointSqrDistance({}, edge, {px, py}) <= r * r;
}
