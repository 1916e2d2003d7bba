// The owner of a shooting level's trigger colliders: every frame each one that is on is tested
// against the main player and stepped through `None`, `Enter`, `Stay` and `Exit`, which the map
// events read in the same frame. A per-level singleton component, woken, updated and destroyed
// by the level manager; colliders made during play (for pickups) take ids above the map's highest.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "core/framework/mono_singleton.h"
#include "engine/base/object.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"
#include "shooting/runtime/character/shape.h"

namespace Velk::ShootingGame {

class MapDynamicCollider;
class MapInfo;

class VELK_REFLECT DynamicColliderManager : public MonoSingleton<DynamicColliderManager> {
 public:
  DynamicColliderManager();
  ~DynamicColliderManager() override;

  /// Takes the colliders of the level's map.
  void DoAwake();
  VELK_NATIVE void DoAwake(MapInfo* map);
  /// Steps the state of every collider that is on.
  void DoUpdate();
  /// The switches take effect at the next update; no dirty mark.
  void SetColliderEnable(int32_t id, bool enable);
  void SetColliderActive(int32_t id, bool active);
  /// The first collider with this id that is on, or null.
  MapDynamicCollider* GetColliderById(int32_t id) const;
  /// A collider in a new group of its own, with the next id.
  MapDynamicCollider* CreateNewCollider(bool isEnable, velk::Vector3 position,
                                        velk::Quaternion rotation, velk::Vector3 scale,
                                        Shape shape);

  /// The colliders: the very collider list of the level's map.
  VELK_NATIVE const std::vector<velk::Ref<MapDynamicCollider>>& GetDynamicColliders() const;

 private:
  /// Positions in the collider list by id, rebuilt when the list changes length; the map events
  /// look colliders up by id for every trigger of every frame.
  void Reindex() const;
  MapDynamicCollider* ScanById(int32_t id) const;

  velk::Ref<MapInfo> _map;
  /// The highest collider id known: the counter of new colliders.
  int32_t _colliderId = 0;
  mutable std::unordered_map<int32_t, std::vector<uint32_t>> _byId;
  mutable size_t _indexedCount = 0;
};

}  // namespace Velk::ShootingGame
