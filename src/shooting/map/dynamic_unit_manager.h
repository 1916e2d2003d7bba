// The owner of a shooting level's unit spawners: it preloads the characters they will need, spawns
// units on fixed slots at authored times or in waves on a ring around the player, notices their
// deaths, rolls their drops and answers the map events and the level about units. A per-level
// singleton component, woken, updated and destroyed by the level manager; the characters belong
// to the character manager, and a spawner holds each through a link to the life it spawned.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "core/framework/mono_singleton.h"
#include "engine/base/object.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"
#include "shooting/runtime/bullet/weapon_info.h"

namespace velk {
class Camera;
}  // namespace velk

namespace Velk::Res {
class AssetReference;
}  // namespace Velk::Res

namespace Velk::ShootingGame {

class ChaState;
class MapDynamicUnit;
class MapInfo;

class VELK_REFLECT DynamicUnitManager : public MonoSingleton<DynamicUnitManager> {
 public:
  /// Bearings of the spawn ring, 6 degrees apart.
  static constexpr int32_t kRingSlots = 60;
  static constexpr float kRingSlotDegrees = 6.0f;
  /// Halvings of the ring's radius before a spawn falls back to the ring's centre.
  static constexpr int32_t kRingHalvings = 8;

  DynamicUnitManager();
  ~DynamicUnitManager() override;

  /// Takes the spawners of the level's map and starts the preload.
  void DoAwake();
  VELK_NATIVE void DoAwake(MapInfo* map);
  void DoUpdate(float deltaTime);
  /// No preload is pending. A preload whose model failed to load counts as finished.
  VELK_PROPERTY bool GetPreloadFinish();

  void SetUnitActive(int32_t id, bool active);
  void SetUnitEnable(int32_t id, bool enable);
  void SetUnitGroupEnable(int32_t unitGroupId, bool enable);
  /// Switches on the first spawner of map group `groupId` and spawns its slot 0 at once.
  void UnitBorn(int32_t groupId);
  /// Makes one unit of `unit` there, facing `degree`.
  void UnitBorn(MapDynamicUnit* unit, velk::Vector3 position, float degree);
  void UpdateUnitPos(int32_t unitId, velk::Vector3 position);

  /// Every fully spawned spawner with this id has had the deaths of all its units handled.
  bool IsUnitDead(int32_t unitId) const;
  /// The same over the fully spawned spawners of a unit group; false without one.
  bool IsUnitGroupDead(int32_t unitGroupId) const;
  /// The living unit on slot 0 of the first fully spawned spawner with this id, or null.
  ChaState* GetUnitById(int32_t unitId) const;

  /// The drop table of this id, asked of the scripts once and kept; empty when they give none.
  std::vector<DropInfo> GetDropConfig(int32_t dropId);
  /// Rolls the drops of a unit of `unit` that has just died.
  void CheckDrop(MapDynamicUnit* unit, ChaState* character);
  /// Turns one drop into a pickup where the character stands.
  void DropItem(const DropInfo& dropInfo, ChaState* character);
  /// The ground footprint of the camera's view: the main player's position, and width and depth.
  void CalCameraViewPort(velk::Camera* camera, VELK_REF velk::Vector3& center,
                         VELK_REF velk::Vector2& size);
  /// A reachable point on the ring of radius |forward| around `center`, on a free bearing; the
  /// centre itself when none is found within the bounded halvings.
  velk::Vector3 GetBornPosAverage(velk::Vector3 center, velk::Vector3 forward);

  /// The spawners: the very unit list of the level's map.
  VELK_NATIVE const std::vector<velk::Ref<MapDynamicUnit>>& GetDynamicUnits() const;
  /// Free bearings of the spawn ring this frame, each a slot of 6 degrees.
  std::vector<int32_t> stepList;

 protected:
  void OnDestroy() override;

 private:
  struct PendingPreload {
    /// The preloaded character and the life it was made in.
    velk::Weak<ChaState> character;
    int32_t chaId = 0;
    /// The model's load; a failed one ends the preload's wait.
    velk::Weak<Velk::Res::AssetReference> model;
    int32_t configId = 0;
    bool done = false;
  };

  void Preload(int32_t configId, int32_t count);
  void OnPreloaded(size_t entry, ChaState* character);
  void FinishPreload(size_t entry);
  void RefillSteps();
  /// Handles new deaths of the spawner's units; the number still living.
  int32_t UpdateDeaths(MapDynamicUnit& unit);
  void NormalBorn(MapDynamicUnit& unit, float deltaTime);
  void RoguelikeBorn(MapDynamicUnit& unit, int32_t living, float deltaTime);
  /// The script calls of a step may end the level, and this manager with it.
  bool Ended() const;

  velk::Ref<MapInfo> _map;
  int32_t _preloadCount = 0;
  std::vector<PendingPreload> _preloads;
  std::unordered_map<int32_t, std::vector<DropInfo>> _dropConfig;
};

}  // namespace Velk::ShootingGame
