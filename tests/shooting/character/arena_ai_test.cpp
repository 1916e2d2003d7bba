// The behaviours and the weapons of characters in the shared arena: towers and monsters with
// their weapons and a bullet configuration, models that carry movement components, the floor's
// navigation mesh.
#include <gtest/gtest.h>

#include <string>

#include "../fixture/arena_fixture.h"
#include "engine/content/builtin_resources.h"
#include "engine/content/prefab_asset.h"
#include "shooting/runtime/bullet/weapon_info.h"
#include "shooting/runtime/character/property_info.h"
#include "shooting/runtime/character/shoot_ai_manager.h"

namespace shooting_test {
namespace {

using Velk::ShootingGame::EAIState;
using Velk::ShootingGame::EVirtualGunType;
using Velk::ShootingGame::ShootAIManager;

/// The characters' base object carrying the movement and rotation components, as the game's does.
void ServeMovingBase() {
  const std::string path = Velk::ShootingGame::CharacterManager::baseViewPath;
  const std::string json =
      R"({"format": "velk.prefab", "version": 1, "root": {"id": 1, "name": "CharacterObj",)"
      R"( "components": [{"id": 2, "type": "Velk.ShootingGame.UnitMove"},)"
      R"( {"id": 3, "type": "Velk.ShootingGame.UnitRotate"}]}})";
  // The loader runs later, when the asset is asked for, so it captures the path and the text by
  // value; references to these locals would dangle by then.
  velk::BuiltinResources::Register(path, [path, json]() -> velk::Ref<velk::Asset> {
    std::string error;
    return velk::PrefabAsset::FromJson(path, json, error);
  });
}

// The weapons reach 5 units and the searching characters see 10, and the tests place targets
// between or inside these two distances to separate noticing, chasing and firing.
class ArenaAITest : public ArenaWorld {
 protected:
  static constexpr int kTower = 60;
  static constexpr int kSkillMonster = 61;
  static constexpr int kMate = 27;

