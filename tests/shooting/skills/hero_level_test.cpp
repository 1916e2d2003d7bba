// Hero skills that need a loaded level: the ones that look after the main player.
#include "../fixture/level_fixture.h"
#include "shooting/skills/base_skill_obj.h"
#include "shooting/skills/shoot_skill_manager.h"

namespace shooting_test {
namespace {

using Velk::ShootingGame::BaseSkillObj;
using Velk::ShootingGame::ShootSkillManager;

// Loads a whole level from a record and checks two hero skills that act on or for its main player.
// One test plays a healing skill from a spawned hero and follows the player's health. The other
// checks that loading alone fills the active skill list with the player as caster. Both define the
// Lua row function before the level loads.
class HeroLevelTest : public LevelWorld {
 protected:
  void SetUp() override {
    // Tests of this program that stop short of a level leave the camera manager behind.
    if (CameraManager* cameras = CameraManager::TryInstance()) cameras->OnDestroy();
    LevelWorld::SetUp();
  }
};

TEST_F(HeroLevelTest, TheHealingBoltWaitsUntilTheMainPlayerIsDownToHalfHealth) {
  // The stub answers whatever id is asked for, so skills the level itself may create get a row as
  // well.
  Run(R"(
    function GetSkillCSharpInfo(id)
      return {id = id, skillType = 2, fixedDamage = 250, damagePer = 1000}
    end
  )");
  ASSERT_TRUE(Load(Record()));
  ChaState* player = level->GetMainPlayer();
  ASSERT_NE(player, nullptr);
  ChaState* healer = Spawn(kHero, {3, 0, 0});
  velk::Ref<BaseSkillObj> bolt =
      ShootSkillManager::Instance()->CreateSkillObjById(healer, 100601, true);

  player->ForceChangeHP(501);
  EXPECT_FALSE(bolt->MeetConditions()) << "above half of 1000";
  // The limit is 1000, so 501 and 500 pin the threshold from both sides: exactly half already
  // counts.
  player->ForceChangeHP(500);
  ASSERT_TRUE(bolt->MeetConditions());

  ShootSkillManager::Instance()->PlaySkill(bolt.Get());
  Frame(40);
  EXPECT_FALSE(bolt->isRunning);
  // 500 + 250 + 1000/10000 of 1000 = 850.
  EXPECT_EQ(Hp(player), 850) << "250 and a tenth of the limit";
}

TEST_F(HeroLevelTest, TheMainPlayerTakesItsSkillButtonsFromARecordWithoutEquipment) {
  Run("function GetSkillCSharpInfo(id) return {id = id, skillType = 3, releaseType = 5} end");
  ShootLevelInfo info = Record();
  info.heroSkillIdList = {{101501, 102701}};
  ASSERT_FALSE(info.propertyIdList);
  ASSERT_TRUE(Load(info));
  const ShootSkillManager* skills = ShootSkillManager::Instance();
  ASSERT_EQ(skills->activeSkillList.size(), 2u);
  EXPECT_EQ(skills->activeSkillList[0]->info->id, 101501);
  EXPECT_EQ(skills->activeSkillList[0]->GetCaster(), level->GetMainPlayer());
}

}  // namespace
}  // namespace shooting_test
