// Hit points in a whole arena level, through the damage queue and the scripts' formula: shields
// and the damage cap on the main player, one death however many hits arrive, a corpse that leaves
// for its pool after its time, and the main player revived by the scripts through the level.
#include <gtest/gtest.h>

#include "../fixture/level_fixture.h"
#include "shooting/runtime/character/property_info.h"
#include "shooting/runtime/combat/damage_info.h"
#include "shooting/skills/base_buff_obj.h"

namespace shooting_test {
namespace {

using Velk::ShootingGame::BaseBuffObj;
using Velk::ShootingGame::EDamageType;
using Velk::ShootingGame::PropertyInfo;

class ArenaHitPointsTest : public LevelWorld {
 protected:
  void SetUp() override {
    LevelWorld::SetUp();
    DefineCharacter(kMonster,
                    "chaType = 5, camp = 0, attributeId = 100, bodyRadius = 0.5, rankPoint = 9, "
                    "corpseTime = 1");
    ASSERT_TRUE(Load(Record()));
    hero = level->GetMainPlayer();
    ASSERT_NE(hero, nullptr);
    ASSERT_EQ(Hp(hero), 1000);
  }

  /// Queues a hit of `amount` points from `attacker` on `target`; it lands in the next frame.
  void Hit(ChaState* attacker, ChaState* target, int amount) {
    damage->DoDamage(attacker, attacker ? attacker->GetProperty() : PropertyInfo::GetEmpty(),
                     target, amount, 0, EDamageType::Attack, false);
  }

  ChaState* hero = nullptr;
};

TEST_F(ArenaHitPointsTest, ShieldsAndTheCapComeBeforeHitPoints) {
  auto buff = velk::MakeRef<BaseBuffObj>();
  buff->buffInfo.id = 990101;
  auto guard = velk::MakeRef<PropertyInfo>();
  guard->shield = 100;
  guard->injuredPerLimit = 2000;
  buff->SetPropInfo(guard);
  ASSERT_TRUE(hero->AddBuff(buff.Get()));
  Frame();
  EXPECT_EQ(hero->GetShield(), 100);

  // 500 points: the shield takes 100, and of the 400 left the cap lets a fifth of 1,000 through.
  // Without an AI kind the monster neither searches nor fires.
  ChaState* monster = registry->CreateCharacter(kMonster, 1, {0, 0, 6}, 0, 1, 0, 0, true, {});
  Frame();
  ClearEvents();
  Hit(monster, hero, 500);
  Frame();
  EXPECT_EQ(guard->shield, 0);
  EXPECT_EQ(Hp(hero), 800);
  ASSERT_FALSE(Notices(6).empty());
  EXPECT_EQ(Notices(6).front().rfind("10001 6 " + std::to_string(hero->chaId) + " 1 800 1000", 0),
            0u)
      << Notices(6).front();
  // The shown shield follows in the next buff step.
  Frame();
  EXPECT_EQ(hero->GetShield(), 0);
}

TEST_F(ArenaHitPointsTest, OneDeathThenTheCorpseLeavesForItsPool) {
  // Without an AI kind the monster neither searches nor fires.
  ChaState* monster = registry->CreateCharacter(kMonster, 1, {0, 0, 6}, 0, 1, 0, 0, true, {});
  Frame();
  const int id = monster->chaId;
  const int scoreBefore = level->GetScore();
  ClearEvents();
  // Two lethal hits in one frame: the second finds a corpse.
  Hit(hero, monster, 5000);
  Hit(hero, monster, 5000);
  Frame();
  EXPECT_TRUE(monster->IsDead);
  EXPECT_EQ(Hp(monster), 0);
  EXPECT_EQ(level->GetScore(), scoreBefore + 9);
  EXPECT_EQ(Notices(10).size(), 1u);
  EXPECT_EQ(registry->GetChaStateById(id), monster);

  // A corpse time of 1 shows the corpse for 2 seconds; then it is pooled and unlisted.
  Frame(55);
  EXPECT_TRUE(monster->IsInUse());
  Frame(10);
  EXPECT_FALSE(monster->IsInUse());
  EXPECT_EQ(registry->GetChaStateById(id), nullptr);
  EXPECT_EQ(registry->PooledCount(monster->characterInfo.modelPath), 1);
}

TEST_F(ArenaHitPointsTest, TheScriptsReviveTheMainPlayerThroughTheLevel) {
  Run(R"(revive = true
onEvent = function(id, code)
  if id == 10001 and code == 20 then
    Native.Velk.ShootingGame.ShootGameManager.Instance:MainPlayerResurrection()
  end
end)");
  Hit(nullptr, hero, 5000);
  Frame();
  EXPECT_FALSE(hero->IsDead);
  EXPECT_EQ(Hp(hero), 1000);
  EXPECT_GE(hero->GetImmuneTime(), 1.9f);

  // While the revival's immune time runs, hits are dropped; after it, a lethal hit without a
  // revival kills.
  Run("revive = false");
  Hit(nullptr, hero, 5000);
  Frame();
  EXPECT_EQ(Hp(hero), 1000);
  Frame(70);
  Hit(nullptr, hero, 5000);
  Frame();
  EXPECT_TRUE(hero->IsDead);
  EXPECT_EQ(level->GetMainPlayer(), hero);
}

}  // namespace
}  // namespace shooting_test
