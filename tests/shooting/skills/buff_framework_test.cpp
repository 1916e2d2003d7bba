// The buff framework: class choice, set-up from the record, the passive buffs' targets, and the
// holder's stacking and replacement rules that every buff relies on.
#include <string>

#include "skill_fixture.h"

namespace shoot_skill_test {
namespace {

// Exercises buff creation and holding through script records: a test writes a row into buffRows,
// asks Buffs() for an object, then checks that object or what a character does with it after
// AddBuff and UpdateSkillBuff. CreateBuffObj with an id alone gives an unbound buff, while the
// form that takes a character also makes it the caster. Rows and class registrations must be in
// place before the object is created. Ids are grouped by hundreds, so 990101 and 990102 both
// belong to family 990100.
class BuffFrameworkTest : public SkillWorld {
 protected:
  // Assigns the whole record, so a second call for an id replaces the first. `extra` is pasted
  // straight after the args table and needs its own leading comma: ", duration = 3" gives {id =
  // 990101, buffType = 0, args = {0, 0}, duration = 3}.
  void Row(int32_t id, int32_t buffType, const std::string& args, const std::string& extra = "") {
    Run("buffRows[" + std::to_string(id) + "] = {id = " + std::to_string(id) +
        ", buffType = " + std::to_string(buffType) + ", args = {" + args + "}" + extra + "}");
  }
  static bool IsMarked(BaseBuffObj* buff) { return dynamic_cast<MarkedBuff*>(buff) != nullptr; }
};

TEST_F(BuffFrameworkTest, AFamilyWithAClassAlwaysGetsItAndTheOthersFallBackByType) {
  MarkBuffsOf(990100);
  MarkBuffsOf(4);  // the class of sustained damage
  // The two rows differ in buffType yet both get the class registered for 990100, because the
  // family is matched before the type.
  Row(990101, 1, "0, 0");
  Row(990102, 6, "0, 0");
  // Family 101100 has no class of its own, so the type decides: type 6 leads to the class under
  // key 4, while type 1 finds no marked class and gives a plain buff.
  Row(101101, 6, "0, 0");
  Row(101102, 1, "0, 0");
  EXPECT_TRUE(IsMarked(Buffs()->CreateBuffObj(990101).Get()));
  EXPECT_TRUE(IsMarked(Buffs()->CreateBuffObj(990102).Get()));
  EXPECT_TRUE(IsMarked(Buffs()->CreateBuffObj(101101).Get()));
  auto plain = Buffs()->CreateBuffObj(101102);
  EXPECT_FALSE(IsMarked(plain.Get()));
  EXPECT_EQ(plain->buffInfo.id, 101102);
  EXPECT_EQ(plain->GetCaster(), nullptr);  // not bound
}

TEST_F(BuffFrameworkTest, AttributeShieldStunAndSearchBuffsAreBuiltFromTheirArguments) {
  ChaState* holder = Character(1, 1, 1, 1000);
  // Arguments are read as key and value pairs: 2 sets attackPer to 1500, 18 sets cdReductionPer to
  // 2000, 22 sets immune and 3 sets hpFixed. The final 7 has no partner, and the complete pairs
  // before it must still be applied.
  Row(990101, 1, "2, 1500, 18, 2000, 22, 5, 3, 2.5, 10, 9, 7");
  Row(990201, 2, "500, 20");
  Row(990301, 9, "0, 0");
  Row(990401, 5, "0, 0");

  auto attributes = Buffs()->CreateBuffObj(holder, 990101);
  PropertyInfo* prop = attributes->GetPropInfo();
  ASSERT_NE(prop, nullptr);
  EXPECT_FLOAT_EQ(prop->attackPer, 1500.0f);
  EXPECT_FLOAT_EQ(prop->cdReductionPer, 2000.0f);
  EXPECT_EQ(prop->immune, 1);   // a flag, whatever its value
  EXPECT_EQ(prop->hpFixed, 2);  // 2.5 rounds half to even
  EXPECT_EQ(attributes->stack, 1);
  EXPECT_EQ(attributes->GetCaster(), holder);

  auto shield = Buffs()->CreateBuffObj(holder, 990201);
  ASSERT_NE(shield->GetPropInfo(), nullptr);
  // The first argument is a share in ten-thousandths and the second a fixed amount: 1000 * 500 /
  // 10000 + 20 = 70.
  EXPECT_EQ(shield->GetPropInfo()->shield, 70);

  auto stun = Buffs()->CreateBuffObj(holder, 990301);
  EXPECT_EQ(stun->controlState, ChaControlState::stun);
  // Control buffs carry no property block, so code that reads GetPropInfo() has to accept null.
  EXPECT_EQ(stun->GetPropInfo(), nullptr);
  auto blind = Buffs()->CreateBuffObj(holder, 990401);
  EXPECT_FALSE(blind->controlState.canSearchTarget);
  EXPECT_TRUE(blind->controlState.canMove);
}

TEST_F(BuffFrameworkTest, ABuffWithoutTwoArgumentsIsInertAndLeaves) {
  ChaState* holder = Character(1, 1);
  Row(990101, 9, "3");
  auto buff = Buffs()->CreateBuffObj(holder, 990101);
  // Type 9 would stun if its arguments were complete. With only one, the buff is already finished
  // when created and its control state stays at origin, so it cannot hold the character even
  // briefly.
  EXPECT_TRUE(buff->isFinish);
  EXPECT_EQ(buff->controlState, ChaControlState::origin);
  // An id the scripts do not know gives an empty record, and the same inert buff.
  auto unknown = Buffs()->CreateBuffObj(holder, 990999);
  EXPECT_EQ(unknown->buffInfo.id, 0);
  EXPECT_TRUE(unknown->isFinish);
}

TEST_F(BuffFrameworkTest, PassiveBuffsReachTheCharactersTheirTargetNames) {
  ChaState* player = Character(1, 1, 100);
  ChaState* mate = Character(2, 1, 200);
  ChaState* tower = Character(3, 1, 990145);
  ChaState* enemy = Character(5, 0, 990100);
  ChaState* otherOfFamily = Character(5, 0, 990101);
  auto passive = [&](int32_t targetType) {
    // The same id is rewritten for each target type, so the characters stay the same and only
    // targetType varies.
    Run("buffRows[990101] = {id = 990101, buffType = 0, args = {0, 0}, targetType = " +
        std::to_string(targetType) + "}");
    auto buff = Buffs()->CreateBuffObj(990101);
    // Target type 2 is resolved through the releaser, which is why that case reaches mate alone
    // and not the other allies.
    buff->SetReleaser(mate);
    return buff;
  };
  struct Case {
    int32_t targetType;
    std::vector<ChaState*> reached;
  };
  const Case cases[] = {
      {2, {mate}},
      {3, {player}},
      {4, {player, mate, tower}},
      {5, {tower}},
      {6, {player, mate}},
      {7, {mate}},
      {8, {enemy, otherOfFamily}},
      // A family id: towers by their family, others by their exact id.
      {990100, {tower, enemy}},
  };
  for (const Case& c : cases) {
    // The record read for the previous case is cached by id. Without this removal the new row
    // would be ignored and the buff would keep the old targetType.
    Buffs()->BuffInfoCache.Remove(990101);
    auto buff = passive(c.targetType);
    for (ChaState* character : {player, mate, tower, enemy, otherOfFamily}) {
      const bool expected =
          std::find(c.reached.begin(), c.reached.end(), character) != c.reached.end();
      // For 990100 the tower 990145 matches because its id falls in that family, and the enemy
      // 990100 matches exactly. The enemy 990101 is in the same family but is no tower, so it must
      // not match.
      EXPECT_EQ(ShootBuffManager::MatchesTarget(*character, *buff), expected)
          << "target " << c.targetType << " character " << character->characterInfo.id;
    }
  }
  // A self buff without a releaser reaches nobody.
  auto orphan = passive(2);
  orphan->SetReleaser(nullptr);
  EXPECT_FALSE(ShootBuffManager::MatchesTarget(*mate, *orphan));
}

TEST_F(BuffFrameworkTest, CachedPassiveBuffsGiveEveryCharacterItsOwnCopy) {
  Row(990101, 1, "2, 100", ", targetType = 4");
  Row(990201, 1, "2, 100", ", targetType = 4");
  auto first = Buffs()->CreateBuffObj(990101);
  // A value that differs from a newly bound buff's stack of 1, so a copy that carried it over
  // would be noticed below.
  first->stack = 3;
  Buffs()->CachePassiveSkillBuff(first.Get());
  Buffs()->CachePassiveSkillBuff(Buffs()->CreateBuffObj(990101).Get());
  // Caching a second buff of the same id leaves the first entry in place.
  EXPECT_EQ(Buffs()->PassiveSkillBuffDict.At(990101).Get(), first.Get());

  ChaState* a = Character(1, 1);
  ChaState* b = Character(2, 1);
  Buffs()->JudgeAddPassiveBuff(a);
  Buffs()->JudgeAddPassiveBuff(b);
  ASSERT_TRUE(a->HasBuff(990101));
  ASSERT_TRUE(b->HasBuff(990101));
  BaseBuffObj* onA = a->buffs.At(990101).Get();
  BaseBuffObj* onB = b->buffs.At(990101).Get();
  EXPECT_NE(onA, onB);
  EXPECT_NE(onA, first.Get());
  EXPECT_EQ(onA->stack, 1);  // binding resets the stack
  EXPECT_EQ(onA->GetCaster(), a);
  // Writing through one copy shows whether the property block was copied too; a shared block would
  // make b read 9999 instead of 100.
  onA->GetPropInfo()->attackPer = 9999.0f;
  EXPECT_FLOAT_EQ(onB->GetPropInfo()->attackPer, 100.0f);
}

TEST_F(BuffFrameworkTest, AHigherLevelOfAFamilyReplacesALowerOneAndNeverTheReverse) {
  ChaState* holder = Character(1, 1);
  for (int32_t level = 2; level <= 4; ++level)
    Row(990100 + level, 1, "2, " + std::to_string(level * 100));
  EXPECT_TRUE(holder->AddBuff(Buffs()->CreateBuffObj(holder, 990103).Get()));
  holder->UpdateSkillBuff(0.0f);  // a held buff counts once it has started
  // Level 2 is refused while level 3 is held, and AddBuff reports this by returning false without
  // changing the holder's buffs.
  EXPECT_FALSE(holder->AddBuff(Buffs()->CreateBuffObj(holder, 990102).Get()));
  EXPECT_TRUE(holder->buffs.Contains(990103));
  EXPECT_FALSE(holder->buffs.Contains(990102));
  EXPECT_TRUE(holder->AddBuff(Buffs()->CreateBuffObj(holder, 990104).Get()));
  EXPECT_TRUE(holder->buffs.Contains(990104));
  EXPECT_FALSE(holder->buffs.Contains(990103));
  // Replacement removes the old level, so the family never holds two entries here and their
  // attributes cannot add up.
  EXPECT_EQ(holder->buffs.Count(), 1u);
}

TEST_F(BuffFrameworkTest, ARepeatRefreshesTheDurationStacksAndKeepsTheTickPhase) {
  class Stacking : public BaseBuffObj {
   public:
    void UpdateStack(int32_t add) override { stack += add; }
  };
  // Registered under the family id, so creating 990101 yields a Stacking object whose UpdateStack
  // makes the repeat visible.
  Buffs()->buffTypeDict[990100] = [] { return velk::Ref<BaseBuffObj>(new Stacking()); };
  ChaState* holder = Character(1, 1);
  Row(990101, 0, "0, 0", ", duration = 3, maxStack = 5");
  holder->AddBuff(Buffs()->CreateBuffObj(holder, 990101).Get());
  BaseBuffObj* held = holder->buffs.At(990101).Get();
  holder->UpdateSkillBuff(2.0f);
  holder->AddBuff(Buffs()->CreateBuffObj(holder, 990101).Get());
  EXPECT_EQ(holder->buffs.At(990101).Get(), held);  // the repeat is dropped
  EXPECT_EQ(held->stack, 2);
  // The repeat resets duration, which decides expiry, but leaves timeElapsed alone, so refreshing
  // a buff does not delay its next tick.
  EXPECT_FLOAT_EQ(held->duration, 0.0f);
  EXPECT_FLOAT_EQ(held->timeElapsed, 2.0f);
  // Duration is now 2.5 of 3 seconds. Without the refresh it would have reached 4.5 and the buff
  // would be gone; the next 0.5 brings it to exactly 3, which is enough to end it.
  holder->UpdateSkillBuff(2.5f);
  EXPECT_TRUE(holder->buffs.Contains(990101));
  holder->UpdateSkillBuff(0.5f);
  EXPECT_FALSE(holder->buffs.Contains(990101));
}

TEST_F(BuffFrameworkTest, TicksComeOnceAPeriodAtMostOnceAFrame) {
  class Ticking : public BaseBuffObj {
   public:
    void DoUpdate() override { ++ticks; }
    int ticks = 0;
  };
  Buffs()->buffTypeDict[990100] = [] { return velk::Ref<BaseBuffObj>(new Ticking()); };
  struct Case {
    float tickTime;
    bool firstTick;
    std::vector<float> frames;
    std::vector<int> ticksAfterEach;
  };
  // With a period of 0.5, frames of 0.2 tick on the third, at 0.6. A period of 0 gives no ticks
  // unless the first-tick flag is set, and then one in each frame. A single frame of 1.2 spans two
  // periods but still ticks once.
  const Case cases[] = {
      {0.5f, false, {0.2f, 0.2f, 0.2f}, {0, 0, 1}},
      {0.0f, false, {0.2f, 0.2f}, {0, 0}},
      {0.0f, true, {0.2f, 0.2f}, {1, 2}},
      {0.5f, false, {1.2f}, {1}},
  };
  for (const Case& c : cases) {
    ChaState* holder = Character(1, 1);
    // The record's key is spelled firestTick. The second and third cases differ in nothing else,
    // so their different counts depend on this exact spelling.
    Run("buffRows[990101] = {id = 990101, buffType = 0, args = {0, 0}, tickTime = " +
        std::to_string(c.tickTime) + ", firestTick = " + (c.firstTick ? "true" : "false") + "}");
    Buffs()->BuffInfoCache.Remove(990101);
    holder->AddBuff(Buffs()->CreateBuffObj(holder, 990101).Get());
    // The cast holds because 990101 belongs to the family whose factory makes Ticking objects.
    auto* buff = static_cast<Ticking*>(holder->buffs.At(990101).Get());
    for (size_t i = 0; i < c.frames.size(); ++i) {
      holder->UpdateSkillBuff(c.frames[i]);
      EXPECT_EQ(buff->ticks, c.ticksAfterEach[i])
          << "tick " << c.tickTime << " first " << c.firstTick << " frame " << i;
    }
  }
}

}  // namespace
}  // namespace shoot_skill_test
