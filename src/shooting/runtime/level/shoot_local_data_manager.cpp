/*
 * Reads and writes a level's saved position, finished tasks and finished events in the player
 * preferences. The keys are built on each call from the account id read at that moment, so a
 * change of account leads to other entries without any reset here. Both id lists go through one
 * append helper that keeps them free of duplicates. The setters do not ask whether the level
 * records progress, so a caller has to use the two checks first.
 */
#include "shooting/runtime/level/shoot_local_data_manager.h"

#include <algorithm>

#include "core/prefs/u_player_prefs.h"
#include "shooting/map/map_info.h"
#include "shooting/runtime/level/game_define.h"
#include "shooting/runtime/level/shoot_game_manager.h"

namespace Velk::ShootingGame {
namespace {

constexpr const char* kAccountKey = "LastLoginUid";

// Null when no level runs or the level has no map; both callers have an answer for that case.
MapInfo* RunningMap() {
  ShootGameManager* level = ShootGameManager::TryInstance();
  return level ? level->mapInfo.Get() : nullptr;
}

}  // namespace

bool ShootLocalDataManager::CheckNeedSave() {
  ShootGameManager* level = ShootGameManager::TryInstance();
  return level && level->NeedRecord;
}

bool ShootLocalDataManager::CheckNeedSaveByTaskId(int32_t taskid) {
  MapInfo* map = RunningMap();
  return map && map->levelInfo.CheckNeedRecordByTaskId(taskid);
}

std::string ShootLocalDataManager::GetPlayerUid() { return UPlayerPrefs::GetString(kAccountKey); }

std::optional<velk::Vector3> ShootLocalDataManager::GetSavedHeroPosition() {
  std::vector<float> values =
      UPlayerPrefs::GetLuaFloatTable(GetPlayerUid() + GameDefine::SHOOT_SAVEPOSITION);
  // A damaged list of fewer than three values counts as nothing saved.
  if (values.size() < 3) return std::nullopt;
  return velk::Vector3(values[0], values[1], values[2]);
}

// Falls back from the saved position to the born position and then to zero. A caller that must
// know whether something was saved needs GetSavedHeroPosition, as the result here does not tell
// the cases apart.
velk::Vector3 ShootLocalDataManager::GetHeroPosition() {
  if (std::optional<velk::Vector3> saved = GetSavedHeroPosition()) return *saved;
  MapInfo* map = RunningMap();
  return map ? map->levelInfo.bornPosition : velk::Vector3::Zero();
}

void ShootLocalDataManager::SetHeroPosition(float x, float y, float z) {
  UPlayerPrefs::SetFloatList(GetPlayerUid() + GameDefine::SHOOT_SAVEPOSITION, {x, y, z});
}

void ShootLocalDataManager::SetHeroPositionVector(velk::Vector3 pos) {
  SetHeroPosition(pos.x, pos.y, pos.z);
}

std::vector<int32_t> ShootLocalDataManager::GetFinishTaskList() {
  return UPlayerPrefs::GetLuaIntTable(GetPlayerUid() + GameDefine::SHOOT_SVAETASK);
}

void ShootLocalDataManager::SetFinishTaskList(int32_t taskid) {
  AddToList(GetPlayerUid() + GameDefine::SHOOT_SVAETASK, taskid);
}

std::vector<int32_t> ShootLocalDataManager::GetFinishEventList() {
  return UPlayerPrefs::GetLuaIntTable(GetPlayerUid() + GameDefine::SHOOT_SAVEEVENT);
}

void ShootLocalDataManager::SetFinishEventList(int32_t eventid) {
  AddToList(GetPlayerUid() + GameDefine::SHOOT_SAVEEVENT, eventid);
}

// Reads the whole list and writes it back when the id is new: adding 7 to {3, 7} writes nothing,
// adding 9 stores {3, 7, 9}.
void ShootLocalDataManager::AddToList(const std::string& key, int32_t id) {
  std::vector<int32_t> list = UPlayerPrefs::GetLuaIntTable(key);
  if (std::find(list.begin(), list.end(), id) != list.end()) return;
  list.push_back(id);
  UPlayerPrefs::SetIntList(key, list);
}

void ShootLocalDataManager::ClearAllData() {
  // Read once, so that the three keys belong to the same account. The account entry itself stays.
  std::string account = GetPlayerUid();
  UPlayerPrefs::DeleteKey(account + GameDefine::SHOOT_SAVEPOSITION);
  UPlayerPrefs::DeleteKey(account + GameDefine::SHOOT_SVAETASK);
  UPlayerPrefs::DeleteKey(account + GameDefine::SHOOT_SAVEEVENT);
  UPlayerPrefs::Save();
}

}  // namespace Velk::ShootingGame
