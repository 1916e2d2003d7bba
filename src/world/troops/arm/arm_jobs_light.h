// The facing job of an arm's soldier groups: on the job workers, works out for every group which
// other groups lie ahead of it in the marching direction, and the unit vector from each group to
// its formation place. It runs only while the stress tool's job mode is on, and its results stay in
// its own buffers. Owned by its render arm, which starts and joins it within one tick.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/base/object.h"
#include "engine/jobs/parallel.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"

class RArmGroup;

/// The facing test of the job.
class VELK_REFLECT Caculate {
 public:
  /// The cosine of 30 degrees.
  VELK_NATIVE static constexpr float FACING_COSINE_VAL = 0.8660254f;

  /// Whether `target`, seen from `currPos`, lies within the cone of `cos` around `moveDir`.
  static bool IsFacing(const velk::Vector3& currPos, const velk::Vector3& moveDir,
                       const velk::Vector3& target, float cos);
};

/// One index of the job reads every group position and its own place vector, and writes only its
/// own entries of the results.
struct PrecalcIsFacingJob {
  const velk::Vector3* curPosVec = nullptr;
  int32_t* resultVec = nullptr;
  const velk::Vector3* midDirVec = nullptr;
  velk::Vector3* normalizeVec = nullptr;
  int32_t valid_num = 0;
  velk::Vector3 armMoveDir;

  void Execute(size_t idx) const;
};

class VELK_REFLECT RArmJobsLight : public velk::Object {
 public:
  RArmJobsLight();
  ~RArmJobsLight() override;

  /// The job switch of the stress tool; off at start.
  VELK_NATIVE inline static bool isUSE_JOBS = false;

  /// Makes the buffers again when the number of groups changed (taking `moveDir` as the arm's
  /// direction then), and copies each group's position and place vector.
  VELK_NATIVE void InitDataBuf(std::span<const velk::Ref<RArmGroup>> groupList,
                               velk::Vector3 moveDir);
  /// Schedules the job when there are at least two groups.
  void StartJob();
  /// Joins the job and hands its results to the groups.
  void AfterJob();
  /// Visits the groups; the results are load for the stress tool, the groups keep their state.
  void SetAllGroupData();
  void FiniDataBuf();
  void Destroy();

  VELK_NATIVE int32_t GroupCount() const { return groupCount; }
  VELK_NATIVE const std::vector<int32_t>& Results() const { return resultVec; }
  VELK_NATIVE const std::vector<velk::Vector3>& Normalized() const { return normalizeVec; }
  VELK_NATIVE velk::Vector3 ArmMoveDir() const { return armMoveDir; }

 private:
  std::vector<velk::Vector3> groupPosVec;
  std::vector<int32_t> resultVec;
  std::vector<velk::Vector3> midDirVec;
  std::vector<velk::Vector3> normalizeVec;
  int32_t groupCount = 0;
  velk::Vector3 armMoveDir;
  velk::JobHandle handle;
  std::vector<velk::Ref<RArmGroup>> groups;
};
