// Fights: waiting attackers, links between fights, main enemy changes, closing, queries and the
// castle defence's start and stop.
#include "world/actors/fight/fight_manager.h"

#include <gtest/gtest.h>

#include "../castle/castle_fixture.h"
#include "engine/base/log.h"
#include "engine/scene/transform.h"
#include "world/actors/fight/l_fight.h"
#include "world/actors/fight/r_fight.h"

namespace {

using castle_test::CastleWorld;

// The manager holds fights and waiting lists for the whole process, so TearDown ends it when a
// test has made one. Otherwise uids from one test would still be fighting in the next.
class FightManagerTest : public CastleWorld {
 protected:
  void TearDown() override {
    if (auto* fights = FightManager::TryInstance()) fights->End();
    CastleWorld::TearDown();
  }
  // The pointer stays null when GetFight fills nothing in. Enemies reads through it without a
  // check, so it may be called only for a uid whose fight is alive.
  LFight* Fight(int64_t uid) {
    LFight* fight = nullptr;
    FightManager::Instance()->GetFight(uid, fight);
    return fight;
  }
  std::vector<int64_t> Enemies(int64_t uid) { return Fight(uid)->GetEnemyList().Keys(); }
};

TEST_F(FightManagerTest, AttackersWaitForTheirEnemysFightAndJoinIt) {
  FightManager* fights = FightManager::Instance();
  // The arguments are the fighter, whether it is a troop, its main enemy, and whether that enemy
  // is a troop.
  fights->SpawnFight(1, true, 10, false);  // troop 1 attacks castle 10, which does not fight
  ASSERT_TRUE(fights->Waiting(10));
  EXPECT_EQ(fights->Waiting(10)->Keys(), std::vector<int64_t>{1});
  fights->SpawnFight(10, false, 1, true);  // castle 10 fights back at troop 1
  // Opening fight 10 uses up its waiting list: the list itself is gone, not merely empty.
  EXPECT_FALSE(fights->Waiting(10));
  EXPECT_TRUE(Enemies(10).empty());  // its main enemy never sits in the list
  EXPECT_TRUE(Enemies(1).empty());
  // Fight 10 is open by now, so troops 2 and 3 join its enemy list directly, in the order they
  // come, instead of waiting.
  fights->SpawnFight(2, true, 10, false);
  fights->SpawnFight(3, true, 10, false);
  EXPECT_EQ(Enemies(10), (std::vector<int64_t>{2, 3}));
  EXPECT_TRUE(fights->GetEnemyIsArm(10, 2));
  velk::LogCapture log;
  // 99 is not among the enemies of 10. The answer is false, the same as for an enemy that is no
  // troop, so only the log entry tells the two apart.
  EXPECT_FALSE(fights->GetEnemyIsArm(10, 99));
  EXPECT_TRUE(log.Contains("不含有目标 99"));
}

TEST_F(FightManagerTest, AChangeOfMainEnemyUnlinksTheOldOneAndTellsTheRenderFight) {
  FightManager* fights = FightManager::Instance();
  fights->SpawnFight(20, false, 7, true);
  // Castle 20 already has troop 7 as its main enemy, so troop 5 goes into its list.
  fights->SpawnFight(5, true, 20, false);
  EXPECT_EQ(Enemies(20), std::vector<int64_t>{5});
  // A second spawn for a fighter that is already fighting changes its main enemy and takes it out
  // of the old enemy's list.
  fights->SpawnFight(5, true, 21, false);  // troop 5 turns to castle 21
  EXPECT_TRUE(Enemies(20).empty());
  EXPECT_EQ(fights->GetEnemyUid(5), 21);
  // A first spawn against an enemy without a fight would leave the attacker waiting, as in the
  // test above; a change of target does not.
  EXPECT_FALSE(fights->Waiting(21));  // the new enemy is not told
}

TEST_F(FightManagerTest, ClosingAFightLeavesTheListsItWasIn) {
  FightManager* fights = FightManager::Instance();
  fights->SpawnFight(30, false, 8, true);
  fights->SpawnFight(6, true, 30, false);
  fights->SpawnFight(9, true, 40, false);  // waits for castle 40
  fights->DeleteFight(6);
  EXPECT_FALSE(fights->IsInFight(6));
  EXPECT_TRUE(Enemies(30).empty());
  fights->DeleteFight(9);
  // A waiting list outlives its last waiter: it is emptied, not removed. Readers of Waiting have
  // to cope with both a null and an empty list.
  ASSERT_TRUE(fights->Waiting(40));
  EXPECT_EQ(fights->Waiting(40)->Count(), 0u);
  // Without a fight the queries fall back to fixed answers: -1 for the enemy, forward for the
  // direction, and (0, 1) in the scene direction even though the call returns false.
  EXPECT_EQ(fights->GetEnemyUid(9), -1);
  EXPECT_EQ(fights->GetFrightDir(9), velk::Vector3::Forward());
  velk::Vector2 dir;
  EXPECT_FALSE(fights->GetFrightSceneDir(9, dir));
  EXPECT_EQ(dir, velk::Vector2(0.0f, 1.0f));
}

TEST_F(FightManagerTest, FightersAtOnePointHaveNoDirection) {
  FightManager* fights = FightManager::Instance();
  fights->SpawnFight(50, false, 51, false);
  // An open fight without any distance between its sides gives zero, while a uid without a fight
  // gives forward. Code that turns a fighter by this value has to expect the zero vector.
  EXPECT_EQ(fights->GetFrightDir(50), velk::Vector3::Zero());
  EXPECT_EQ(fights->GetColor(FightManager::FightColor::Red),
            velk::Color(1.0f, 0.2431f, 0.3686f, 1.0f));
}

TEST_F(FightManagerTest, TheCityAttackSizeIsAskedOnceUntilTheFightEnds) {
  // The script counts its own calls, which makes the caching visible. It answers half the uid, so
  // 8 gives 4.
  Run("asked = 0; function GetAttackSize(uid) asked = asked + 1; return uid / 2 end");
  FightManager* fights = FightManager::Instance();
  EXPECT_FLOAT_EQ(fights->GetCityAttackDis(8), 4.0f);
  EXPECT_FLOAT_EQ(fights->GetCityAttackDis(8), 4.0f);
  // No fight was spawned for 8, yet the delete still drops the remembered size. The next query
  // asks the script again, which makes two calls for three queries.
  fights->DeleteFight(8);
  fights->GetCityAttackDis(8);
  EXPECT_EQ(LuaManager::Instance()->GetLuaGlobalTable<int>("asked"), 2);
}

TEST_F(FightManagerTest, TheCastleDefenceStartsOnceAndStopsOnRequest) {
  FightManager* fights = FightManager::Instance();
  fights->SpawnFight(60, false, 3, true);
  // The render fight of a castle is an RFightCity, and the cast would give null for any other
  // kind.
  auto* city = velk::Cast<RFightCity>(fights->GetRFight(60));
  ASSERT_TRUE(city);
  fights->SetCityEffectData(60, {BuildFightData{"", "", "y", 0}});
  fights->PlayCityEffect(60, true, 4, 0);
  EXPECT_TRUE(city->IsPlaying());
  EXPECT_EQ(city->CastleUid(), 60);  // 0 makes the fight's owner the holder
  // The defence is already playing, so this start changes nothing: the effect stays 4 and does not
  // become 9.
  fights->PlayCityEffect(60, true, 9, 77);
  EXPECT_EQ(city->EffectId(), 4);
  // The stop ignores the effect and holder given here. It clears the holder to -1 and hangs the
  // target under the fight root again.
  fights->PlayCityEffect(60, false, 0, 0);
  EXPECT_FALSE(city->IsPlaying());
  EXPECT_EQ(city->CastleUid(), -1);
  EXPECT_EQ(city->GetTarget()->GetParent(), fights->FightRoot());
}

}  // namespace
