#include "world/troops/soldier/arm_test.h"

#include <gtest/gtest.h>

#include "../arm/arm_fixture.h"
#include "world/actors/fight/fight_manager.h"

namespace {

using PressureTest::ArmTest;

class ArmTestTool : public ArmFixture {
 protected:
  void TearDown() override {
    ArmTest::isAutoMove = false;
    ArmTest::arms.clear();
    ArmTest::N = 0;
    if (auto* fights = FightManager::TryInstance()) fights->End();
    ArmFixture::TearDown();
  }
  void List(int count) {
    for (int i = 0; i < count; ++i)
      ArmTest::arms.emplace_back(Spawn(100 + i));
  }
};

TEST_F(ArmTestTool, CreateEmptiesTheListAndCountsTheGrid) {
  List(2);
  const int64_t before = ArmTest::guid;
  ArmTest::CreateArm(5, ArmType::HUMEN);
  EXPECT_TRUE(ArmTest::arms.empty());
  EXPECT_EQ(ArmTest::N, 5);
  EXPECT_EQ(ArmTest::guid, before + 25);
  EXPECT_EQ(ArmManager::Instance()->GetArmy(100), nullptr) << "listed arms are deleted at once";
}

TEST_F(ArmTestTool, FightsPairTheHalvesMirrored) {
  List(5);
  ArmTest::StartFight();
  FightManager* fights = FightManager::Instance();
  EXPECT_EQ(fights->GetEnemyUid(100), 104);
  EXPECT_EQ(fights->GetEnemyUid(101), 103);
  EXPECT_FALSE(fights->IsInFight(102));
  ArmTest::StopFight();
  EXPECT_FALSE(fights->IsInFight(100));
}

TEST_F(ArmTestTool, GridMovesAndTheRandomLoopEndsAfterStop) {
  List(4);
  ArmTest::N = 2;
  ArmTest::GotoInit();
  Frame(60.0f);
  const velk::Vector3 last = ArmTest::arms[3].Get()->GetCurPosition();
  EXPECT_NEAR(last.x, 8.0f, 1e-3f);
  EXPECT_NEAR(last.z, 8.0f, 1e-3f);
  ArmTest::isAutoMove = true;
  velk::Routine loop = ArmTest::RandomMove2();
  ASSERT_TRUE(loop.Step());
  ArmTest::StopMove();
  ASSERT_TRUE(loop.Step()) << "one more yield";
  EXPECT_FALSE(loop.Step());
  EXPECT_TRUE(loop.Done());
}

}  // namespace
