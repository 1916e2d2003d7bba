// The maze perks' rules beyond their main effect (see rogue_maze_rows_test.cpp for those): the
// periodic strikes with a count that strikes nobody still keep their rhythm, and the attack per
// kill counts the enemies it hit that died but not those taken away alive.
#include <string>

#include "class_rows.h"
#include "shooting/runtime/character/property_info.h"
#include "shooting/runtime/combat/damage_manager.h"
#include "shooting/skills/maze/shoot_maze_attribute_buffs.h"
#include "shooting/skills/shoot_buff_manager.h"

namespace shoot_skill_test {
namespace {

/// Periodic strikes every half second on at most `count` enemies; one enemy stands near.
ClassRow Strikes(std::string name, int32_t id, int32_t count) {
  return {.name = std::move(name),
          .isBuff = true,
          .id = id,
          .config = "{id = " + std::to_string(id) + ", buffType = 0, args = {500, " +
                    std::to_string(count) + ", 0, 70, 0}, firestTick = true}",
          .arrange =
              [](ClassRowScene& s) {
                s.enemy = s.Add(5, 0, {3.0f, 0.0f, 0.0f});
              },
          .seconds = 0.7f,
          .ends = false,
          .check =
              [](ClassRowScene& s) {
                EXPECT_EQ(s.Hp(s.enemy), 1000) << "nobody is struck";
                EXPECT_LT(s.buff->timeElapsed, 0.5f) << "the period still winds the time back";
              }};
}

const ClassRow kMazeRuleRows[] = {
    Strikes("StrikesOnNobody", 100101, 0),
    Strikes("StrikesOnANegativeCount", 100102, -1),
};

INSTANTIATE_TEST_SUITE_P(MazeRules, ClassRowTest, ::testing::ValuesIn(kMazeRuleRows), ClassRowName);

class MazeBuffTest : public ClassRowTest {
 protected:
  ChaState* Add(int32_t chaType, int32_t camp, velk::Vector3 position) {
    const bool hero = camp == 1;
    const int32_t id = hero ? nextHeroId++ : nextEnemyId++;
    DefineCharacter(id,
                    "chaType = " + std::to_string(chaType) + ", camp = " + std::to_string(camp) +
                        ", attributeId = 100, bodyRadius = 0.5",
                    hero);
    return Spawn(id, position);
  }
};

TEST_F(MazeBuffTest, AKillCountsAndAnEnemyTakenAwayAliveIsDropped) {
  using Velk::ShootingGame::ShootMazeBuff102300;
  Run("buffRows[102301] = {id = 102301, buffType = 0, args = {500, 2000}, firestTick = true}");
  ChaState* holder = Add(1, 1, {0.0f, 0.0f, 0.0f});
  ChaState* killed = Add(5, 0, {2.0f, 0.0f, 0.0f});
  ChaState* removed = Add(5, 0, {-2.0f, 0.0f, 0.0f});
  velk::Ref<BaseBuffObj> buff =
      Velk::ShootingGame::ShootBuffManager::Instance()->CreateBuffObj(holder, 102301);
  ASSERT_TRUE(holder->AddBuff(buff.Get()));
  Step(2);
  for (ChaState* enemy : {killed, removed}) {
    Velk::ShootingGame::DamageManager::Instance()->DoDamage(
        holder, holder->GetProperty(), enemy, 10, 0.0f, Velk::ShootingGame::EDamageType::Attack,
        false);
  }
  Step(2);
  auto* perk = static_cast<ShootMazeBuff102300*>(buff.Get());
  ASSERT_EQ(perk->chaIdList.size(), 2u) << "the hits are remembered";

  registry->PoolClose(removed);
  killed->Kill(false, false);
  Step(2);
  EXPECT_TRUE(perk->chaIdList.empty());
  EXPECT_EQ(perk->num, 1) << "only the kill counts";
  EXPECT_FLOAT_EQ(perk->GetPropInfo()->attackPer, 500.0f);
}

}  // namespace
}  // namespace shoot_skill_test
