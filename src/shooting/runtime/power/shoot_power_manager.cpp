/*
 * Spawns pickups from a pool keyed by model, steps the live ones on each update and takes them
 * back. A spawn picks a landing point on the navigation mesh, hands item and positions to the
 * pickup and puts it on the live list; `ReceiveDrop` takes it off that list and closes it into the
 * pool. The list holds strong references, and being on it is what counts as live here. After
 * `Dispose`, spawning returns null and returned pickups are ignored.
 */
#include "shooting/runtime/power/shoot_power_manager.h"

#include <algorithm>

#include "core/pool/actor_pool.h"
#include "engine/base/clock.h"
#include "engine/math/random.h"
#include "engine/nav/nav_mesh.h"
#include "engine/scene/transform.h"
#include "shooting/events/map_event_manager.h"
#include "shooting/runtime/level/game_define.h"
#include "shooting/runtime/level/shoot_roguelike_manager.h"
#include "shooting/runtime/power/shoot_power.h"

namespace Velk::ShootingGame {
namespace {

constexpr size_t kLiveCapacity = 30;
constexpr float kOnMeshDistance = 2.0f;
constexpr float kDropRange = 2.0f;
constexpr float kOriginHeight = 0.2f;
constexpr float kDropHeight = 0.1f;
constexpr int32_t kFirstExpItem = 7;
constexpr int32_t kLastExpItem = 10;

}  // namespace

ShootPowerManager::ShootPowerManager()
    : _dropPool(std::make_unique<ActorPoolKeyManager<std::string>>(kPoolSize)),
      _MaxNum(GameDefine::SHOOT_MAXPOINT) {}

ShootPowerManager::~ShootPowerManager() = default;

void ShootPowerManager::DoAwake() {
  _powerList.clear();
  _powerList.reserve(kLiveCapacity);
  SetPowerPoint(50);
}

int32_t ShootPowerManager::GetPowerPoint() const { return _curPoint; }

int32_t ShootPowerManager::GetMaxPowerPoint() const { return _MaxNum; }

void ShootPowerManager::SetPowerPoint(int32_t point) {}

void ShootPowerManager::ChangePowerPoint(int32_t point) {}

void ShootPowerManager::DoUpdate(float dt) {
  // Walking backwards lets an update take its own pickup off the list without shifting the entries
  // still to visit; the size check covers an update that removes several.
  for (size_t i = _powerList.size(); i-- > 0;) {
    if (i >= _powerList.size()) continue;
    velk::Ref<ShootPower> power = _powerList[i];
    if (power) power->DoUpdate(dt);
    if (!IsAlive()) return;
  }
}

void ShootPowerManager::Dispose() {
  if (_disposed) return;
  _disposed = true;
  // Moved out before the first `Destroy`, so a `ReceiveDrop` arriving meanwhile finds no entry and
  // cannot disturb this loop.
  std::vector<velk::Ref<ShootPower>> live = std::move(_powerList);
  _powerList.clear();
  for (velk::Ref<ShootPower>& power : live) {
    if (power) power->Destroy();
  }
  if (_dropPool) _dropPool->Destroy();
}

velk::Vector3 ShootPowerManager::GetDropRandomPos(velk::Vector3 center, float range) {
  _createNum += 1;
  int64_t ticks = velk::Time::Now().ticks;
  // The counter gives drops made at the same clock reading different seeds; with equal seeds they
  // would get the same offset.
  velk::Random::InitState(static_cast<uint32_t>(static_cast<uint64_t>(_createNum + ticks)));
  velk::Vector3 candidate = center + velk::Random::InsideUnitSphere() * range;
  velk::NavMeshHit hit;
  if (velk::NavMesh::SamplePosition(candidate, hit, kOnMeshDistance, velk::NavMesh::kAllAreas)) {
    return hit.position;
  }
  return center;
}

ShootPower* ShootPowerManager::SpawnDropObj(const ShootItem& item, velk::Vector3 origin) {
  if (_disposed) return nullptr;
  velk::Ref<ShootPower> power;
  bool made = _dropPool->Spwan<ShootPower>(item.model, power);
  velk::Vector3 target = GetDropRandomPos(origin, kDropRange);
  // Both heights are fixed, whatever the height of `origin`: a drop at (3, 1.5, 4) starts at (3,
  // 0.2, 4).
  power->SetData(GetTransform(), velk::Vector3(origin.x, kOriginHeight, origin.z),
                 velk::Vector3(target.x, kDropHeight, target.z), item);
  if (made) {
    power->Start();
  } else {
    power->Enable();
  }
  _powerList.push_back(power);
  return power.Get();
}

void ShootPowerManager::SpawnMuchObjs(int32_t itemId, velk::Vector3 origin) {
  SpawnDropObj(MapEventManager::Instance()->GetItemConfig(itemId), origin);
}

void ShootPowerManager::ReceiveDrop(ShootPower* power) {
  auto found =
      std::find_if(_powerList.begin(), _powerList.end(),
                   [power](const velk::Ref<ShootPower>& item) { return item.Raw() == power; });
  // A pickup taken back twice, or after the manager ended, is ignored.
  if (found == _powerList.end()) return;
  // The list may hold the last reference, so this one keeps the pickup alive through `Disable` and
  // `Close`.
  velk::Ref<ShootPower> keep(power);
  _powerList.erase(found);
  power->Disable();
  _dropPool->Close(power->modelPath, power);
}

void ShootPowerManager::PickupAll() {
  for (size_t i = _powerList.size(); i-- > 0;) {
    ShootPower* power = _powerList[i].Get();
    if (!power) continue;
    int32_t id = power->shootItem.id;
    if (id >= kFirstExpItem && id <= kLastExpItem) power->StartPickUp();
  }
}

}  // namespace Velk::ShootingGame
