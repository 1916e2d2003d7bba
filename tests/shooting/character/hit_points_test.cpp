#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "character_fixture.h"
#include "engine/scene/transform.h"
#include "shooting/runtime/bullet/weapon_info.h"
#include "shooting/runtime/character/property_info.h"
#include "shooting/skills/base_buff_obj.h"

namespace {

using Velk::ShootingGame::BaseBuffObj;
using Velk::ShootingGame::ChaLink;
using Velk::ShootingGame::ChaResource;
using Velk::ShootingGame::PropertyInfo;

class HitPointsTest : public shooting_test::CharacterWorld {
 protected:
  void SetUp() override {
    CharacterWorld::SetUp();
    DefineAttr(100, "hp = 1000");
  }

  ChaState* Make(const std::string& fields) {
    DefineCharacter(++_nextId, "attributeId = 100, level = 1, " + fields);
    return Spawn(_nextId);
  }

  static void Hit(ChaState* character, int amount) {
    auto change = velk::MakeRef<ChaResource>(amount, 0, 0);
    character->ModResource(change.Get(), false);
  }

  static velk::Ref<BaseBuffObj> ShieldBuff(int id, int shield) {
    auto buff = velk::MakeRef<BaseBuffObj>();
    buff->buffInfo.id = id;
    auto prop = velk::MakeRef<PropertyInfo>();
    prop->shield = shield;
    buff->SetPropInfo(prop);
    return buff;
  }

