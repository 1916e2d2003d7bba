/*
 * Each update tests the main player's body circle against the colliders in the map's list and
 * moves each tested one's hit state a step on. `DoAwake` comes first: it attaches the map, or an
 * empty one, and seeds the id counter that `CreateNewCollider` draws from. New colliders join the
 * same list, so the following update tests them like the map's own. Lookups by id use an index of
 * list positions, built on demand inside a const method, with a plain scan as the fallback.
 */
#include "shooting/map/dynamic_collider_manager.h"

#include <cmath>

#include "shooting/map/dynamic_group_manager.h"
#include "shooting/map/map_dynamic_area.h"
#include "shooting/map/map_info.h"
#include "shooting/presentation/utils.h"
#include "shooting/runtime/character/cha_state.h"
#include "shooting/runtime/level/shoot_game_manager.h"

namespace Velk::ShootingGame {
namespace {

// `fmod` keeps the sign of its input, hence the second step: 450 becomes 90, and -90 stays -90 and
// then becomes 270.
float Yaw360(velk::Quaternion rotation) {
  float yaw = std::fmod(rotation.EulerAngles().y, 360.0f);
  return yaw < 0.0f ? yaw + 360.0f : yaw;
}

// `Enter` and `Exit` each last one step: hit, hit, miss, miss from `None` gives `Enter`, `Stay`,
// `Exit`, `None`. A hit straight after `Exit` is a new `Enter`.
EMapColliderState Next(EMapColliderState state, bool hit) {
  switch (state) {
    case EMapColliderState::None:
    case EMapColliderState::Exit:
      return hit ? EMapColliderState::Enter : EMapColliderState::None;
    case EMapColliderState::Enter:
    case EMapColliderState::Stay:
      return hit ? EMapColliderState::Stay : EMapColliderState::Exit;
  }
  return EMapColliderState::None;
}

}  // namespace

DynamicColliderManager::DynamicColliderManager() = default;
DynamicColliderManager::~DynamicColliderManager() = default;

void DynamicColliderManager::DoAwake() {
  ShootGameManager* level = ShootGameManager::TryInstance();
  DoAwake(level ? level->mapInfo.Get() : nullptr);
}

void DynamicColliderManager::DoAwake(MapInfo* map) {
  // An empty map stands in for a missing one, so the loop below and later appends have a list to
  // work on.
  _map = map ? velk::Ref<MapInfo>(map) : velk::MakeRef<MapInfo>(nullptr);
  // Seeded now, not at the first update: colliders made before it must not reuse a map id.
  for (const velk::Ref<MapDynamicCollider>& collider : _map->colliderList) {
    if (collider && collider->id > _colliderId) _colliderId = collider->id;
  }
}

const std::vector<velk::Ref<MapDynamicCollider>>& DynamicColliderManager::GetDynamicColliders()
    const {
  // Static because the method returns a reference, which must outlive the call.
  static const std::vector<velk::Ref<MapDynamicCollider>> kNone;
  return _map ? _map->colliderList : kNone;
}

void DynamicColliderManager::DoUpdate() {
  const std::vector<velk::Ref<MapDynamicCollider>>& colliders = GetDynamicColliders();
  if (colliders.empty()) return;
  ShootGameManager* level = ShootGameManager::TryInstance();
  ChaState* player = level ? level->GetMainPlayer() : nullptr;
  // Without a player no state moves: a collider at `Enter` stays there until updates have a player
  // again.
  if (!player) return;
  const velk::Vector3 at = player->Position();
  const float radius = player->characterInfo.bodyRadius;
  for (size_t i = 0; i < colliders.size(); ++i) {
    MapDynamicCollider* collider = colliders[i].Get();
    if (!collider) continue;
    // Done before the `IsOn` test, so ids of colliders that are off, or that joined the list after
    // waking, are taken into account too.
    if (collider->id > _colliderId) _colliderId = collider->id;
    // A collider that is off keeps its last state. One switched off at `Stay` and on again after
    // the player has left goes to `Exit` at its next test.
    if (!collider->IsOn()) continue;
    const bool hit = Utils::CircleHitOther(at, radius, collider->position,
                                           Yaw360(collider->rotation), collider->mapShape);
    collider->colliderState = Next(collider->colliderState, hit);
  }
}

void DynamicColliderManager::SetColliderEnable(int32_t id, bool enable) {
  for (const velk::Ref<MapDynamicCollider>& collider : GetDynamicColliders()) {
    if (collider && collider->id == id) collider->isEnable = enable;
  }
}

// This is the flag the group manager drives; `isEnable` is left alone, so a group switch does not
// overwrite the collider's own setting.
void DynamicColliderManager::SetColliderActive(int32_t id, bool active) {
  for (const velk::Ref<MapDynamicCollider>& collider : GetDynamicColliders()) {
    if (collider && collider->id == id) collider->isActivie = active;
  }
}

MapDynamicCollider* DynamicColliderManager::GetColliderById(int32_t id) const {
  const std::vector<velk::Ref<MapDynamicCollider>>& colliders = GetDynamicColliders();
  // Only a change of length triggers a rebuild. An entry replaced or renumbered in place goes
  // unnoticed here, which is why each indexed position is checked against the id again below.
  if (colliders.size() != _indexedCount) Reindex();
  const auto found = _byId.find(id);
  bool indexed = false;
  if (found != _byId.end()) {
    for (uint32_t at : found->second) {
      MapDynamicCollider* collider = at < colliders.size() ? colliders[at].Get() : nullptr;
      if (!collider || collider->id != id) continue;
      // Set before the `IsOn` test: when the id is known but its colliders are off, the answer is
      // null without a scan of the whole list.
      indexed = true;
      if (collider->IsOn()) return collider;
    }
  }
  // A collider whose id was changed in place is still found, only more slowly.
  return indexed ? nullptr : ScanById(id);
}

MapDynamicCollider* DynamicColliderManager::ScanById(int32_t id) const {
  for (const velk::Ref<MapDynamicCollider>& collider : GetDynamicColliders()) {
    if (collider && collider->id == id && collider->IsOn()) return collider.Get();
  }
  return nullptr;
}

void DynamicColliderManager::Reindex() const {
  const std::vector<velk::Ref<MapDynamicCollider>>& colliders = GetDynamicColliders();
  _byId.clear();
  for (size_t i = 0; i < colliders.size(); ++i) {
    // Positions go in ascending, so a lookup among duplicates meets them in list order. Null
    // entries get no position but still count in `_indexedCount`, which is compared with the full
    // length.
    if (colliders[i]) _byId[colliders[i]->id].push_back(static_cast<uint32_t>(i));
  }
  _indexedCount = colliders.size();
}

MapDynamicCollider* DynamicColliderManager::CreateNewCollider(bool isEnable, velk::Vector3 position,
                                                              velk::Quaternion rotation,
                                                              velk::Vector3 scale, Shape shape) {
  // The group is made switched on whatever `isEnable` says; that flag goes to the collider alone.
  MapDynamicObjectGroup* group =
      DynamicGroupManager::Instance()->CreateNewObjGroup(true, position, rotation, scale);
  auto collider = velk::MakeRef<MapDynamicCollider>(group, isEnable, ++_colliderId, shape);
  if (!_map) _map = velk::MakeRef<MapInfo>(nullptr);
  _map->colliderList.push_back(collider);
  // The caller gets a borrowed pointer; the reference in the map's list keeps the collider alive.
  return collider.Get();
}

}  // namespace Velk::ShootingGame