  void SetUp() override {
    ArenaWorld::SetUp();
    DefineWeapon(1, "gunType = 1, ballistic = {1}, attackDistance = 5.0, pursuitDistance = 8.0");
    // This weapon allows moving while attacking, which the teammate's side step under fire depends
    // on.
    DefineWeapon(2, "gunType = 1, ballistic = {1}, attackDistance = 5.0, canMoveInAttack = true");
    // Both weapons name ballistic 1, so the bullet with that id must exist before anyone fires.
    AddBullet(1, EVirtualGunType::Ray);
    DefineSides();
    DefineCharacter(kTower, "chaType = 3, camp = 1, aiType = 2, attributeId = 100, armsId = 1");
    DefineCharacter(kSkillMonster,
                    "chaType = 5, camp = 0, aiType = 4, attributeId = 100, armsId = 1, "
                    "searchRadius = 10, bodyRadius = 0.5");
    DefineCharacter(kMate,
                    "chaType = 2, camp = 1, aiType = 1, attributeId = 100, armsId = 2, "
                    "searchRadius = 10",
                    true);
    // The base object has to be served before the first spawn, or characters would come without
    // the components that move and turn them.
    ServeMovingBase();
  }
};

TEST_F(ArenaAITest, ATowerFiresAtWhatComesIntoRangeOnly) {
  ChaState* tower = Spawn(kTower);
  // The tower's definition gives no search radius, so it is set on the spawned character. With 10
  // it sees the monster at 8, yet its weapon reaches only 5, so it takes the target without
  // firing.
  tower->characterInfo.searchRadius = 10;
  ChaState* far = Spawn(kMonster, {0, 0, 8});
  Step();
  ASSERT_EQ(tower->GetAttackTarget(), far);
  EXPECT_FALSE(tower->IsAttacking());

  far->transform->SetPosition({0, 0, 3});
  Step();
  EXPECT_TRUE(tower->IsAttacking());
  EXPECT_EQ(tower->GetBulletLaunchers().size(), 1u);
}

TEST_F(ArenaAITest, AMonsterThatOnlyCastsWalksToItsTargetAndNeverShoots) {
  // The hero stands within both the monster's search radius of 10 and its weapon's reach of 5, so
  // the missing shots come from the kind of AI and not from the distance.
  ChaState* hero = Spawn(kHero, {0, 0, 3});
  ChaState* monster = Spawn(kSkillMonster, {0, 0, 0});
  // Without a movement component the monster could not come closer, and the distance check at the
  // end would fail for the wrong reason.
  ASSERT_NE(monster->GetUnitMove(), nullptr);
  const float before = velk::Vector3::Distance(monster->Position(), hero->Position());
  Step(10);
  EXPECT_EQ(monster->GetAttackTarget(), hero);
  EXPECT_FALSE(monster->IsAttacking());
  EXPECT_LT(velk::Vector3::Distance(monster->Position(), hero->Position()), before);
}

TEST_F(ArenaAITest, ATeammateUnderFireSideStepsForAFifthOfItsLeadersDistance) {
  ChaState* leader = Spawn(kHero, {-5, 0, 0});
  // With its own AI off the leader does not wander, which keeps the distance to the teammate at
  // exactly 5.
  leader->AIEnabled = false;
  ChaState* mate = Spawn(kMate, {0, 0, 0});
  ChaState* monster = Spawn(kMonster, {0, 0, 3});
  mate->SetFollowTarget(leader);
  // The follow offset is set by hand so that no random draw decides where the teammate wants to
  // stand.
  mate->followOffset = {1, 0, 0};
  mate->SetAttackTarget(monster);
  mate->beAttacked = 2.0f;
  ShootAIManager::ExcuteAI(mate, kStep);
  EXPECT_TRUE(mate->IsAttacking());
  // The side step's time is capped at a fifth of the distance to the leader: 5 / 5 = 1, so the 2.0
  // set above is cut to 1.0.
  EXPECT_NEAR(mate->beAttacked, 1.0f, 1e-4f);
  EXPECT_GT(mate->MoveByOrder().SqrMagnitude(), 0.0f);
  EXPECT_EQ(mate->aiState, 0);

  // Out of range it chases instead, and stops firing there.
  monster->transform->SetPosition({0, 0, 9});
  // The attack from the previous step is cancelled first so that it cannot carry over. At 9 units
  // the monster is beyond the weapon's 5 but inside the search radius of 10, which calls for a
  // chase.
  mate->CancelAttack(true);
  ShootAIManager::ExcuteAI(mate, kStep);
  EXPECT_TRUE(ShootAIManager::CheckHasSomeAIState(*mate, int32_t(EAIState::AttackFollowing)));
  EXPECT_EQ(mate->beAttacked, 0.0f);

  // Without a leader there is no distance to bound a side step by: it fires and stands.
  ChaState* alone = Spawn(kMate, {4, 0, 0});
  alone->SetFollowTarget(nullptr);
  alone->aiState = 0;
  alone->SetAttackTarget(monster);
  monster->transform->SetPosition({4, 0, 3});
  alone->beAttacked = 2.0f;
  ShootAIManager::ExcuteAI(alone, kStep);
  EXPECT_TRUE(alone->IsAttacking());
  // The time is left at 2.0, since no side step was begun that would cap it.
  EXPECT_EQ(alone->beAttacked, 2.0f);
  EXPECT_EQ(alone->MoveByOrder(), velk::Vector3::Zero());
}

TEST_F(ArenaAITest, ReloadsTakeTheirTimeAndEndThroughTheScripts) {
  DefineWeapon(5,
               "gunType = 5, ballistic = {1}, ammunitionNumber = 6, ammunitionTime = 4.0, "
               "ammunitionAudio = ''");
  // No weapon is named in this definition, so the one added below takes slot 0.
  DefineCharacter(26, "chaType = 1, camp = 1, attributeId = 100, bodyRadius = 0.5", true);
  ChaState* hero = Spawn(26);
  registry->AddWeapon(hero, 5);
  hero->SwitchWeapon(0, false);
  // The bonus counts in ten-thousandths: 2500 takes a quarter off the reload time of 4.0, which
  // gives the 3.0 at the end of the notice.
  hero->GetProperty()->flamethrowerFillingTimePer = 2500;
  Velk::ShootingGame::WeaponObj* gun = hero->GetCurrWeaponObj(false);
  ASSERT_NE(gun, nullptr);
  gun->ammo = 0;
  // Earlier notices are dropped so that the counts below cover the reload alone.
  ClearEvents();
  hero->PassiveFillingBullets();
  EXPECT_TRUE(hero->IsFillingBullets);
  ASSERT_EQ(Notices(5).size(), 1u);
  EXPECT_EQ(Notices(5).front(), "10001 5.0 3.0");
  // Asked again while reloading, nothing more is sent.
  hero->PassiveFillingBullets();
  EXPECT_EQ(Notices(5).size(), 1u);
  // The end of the reload is called directly instead of waiting 3 seconds; it refills the gun to
  // its full 6 rounds.
  hero->FinishFillingBullets();
  EXPECT_FALSE(hero->IsFillingBullets);
  EXPECT_EQ(gun->ammo, 6);

  // A switch interrupts a reload and tells the scripts.
  gun->ammo = 0;
  hero->PassiveFillingBullets();
  ClearEvents();
  hero->SwitchWeapon(0, true);
  EXPECT_EQ(Notices(4).size(), 1u);
}

}  // namespace
}  // namespace shooting_test
