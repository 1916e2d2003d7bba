/*
 * Runs RArmJobsLight through InitDataBuf(), StartJob(), AfterJob() and Destroy() on groups
 * standing in a row, and checks which groups each one finds ahead of it and which way it has to
 * go.
 */
#include <gtest/gtest.h>

#include "engine/base/object.h"
#include "world/troops/arm/arm_jobs_light.h"
#include "world/troops/arm/r_arm_group.h"

namespace {

std::vector<velk::Ref<RArmGroup>> Line(std::initializer_list<float> depths) {
  std::vector<velk::Ref<RArmGroup>> groups;
  for (float z : depths) {
    auto group = velk::MakeRef<RArmGroup>();
    group->currPos = {0.0f, 0.0f, z};
    // The place lies 2 further along z, so the normalised way to it is exactly Forward.
    group->offectPos = {0.0f, 0.0f, z + 2.0f};
    groups.push_back(group);
  }
  return groups;
}

TEST(ArmJobsLightTest, GroupsAheadInTheMarchingDirection) {
  RArmJobsLight job;
  auto groups = Line({0.0f, 1.0f, 2.0f});
  // The last group stands on its place.
  groups[2]->offectPos = groups[2]->currPos;
  job.InitDataBuf(groups, velk::Vector3::Forward());
  job.StartJob();
  job.AfterJob();
  // Bit i stands for group i being ahead: group 0 has 1 and 2 before it, so 0b110, and the last
  // has none.
  EXPECT_EQ(job.Results(), (std::vector<int32_t>{0b110, 0b100, 0}));
  EXPECT_EQ(job.Normalized()[0], velk::Vector3::Forward());
  EXPECT_EQ(job.Normalized()[2], velk::Vector3::Zero());

  // The same number of groups keeps the buffers and the direction they were made with.
  job.InitDataBuf(groups, velk::Vector3::Back());
  EXPECT_EQ(job.ArmMoveDir(), velk::Vector3::Forward());
  job.Destroy();
}

TEST(ArmJobsLightTest, OneGroupSchedulesNothing) {
  RArmJobsLight job;
  auto groups = Line({0.0f});
  job.InitDataBuf(groups, velk::Vector3::Forward());
  job.StartJob();
  job.AfterJob();
  EXPECT_EQ(job.GroupCount(), 1);
  EXPECT_EQ(job.Results(), (std::vector<int32_t>{0}));
  job.Destroy();
}

}  // namespace
