/*
 * Keeps the ids of an authoring scene unique per kind, and creates, moves, scales and outlines
 * what lies under the root. Each kind has a map from object identity to id and a counter for the
 * next new id; components register through GetParamIDByEnum as they are made. OnCreate empties the
 * maps, so they describe only the current opening of the scene. Update holds the root at the
 * origin, which is why the layout edits act on its children.
 */
#include "shooting/authoring/shoot_root.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/math/mathf.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "shooting/authoring/shoot_components.h"

namespace Velk::ShootingGame {

namespace {

const velk::Color kBornRingColour(0.6f, 0.8f, 0.2f, 1.0f);
const velk::Color kBornYawColour(1.0f, 0.0f, 1.0f, 1.0f);
const velk::Color kTeamRingColour(1.0f, 0.0f, 1.0f, 1.0f);
const velk::Color kTeamYawColour(0.6f, 0.7f, 1.0f, 1.0f);
constexpr float kStartRingRadius = 1.0f;
constexpr float kStartYawLength = 1.0f;

/// The ground direction of a start yaw in degrees.
velk::Vector3 YawDirection(float degrees) {
  // Yaw 0 points along +z and yaw 90 along +x.
  const float radians = degrees * velk::Mathf::Deg2Rad;
  return {std::sin(radians), 0.0f, std::cos(radians)};
}

}  // namespace

int32_t ShootRoot::IdentityOf(const velk::SceneObject& object) {
  // Instance ids count up from 1 for the life of the program; an authoring session makes far
  // fewer objects than an int32 holds.
  return static_cast<int32_t>(object.InstanceId() & std::numeric_limits<int32_t>::max());
}

ShootRoot::IdMap* ShootRoot::MapOf(EMapDynamicObjType kind) {
  switch (kind) {
    case EMapDynamicObjType::Group:
      return &groupDic;
    case EMapDynamicObjType::View:
      return &viewDic;
    case EMapDynamicObjType::Obstacle:
      return &obstacleDic;
    case EMapDynamicObjType::Collider:
      return &collloderDic;
    case EMapDynamicObjType::Enemy:
      return &enemyDic;
  }
  // Reached only by a value outside the enum; the id functions then hand the caller's value back
  // unrecorded.
  return nullptr;
}

int32_t* ShootRoot::CounterOf(EMapDynamicObjType kind) {
  switch (kind) {
    case EMapDynamicObjType::Group:
      return &group_id;
    case EMapDynamicObjType::View:
      return &view_id;
    case EMapDynamicObjType::Obstacle:
      return &obstacle_id;
    case EMapDynamicObjType::Collider:
      return &collloder_id;
    case EMapDynamicObjType::Enemy:
      return &enemy_id;
  }
  return nullptr;
}

int32_t ShootRoot::GetParamIDByEnum(EMapDynamicObjType dycType, int32_t hascode, int32_t value) {
  IdMap* map = MapOf(dycType);
  if (!map) return value;
  // An object already recorded for this kind keeps its id, whatever value is passed in.
  if (const auto found = map->find(hascode); found != map->end()) return found->second;
  const bool taken = std::any_of(map->begin(), map->end(),
                                 [value](const auto& entry) { return entry.second == value; });
  // A held id is kept when it is at least 1 and unused within its kind. A new component holds 0
  // and so goes on to get a fresh id.
  if (value >= 1 && !taken) {
    (*map)[hascode] = value;
    return value;
  }
  // The counters start above every recorded id, so that a scene opened afresh, whose components
  // record their held ids as they are made, never hands out one of them again.
  SetMaxID();
  // Not tested for null, because CounterOf covers the same kinds as MapOf, which has already
  // succeeded.
  int32_t* counter = CounterOf(dycType);
  // Hands out the counter's value and then advances it: with a largest id of 3007 above its kind's
  // floor, SetMaxID sets 3008, this returns 3008 and leaves 3009.
  const int32_t id = (*counter)++;
  (*map)[hascode] = id;
  return id;
}

int32_t ShootRoot::SetParamIDByEnum(EMapDynamicObjType dycType, int32_t hascode, int32_t value) {
  // Replaces the object's record without looking for duplicates, so a forced id may be held twice.
  if (IdMap* map = MapOf(dycType)) (*map)[hascode] = value;
  return value;
}

int32_t ShootRoot::GetMaxID(EMapDynamicObjType dyc_type, const IdMap& map) const {
  // The kind times scaParm is the floor of its new ids, which starts the kinds in different
  // ranges. An empty map gives the floor plus one, and kept ids below the floor do not lower it.
  int32_t largest = static_cast<int32_t>(dyc_type) * scaParm;
  for (const auto& [identity, id] : map)
    largest = std::max(largest, id);
  return largest + 1;
}

void ShootRoot::SetMaxID() {
  group_id = GetMaxID(EMapDynamicObjType::Group, groupDic);
  view_id = GetMaxID(EMapDynamicObjType::View, viewDic);
  obstacle_id = GetMaxID(EMapDynamicObjType::Obstacle, obstacleDic);
  collloder_id = GetMaxID(EMapDynamicObjType::Collider, collloderDic);
  enemy_id = GetMaxID(EMapDynamicObjType::Enemy, enemyDic);
}

velk::SceneObject* ShootRoot::CreatGroup(const std::string& name) {
  velk::SceneObject* group =
      name.empty() ? velk::SceneObject::Create() : velk::SceneObject::Create(name);
  velk::Transform* transform = group->GetTransform();
  // Parent first, then reset the local values, so that the group sits exactly on the root.
  transform->SetParent(GetTransform(), false);
  transform->SetLocalPositionAndRotation(velk::Vector3::Zero(), velk::Quaternion::Identity());
  transform->SetLocalScale(velk::Vector3::One());
  // Added after parenting, so that the component's search through its ancestors finds this root.
  group->AddComponent<ShootGroup>();
  return group;
}

void ShootRoot::MovePos(velk::Vector3 offset) {
  bornPosition = bornPosition + offset;
  velk::Transform* transform = GetTransform();
  // The children are moved in world space; moving the root instead would be undone by Update.
  for (int i = 0; i < transform->ChildCount(); ++i) {
    velk::Transform* child = transform->GetChild(i);
    child->SetPosition(child->GetPosition() + offset);
  }
}

void ShootRoot::ScaleTran(velk::Vector3 scale) {
  velk::Transform* transform = GetTransform();
  for (int i = 0; i < transform->ChildCount(); ++i) {
    velk::Transform* child = transform->GetChild(i);
    const velk::Vector3 local = child->GetLocalScale();
    // Multiplies into the present scale, so two calls with 2 give 4. The children's positions
    // stay, so the spacing between them does not change.
    child->SetLocalScale({local.x * scale.x, local.y * scale.y, local.z * scale.z});
  }
}

void ShootRoot::RotateAngle(float) {}

std::vector<OutlineLine> ShootRoot::Outline() const {
  std::vector<OutlineLine> lines;
  const velk::Transform* transform = GetTransform();
  const velk::Vector3 origin = transform->GetPosition();
  const velk::Quaternion turn = transform->GetRotation();
  AppendRing(lines, {bornPosition.x, 0.0f, bornPosition.z}, kStartRingRadius, kBornRingColour);
  // A start position keeps its yaw in degrees in y, so the height is replaced by 0 here and y goes
  // to YawDirection below.
  const velk::Vector3 born = origin + turn * velk::Vector3(bornPosition.x, 0.0f, bornPosition.z);
  // The line is one unit long and turns with the root: with an unturned root, a yaw of 90 draws it
  // from the start towards +x.
  lines.push_back(
      {born, born + turn * YawDirection(bornPosition.y) * kStartYawLength, kBornYawColour});
  // Each team start adds a ring and one yaw line, both placed through the root's position and
  // rotation.
  for (const velk::Vector3& start : teamBornPosition) {
    const velk::Vector3 at = origin + turn * velk::Vector3(start.x, 0.0f, start.z);
    AppendRing(lines, at, kStartRingRadius, kTeamRingColour);
    lines.push_back({at, at + turn * YawDirection(start.y) * kStartYawLength, kTeamYawColour});
  }
  return lines;
}

void ShootRoot::DrawSelected() const { DrawOutline(Outline()); }

void ShootRoot::OnCreate() {
  // The maps are keyed by the identities of this opening of the scene; those of an earlier one
  // name nothing any more, and the components record themselves again as they are made.
  groupDic.clear();
  viewDic.clear();
  obstacleDic.clear();
  collloderDic.clear();
  enemyDic.clear();
  // Must follow the clearing: with empty maps each counter returns to its kind's floor plus one.
  SetMaxID();
}

void ShootRoot::Update() {
  velk::Transform* transform = GetTransform();
  // Writes only when the root has moved, so a root at rest is not set again on every update.
  // Rotation and scale are left alone.
  if (transform->GetPosition() != velk::Vector3::Zero()) transform->SetPosition({});
}

}  // namespace Velk::ShootingGame
