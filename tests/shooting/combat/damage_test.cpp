// The damage queue: newest first through the buffs' hooks and the scripts' formula, the immune
// state, the bonuses, the statistics and the kill count, and the records' hold on what they name.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "../fixture/arena_fixture.h"
#include "engine/base/log.h"
#include "shooting/runtime/character/property_info.h"
#include "shooting/skills/base_buff_obj.h"

namespace shooting_test {
namespace {

using Velk::ShootingGame::BaseBuffObj;
using Velk::ShootingGame::DamageInfo;
using Velk::ShootingGame::DamageVerify;
using Velk::ShootingGame::EDamageType;
using Velk::ShootingGame::PropertyInfo;

/// A buff whose hooks the test writes.
class HookBuff : public BaseBuffObj {
 public:
  // An empty std::function throws when it is called, so each hook is tested first. A test
  // therefore assigns just the hook it needs and leaves the other empty.
  void OnHitBefore(DamageInfo* damageInfo) override {
    if (hitBefore) hitBefore(damageInfo);
  }
  // The amount comes by reference, so what the assigned function writes to it goes back to the
  // caller. The retaliation test halves the damage this way.
  void OnBeHurtAfter(DamageInfo* damageInfo, int32_t& value) override {
    if (beHurtAfter) beHurtAfter(damageInfo, value);
  }

  std::function<void(DamageInfo*)> hitBefore;
  std::function<void(DamageInfo*, int32_t&)> beHurtAfter;
};

class DamageTest : public ArenaWorld {
 protected:
  // The base fixture is set up first, then the sides are defined, because the two spawns need the
  // character rows to exist. The hero and the monster stand 3 units apart along z.
  void SetUp() override {
    ArenaWorld::SetUp();
    DefineSides();
    hero = Spawn(kHero);
    monster = Spawn(kMonster, {0, 0, 3});
  }

  // The local reference ends on return. The raw pointer handed back is good only while the
  // character holds the buff, so don't use it after the buff is removed.
  HookBuff* GiveHooks(ChaState* character, int32_t id) {
    auto buff = velk::MakeRef<HookBuff>();
    buff->buffInfo.id = id;
    character->AddBuff(buff.Get());
    return buff.Get();
  }
  // Only queues a hit: nothing is resolved until damage->DoUpdate(). Tests use that gap to write
  // damageId or weaponId into the returned record. A null attacker is allowed and passes null
  // attributes.
  DamageInfo* Hit(ChaState* attacker, ChaState* defender, float percent, bool heal = false) {
    return damage->DoDamage(attacker, attacker ? attacker->GetProperty() : nullptr, defender, 0,
                            percent, EDamageType::Attack, heal);
  }
  // Reads back the list that the Lua formula fills, one damageId for each record it is asked
  // about, so the list shows the order of resolution.
  std::vector<int> Order() {
    return LuaManager::Instance()->GetLuaGlobalTable<std::vector<int>>("order");
  }

