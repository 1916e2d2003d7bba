/*
 * Runs the level's tasks as an ordered chain in which _currTaskIndex marks the one task that can
 * progress and the entries before it count as finished. DoAwake builds the chain from the map's
 * configuration. Progress comes from explicit updates or unit deaths, and both paths end in
 * CheckTaskFinish, which saves where the level asks for it, moves the index on and notifies the
 * scripts. Progress counts once a task is started, by its configuration or by StartTask.
 */
#include "shooting/runtime/level/shoot_task_manager.h"

#include <algorithm>

#include "core/logging/logger.h"
#include "engine/base/error.h"
#include "script/lua_manager.h"
#include "shooting/events/map_event_manager.h"
#include "shooting/events/shoot_script_functions.h"
#include "shooting/map/map_info.h"
#include "shooting/runtime/level/map_event_show.h"
#include "shooting/runtime/level/shoot_game_manager.h"
#include "shooting/runtime/level/shoot_local_data_manager.h"

namespace Velk::ShootingGame {
namespace {

constexpr int32_t kKillUnitsTask = 1;

}  // namespace

ShootTaskManager::ShootTaskManager() = default;
ShootTaskManager::~ShootTaskManager() = default;

void ShootTaskManager::DoAwake() {
  taskList.clear();
  _currTaskIndex = 0;
  ShootGameManager* level = ShootGameManager::TryInstance();
  MapInfo* map = level ? level->mapInfo.Get() : nullptr;
  if (!map) return;
  ShootLocalDataManager* save = ShootLocalDataManager::Instance();
  std::vector<int32_t> finished;
  // In a level that does not save, the list stays empty and the whole configured chain is played.
  if (save->CheckNeedSave()) finished = save->GetFinishTaskList();
  for (const ShootTaskConfig& config : map->levelInfo.taskConfigList) {
    if (std::find(finished.begin(), finished.end(), config.id) != finished.end()) continue;
    // The start flag comes from the map's configuration, the rest of the task from the scripts'
    // record.
    taskList.push_back(velk::MakeRef<ShootTaskObj>(GetTaskConfigById(config.id), config.autoStart));
  }
}

void ShootTaskManager::DoUpdate() {}

ShootTaskInfo ShootTaskManager::GetTaskConfigById(int32_t taskId) {
  // No answer gives the empty record.
  std::optional<velk::LuaValue> row =
      ShootScriptFunctions::FirstResult(ShootScriptFunctions::kGetTaskCSharpInfo, {taskId});
  if (!row) return {};
  try {
    return LuaManager::Instance()->ToNative<ShootTaskInfo>(*row);
  } catch (const velk::Error& error) {
    // A record that does not read as a task counts as none.
    Logger::LogError(fmt::format("GetTaskCSharpInfo({}): {}", taskId, error.what()));
    return {};
  }
}

ShootTaskObj* ShootTaskManager::CurrentTask() const {
  if (_currTaskIndex < 0 || static_cast<size_t>(_currTaskIndex) >= taskList.size()) return nullptr;
  return taskList[static_cast<size_t>(_currTaskIndex)].Get();
}

// The gate of both progress paths: progress reported before the task is started is dropped, not
// kept for later.
ShootTaskObj* ShootTaskManager::GetCurrTaskObj() {
  ShootTaskObj* task = CurrentTask();
  return task && task->autoStart ? task : nullptr;
}

// A request for a later task of the chain is ignored and not remembered, so it has to be made
// again once that task is current.
void ShootTaskManager::StartTask(int32_t taskId) {
  // Past the chain's end there is no current task to start.
  ShootTaskObj* task = CurrentTask();
  if (!task || task->GetTaskInfo().id != taskId) return;
  task->autoStart = true;
  MapEventShow::TaskInfoChange();
}

void ShootTaskManager::UpdateTaskProgress(int32_t taskId, int32_t update) {
  ShootTaskObj* task = GetCurrTaskObj();
  if (!task || task->GetTaskInfo().id != taskId) return;
  // Summed in 64 bits, so that a large update clamps at the 32-bit limits instead of overflowing.
  int64_t progress = int64_t{task->progress} + update;
  task->progress = static_cast<int32_t>(std::clamp<int64_t>(progress, INT32_MIN, INT32_MAX));
  CheckTaskFinish(task);
}

void ShootTaskManager::UpdateUnitKillTaskProgress(int32_t unitGroupId) {
  ShootTaskObj* task = GetCurrTaskObj();
  if (!task) return;
  const ShootTaskInfo& info = task->GetTaskInfo();
  if (info.taskType != kKillUnitsTask) return;
  // A task for group 3 ignores a death in group 5, while a task with group 0 counts both.
  if (info.unitGroupId != 0 && info.unitGroupId != unitGroupId) return;
  if (task->progress < INT32_MAX) task->progress += 1;
  CheckTaskFinish(task);
}

void ShootTaskManager::CheckTaskFinish(ShootTaskObj* task) {
  // Holds the task through the whole check, whatever the calls below do to taskList.
  velk::Ref<ShootTaskObj> keep(task);
  if (task->progress >= task->GetTaskInfo().taskLimit) {
    ShootLocalDataManager* save = ShootLocalDataManager::Instance();
    if (save->CheckNeedSaveByTaskId(task->GetTaskInfo().id)) {
      // Saves the chain up to and including the current task, since earlier tasks may not have
      // triggered a save themselves. If the task at index 2 does, tasks 0, 1 and 2 are stored; ids
      // already saved are not added twice.
      for (int32_t i = 0; i <= _currTaskIndex && static_cast<size_t>(i) < taskList.size(); ++i) {
        save->SetFinishTaskList(taskList[static_cast<size_t>(i)]->GetTaskInfo().id);
      }
      MapEventManager::Instance()->SaveEventData();
    }
    // Advanced after the loop above, whose inclusive bound would otherwise take in the next task.
    // Progress beyond the limit is not carried over.
    _currTaskIndex += 1;
  }
  // Sent for unfinished progress too, and after the index has moved, so that a listener asking for
  // the current task gets the new one.
  MapEventShow::TaskInfoChange();
}

// Looks first at the tasks finished in this run, then at the saved ones, which DoAwake left out of
// the chain.
bool ShootTaskManager::TaskIsComplete(int32_t taskId) {
  for (int32_t i = 0; i < _currTaskIndex && static_cast<size_t>(i) < taskList.size(); ++i) {
    if (taskList[static_cast<size_t>(i)]->GetTaskInfo().id == taskId) return true;
  }
  ShootLocalDataManager* save = ShootLocalDataManager::Instance();
  if (!save->CheckNeedSave()) return false;
  std::vector<int32_t> finished = save->GetFinishTaskList();
  return std::find(finished.begin(), finished.end(), taskId) != finished.end();
}

}  // namespace Velk::ShootingGame
