// The owner of a shooting level's obstacles: each carves the walkable area through a navigation
// obstacle while its switches are on, and one that goes with its units stops once they have died
// out. A per-level singleton component, woken, updated and destroyed by the level manager.
#pragma once

#include <cstdint>
#include <vector>

#include "core/framework/mono_singleton.h"
#include "engine/base/object.h"
#include "engine/reflect/macros.h"

namespace Velk::ShootingGame {

class MapDynamicObstacle;
class MapInfo;

class VELK_REFLECT DynamicObstacleManager : public MonoSingleton<DynamicObstacleManager> {
 public:
  DynamicObstacleManager();
  ~DynamicObstacleManager() override;

  /// Takes the obstacles of the level's map and makes those that are on.
  void DoAwake();
  VELK_NATIVE void DoAwake(MapInfo* map);
  /// Follows the units and the switches of the obstacles.
  void DoUpdate();
  void SetObstacleEnable(int32_t id, bool enable);
  void SetObstacleActive(int32_t id, bool active);

  /// The obstacles: the very obstacle list of the level's map.
  VELK_NATIVE const std::vector<velk::Ref<MapDynamicObstacle>>& GetDynamicObstacles() const;

 private:
  void CreateObstacle(MapDynamicObstacle& obstacle);
  void Switch(MapDynamicObstacle& obstacle, bool on);
  /// A unit spawner of the obstacle's group has died out.
  static bool UnitsGone(const MapDynamicObstacle& obstacle);

  velk::Ref<MapInfo> _map;
};

}  // namespace Velk::ShootingGame