  int _nextId = 5000;
};

TEST_F(HitPointsTest, ShieldsAbsorbInBuffOrderBeforeHitPoints) {
  ChaState* character = Make("chaType = 5, camp = 0");
  velk::Ref<BaseBuffObj> first = ShieldBuff(301, 100);
  velk::Ref<BaseBuffObj> second = ShieldBuff(401, 250);
  character->AddBuff(first.Get());
  character->AddBuff(second.Get());
  Step();
  EXPECT_EQ(character->GetShield(), 350);
  ClearEvents();

  Hit(character, -300);
  EXPECT_EQ(first->GetPropInfo()->shield, 0);
  EXPECT_EQ(second->GetPropInfo()->shield, 50);
  EXPECT_EQ(character->resource->hp, 1000);
  EXPECT_TRUE(Notices(6).empty());

  // The next buff step shows the shield that is left; what passes the shields hurts.
  Step();
  EXPECT_EQ(character->GetShield(), 50);
  Hit(character, -80);
  EXPECT_EQ(character->resource->hp, 970);
  EXPECT_GT(character->beAttacked, 0.0f);
}

TEST_F(HitPointsTest, CapsFloorsAndHeals) {
  ChaState* capped = Make("chaType = 5, camp = 0");
  capped->GetProperty()->injuredPerLimit = 2000;
  Hit(capped, -500);
  EXPECT_EQ(capped->resource->hp, 800);

  ChaState* full = Make("chaType = 5, camp = 0");
  ClearEvents();
  Hit(full, 50);
  EXPECT_TRUE(Notices(6).empty());
  Hit(full, -10);
  Hit(full, 99999);
  EXPECT_EQ(full->resource->hp, 1000);
  EXPECT_EQ(Notices(6).size(), 2u);

  // In level 1 our side keeps a tenth of its limit; elsewhere it dies at 0.
  level->LevelId = 1;
  ChaState* ours = Make("chaType = 2, camp = 1");
  Hit(ours, -5000);
  EXPECT_EQ(ours->resource->hp, 100);
  EXPECT_FALSE(ours->IsDead);
  level->LevelId = 2;
  Hit(ours, -5000);
  EXPECT_TRUE(ours->IsDead);

  // A change beyond the integers neither wraps nor revives.
  ChaState* enemy = Make("chaType = 5, camp = 0");
  Hit(enemy, std::numeric_limits<int32_t>::min());
  EXPECT_EQ(enemy->resource->hp, 0);
  EXPECT_TRUE(enemy->IsDead);
}

TEST_F(HitPointsTest, ImmuneTimeNeverShortens) {
  ChaState* character = Make("chaType = 5, camp = 0");
  character->SetImmuneTime(5);
  character->SetImmuneTime(3);
  EXPECT_EQ(character->GetImmuneTime(), 5.0f);
  Step(10);
  EXPECT_NEAR(character->GetImmuneTime(), 4.0f, 1e-4f);
  character->SetImmuneTime(0);
  EXPECT_EQ(character->GetImmuneTime(), 0.0f);
}

TEST_F(HitPointsTest, DeathHappensOnceAndScoresOnce) {
  ChaState* enemy = Make("chaType = 5, camp = 0, rankPoint = 7, corpseTime = 3");
  velk::Ref<BaseBuffObj> shield = ShieldBuff(301, 10);
  enemy->AddBuff(shield.Get());
  ClearEvents();
  enemy->Kill(true, false);
  enemy->Kill(true, false);
  EXPECT_TRUE(enemy->IsDead);
  EXPECT_EQ(Notices(10).size(), 2u);
  // A kill that no hit took leaves the character at 0, and its bar hears of it just before the
  // bar is taken away (the shield it lost is told after).
  EXPECT_EQ(enemy->resource->hp, 0);
  const std::vector<std::string> events = Events();
  ASSERT_FALSE(Notices(6).empty());
  EXPECT_EQ(Notices(6)[0].rfind(fmt::format("10001 6 {} 5 0 1000 ", enemy->chaId), 0), 0u)
      << Notices(6)[0];
  EXPECT_EQ(std::find(events.begin(), events.end(), Notices(6)[0]) - events.begin(),
            std::find(events.begin(), events.end(), Notices(10)[0]) - events.begin() - 1);
  EXPECT_EQ(level->GetScore(), 7);
  EXPECT_EQ(enemy->buffs.Count(), 0u);
  EXPECT_TRUE(enemy->IsCannotBeSelected());
  EXPECT_FLOAT_EQ(enemy->RemoveDuration(), 4.0f);
}

TEST_F(HitPointsTest, CorpsesSinkStayOrLeaveOnTheirNextUpdate) {
  ChaState* enemy = Make("chaType = 5, camp = 0, corpseTime = 3");
  ChaState* boss = Make("chaType = 7, camp = 0, corpseTime = 3");
  ChaState* quick = Make("chaType = 5, camp = 0, corpseTime = 3");
  enemy->Kill(true, false);
  boss->Kill(true, false);
  quick->Kill(false, false);
  Step();
  // Returned to its pool on its next update, and out of the list on the update after.
  EXPECT_FALSE(quick->IsInUse());
  EXPECT_EQ(registry->GetChaStateById(quick->chaId), quick);
  Step();
  EXPECT_EQ(registry->GetChaStateById(quick->chaId), nullptr);

  Step(27);
  EXPECT_EQ(enemy->transform->GetPosition().y, 0.0f);
  Step(5);
  EXPECT_LT(enemy->transform->GetPosition().y, 0.0f);
  EXPECT_TRUE(enemy->IsInUse());
  Step(7);
  EXPECT_FALSE(enemy->IsInUse());
  EXPECT_TRUE(boss->IsInUse());
  EXPECT_EQ(registry->GetChaStateById(boss->chaId), boss);
}

TEST_F(HitPointsTest, TheMainPlayerCanBeSavedByTheScripts) {
  DefineCharacter(2001, "chaType = 1, camp = 1, attributeId = 100, level = 1", true);
  ChaState* hero = Spawn(2001);
  Run("revive = true");
  ClearEvents();
  Hit(hero, -5000);
  EXPECT_FALSE(hero->IsDead);
  EXPECT_EQ(hero->resource->hp, 0);
  EXPECT_EQ(Notices(20).size(), 1u);

  // The level's resurrection heals it; the next lethal hit asks again.
  Hit(hero, 99999);
  EXPECT_EQ(hero->resource->hp, 1000);
  Run("revive = false");
  Hit(hero, -5000);
  EXPECT_TRUE(hero->IsDead);
}

TEST_F(HitPointsTest, LifetimeEndsInTheFirstFrameBeyondIt) {
  ChaState* summon = Make("chaType = 5, camp = 0, maxLifeTime = 1.05");
  Step(10);
  EXPECT_FALSE(summon->IsDead);
  Step();
  EXPECT_TRUE(summon->IsDead);
}

TEST_F(HitPointsTest, APooledCharacterStartsItsNextLifeFresh) {
  velk::test::ServeTemplate("Models/test/gun7");
  Run("weapons[7] = {id = 7, modelPath = 'Models/test/gun7'}");
  ChaState* first = Make("chaType = 5, camp = 0, corpseTime = 0, armsId = 7");
  ASSERT_EQ(first->GetWeaponList().size(), 1u);
  const velk::Ref<Velk::ShootingGame::WeaponObj> oldWeapon = first->GetWeaponList().front();
  ASSERT_NE(oldWeapon->weaponTRS.Get(), nullptr);
  const int firstId = first->chaId;
  const ChaLink kept(first);
  Hit(first, -300);
  velk::Ref<BaseBuffObj> buff = ShieldBuff(301, 10);
  first->AddBuff(buff.Get());
  first->Kill(false, false);
  Step();
  ASSERT_FALSE(first->IsInUse());

  // The same model path reuses the same character before its removal was settled.
  ChaState* second = Spawn(_nextId);
  EXPECT_EQ(second, first);
  EXPECT_NE(second->chaId, firstId);
  EXPECT_FALSE(second->IsDead);
  EXPECT_EQ(second->resource->hp, 1000);
  EXPECT_EQ(second->buffs.Count(), 0u);
  // Its last life's weapon is gone; it holds only the one its record gives.
  EXPECT_EQ(second->GetWeaponList().size(), 1u);
  EXPECT_EQ(second->GetCurrUseWeaponIdx(), 0);
  EXPECT_NE(second->GetWeaponList().front(), oldWeapon);
  EXPECT_EQ(kept.Get(), nullptr);
  EXPECT_EQ(registry->MadeCount(), 1u);
  Step();
  // The last life's weapon model went with it; the new weapon has a model of its own.
  EXPECT_EQ(oldWeapon->weaponTRS.Get(), nullptr);
  velk::test::PumpLoads();
  EXPECT_NE(second->GetWeaponList().front()->weaponTRS.Get(), nullptr);
  int listed = 0;
  for (const auto& entry : registry->enemysChars)
    listed += entry.Raw() == second ? 1 : 0;
  EXPECT_EQ(listed, 1);
  EXPECT_EQ(registry->GetChaStateById(second->chaId), second);
}

TEST_F(HitPointsTest, ARecordThatIsItsOwnCompanionMakesAFiniteChain) {
  DefineCharacter(6002,
                  "chaType = 5, camp = 0, attributeId = 100, level = 1, subordinateId = 6002");
  ChaState* first = Spawn(6002);
  ASSERT_EQ(first->subordinateList.size(), 1u);
  EXPECT_EQ(registry->enemysChars.size(), 5u);
}

TEST_F(HitPointsTest, AReusedLeaderForgetsItsCompanions) {
  DefineCharacter(6001, "chaType = 5, camp = 0, attributeId = 100, level = 1, corpseTime = 0");
  ChaState* leader = Make("chaType = 5, camp = 0, corpseTime = 0, subordinateId = 6001");
  ASSERT_EQ(leader->subordinateList.size(), 1u);
  ChaState* companion = leader->subordinateList.front().Get();
  ASSERT_NE(companion, nullptr);
  leader->Kill(false, false);
  EXPECT_TRUE(companion->IsDead);
  // Companions die with a corpse of one second.
  Step(13);

  // The companion's next life is another character's; the leader's reuse must not reach it.
  ChaState* other = Spawn(6001);
  EXPECT_EQ(other, companion);
  ChaState* reused = registry->CreateCharacter(_nextId, 1, {}, 0, 1, 0, 0, true, {});
  ASSERT_EQ(reused, leader);
  EXPECT_EQ(reused->subordinateList.size(), 1u);
  ChaState* fresh = reused->subordinateList.front().Get();
  EXPECT_NE(fresh, other);
  reused->Kill(false, false);
  EXPECT_FALSE(other->IsDead);
}

}  // namespace
