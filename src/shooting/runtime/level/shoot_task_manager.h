// The chain of tasks of a shooting level, which its map events start and advance and whose current
// task the scripts' panel shows. Tasks that a level saves as finished are left out when it is
// played again. A per-level singleton component, woken and destroyed by the level runtime.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/framework/mono_singleton.h"
#include "engine/base/object.h"
#include "engine/reflect/macros.h"

namespace Velk::ShootingGame {

/// A task's record from the scripts' "GetTaskCSharpInfo".
struct VELK_REFLECT ShootTaskInfo {
  int32_t id = 0;
  /// 1: kill the units of a unit group; other types advance only by explicit progress.
  int32_t taskType = 0;
  std::string desc;
  /// Progress needed.
  int32_t taskLimit = 0;
  /// For type 1 the unit group to kill; 0 for any.
  int32_t unitGroupId = 0;
};

/// A task of the running level.
class VELK_REFLECT ShootTaskObj : public velk::Object {
 public:
  ShootTaskObj(ShootTaskInfo info, bool autoStart) : autoStart(autoStart), _info(std::move(info)) {}

  VELK_PROPERTY const ShootTaskInfo& GetTaskInfo() const { return _info; }

  VELK_FIELD int32_t progress = 0;
  /// The task has been started.
  VELK_FIELD bool autoStart = false;

 private:
  ShootTaskInfo _info;
};

class VELK_REFLECT ShootTaskManager : public MonoSingleton<ShootTaskManager> {
 public:
  ShootTaskManager();
  ~ShootTaskManager() override;

  void DoAwake();
  /// Nothing unless the scripts patch it.
  void DoUpdate();
  /// The current task when it has been started, else null.
  ShootTaskObj* GetCurrTaskObj();
  void StartTask(int32_t taskId);
  void UpdateTaskProgress(int32_t taskId, int32_t update);
  /// One unit of that group died.
  void UpdateUnitKillTaskProgress(int32_t unitGroupId);
  bool TaskIsComplete(int32_t taskId);
  ShootTaskInfo GetTaskConfigById(int32_t taskId);
  VELK_NATIVE int32_t CurrTaskIndex() const { return _currTaskIndex; }

  std::vector<velk::Ref<ShootTaskObj>> taskList;

 private:
  /// The current task, started or not; null past the chain's end.
  ShootTaskObj* CurrentTask() const;
  void CheckTaskFinish(ShootTaskObj* task);

  int32_t _currTaskIndex = 0;
};

}  // namespace Velk::ShootingGame
