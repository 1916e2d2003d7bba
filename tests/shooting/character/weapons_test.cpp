// A character's attacks in the arena: the cool-down that the end of an attack leaves, and the
// player's weapon switch during a combo and with a single weapon.
#include <gtest/gtest.h>

#include "../fixture/arena_fixture.h"
#include "shooting/runtime/bullet/weapon_info.h"

namespace shooting_test {
namespace {

using Velk::ShootingGame::BulletLauncher;
using Velk::ShootingGame::EVirtualGunType;

class WeaponTest : public ArenaWorld {};

TEST_F(WeaponTest, TheEndOfAnAttackWaitsForTheRestOfItsCycle) {
  DefineSides();
  const struct {
    float cycle;
    float elapsed;
    float coolDown;
  } cases[] = {
      {1.0f, 2.35f, 0.75f},
      // Ended within its first 0.1 s, an attack waits a little more than one cycle.
      {1.0f, 0.05f, 1.05f},
      // A cycle of no length leaves nothing to wait for.
      {0.0f, 0.5f, 0.0f},
  };
  int id = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.cycle << " at " << c.elapsed);
    AddBullet(id, EVirtualGunType::Ray)->totalTime = c.cycle;
    DefineWeapon(id, "gunType = 1, ballistic = {" + std::to_string(id) + "}");
    DefineCharacter(
        20 + id, "chaType = 2, camp = 1, attributeId = 100, armsId = " + std::to_string(id), true);
    ChaState* shooter = Spawn(20 + id, {float(id) * 3.0f, 0, 0});
    ++id;
    shooter->StartAttack();
    ASSERT_EQ(shooter->GetBulletLaunchers().size(), 1u);
    velk::Ref<BulletLauncher> launcher = shooter->GetBulletLaunchers().front();
    launcher->timeElapsed = c.elapsed;
    bullets->RemoveBulletLancher(launcher.Get());
    EXPECT_FALSE(shooter->IsAttacking());
    EXPECT_NEAR(shooter->GetAttackCD(), c.coolDown, 1e-4f);
  }
}

TEST_F(WeaponTest, AComboHoldsTheWeaponUntilItMayBeBrokenOff) {
  DefineSides();
  BulletInfo* combo = AddBullet(2, EVirtualGunType::MeleeMultistageAttack);
  auto stage = velk::MakeRef<BulletInfo>();
  stage->totalTime = 0.5f;
  stage->recoverAnimDuration = 0.5f;
  stage->fireTimeList = {0.1f};
  stage->shape = Velk::ShootingGame::Shape(1.0f, 90.0f);
  combo->multistageInfos.push_back(stage);
  AddBullet(1, EVirtualGunType::Ray);
  DefineWeapon(1, "gunType = 7, ballistic = {2}");
  DefineWeapon(2, "gunType = 1, ballistic = {1}");
  DefineCharacter(26, "chaType = 1, camp = 1, attributeId = 100", true);
  ChaState* hero = Spawn(26);
  registry->AddWeapon(hero, 1);
  registry->AddWeapon(hero, 2);
  hero->SwitchWeapon(0, false);
  hero->StartAttack();
  ASSERT_TRUE(hero->IsMultistageAttacking());

  EXPECT_FALSE(hero->SwitchWeapon());
  EXPECT_EQ(hero->GetCurrUseWeaponIdx(), 0);
  EXPECT_TRUE(hero->IsAttacking());

  // In the stage's recovery, past the moment it may be broken off, the switch goes through.
  hero->GetBulletLaunchers().front()->timeElapsed = 0.75f;
  EXPECT_TRUE(hero->SwitchWeapon());
  EXPECT_EQ(hero->GetCurrUseWeaponIdx(), 1);
  EXPECT_FALSE(hero->IsAttacking());
}

TEST_F(WeaponTest, AHeroWithOneWeaponKeepsItOnASwitch) {
  DefineSides();
  AddBullet(1, EVirtualGunType::Ray);
  DefineWeapon(1, "gunType = 1, ballistic = {1}");
  DefineCharacter(26, "chaType = 1, camp = 1, attributeId = 100", true);
  ChaState* hero = Spawn(26);
  registry->AddWeapon(hero, 1);
  hero->SwitchWeapon(0, false);
  EXPECT_FALSE(hero->SwitchWeapon());
  EXPECT_EQ(hero->GetCurrUseWeaponIdx(), 0);
  ASSERT_NE(hero->GetCurrWeaponObj(false), nullptr);
  hero->StartAttack();
  EXPECT_TRUE(hero->IsAttacking());
}

}  // namespace
}  // namespace shooting_test
