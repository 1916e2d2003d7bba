/*
 * Drives a character's buffs through adding, refreshing, ticking and removal, and checks the hook
 * calls each stage makes. A probe buff counts those calls, and the test keeps its own reference,
 * so the counts can still be read after the character has let the buff go. Time advances either
 * through Step, in registry frames of 0.1 s, or by handing UpdateSkillBuff a step directly. Ids
 * that differ only in their last two digits act as levels of one family.
 */
#include <gtest/gtest.h>

#include "character_fixture.h"
#include "engine/base/error.h"
#include "shooting/runtime/character/cha_control_state.h"
#include "shooting/runtime/character/property_info.h"
#include "shooting/skills/base_buff_obj.h"

namespace {

using Velk::ShootingGame::BaseBuffObj;
using Velk::ShootingGame::ChaControlState;

/// Counts its steps; a hook may remove another buff or kill the holder.
class ProbeBuff : public BaseBuffObj {
 public:
  int starts = 0;
  int ticks = 0;
  int destroys = 0;
  int stacks = 0;
  std::function<void()> onTick;

  void DoStart() override { ++starts; }
  void DoUpdate() override {
    // Counted before the hook runs, so a tick whose hook throws still counts.
    ++ticks;
    if (onTick) onTick();
  }
  void DoDestroy() override { ++destroys; }
  void UpdateStack(int32_t add) override { stacks += add; }
};

// With the default duration of 0 the buff does not run out by time; it stays until it is removed
// or its holder dies.
velk::Ref<ProbeBuff> Probe(int id, float duration = 0, float tick = 0, bool firstTick = false,
                           int maxStack = 1) {
  auto buff = velk::MakeRef<ProbeBuff>();
  buff->buffInfo.id = id;
  buff->buffInfo.duration = duration;
  buff->buffInfo.tickTime = tick;
  buff->buffInfo.firestTick = firstTick;
  buff->buffInfo.maxStack = maxStack;
  return buff;
}

class BuffTest : public shooting_test::CharacterWorld {
 protected:
  void SetUp() override {
    CharacterWorld::SetUp();
    DefineAttr(100, "hp = 100");
    DefineCharacter(5001, "chaType = 5, camp = 0, attributeId = 100, level = 1");
    character = Spawn(5001);
  }
  ChaState* character = nullptr;
};

TEST_F(BuffTest, OneBuffAFamilyHigherLevelsWin) {
  auto low = Probe(201);
  auto high = Probe(202);
  EXPECT_TRUE(character->AddBuff(low.Get()));
  // Not started yet: a second buff of the family is dropped.
  EXPECT_FALSE(character->AddBuff(Probe(201).Get()));
  Step();
  EXPECT_EQ(low->starts, 1);
  EXPECT_TRUE(character->AddBuff(high.Get()));
  EXPECT_EQ(low->destroys, 1);
  // The lookup goes by family: 299 was never added, but 202 answers for it.
  EXPECT_TRUE(character->HasBuff(299));
  EXPECT_FALSE(character->buffs.Contains(201));
  Step();
  EXPECT_FALSE(character->AddBuff(Probe(201).Get()));
  // Removal goes by the exact id, so asking for 201 leaves 202 in place.
  character->RemoveBuff(201, true);
  EXPECT_TRUE(character->buffs.Contains(202));
  EXPECT_EQ(character->GetBuffObj(250), high.Get());
}

TEST_F(BuffTest, RefreshingStacksAndRestartsTheLifetime) {
  auto buff = Probe(301, 3.0f, 0, false, 3);
  character->AddBuff(buff.Get());
  Step(20);
  // The call returns false even though it refreshes: the held buff takes the stack and the offered
  // one is dropped.
  EXPECT_FALSE(character->AddBuff(Probe(301).Get()));
  EXPECT_EQ(buff->stacks, 1);
  // 2.0 s had passed, so without the restart the buff would end at 3.0 s, within these 2.9 s. Two
  // more steps make 3.1 s since the refresh.
  Step(29);
  EXPECT_TRUE(character->buffs.Contains(301));
  Step(2);
  EXPECT_FALSE(character->buffs.Contains(301));
  EXPECT_EQ(buff->destroys, 1);
}

TEST_F(BuffTest, TicksCountCrossedIntervals) {
  auto slow = Probe(401, 0, 0.5f);
  auto every = Probe(501, 0, 0, true);
  auto never = Probe(601);
  for (auto* buff : {slow.Get(), every.Get(), never.Get()})
    character->AddBuff(buff);
  character->UpdateSkillBuff(1.0f);
  // One update gives one tick, even though 1.0 s spans two intervals of 0.5 s.
  EXPECT_EQ(slow->ticks, 1);
  EXPECT_EQ(every->ticks, 1);
  EXPECT_EQ(never->ticks, 0);
  character->UpdateSkillBuff(0.1f);
  EXPECT_EQ(every->ticks, 2);
}

TEST_F(BuffTest, HooksMayRemoveBuffsOrKillTheHolderMidStep) {
  auto killer = Probe(701, 0, 0, true);
  auto victim = Probe(801, 0, 0, true);
  auto after = Probe(901, 0, 0, true);
  killer->onTick = [this] { character->RemoveBuff(801, true); };
  after->onTick = [this] { character->Kill(false, false); };
  for (auto* buff : {killer.Get(), victim.Get(), after.Get()})
    character->AddBuff(buff);
  Step();
  // The removed buff is skipped; the death inside the walk ends every buff once.
  EXPECT_EQ(victim->ticks, 0);
  EXPECT_EQ(victim->destroys, 1);
  EXPECT_TRUE(character->IsDead);
  EXPECT_EQ(character->buffs.Count(), 0u);
  EXPECT_EQ(killer->destroys, 1);
  EXPECT_EQ(after->destroys, 1);
}

TEST_F(BuffTest, AFailingHookStopsOnlyItsOwnCharacter) {
  // Characters step from the last listed to the first, so the failing one goes first.
  ChaState* failing = Spawn(5001, {5, 0, 0});
  auto faulty = Probe(1101, 0, 0, true);
  faulty->onTick = [] { throw velk::NullReferenceError("gone"); };
  failing->AddBuff(faulty.Get());
  character->SetImmuneTime(1.0f);
  Step(5);
  // The throwing buff is neither removed nor silenced; it ticks again in each of the five steps.
  EXPECT_EQ(faulty->ticks, 5);
  // 1.0 - 5 * 0.1 = 0.5: this character kept stepping after the other one threw.
  EXPECT_NEAR(character->GetImmuneTime(), 0.5f, 1e-4f);
}

TEST_F(BuffTest, ABuffsPermissionsAreTakenAwayWhileItLies) {
  auto stun = Probe(1001);
  stun->controlState = ChaControlState::stun;
  character->AddBuff(stun.Get());
  EXPECT_EQ(character->GetControlState(), ChaControlState::stun);
  EXPECT_FALSE(character->CheckCanAttack());
  character->RemoveBuff(1001, true);
  EXPECT_EQ(character->GetControlState(), ChaControlState::origin);
  // The timeline's permissions feed the same combined state, so a denial there shows with no buff
  // held.
  character->timelineControlState.canRotate = false;
  EXPECT_FALSE(character->GetControlState().canRotate);
}

}  // namespace