  ChaState* hero = nullptr;
  ChaState* monster = nullptr;
};

TEST_F(DamageTest, TheQueueResolvesNewestFirstAndWhatHooksQueueComesNext) {
  Run("order = {} formula = function(d, asHeal) order[#order + 1] = d.damageId return 10 end");
  HookBuff* hooks = GiveHooks(hero, 900100);
  // The hook answers record 2 alone; without the early return, record 1 would queue a heal as
  // well. The heal is queued while the queue is being worked through, and it must still come
  // before the older record 1.
  hooks->hitBefore = [&](DamageInfo* d) {
    if (d->damageId != 2) return;
    DamageInfo* heal = Hit(monster, hero, 0.0f, true);
    heal->damageId = 3;
  };
  Hit(hero, monster, 0.0f)->damageId = 1;
  Hit(hero, monster, 0.0f)->damageId = 2;
  damage->DoUpdate();
  EXPECT_EQ(Order(), (std::vector<int>{2, 3, 1}));
  EXPECT_EQ(damage->QueuedCount(), 0u);
  // Records 1 and 2 take 10 each from the monster's 1000. Record 3 is a heal for the hero and does
  // not count here.
  EXPECT_EQ(Hp(monster), 980);
}

TEST_F(DamageTest, AnImmuneDefenderTakesHealsButNoDamage) {
  Run("formula = function(d, asHeal) return 50 end");
  Hit(hero, monster, 0.0f);
  damage->DoUpdate();
  ASSERT_EQ(Hp(monster), 950);
  // No step runs between this and the update, so even so short an immunity is still in force when
  // the records resolve.
  monster->SetImmuneTime(0.01f);
  Hit(hero, monster, 0.0f);
  Hit(hero, monster, 0.0f, true);
  damage->DoUpdate();
  // The heal was queued last and resolves first, lifting 950 to 1000. A hit that got through after
  // it would leave 950, so 1000 shows that the damage was dropped.
  EXPECT_EQ(Hp(monster), 1000);
}

// Both rates count in ten-thousandths: 500 is 5 % and 1500 is 15 %. The hit points and amounts are
// chosen so that rounding to nearest would give a different result from cutting off the fraction.
TEST_F(DamageTest, TargetShareBonusTruncatesAndLeechFloors) {
  DefineAttr(101, "hp = 1999");
  DefineAttr(102, "hp = 1000, normalAttackWithTargetHPPer = 500.0");
  DefineAttr(104, "hp = 1000, leechPer = 1500.0");
  DefineCharacter(60, "chaType = 5, camp = 0, attributeId = 101, bodyRadius = 0.5");
  DefineCharacter(21, "chaType = 2, camp = 1, attributeId = 102, bodyRadius = 0.5", true);
  DefineCharacter(23, "chaType = 2, camp = 1, attributeId = 104, bodyRadius = 0.5", true);
  ChaState* sturdy = Spawn(60, {2, 0, 2});
  ChaState* sharer = Spawn(21, {1, 0, 0});
  ChaState* leech = Spawn(23, {-1, 0, 0});
  // The formula reads the global `amount` at each call, so later scripts change the damage by
  // assigning that global, without defining the formula again.
  Run("formula = function(d, asHeal) return amount end amount = 7");
  Hit(sharer, sturdy, 0.0f);
  damage->DoUpdate();
  EXPECT_EQ(Hp(sturdy), 1999 - 7 - 99) << "500 of 1,999 is 99.95";

  // A wound first, so that the leech's heals show.
  Run("amount = 200");
  Hit(sturdy, leech, 0.0f);
  damage->DoUpdate();
  ASSERT_EQ(Hp(leech), 800);
  // 15 % of 7 is 1.05, which heals 1. For 6 it is 0.9, which heals nothing, where rounding would
  // give 1.
  for (auto [amount, healed] : {std::pair{7, 1}, {6, 0}}) {
    SCOPED_TRACE(amount);
    int before = Hp(leech);
    Run("amount = " + std::to_string(amount));
    Hit(leech, sturdy, 0.0f);
    damage->DoUpdate();
    EXPECT_EQ(Hp(leech) - before, healed) << "1,500 of the amount, floored";
  }
}

TEST_F(DamageTest, TheRecordKeepsTheAttributesItWasQueuedWith) {
  DefineAttr(103, "hp = 1000, attackLower = 40");
  DefineCharacter(22, "chaType = 2, camp = 1, attributeId = 103, bodyRadius = 0.5", true);
  ChaState* fighter = Spawn(22, {-1, 0, 0});
  Run("formula = function(d, asHeal) return d.attackProp.attackLower end");
  // Holding the old attribute set keeps its memory in use. Without this reference the rebuilt set
  // could land at the same address, and the pointer comparison below would prove nothing.
  velk::Ref<PropertyInfo> queued(fighter->GetProperty());
  Hit(fighter, monster, 0.0f);
  // The base value changes after the hit was queued, and the recheck builds the current attributes
  // from it. The record must still read 40 and leave 960; reading the rebuilt set would leave 930.
  fighter->GetBaseProp()->attackLower = 70;
  fighter->AttrRecheck();
  ASSERT_NE(fighter->GetProperty(), queued.Get()) << "the rebuild made a new set";
  damage->DoUpdate();
  EXPECT_EQ(Hp(monster), 960);
}

TEST_F(DamageTest, ADeadOrReusedDefenderDropsItsRecords) {
  Run("formula = function(d, asHeal) return 600 end");
  Hit(hero, monster, 0.0f);
  Hit(hero, monster, 0.0f);
  damage->DoUpdate();
  EXPECT_TRUE(monster->IsDead);
  EXPECT_EQ(damage->GetKillMonsterCount(), 1) << "two killing blows in one frame count once";

  // The hit is queued on a live monster that goes back to the pool before the update. Another of
  // the same kind is then spawned, so the pool may hand out the same object for a new life. If the
  // old record reached it, its hit points would drop to 400.
  ChaState* next = Spawn(kMonster, {0, 0, 4});
  Hit(hero, next, 0.0f);
  registry->PoolClose(next);
  ChaState* reused = Spawn(kMonster, {0, 0, 5});
  damage->DoUpdate();
  EXPECT_EQ(Hp(reused), 1000) << "a record for a former life does not reach the new one";
}

TEST_F(DamageTest, ARecordThatAScriptKeepsIsNeverWrittenAgain) {
  // Records that nobody holds any more serve later hits; the collection lets go of the ones the
  // formula only looked at.
  Run("formula = function(d, asHeal) kept = kept or d collectgarbage() return 1 end");
  // The first record the formula sees is stored in the global `kept`, so this one, with id 1, is
  // the record the script goes on holding.
  Hit(hero, monster, 0.0f)->damageId = 1;
  damage->DoUpdate();
  ChaState* other = Spawn(kMonster, {0, 0, 5});
  for (int round = 0; round < 3; ++round) {
    // These heals differ from the kept record in id, kind and defender. Three rounds give released
    // records the chance to be reused, and if the kept one were among them it would show id 2 and
    // a heal.
    for (int i = 0; i < 4; ++i)
      Hit(monster, other, 0.0f, true)->damageId = 2;
    damage->DoUpdate();
  }
  Run("keptId = kept.damageId keptHeal = kept.isHeal keptDefender = kept.defender.chaId");
  auto* lua = LuaManager::Instance();
  EXPECT_EQ(lua->GetLuaGlobalTable<int>("keptId"), 1);
  EXPECT_FALSE(lua->GetLuaGlobalTable<bool>("keptHeal"));
  EXPECT_EQ(lua->GetLuaGlobalTable<int>("keptDefender"), monster->chaId);
}

TEST_F(DamageTest, AFailingFormulaIsLoggedAndItsRecordDropped) {
  Run("formula = function(d, asHeal) if d.damageId == 7 then error('no formula') end return 5 end");
  // The capture has to exist before the update, since the failure is logged while the queue
  // resolves.
  velk::LogCapture log;
  Hit(hero, monster, 0.0f);
  // Queued last, the failing record resolves first. The remaining record then shows that an error
  // does not stop the queue: 1000 less 5 is 995.
  Hit(hero, monster, 0.0f)->damageId = 7;
  damage->DoUpdate();
  EXPECT_EQ(damage->QueuedCount(), 0u);
  EXPECT_EQ(Hp(monster), 995) << "the other record still resolves";
  EXPECT_TRUE(log.Contains("DamageValue"));
}

TEST_F(DamageTest, TheDefenderRetaliatesAndAfterHooksChangeTheAmount) {
  DefineCharacter(51, "chaType = 5, camp = 0, attributeId = 100, bodyRadius = 0.5, aiType = 3");
  // Replaces the fixture's monster in the member, because the retaliation needs the aiType of this
  // row. The earlier monster stays in the arena but takes no part.
  monster = Spawn(51, {0, 0, 4});
  Run("formula = function(d, asHeal) return 30 end");
  HookBuff* hooks = GiveHooks(monster, 900200);
  // The formula gives 30 and the hook halves it to 15, hence 985. The changed amount, not the
  // formula's, is what the defender loses.
  hooks->beHurtAfter = [](DamageInfo*, int32_t& value) { value /= 2; };
  ASSERT_EQ(monster->GetAttackTarget(), nullptr);
  Hit(hero, monster, 0.0f);
  damage->DoUpdate();
  EXPECT_EQ(Hp(monster), 985);
  EXPECT_EQ(monster->GetAttackTarget(), hero);
}

TEST_F(DamageTest, StatisticsBookEnemiesForTheRoguelikeAndHeroesWeaponsForTheReport) {
  Run("formula = function(d, asHeal) return 10 end");
  DefineCharacter(25, "chaType = 1, camp = 1, attributeId = 100, bodyRadius = 0.5", true);
  DefineCharacter(299996, "chaType = 2, camp = 1, attributeId = 100, bodyRadius = 0.5", true);
  DefineCharacter(61, "chaType = 5, camp = 2, attributeId = 100, bodyRadius = 0.5");
  ChaState* player = Spawn(25, {1, 0, 0});
  ChaState* companion = Spawn(299996, {-1, 0, 0});
  ChaState* neutral = Spawn(61, {3, 0, 3});
  struct Case {
    ChaState* attacker;
    ChaState* defender;
    bool heal;
    int32_t weaponId;
  };
  const Case cases[] = {
      {player, monster, false, 7},     // the player's item 500 and weapon 7
      {player, neutral, false, 7},     // weapon 7 again, but no roguelike total
      {companion, monster, false, 0},  // the companion's item 300401, no weapon
      {hero, hero, true, 8},           // a heal books no weapon
  };
  // Four records are queued before a single update, each with item 500. What separates them in the
  // totals is the attacker, the defender's side and whether they heal.
  for (const Case& c : cases) {
    DamageInfo* d = Hit(c.attacker, c.defender, 0.0f, c.heal);
    d->weaponId = c.weaponId;
    d->damageId = 500;
  }
  damage->DoUpdate();
  const auto& totals = Velk::ShootingGame::ShootRoguelikeManager::Instance()->GetDamageStatistics();
  // The whole map is compared, so extra bookings fail too: had the hit on the neutral or the heal
  // counted, 500 would hold more than 10. The companion's hit goes under 300401 although its
  // record says 500.
  EXPECT_EQ(totals, (std::map<int32_t, int32_t>{{500, 10}, {300401, 10}}));
  auto weapons = damage->GetLevelDamageInfo();
  // One entry means that weapon 0 and the heal's weapon 8 were not booked. Weapon 7 counts two
  // hits, because the neutral defender is left out of the roguelike totals only.
  ASSERT_EQ(weapons.size(), 1u);
  EXPECT_EQ(weapons[0]->weaponid, 7);
  EXPECT_EQ(weapons[0]->damageCount, 2);
  EXPECT_EQ(weapons[0]->heroid, 25);
}

TEST(DamageVerifyTest, TheSmallestAmountIgnoresTheEmptyStart) {
  auto verify = velk::MakeRef<DamageVerify>(1, 20);
  // The leading 0 counts as a hit but must not hold the minimum down: after 5 and 3 the minimum is
  // 3, while the count is 3 and the total 8.
  for (int amount : {0, 5, 3})
    verify->AddOneDamage(amount);
  EXPECT_EQ(verify->minDamage, 3);
  EXPECT_EQ(verify->maxDamage, 5);
  EXPECT_EQ(verify->totalDamage, 8);
  EXPECT_EQ(verify->damageCount, 3);
  // The total is already 8, so a plain 32-bit addition would overflow here.
  verify->AddOneDamage(INT32_MAX);
  EXPECT_EQ(verify->totalDamage, INT32_MAX) << "totals saturate";
}

}  // namespace
}  // namespace shooting_test
