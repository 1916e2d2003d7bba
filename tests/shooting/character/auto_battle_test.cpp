// The hero's automatic battle in a whole level: it backs off from a near target until it stands
// beyond five units, holds its ground and fires between five and eight, and closes in beyond that;
// with nothing to fight and nowhere to patrol it stands and does not attack.
#include <gtest/gtest.h>

#include <string>

#include "../fixture/level_fixture.h"
#include "engine/content/builtin_resources.h"
#include "engine/content/prefab_asset.h"
#include "shooting/runtime/character/shoot_ai_manager.h"

namespace shooting_test {
namespace {

using Velk::ShootingGame::GameAutoBattleType;
using Velk::ShootingGame::ShootAIManager;

class AutoBattleTest : public LevelWorld {
 protected:
  void SetUp() override {
    LevelWorld::SetUp();
    // The base object carries the movement component, as the game's does.
    const std::string path = CharacterManager::baseViewPath;
    const std::string json =
        R"({"format": "velk.prefab", "version": 1, "root": {"id": 1, "name": "CharacterObj",)"
        R"( "components": [{"id": 2, "type": "Velk.ShootingGame.UnitMove"}]}})";
    velk::BuiltinResources::Register(path, [path, json]() -> velk::Ref<velk::Asset> {
      std::string error;
      return velk::PrefabAsset::FromJson(path, json, error);
    });
    // A gun that may move while it fires, so that the hero can back off while shooting.
    DefineWeapon(1,
                 "gunType = 1, ballistic = {1}, attackDistance = 20.0, damagePer = {100}, "
                 "canMoveInAttack = true, modelPath = 'Models/test/gun1'");
    // The scripts give the main player the automatic battle as its behaviour.
    DefineCharacter(kMainPlayer,
                    "chaType = 1, camp = 1, aiType = 999, attributeId = 110, bodyRadius = 0.5",
                    true);
    ASSERT_TRUE(Load(Record()));
    hero = level->GetMainPlayer();
    ASSERT_NE(hero, nullptr);
  }

  float Gap(ChaState* other) const {
    velk::Vector3 delta = hero->Position() - other->Position();
    delta.y = 0;
    return delta.Magnitude();
  }

  ChaState* hero = nullptr;
};

TEST_F(AutoBattleTest, BacksOffHoldsAndClosesIn) {
  ChaState* monster = registry->CreateCharacter(kMonster, 1, {0, 0, 2}, 0, 1, 0, 0, true, {});
  monster->AIEnabled = false;
  // It stands through the hero's fire.
  monster->GetProperty()->immune = 1;
  Frame();
  ShootAIManager::Instance()->ChangeAutoBattle(true);
  ASSERT_TRUE(hero->AIEnabled);

  // Two units away with room behind: it backs off until it stands beyond five.
  float last = Gap(monster);
  Frame(3);
  EXPECT_GT(Gap(monster), last);
  for (int i = 0; i < 120 && Gap(monster) <= 5.0f; ++i)
    Frame();
  EXPECT_GT(Gap(monster), 5.0f);
  // The frame after it passed five units it stops backing off.
  Frame();
  EXPECT_FALSE(hero->autoBattleMoveBack);
  EXPECT_TRUE(hero->IsAttacking());

  // Six away it stands and fires.
  monster->transform->SetPosition(hero->Position() + velk::Vector3(0, 0, 6));
  Frame(2);
  last = Gap(monster);
  Frame(5);
  EXPECT_NEAR(Gap(monster), last, 1e-3f);
  EXPECT_EQ(hero->GetAttackTarget(), monster);

  // Nine away it closes in.
  monster->transform->SetPosition(hero->Position() + velk::Vector3(0, 0, 9));
  Frame();
  last = Gap(monster);
  Frame(5);
  EXPECT_LT(Gap(monster), last);
}

TEST_F(AutoBattleTest, WithNothingToFightItStands) {
  ShootAIManager::Instance()->ChangeAutoBattle(true);
  const velk::Vector3 start = hero->Position();
  Frame(10);
  EXPECT_EQ(hero->Position(), start);
  EXPECT_FALSE(hero->IsAttacking());
  ShootAIManager::Instance()->ChangeTemporaryManual();
  EXPECT_EQ(ShootAIManager::Instance()->GetGameAutoBattleType(),
            GameAutoBattleType::TemporaryManual);
  EXPECT_FALSE(hero->AIEnabled);
}

TEST_F(AutoBattleTest, DronesHoverBehindTheHero) {
  DefineCharacter(28, "chaType = 2, camp = 1, aiType = 5, attributeId = 110", true);
  ChaState* drone = registry->CreateCharacter(28, 1, {}, 0, 1, 0, 0, true, {});
  Frame();
  velk::Transform* root = hero->transform.Get();
  const velk::Vector3 anchor =
      root->GetPosition() - root->GetForward() * 0.5f - root->GetRight() * 0.5f;

  // Three units away it jumps onto its anchor; two away it glides toward it.
  drone->transform->SetPosition(anchor + velk::Vector3(3, 0, 0));
  ShootAIManager::ExcuteAI(drone, kStep);
  EXPECT_LT(velk::Vector3::Distance(drone->Position(), anchor), 1e-4f);
  drone->transform->SetPosition(anchor + velk::Vector3(2, 0, 0));
  ShootAIManager::ExcuteAI(drone, kStep);
  const float speed = hero->GetProperty()->GetMoveSpeed(0);
  EXPECT_NEAR(drone->Position().x, anchor.x + 2.0f - 2.0f * speed * kStep, 1e-4f);
}

}  // namespace
}  // namespace shooting_test
