/*
 * Exercises the march stress tool through its static members: list creation, mirrored fights, grid
 * moves and the random loop. Arms spawned with ids from 100 go straight into the shared list,
 * which the fixture clears after a test because static state outlives it.
 */
#include "march_stress.h"

#include <gtest/gtest.h>

#include "arm/arm_fixture.h"
#include "world/actors/fight/fight_manager.h"

namespace {

using PressureTest::MarchStress;

class MarchStressTool : public ArmFixture {
 protected:
  void TearDown() override {
    MarchStress::isAutoMove = false;
    MarchStress::arms.clear();
    MarchStress::N = 0;
    if (auto* fights = FightManager::TryInstance()) fights->End();
    ArmFixture::TearDown();
  }
  void List(int count) {
    for (int i = 0; i < count; ++i)
      MarchStress::arms.emplace_back(Spawn(100 + i));
  }
};

TEST_F(MarchStressTool, CreateEmptiesTheListAndCountsTheGrid) {
  List(2);
  const int64_t before = MarchStress::guid;
  MarchStress::CreateArm(5, ArmType::HUMEN);
  EXPECT_TRUE(MarchStress::arms.empty());
  EXPECT_EQ(MarchStress::N, 5);
  // A side of 5 takes 5 * 5 = 25 guids; TearDown leaves the counter alone, hence the comparison
  // with its earlier value.
  EXPECT_EQ(MarchStress::guid, before + 25);
  EXPECT_EQ(ArmManager::Instance()->GetArmy(100), nullptr) << "listed arms are deleted at once";
}

TEST_F(MarchStressTool, FightsPairTheHalvesMirrored) {
  List(5);
  MarchStress::StartFight();
  FightManager* fights = FightManager::Instance();
  // Ids 100 to 104 pair from the outside in, so the odd middle arm, 102, gets no enemy.
  EXPECT_EQ(fights->GetEnemyUid(100), 104);
  EXPECT_EQ(fights->GetEnemyUid(101), 103);
  EXPECT_FALSE(fights->IsInFight(102));
  MarchStress::StopFight();
  EXPECT_FALSE(fights->IsInFight(100));
}

TEST_F(MarchStressTool, GridMovesAndTheRandomLoopEndsAfterStop) {
  List(4);
  MarchStress::N = 2;
  MarchStress::GotoInit();
  Frame(60.0f);
  // Index 3 is the last cell of the 2 by 2 grid.
  const velk::Vector3 last = MarchStress::arms[3].Get()->GetCurPosition();
  EXPECT_NEAR(last.x, 8.0f, 1e-3f);
  EXPECT_NEAR(last.z, 8.0f, 1e-3f);
  MarchStress::isAutoMove = true;
  velk::Routine loop = MarchStress::RandomMove2();
  ASSERT_TRUE(loop.Step());
  MarchStress::StopMove();
  ASSERT_TRUE(loop.Step()) << "one more yield";
  EXPECT_FALSE(loop.Step());
  EXPECT_TRUE(loop.Done());
}

}  // namespace
