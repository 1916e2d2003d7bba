/*
 * Copies the positions and place vectors of an arm's groups into flat arrays, so that workers can
 * test the facing of the groups without touching the group objects. The call order is InitDataBuf,
 * StartJob, AfterJob; from the start to the join the workers use raw pointers into the arrays, so
 * these must not be resized or freed in between.
 */
#include "world/troops/arm/arm_jobs_light.h"

#include "world/troops/arm/r_arm_group.h"

bool Caculate::IsFacing(const velk::Vector3& currPos, const velk::Vector3& moveDir,
                        const velk::Vector3& target, float cos) {
  const velk::Vector3 toTarget = (target - currPos).Normalized();
  // The dot product is the cosine of the angle only when moveDir has length 1. For moveDir (0, 0,
  // 1), an offset of (1, 0, 2) gives 0.894 and passes 0.866, while (1, 0, 1) gives 0.707 and
  // fails.
  return cos <= velk::Vector3::Dot(toTarget, moveDir);
}

void PrecalcIsFacingJob::Execute(size_t idx) const {
  const velk::Vector3 position = curPosVec[idx];
  int32_t bits = 0;
  for (int32_t i = 0; i < valid_num; ++i) {
    if (size_t(i) == idx) continue;
    // The bit number is the group index modulo 32, so group 33 shares bit 1 with group 1.
    if (Caculate::IsFacing(position, armMoveDir, curPosVec[i], Caculate::FACING_COSINE_VAL))
      bits |= int32_t(1u << (uint32_t(i) % 32u));
  }
  resultVec[idx] = bits;
  normalizeVec[idx] = midDirVec[idx].Normalized();
}

RArmJobsLight::RArmJobsLight() = default;
RArmJobsLight::~RArmJobsLight() = default;

void RArmJobsLight::InitDataBuf(std::span<const velk::Ref<RArmGroup>> groupList,
                                velk::Vector3 moveDir) {
  const int32_t count = int32_t(groupList.size());
  if (count != groupCount) {
    FiniDataBuf();
    if (count > 0) {
      groupPosVec.assign(size_t(count), velk::Vector3::Zero());
      resultVec.assign(size_t(count), 0);
      midDirVec.assign(size_t(count), velk::Vector3::Zero());
      normalizeVec.assign(size_t(count), velk::Vector3::Zero());
      armMoveDir = moveDir;
    }
    groupCount = count;
  }
  groups.assign(groupList.begin(), groupList.end());
  for (int32_t i = 0; i < count; ++i) {
    const RArmGroup* group = groupList[size_t(i)].Get();
    if (!group) continue;
    groupPosVec[size_t(i)] = group->GetCurrPos();
    midDirVec[size_t(i)] = group->GetMidDir();
  }
}

void RArmJobsLight::StartJob() {
  if (groupCount < 2) return;
  // The job holds plain pointers and is captured by value, so it outlives this call while the
  // buffers stay owned here.
  PrecalcIsFacingJob job{groupPosVec.data(),  resultVec.data(), midDirVec.data(),
                         normalizeVec.data(), groupCount,       armMoveDir};
  handle = velk::ScheduleParallelFor(
      size_t(groupCount), 1,
      [job](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i)
          job.Execute(i);
      },
      velk::JobHandle());
}

void RArmJobsLight::AfterJob() {
  if (groupCount < 2) return;
  handle.Complete();
  handle = velk::JobHandle();
  SetAllGroupData();
}

void RArmJobsLight::SetAllGroupData() {
  // The stress tool measures the job alone: the groups keep what they have.
  for ([[maybe_unused]] const auto& group : groups) {
  }
}

void RArmJobsLight::FiniDataBuf() {
  if (groupCount == 0) return;
  // Joined first, because workers may still be reading and writing the vectors released below.
  handle.Complete();
  handle = velk::JobHandle();
  groupPosVec = {};
  resultVec = {};
  midDirVec = {};
  normalizeVec = {};
}

void RArmJobsLight::Destroy() {
  FiniDataBuf();
  groups.clear();
}
