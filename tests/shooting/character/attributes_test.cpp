/*
 * Checks the arithmetic behind a character's attributes, first on bare values and then on spawned
 * characters. Percentages are held in ten-thousandths, and integer results stop at the largest
 * value instead of overflowing. Character tests define their attribute sets and kinds before
 * spawning, then change the totals through buffs or the level's difficulty. The last test reads
 * the same values through the script bindings, so it also depends on the names exposed there.
 */
#include <gtest/gtest.h>

#include <limits>

#include "character_fixture.h"
#include "shooting/runtime/character/cha_control_state.h"
#include "shooting/runtime/character/property_info.h"
#include "shooting/skills/base_buff_obj.h"

namespace {

using Velk::ShootingGame::BaseBuffObj;
using Velk::ShootingGame::ChaControlState;
using Velk::ShootingGame::ChaResource;
using Velk::ShootingGame::MovePreorder;
using Velk::ShootingGame::PropertyInfo;

TEST(PropertyInfoTest, LimitSpeedCloneAndAddition) {
  PropertyInfo set;
  set.ratio = 1.5f;
  set.hp = 1000;
  set.hpPer = 1000;
  set.hpFixed = 50;
  // The percentage and the fixed part come before the ratio: (1000 * 1.1 + 50) * 1.5 = 1725.
  EXPECT_EQ(set.GetHPLimit(), 1725);

  set.moveSpeed = 5;
  // A reduction of 150 percent would make the speed negative, and it stops at 0 instead.
  set.moveSpeedPer = -15000;
  EXPECT_EQ(set.GetMoveSpeed(0), 0.0f);

  set.ratio = 2;
  velk::Ref<PropertyInfo> clone = set.Clone();
  // The ratio is not copied: a clone starts at 1, while the plain values such as hp carry over
  // unscaled.
  EXPECT_EQ(clone->ratio, 1.0f);
  EXPECT_EQ(clone->hp, 1000);

  PropertyInfo other;
  other.hp = 5;
  other.rifleScattering = true;
  // Add changes the set in place and returns it, so calls can be chained. Numbers are summed, and
  // a flag set in the other set becomes set here.
  EXPECT_EQ(clone->Add(other), clone.Get());
  EXPECT_EQ(clone->hp, 1005);
  EXPECT_TRUE(clone->rifleScattering);

  // A limit beyond the integers saturates instead of wrapping.
  PropertyInfo huge;
  huge.hp = std::numeric_limits<int32_t>::max();
  huge.hpPer = 10000;
  EXPECT_EQ(huge.GetHPLimit(), std::numeric_limits<int32_t>::max());
  // Here the set is both source and target, so Add must cope with reading the values it is
  // writing.
  huge.Add(huge);
  EXPECT_EQ(huge.hp, std::numeric_limits<int32_t>::max());
}

TEST(PropertyInfoTest, WeaponAttackScalesACloneOfTheWeaponSet) {
  PropertyInfo weapon;
  weapon.attackLower = 20;
  weapon.attackUpper = 30;

  PropertyInfo plain;
  plain.AddWeaponProperty(2, weapon);
  EXPECT_EQ(plain.attackLower, 20);
  EXPECT_EQ(plain.attackUpper, 30);

  PropertyInfo rifleman;
  rifleman.rifleWeaponAttackFixed = 10;
  rifleman.rifleWeaponAttackPer = 5000;
  rifleman.AddWeaponProperty(2, weapon);
  // The percentage applies to the weapon's value and the fixed bonus is added after it: 20 * 1.5 +
  // 10 = 40 and 30 * 1.5 + 10 = 55.
  EXPECT_EQ(rifleman.attackLower, 40);
  EXPECT_EQ(rifleman.attackUpper, 55);
  // The weapon's own set may serve other characters, so the scaling must not show in it.
  EXPECT_EQ(weapon.attackLower, 20);

  // The rifle bonuses count for rifles only.
  PropertyInfo shotgunner;
  shotgunner.rifleWeaponAttackFixed = 10;
  shotgunner.AddWeaponProperty(4, weapon);
  EXPECT_EQ(shotgunner.attackLower, 20);
}

TEST(PropertyInfoTest, ResourceArithmetic) {
  // Products are rounded down, not towards zero: 3.5 becomes 3 and -2.5 becomes -3. The last row
  // overflows and stays at the largest integer.
  const struct {
    int hp;
    float factor;
    int expected;
  } cases[] = {{7, 0.5f, 3},
               {5, -0.5f, -3},
               {std::numeric_limits<int32_t>::max(), 4.0f, std::numeric_limits<int32_t>::max()}};
  for (const auto& c : cases) {
    EXPECT_EQ(ChaResource(c.hp, 0, 0).Times(c.factor)->hp, c.expected) << c.hp << " x " << c.factor;
  }
  EXPECT_EQ(ChaResource(10, 1, 1).Minus(ChaResource(4, 0, 0))->hp, 6);
  // Having exactly the required amount counts as enough.
  EXPECT_TRUE(ChaResource(10, 0, 0).Enough(ChaResource(10, 0, 0)));
  EXPECT_EQ(ChaResource(std::numeric_limits<int32_t>::max(), 0, 0).Plus(ChaResource(1, 0, 0))->hp,
            std::numeric_limits<int32_t>::max());
}

TEST(PropertyInfoTest, PermissionsAndForcedMoves) {
  // Adding two states keeps a permission only where both grant it, so the origin state changes
  // nothing and a ban on moving leaves attacking allowed.
  EXPECT_EQ(ChaControlState::origin + ChaControlState::stun, ChaControlState::stun);
  ChaControlState noMove;
  noMove.canMove = false;
  EXPECT_FALSE((ChaControlState::origin + noMove).canMove);
  EXPECT_TRUE((ChaControlState::origin + noMove).canAttack);

  MovePreorder push({6, 0, 0}, 0.5f);
  // The push covers 6 units in 0.5 seconds, hence a velocity of 12. Each call also uses up its
  // time, so 0.25 remains, and the longer call after it stops at 0 instead of going below.
  EXPECT_EQ(push.VeloInTime(0.25f), velk::Vector3(12, 0, 0));
  EXPECT_EQ(push.duration, 0.25f);
  push.VeloInTime(0.5f);
  EXPECT_EQ(push.duration, 0.0f);
  MovePreorder instant({3, 0, 0}, 0.0f);
  // With no duration there is nothing to divide by, so the whole displacement is returned as it
  // is.
  EXPECT_EQ(instant.VeloInTime(0.1f), velk::Vector3(3, 0, 0));
}

class AttributeTest : public shooting_test::CharacterWorld {
 protected:
  velk::Ref<BaseBuffObj> HpBuff(int id, float hpPer) {
    auto buff = velk::MakeRef<BaseBuffObj>();
    // The id is what RemoveBuff and the scripts find the buff by, so buffs that should stay apart
    // need different ids.
    buff->buffInfo.id = id;
    auto prop = velk::MakeRef<PropertyInfo>();
    prop->hpPer = hpPer;
    buff->SetPropInfo(prop);
    return buff;
  }
};

TEST_F(AttributeTest, HitPointsKeepTheirShareWhenTheLimitChanges) {
  DefineAttr(100, "hp = 1000");
  DefineCharacter(5001, "chaType = 5, camp = 1, attributeId = 100, level = 1");
  ChaState* character = Spawn(5001);
  ASSERT_EQ(character->resource->hp, 1000);
  // The character holds 600 of 1000, a share of 0.6. The buff's 5000 raises the limit by half to
  // 1500, and the same share gives 900; removing it brings back 1000 and 600.
  character->ForceChangeHP(600);

  velk::Ref<BaseBuffObj> buff = HpBuff(301, 5000);
  ASSERT_TRUE(character->AddBuff(buff.Get()));
  EXPECT_EQ(character->GetProperty()->GetHPLimit(), 1500);
  EXPECT_EQ(character->resource->hp, 900);

  character->RemoveBuff(301, true);
  EXPECT_EQ(character->GetProperty()->GetHPLimit(), 1000);
  EXPECT_EQ(character->resource->hp, 600);
  // The base set is never changed by a rebuild.
  EXPECT_EQ(character->GetBaseProp()->hp, 1000);
}

TEST_F(AttributeTest, EnemiesCarryTheLevelsDifficulty) {
  // The difficulty is set before the spawns so that it is in place when the characters' attributes
  // are built.
  level->DifficultyParam = 2.0f;
  DefineAttr(100, "hp = 100, ratio = 3");
  DefineCharacter(5001, "chaType = 5, camp = 0, attributeId = 100, level = 1");
  DefineCharacter(5002, "chaType = 2, camp = 1, attributeId = 100, level = 1");
  // The ratio of 3 in the attribute set does not count. The camp 0 character takes the difficulty
  // as its ratio, 100 * 2 = 200, and the camp 1 character keeps 100.
  EXPECT_EQ(Spawn(5001)->GetProperty()->GetHPLimit(), 200);
  EXPECT_EQ(Spawn(5002)->GetProperty()->GetHPLimit(), 100);
}

TEST_F(AttributeTest, ScriptsReadTheCharacterThroughTheBindings) {
  DefineAttr(100, "hp = 250, moveSpeed = 4");
  DefineCharacter(5001, "chaType = 5, camp = 0, attributeId = 100, level = 1");
  ChaState* character = Spawn(5001);
  velk::Ref<BaseBuffObj> buff = HpBuff(301, 0);
  character->AddBuff(buff.Get());
  // The script turns each value into text because the table is read back as a list of strings. The
  // buff ids are the keys of the buffs table, and joining them shows 301 alone; a second buff
  // would lengthen the string. That buff adds 0 percent, so the limit stays at 250.
  Run("local c = Native.Velk.ShootingGame.CharacterManager.Instance:GetChaStateById(" +
      std::to_string(character->chaId) +
      ")\n"
      "local ids = ''\n"
      "for id in pairs(c.buffs) do ids = ids .. id end\n"
      "seen = {tostring(c.resource.hp), tostring(c.Property.HPLimit), tostring(c.characterInfo.id),"
      " tostring(c:IsMainPlayer()), ids}");
  EXPECT_EQ(LuaManager::Instance()->GetLuaGlobalTable<std::vector<std::string>>("seen"),
            (std::vector<std::string>{"250", "250", "5001", "false", "301"}));
}

}  // namespace
