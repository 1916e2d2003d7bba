// The progress that story and guide levels of the shooting game keep on the device, per account:
// where the main player stands and which tasks and map events are finished. Kept in the persistent
// preferences under the account id followed by a suffix of the shooting constants; the manager
// holds no state of its own. A module that the shooting scene registers while it is entered.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/framework/manager_base.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"

namespace Velk::ShootingGame {

class VELK_REFLECT ShootLocalDataManager : public ModuleManager<ShootLocalDataManager> {
 public:
  /// The running level saves progress.
  bool CheckNeedSave();
  bool CheckNeedSaveByTaskId(int32_t taskid);
  /// The saved position (y the yaw), or the level's born position when none is saved.
  velk::Vector3 GetHeroPosition();
  /// The saved position alone: nothing when none is saved or the saved list is damaged.
  VELK_NATIVE std::optional<velk::Vector3> GetSavedHeroPosition();
  void SetHeroPosition(float x, float y, float z);
  VELK_NAME("SetHeroPosition") void SetHeroPositionVector(velk::Vector3 pos);
  /// The account part of the keys: the preference "LastLoginUid".
  std::string GetPlayerUid();
  std::vector<int32_t> GetFinishTaskList();
  void SetFinishTaskList(int32_t taskid);
  std::vector<int32_t> GetFinishEventList();
  void SetFinishEventList(int32_t eventid);
  void ClearAllData();

 private:
  friend class ManagerBase<ShootLocalDataManager>;
  ShootLocalDataManager() = default;
  void AddToList(const std::string& key, int32_t id);
};

}  // namespace Velk::ShootingGame
