/*
 * Spawns a level's units, watches for their deaths and turns those deaths into drops. Waking
 * preloads pooled characters, and GetPreloadFinish is polled until no preload is pending. Each
 * update then goes through the spawners that are on, handling new deaths first and spawning
 * second, so that a wave is decided on the current number of living units. A spawner keeps its
 * units in three parallel lists, and their common index, the slot, links spawning, deaths and the
 * queries about dead units. Scripts run during an update can end the level, which is why Ended is
 * tested after such calls before members are used again.
 */
#include "shooting/map/dynamic_unit_manager.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <numbers>
#include <optional>
#include <string>

#include "assets/system/asset_operation_handle.h"
#include "assets/system/asset_provider.h"
#include "assets/system/asset_reference.h"
#include "core/logging/logger.h"
#include "core/utility/game_utility.h"
#include "engine/base/error.h"
#include "engine/gfx/camera.h"
#include "engine/lua/lua_value.h"
#include "engine/math/quaternion.h"
#include "engine/math/random.h"
#include "engine/scene/transform.h"
#include "fmt/format.h"
#include "script/lua_manager.h"
#include "shooting/events/map_event_manager.h"
#include "shooting/events/shoot_script_functions.h"
#include "shooting/map/map_dynamic_object.h"
#include "shooting/map/map_info.h"
#include "shooting/runtime/character/cha_state.h"
#include "shooting/runtime/character/character_manager.h"
#include "shooting/runtime/level/shoot_game_manager.h"
#include "shooting/runtime/level/shoot_roguelike_manager.h"
#include "shooting/runtime/level/shoot_task_manager.h"
#include "shooting/runtime/power/shoot_power_manager.h"

