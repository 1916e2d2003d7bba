// The per-level information of a shooting level's map asset: where the heroes start, the camera's
// yaw, the chain of tasks, the protected unit group and the automatic battle's patrol points.
// Values, copied with the asset.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"

namespace Velk::ShootingGame {

/// The movement kind of a character of the level.
enum class VELK_REFLECT MoveType : int32_t { ground = 0, fly = 1 };

/// One task of the level's chain.
struct VELK_REFLECT ShootTaskConfig {
  int32_t id = 0;
  /// The task starts by itself when it becomes current.
  bool autoStart = false;
  /// Finishing the task saves the player's progress on the device.
  bool needRecord = false;
};

struct VELK_REFLECT LevelInfo {
  /// The level's camera yaw in degrees.
  float mapRotaAngle = 0.0f;
  std::vector<ShootTaskConfig> taskConfigList;
  /// The main player's start: x and z the position, y the yaw in degrees.
  velk::Vector3 bornPosition;
  /// The teammates' starts, encoded as `bornPosition`; the second hero takes element 0. Three
  /// starts at the origin until the map says otherwise.
  std::vector<velk::Vector3> teamBornPosition{{}, {}, {}};
  /// When above 0, the level is lost once this unit group is dead.
  int32_t protectUnitGroupId = 0;
  /// Waypoints of the hero's automatic battle.
  std::vector<velk::Vector3> autoBattleMovePos;

  LevelInfo() = default;
  LevelInfo(velk::Vector3 bornPosition, std::vector<velk::Vector3> teamBornPosition,
            std::vector<ShootTaskConfig> taskList, float angle, int32_t protectUnitGroupId,
            std::vector<velk::Vector3> autoBattleMovePos)
      : mapRotaAngle(angle),
        taskConfigList(std::move(taskList)),
        bornPosition(bornPosition),
        teamBornPosition(std::move(teamBornPosition)),
        protectUnitGroupId(protectUnitGroupId),
        autoBattleMovePos(std::move(autoBattleMovePos)) {}

  /// A task of the chain saves progress.
  bool CheckNeedRecord() const {
    for (const ShootTaskConfig& task : taskConfigList) {
      if (task.needRecord) return true;
    }
    return false;
  }
  /// The task with this id saves progress.
  bool CheckNeedRecordByTaskId(int32_t taskid) const {
    for (const ShootTaskConfig& task : taskConfigList) {
      if (task.needRecord && task.id == taskid) return true;
    }
    return false;
  }
};

/// Where a straight move should end once the walkable area has had its say.
struct VELK_REFLECT MapTargetPosInfo {
  /// The straight move was blocked.
  bool obstacle = false;
  velk::Vector3 suggestPos;
};

}  // namespace Velk::ShootingGame
