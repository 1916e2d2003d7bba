// The main player's power points, which skills spend, and the level's live pickups with their pool.
// The power operations are hooks that do nothing unless the scripts patch them. A per-level
// singleton component, woken, updated and destroyed by the level runtime.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/framework/mono_singleton.h"
#include "engine/base/object.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"

class ShootPower;
template <class TKey>
class ActorPoolKeyManager;

namespace Velk::ShootingGame {

struct ShootItem;

class VELK_REFLECT ShootPowerManager : public MonoSingleton<ShootPowerManager> {
 public:
  /// Idle pickups kept per model.
  static constexpr int kPoolSize = 50;

  ShootPowerManager();
  ~ShootPowerManager() override;

  /// Out of line, so that the scripts may replace them with the setters.
  VELK_PROPERTY int32_t GetPowerPoint() const;
  VELK_PROPERTY int32_t GetMaxPowerPoint() const;
  void DoAwake();
  /// Nothing unless the scripts patch it.
  void SetPowerPoint(int32_t point);
  /// Nothing unless the scripts patch it.
  void ChangePowerPoint(int32_t point);
  void DoUpdate(float dt);
  void Dispose() override;
  velk::Vector3 GetDropRandomPos(velk::Vector3 center, float range);
  ShootPower* SpawnDropObj(const ShootItem& item, velk::Vector3 origin);
  void SpawnMuchObjs(int32_t itemId, velk::Vector3 origin);
  /// Takes the pickup back into the pool; a pickup not live here is ignored.
  void ReceiveDrop(ShootPower* power);
  /// Experience pickups (items 7 to 10) begin their flight.
  void PickupAll();
  VELK_NATIVE const std::vector<velk::Ref<ShootPower>>& LivePickups() const { return _powerList; }

  std::string PowerModelPath;

 private:
  std::unique_ptr<ActorPoolKeyManager<std::string>> _dropPool;
  int32_t _curPoint = 0;
  std::vector<velk::Ref<ShootPower>> _powerList;
  int32_t _MaxNum = 100;
  int32_t _createNum = 0;
  bool _disposed = false;
};

}  // namespace Velk::ShootingGame