namespace Velk::ShootingGame {
namespace {

constexpr float kPreloadHpHeight = 2.2f;
constexpr float kPreloadHpWidth = 1.0f;
/// The ring reaches beyond the view's corners by up to this much.
constexpr float kRingSpread = 2.0f;
// Independent entries are rolled against this scale with a strict comparison: a weight of 5000
// passes on a roll of 4999 and fails on 5000.
constexpr int32_t kFullChance = 10000;
constexpr float kQuarterTurns[] = {0.0f, 90.0f, 180.0f, 270.0f};

// Matched against the itemType of a drop in DropItem; a value outside this list has no case there
// and drops nothing.
enum class DropItemType : int32_t { Weapon = 1, Item = 2, MeleeWeapon = 3, Power = 4 };
// Weighted entries share one roll and at most one of them drops, while each Independent entry has
// a roll of its own. CheckDrop also sorts by these numbers, so Independent must stay the higher
// one.
enum class DropRollType : int32_t { Weighted = 0, Independent = 1 };

float Radians(float degrees) { return degrees * std::numbers::pi_v<float> / 180.0f; }

// The turn is about the up axis, so the height of `v` stays as it is and a flat ring offset
// remains flat.
velk::Vector3 Turned(float degrees, velk::Vector3 v) {
  return velk::Quaternion::AngleAxis(degrees, velk::Vector3::Up()) * v;
}

/// The yaw in [0, 360) of a look along `direction` on the ground; 0 for no direction.
float YawOf(velk::Vector3 direction) {
  // Height is ignored, and a ground length below 0.00001 counts as no direction.
  if (direction.x * direction.x + direction.z * direction.z < 1e-10f) return 0.0f;
  // With x as the first argument the angle runs from +z towards +x: (1, 0, 0) gives 90, and (-1,
  // 0, 0) gives -90, which becomes 270 below.
  float yaw = std::atan2(direction.x, direction.z) * 180.0f / std::numbers::pi_v<float>;
  if (yaw < 0.0f) yaw += 360.0f;
  // A tiny negative yaw plus 360 can round to exactly 360 in a float; returning 0 then keeps the
  // upper bound exclusive.
  return yaw >= 360.0f ? 0.0f : yaw;
}

/// The slot holds a unit whose death has not been handled and whose life goes on.
bool SlotLiving(const MapDynamicUnit& unit, size_t slot) {
  // The dead flag is set in UpdateDeaths, so a character that died after its spawner was last
  // updated still passes here for as long as its link holds.
  return slot < unit.isDeadList.size() && !unit.isDeadList[slot] && unit.chaStateList[slot];
}

/// Whether the fully spawned spawners that `pick` chooses are all dead, and there is one with a
/// slot at least.
template <class Pick>
bool AllDead(const std::vector<velk::Ref<MapDynamicUnit>>& units, Pick pick) {
  // Stays false when no spawner matches or none is fully spawned, so an unknown id is not reported
  // as dead.
  bool any = false;
  for (const velk::Ref<MapDynamicUnit>& unit : units) {
    // A spawner that still has units to make is passed over: it neither blocks the answer nor
    // counts towards it.
    if (!unit || !pick(*unit) || !unit->GetIsCreated()) continue;
    for (size_t slot = 0; slot < unit->chaStateList.size(); ++slot) {
      if (SlotLiving(*unit, slot)) return false;
    }
    if (!unit->posList.empty()) any = true;
  }
  return any;
}

}  // namespace

// Clearing a vector keeps its capacity, so the refill in each update does not allocate.
DynamicUnitManager::DynamicUnitManager() { stepList.reserve(kRingSlots); }
DynamicUnitManager::~DynamicUnitManager() = default;

void DynamicUnitManager::DoAwake() {
  ShootGameManager* level = ShootGameManager::TryInstance();
  DoAwake(level ? level->mapInfo.Get() : nullptr);
}

// Without a map the manager stays idle: no preload is pending, the spawner list reads as empty and
// DoUpdate returns at once.
void DynamicUnitManager::DoAwake(MapInfo* map) {
  _map = velk::Ref<MapInfo>(map);
  _dropConfig.reserve(64);
  if (!map) return;
  // As many characters of each config as its largest spawner has slots, taken from the pool later.
  std::map<int32_t, size_t> counts;
  // The largest spawner decides, not the sum: spawners of 3 and 5 slots with the same config
  // preload 5 characters. A spawner without slots adds none.
  for (const velk::Ref<MapDynamicUnit>& unit : map->unitList) {
    if (!unit) continue;
    size_t& count = counts[unit->configId];
    count = std::max(count, unit->posList.size());
  }
  for (const auto& [configId, count] : counts) {
    Preload(configId, static_cast<int32_t>(count));
    if (Ended()) return;
  }
}

void DynamicUnitManager::Preload(int32_t configId, int32_t count) {
  CharacterManager* characters = CharacterManager::Instance();
  for (int32_t i = 0; i < count; ++i) {
    // The entry and the count are in place before the character is asked for, because the answer
    // may come inside CreateCharacter. The closure carries an index, since a reference into the
    // vector would not survive its growth.
    const size_t entry = _preloads.size();
    _preloads.push_back({});
    _preloads[entry].configId = configId;
    ++_preloadCount;
    auto ready = CharacterManager::CreateCallback::Closure(
        this, [this, entry](ChaState* character) { OnPreloaded(entry, character); });
    ChaState* character =
        characters->CreateCharacter(configId, 1, velk::Vector3::Zero(), 0.0f, 1.0f,
                                    kPreloadHpHeight, kPreloadHpWidth, false, ready);
    if (Ended()) return;
    PendingPreload& preload = _preloads[entry];
    // The answer has already come and OnPreloaded has returned the character to the pool, so it
    // must not be linked here.
    if (preload.done) continue;
    if (!character) {
      Logger::LogError(fmt::format("DynamicUnitManager: no character of config {}", configId));
      FinishPreload(entry);
      continue;
    }
    preload.character = character;
    // Pooled characters are reused, so the pointer alone does not identify a life;
    // GetPreloadFinish compares this id too.
    preload.chaId = character->chaId;
    // Only the last reference is watched for a failed load. With no reference the link stays null,
    // which GetPreloadFinish treats as a failure.
    if (!character->assetReferences.empty()) preload.model = character->assetReferences.back();
  }
}

// An answer for an entry that is already finished, or one that comes after OnDestroy emptied the
// list, is ignored. A null character still ends the wait.
void DynamicUnitManager::OnPreloaded(size_t entry, ChaState* character) {
  if (entry >= _preloads.size() || _preloads[entry].done) return;
  FinishPreload(entry);
  if (character) CharacterManager::Instance()->PoolClose(character);
}

// Callers test `done` first, so an entry lowers the count once. Entries stay in the list until
// OnDestroy, which keeps the indices held by the closures valid.
void DynamicUnitManager::FinishPreload(size_t entry) {
  _preloads[entry].done = true;
  _preloadCount = std::max(_preloadCount - 1, 0);
}

// More than a getter: each call looks through the pending entries and closes those that need no
// more waiting, so it has to be called repeatedly until it returns true.
bool DynamicUnitManager::GetPreloadFinish() {
  // The character manager answers only models that loaded: a failed load ends its wait here, as
  // does a model that arrived for a pooled character without a call (its load began in an
  // earlier life).
  for (size_t entry = 0; entry < _preloads.size() && _preloadCount > 0; ++entry) {
    const PendingPreload& preload = _preloads[entry];
    if (preload.done) continue;
    ChaState* character = preload.character.Get();
    // The preloaded life is over or the object now serves another one, so there is nothing left to
    // wait for and nothing to put back into the pool.
    if (!character || character->chaId != preload.chaId) {
      FinishPreload(entry);
      continue;
    }
    // The model is there although OnPreloaded was not called, so the entry ends the same way:
    // finished first, then pooled.
    if (character->IsSetViewed && !character->IsLoading) {
      FinishPreload(entry);
      CharacterManager::Instance()->PoolClose(character);
      continue;
    }
    Velk::Res::AssetReference* model = preload.model.Get();
    Velk::Res::AssetOperationHandle* handle = model ? model->OperationHandle() : nullptr;
    // A reference without a handle is still pending; only a lost reference or a handle in the Fail
    // state ends the wait.
    const bool failed = !model || (handle && handle->States() == Velk::Res::EAssetStates::Fail);
    if (!failed) continue;
    Logger::LogError(fmt::format(
        "DynamicUnitManager: the preload of config {} failed; the level goes on without it",
        preload.configId));
    FinishPreload(entry);
  }
  return _preloadCount == 0;
}

const std::vector<velk::Ref<MapDynamicUnit>>& DynamicUnitManager::GetDynamicUnits() const {
  // A reference is returned, so the empty list has to outlive the call.
  static const std::vector<velk::Ref<MapDynamicUnit>> kNone;
  return _map ? _map->unitList : kNone;
}

bool DynamicUnitManager::Ended() const { return !IsAlive(); }

void DynamicUnitManager::RefillSteps() {
  stepList.clear();
  for (int32_t slot = 0; slot < kRingSlots; ++slot)
    stepList.push_back(slot);
}

void DynamicUnitManager::DoUpdate(float deltaTime) {
  if (!_map || _map->unitList.empty()) return;
  // Bearings used up in the last update become free again here. Within one update all spawners
  // draw from the same list, which spreads their units around the ring.
  if (stepList.size() < static_cast<size_t>(kRingSlots)) RefillSteps();
  // Indices, not iterators: the scripts that a death or a spawn calls may add units.
  const velk::Ref<MapInfo> map = _map;
  for (size_t i = 0; i < map->unitList.size(); ++i) {
    const velk::Ref<MapDynamicUnit> unit = map->unitList[i];
    // A spawner that is off has its deaths left unhandled as well, so its units drop nothing and
    // count for no task until it is on again.
    if (!unit || !unit->IsOn()) continue;
    ShootGameManager* level = ShootGameManager::TryInstance();
    const float levelTime = level ? level->GetLevelTime() : 0.0f;
    // Deaths come before spawning, so a wave spawner can replace a unit in the same update in
    // which its death is noticed.
    const int32_t living = UpdateDeaths(*unit);
    if (Ended()) return;
    if (!unit->roguelike) {
      NormalBorn(*unit, deltaTime);
    } else if (unit->bornStartTime <= levelTime && levelTime <= unit->bornEndTime) {
      // Reached only inside the time window, both ends included; outside it the spawner's wave
      // timer stands still.
      RoguelikeBorn(*unit, living, deltaTime);
    }
    if (Ended()) return;
  }
}

int32_t DynamicUnitManager::UpdateDeaths(MapDynamicUnit& unit) {
  int32_t living = 0;
  // The size is read on each pass because a script called for one death may add units to this
  // spawner.
  for (size_t slot = 0; slot < unit.chaStateList.size(); ++slot) {
    // A handled death is never looked at again: the character may live another life by now.
    if (slot >= unit.isDeadList.size() || slot >= unit.isDestroyList.size() ||
        unit.isDeadList[slot] || unit.isDestroyList[slot]) {
      continue;
    }
    ChaState* character = unit.chaStateList[slot].Get();
    // A lost link counts as a death, just like a character that reports IsDead.
    if (character && !character->IsDead) {
      ++living;
      continue;
    }
    // Both flags are set before the drop and the task call, so scripts run by those cannot cause
    // the same death to be handled twice.
    unit.isDeadList[slot] = true;
    unit.isDestroyList[slot] = true;
    // A unit whose life ended unseen has no body left to drop from, but it still counts.
    if (character) CheckDrop(&unit, character);
    if (Ended()) return living;
    if (ShootTaskManager* tasks = ShootTaskManager::TryInstance()) {
      tasks->UpdateUnitKillTaskProgress(unit.unitGroupId);
    }
    if (Ended()) return living;
  }
  return living;
}

void DynamicUnitManager::NormalBorn(MapDynamicUnit& unit, float deltaTime) {
  // Each spawned unit adds an entry that is not removed after its death, so fixed slots are filled
  // once and not refilled.
  if (unit.chaStateList.size() >= unit.posList.size()) return;
  unit.timeElapsed += deltaTime;
  for (size_t slot = 0; slot < unit.posList.size(); ++slot) {
    const size_t spawned = unit.chaStateList.size();
    if (slot < spawned) continue;
    // A slot without an authored time is due at once. With times 0, 0 and 5, the first update
    // fills slots 0 and 1, and slot 2 follows when the timer reaches 5.
    if (slot < unit.bornTimeList.size() && unit.timeElapsed < unit.bornTimeList[slot]) continue;
    // The y of a slot is the yaw the unit faces, not a height; units are placed at height 0.
    const velk::Vector3 at = unit.posList[slot];
    UnitBorn(&unit, {unit.position.x + at.x, 0.0f, unit.position.z + at.z}, at.y);
    // An unchanged list means that the character could not be made. Stopping keeps list index and
    // slot in step, and the next update tries the same slot again.
    if (Ended() || unit.chaStateList.size() == spawned) return;
  }
}

void DynamicUnitManager::RoguelikeBorn(MapDynamicUnit& unit, int32_t living, float deltaTime) {
  unit.timeElapsed += deltaTime;
  bool wave = false;
  // Below minNum a wave comes at once and leaves the timer alone. With minNum 3, maxNum 10 and
  // interval 5, 2 living units bring a wave immediately, while 6 wait for the timer. The limit is
  // tested before the wave and not per unit, so 9 living and a bornNum of 4 make 13.
  if (living < unit.minNum) {
    wave = true;
  } else if (living < unit.maxNum && unit.timeElapsed >= unit.interval) {
    // Subtracting rather than zeroing keeps the remainder: 5.2 on an interval of 5 leaves 0.2
    // towards the next wave.
    unit.timeElapsed -= unit.interval;
    wave = true;
  }
  if (!wave) return;
  ShootGameManager* level = ShootGameManager::TryInstance();
  ChaState* player = level ? level->GetMainPlayer() : nullptr;
  if (!player) return;
  velk::Vector3 center;
  velk::Vector2 size;
  CalCameraViewPort(level->GetShootMainCamera(), center, size);
  // Half the diagonal of the view's footprint, so the ring passes through its corners. A footprint
  // of 12 by 16 gives 10, and the spread makes the radius 10 to 12. The whole wave shares this
  // radius, while each unit gets its own bearing.
  const float half = std::sqrt(size.x * size.x / 4.0f + size.y * size.y / 4.0f);
  const float radius = half + velk::Random::Range(0.0f, kRingSpread);
  for (int32_t i = 0; i < unit.bornNum; ++i) {
    const velk::Vector3 position = GetBornPosAverage(center, {0.0f, 0.0f, radius});
    // Units face the player. One that fell back to the centre stands on the player's position, has
    // no direction and gets yaw 0.
    const float yaw = YawOf(player->Position() - position);
    UnitBorn(&unit, position, yaw);
    if (Ended()) return;
  }
}

void DynamicUnitManager::UnitBorn(MapDynamicUnit* unit, velk::Vector3 position, float degree) {
  if (!unit) return;
  Logger::Log(fmt::format("[肉鸽]生成 {0} , {1}", unit->configId, unit->dropId));
  // Holds the spawner while the character is created, since code run by that may drop it from the
  // list.
  const velk::Ref<MapDynamicUnit> keep(unit);
  ChaState* character = CharacterManager::Instance()->CreateCharacter(
      unit->configId, unit->level < 2 ? 1 : unit->level, position, degree, unit->unitScale,
      unit->hpHeigth, unit->hpWidth, true, {});
  // The lists are left untouched on failure; NormalBorn relies on that to notice it.
  if (!character) return;
  character->LockAttackGroupId = unit->lockAttackGroupId;
  character->unitGroupId = unit->unitGroupId;
  // The three lists grow together, so one index means the same unit in all of them.
  unit->chaStateList.emplace_back(character);
  unit->isDestroyList.push_back(false);
  unit->isDeadList.push_back(false);
}

void DynamicUnitManager::UnitBorn(int32_t groupId) {
  for (const velk::Ref<MapDynamicUnit>& unit : GetDynamicUnits()) {
    if (!unit || unit->groupId != groupId) continue;
    // Both switches are needed for IsOn, and they stay on even if the spawner turns out to have no
    // slot.
    unit->isEnable = true;
    unit->isActivie = true;
    unit->isDirty = true;
    if (unit->posList.empty()) {
      Logger::LogError(fmt::format("DynamicUnitManager: unit {} has no spawn slot", unit->id));
      return;
    }
    const velk::Vector3 at = unit->posList.front();
    // Neither the authored time nor earlier spawns are checked. On an untouched spawner the new
    // entry takes index 0, so NormalBorn carries on from slot 1.
    UnitBorn(unit.Get(), {unit->position.x + at.x, 0.0f, unit->position.z + at.z}, at.y);
    // Returning here also avoids stepping the iterator after scripts may have grown the list.
    return;
  }
}

// Ids may repeat, and all spawners with this id are switched. Only a real change marks them dirty.
void DynamicUnitManager::SetUnitActive(int32_t id, bool active) {
  for (const velk::Ref<MapDynamicUnit>& unit : GetDynamicUnits()) {
    if (!unit || unit->id != id || unit->isActivie == active) continue;
    unit->isActivie = active;
    unit->isDirty = true;
  }
}

void DynamicUnitManager::SetUnitEnable(int32_t id, bool enable) {
  for (const velk::Ref<MapDynamicUnit>& unit : GetDynamicUnits()) {
    if (!unit || unit->id != id || unit->isEnable == enable) continue;
    unit->isEnable = enable;
    unit->isDirty = true;
  }
}

void DynamicUnitManager::SetUnitGroupEnable(int32_t unitGroupId, bool enable) {
  for (const velk::Ref<MapDynamicUnit>& unit : GetDynamicUnits()) {
    if (unit && unit->unitGroupId == unitGroupId) unit->isEnable = enable;
  }
}

// Moves the first match only, and only for units spawned on its slots from now on; units already
// standing there are not moved, and ring spawns do not use this position.
void DynamicUnitManager::UpdateUnitPos(int32_t unitId, velk::Vector3 position) {
  for (const velk::Ref<MapDynamicUnit>& unit : GetDynamicUnits()) {
    if (!unit || unit->id != unitId) continue;
    unit->position = position;
    return;
  }
}

bool DynamicUnitManager::IsUnitDead(int32_t unitId) const {
  return AllDead(GetDynamicUnits(),
                 [unitId](const MapDynamicUnit& unit) { return unit.id == unitId; });
}

bool DynamicUnitManager::IsUnitGroupDead(int32_t unitGroupId) const {
  return AllDead(GetDynamicUnits(), [unitGroupId](const MapDynamicUnit& unit) {
    return unit.unitGroupId == unitGroupId;
  });
}

ChaState* DynamicUnitManager::GetUnitById(int32_t unitId) const {
  for (const velk::Ref<MapDynamicUnit>& unit : GetDynamicUnits()) {
    // SlotLiving is false for an empty list, which makes the front() below valid. When slot 0 is
    // dead the search goes on to the next spawner with this id.
    if (!unit || unit->id != unitId || !unit->GetIsCreated() || !SlotLiving(*unit, 0)) continue;
    return unit->chaStateList.front().Get();
  }
  return nullptr;
}

// Returned by value, so a caller's table stays intact when scripts cause more tables to be cached.
std::vector<DropInfo> DynamicUnitManager::GetDropConfig(int32_t dropId) {
  if (auto found = _dropConfig.find(dropId); found != _dropConfig.end()) return found->second;
  std::optional<std::vector<DropInfo>> table;
  std::optional<velk::LuaValue> rows =
      ShootScriptFunctions::FirstResult(ShootScriptFunctions::kGetDropCSharpInfo, {dropId});
  // A failed conversion leaves `table` unset, which is handled like no answer. An empty table from
  // the scripts is a proper answer and is kept.
  try {
    if (rows) table = LuaManager::Instance()->ToNative<std::vector<DropInfo>>(*rows);
  } catch (const velk::Error& error) {
    Logger::LogError(
        fmt::format("{}({}): {}", ShootScriptFunctions::kGetDropCSharpInfo, dropId, error.what()));
  }
  // Nothing is kept for an answer of nothing: the scripts are asked again at the next death.
  if (!table || Ended()) return {};
  _dropConfig[dropId] = *table;
  return *table;
}

void DynamicUnitManager::CheckDrop(MapDynamicUnit* unit, ChaState* character) {
  if (!unit || !character) return;
  std::optional<std::vector<DropInfo>> special;
  // Only these characters can get a special table. Once there is one it replaces the spawner's
  // own, and an empty one means no drop at all.
  if (character->characterInfo.camp == 0 && character->characterInfo.aiType == 0) {
    special = ShootRoguelikeManager::Instance()->GetSpecialDrop();
    if (Ended()) return;
  }
  // A copy: the scripts that a drop calls may ask for tables too.
  std::vector<DropInfo> table = special ? std::move(*special) : GetDropConfig(unit->dropId);
  if (table.empty() || Ended()) return;
  // Independent entries have to come first, because the weighted entry that wins leaves the loop.
  // The stable sort keeps the table's order within each kind.
  std::stable_sort(table.begin(), table.end(),
                   [](const DropInfo& a, const DropInfo& b) { return a.dropType > b.dropType; });
  // Summed in 64 bits because the weights together may exceed an int32; the clamp below then gives
  // the roll a valid range, even for a total of 0.
  int64_t total = 0;
  for (const DropInfo& entry : table) {
    if (entry.dropType == int32_t(DropRollType::Weighted)) total += entry.weight;
  }
  const int32_t roll = velk::Random::Range(
      1, static_cast<int32_t>(std::clamp<int64_t>(total, 1, std::numeric_limits<int32_t>::max())));
  int64_t sum = 0;
  // Keeps the character alive through the script calls, as its position is read again for each
  // drop.
  const velk::Ref<ChaState> keep(character);
  for (const DropInfo& entry : table) {
    if (entry.dropType == int32_t(DropRollType::Independent)) {
      if (velk::Random::Range(1, kFullChance) < entry.weight) DropItem(entry, character);
    } else {
      const int64_t previous = sum;
      sum += entry.weight;
      // The weighted entries divide the range in table order. With weights 30 and 70, the first
      // covers 1 to 30 and the second 31 to 100, so a roll of 45 picks the second. A weight of 0
      // covers nothing.
      if (previous < roll && roll <= sum) {
        DropItem(entry, character);
        return;
      }
    }
    if (Ended()) return;
  }
}

void DynamicUnitManager::DropItem(const DropInfo& dropInfo, ChaState* character) {
  if (!character) return;
  const velk::Vector3 position = character->Position();
  switch (static_cast<DropItemType>(dropInfo.itemType)) {
    case DropItemType::Weapon: {
      MapEventManager* events = MapEventManager::Instance();
      events->CreateCollectWeaponEvent(events->GenerateEventId(), dropInfo.itemId, position,
                                       velk::Quaternion::Identity(), velk::Vector3::One(), false);
      break;
    }
    case DropItemType::Item: {
      MapEventManager* events = MapEventManager::Instance();
      // Only this kind passes on the count of the drop; the other kinds do not use it.
      events->CreateCollectItemEvent(events->GenerateEventId(), dropInfo.itemId, dropInfo.count,
                                     position, velk::Quaternion::Identity(), velk::Vector3::One(),
                                     false);
      break;
    }
    case DropItemType::MeleeWeapon: {
      MapEventManager* events = MapEventManager::Instance();
      events->CreateColletMeleeWeaponEvent(events->GenerateEventId(), dropInfo.itemId, position,
                                           velk::Quaternion::Identity(), velk::Vector3::One(),
                                           false);
      break;
    }
    case DropItemType::Power:
      ShootPowerManager::Instance()->SpawnMuchObjs(dropInfo.itemId, position);
      break;
  }
}

void DynamicUnitManager::CalCameraViewPort(velk::Camera* camera, velk::Vector3& center,
                                           velk::Vector2& size) {
  ShootGameManager* level = ShootGameManager::TryInstance();
  ChaState* player = level ? level->GetMainPlayer() : nullptr;
  // The centre is where the player stands, not where the camera looks, so the footprint is laid
  // around the player.
  center = player ? player->Position() : velk::Vector3::Zero();
  velk::Transform* eye = camera ? camera->GetTransform() : nullptr;
  if (!eye) {
    // Without a camera the footprint is empty, and a wave's ring shrinks to the random spread
    // alone.
    size = velk::Vector2(0.0f, 0.0f);
    return;
  }
  const float vertical = camera->GetFieldOfView();
  const float horizontal = GameUtility::ConvertHorizonFov(vertical, camera->GetAspect());
  // fmod keeps the sign, so a negative pitch is lifted into [0, 360) afterwards.
  float pitch = std::fmod(eye->GetEulerAngles().x, 360.0f);
  if (pitch < 0.0f) pitch += 360.0f;
  const float height = eye->GetPosition().y;
  // Both angles are measured from straight down, and the pitch is the downward tilt. Pitch 60 and
  // a vertical field of view of 40 give 10 degrees for the near edge and 50 for the far one.
  const float nearAngle = Radians(90.0f - pitch - vertical / 2.0f);
  const float farAngle = Radians(90.0f - pitch + vertical / 2.0f);
  // Width is taken at the far edge, where the view is widest, over the slant distance height /
  // cos(farAngle). The height is the camera's y, so the ground is taken to be at 0. At height 10,
  // with 50 degrees for the far edge and a horizontal field of view of 60, this is about 18.
  const float width = 2.0f * std::tan(Radians(horizontal / 2.0f)) * height / std::cos(farAngle);
  // The ground distance between the two edges: height 10 with 10 and 50 degrees gives about 10.2.
  const float depth = height * (std::tan(farAngle) - std::tan(nearAngle));
  size = velk::Vector2(width, depth);
}

velk::Vector3 DynamicUnitManager::GetBornPosAverage(velk::Vector3 center, velk::Vector3 forward) {
  MapInfo* map = _map.Get();
  if (!map) return center;
  // Off the mesh nothing is reachable at any radius: the halvings end, and the unit stands at
  // the centre.
  for (int32_t halving = 0; halving <= kRingHalvings; ++halving) {
    // More than 60 placements in one update use up the bearings, after which they are handed out
    // again.
    if (stepList.empty()) RefillSteps();
    const int32_t pick = velk::Random::Range(0, static_cast<int32_t>(stepList.size()));
    const float bearing =
        static_cast<float>(stepList[static_cast<size_t>(pick)]) * kRingSlotDegrees;
    // One pick tries four directions: slot 7 is 42 degrees, followed by 132, 222 and 312.
    for (float quarter : kQuarterTurns) {
      const velk::Vector3 candidate = center + Turned(bearing + quarter, forward);
      if (map->CheckPosCanBeReached(center, candidate)) {
        // A bearing is used up only by a successful placement; a round that fails leaves it free
        // and draws again at half the radius.
        stepList.erase(stepList.begin() + pick);
        return candidate;
      }
    }
    forward = forward * 0.5f;
  }
  return center;
}

void DynamicUnitManager::OnDestroy() {
  // With the list empty, a preload answer that still arrives fails the index check in OnPreloaded
  // and does nothing.
  _preloads.clear();
  _map.Reset();
  MonoSingleton<DynamicUnitManager>::OnDestroy();
}

}  // namespace Velk::ShootingGame
