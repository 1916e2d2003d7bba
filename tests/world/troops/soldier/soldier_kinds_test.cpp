/*
 * Checks how each kind of soldier turns, chooses clips and reports its state, using the type
 * number to pick the kind: 1 for the single body, 2 for the flier, 3 for the two-part figure and 6
 * for the fort. Each test casts the spawned soldier to its kind, gives it a heading and often a
 * target, then drives it by direct ticks or whole frames. Direct ticks move only that soldier,
 * while clip changes are read after a Frame, which runs the animation queue.
 */
#include "world/troops/soldier/soldier_kinds.h"

#include <gtest/gtest.h>

#include "battle/effects/effect_mngr.h"
#include "battle/effects/hub/p_effect_hub.h"
#include "battle/skills/role_anim_show.h"
#include "battle/skills/skill_config_manager.h"
#include "soldier_fixture.h"

namespace soldier_test {
namespace {

using SoldierKindsTest = SoldierWorld;
using ArmRState = GameDefine::ArmRState;

TEST_F(SoldierKindsTest, BodyFigureAttacksOnlyOnceFacing) {
  auto* soldier = dynamic_cast<BodySoldier*>(Shown(1)[0]);
  ASSERT_NE(soldier, nullptr);
  soldier->InitDir(velk::Vector3::Forward());
  soldier->SetSoldierStage(ArmRState::IN_FIGHT);
  soldier->SetToAttack(900, 0);
  // The target lies along x while the figure faces z, so it has a quarter turn to make before it
  // may attack.
  soldier->TargetPosChange({10.0f, 0.0f, 0.0f});
  soldier->PlayAnim(AnimType::Idle);
  Frame();
  // The attack is asked for too early: it is held back, Idle keeps playing, and the clip starts
  // once the turn is done without a second request.
  soldier->PlayAnim(AnimType::Attack);
  Frame();
  EXPECT_EQ(soldier->GetCurrRoleAnim(), AnimType::Idle) << "no clip before it faces the target";
  EXPECT_TRUE(soldier->TurnToAttack());
  // The bound of 60 ends the loop even if the turn never finishes; the check after it then fails
  // instead of the test hanging.
  for (int i = 0; i < 60 && soldier->TurnToAttack(); ++i)
    soldier->FightLogicTick();
  Frame();
  EXPECT_FALSE(soldier->TurnToAttack());
  EXPECT_EQ(soldier->GetCurrRoleAnim(), AnimType::Attack);
  EXPECT_EQ(soldier->LastPlay(), AnimType::Attack);
}

TEST_F(SoldierKindsTest, BodyFigureOnTheMoveWithoutFollowIsNotFightTurning) {
  auto* soldier = dynamic_cast<BodySoldier*>(Shown(1)[0]);
  soldier->SetSoldierStage(ArmRState::FightMove);
  EXPECT_FALSE(soldier->IsFightTurn());
  // Without follow the move direction turns the figure at once. With follow set the same call
  // changes nothing, so the heading stays Right although Back is given.
  soldier->UpdateMoveDir(velk::Vector3::Right());
  EXPECT_EQ(soldier->GetDir(), velk::Vector3::Right());
  soldier->SetFollow(true);
  EXPECT_TRUE(soldier->IsFightTurn());
  soldier->UpdateMoveDir(velk::Vector3::Back());
  EXPECT_EQ(soldier->GetDir(), velk::Vector3::Right()) << "the fight tick does the facing";
}

TEST_F(SoldierKindsTest, TwoPartFigureAimsItsUpperPartStepByStep) {
  auto* soldier = dynamic_cast<HalfBodySoldier*>(Shown(1, 1, 3)[0]);
  ASSERT_NE(soldier, nullptr);
  soldier->InitDir(velk::Vector3::Forward());
  EXPECT_EQ(soldier->ChildStartDir(), velk::Vector3::Forward()) << "before any turn";
  const velk::Vector3 right = velk::Vector3::Right();
  // Each call blends the present direction towards the goal by the given share, without
  // normalising: from (0, 0, 1) a share of 0.05 gives (0.05, 0, 0.95). The next call, with 0.1,
  // starts from there and gives x = 0.145.
  EXPECT_FALSE(soldier->SetChildToEndDir(right, 0.05f));
  EXPECT_NEAR(soldier->ChildStartDir().x, 0.05f, 1e-6f);
  EXPECT_NEAR(soldier->ChildStartDir().z, 0.95f, 1e-6f);
  EXPECT_FALSE(soldier->SetChildToEndDir(right, 0.1f));
  EXPECT_NEAR(soldier->ChildStartDir().x, 0.05f + 0.95f * 0.1f, 1e-6f);
  bool aimed = false;
  // Each step covers a share of what is left, so the goal is approached but not hit exactly, and
  // true means close enough. At 0.05 a step the angle falls below one degree after about 77 steps,
  // well inside the 200.
  for (int i = 0; i < 200 && !aimed; ++i)
    aimed = soldier->SetChildToEndDir(right, 0.05f);
  EXPECT_TRUE(aimed);
  EXPECT_LT(velk::Vector3::Angle(soldier->ChildStartDir(), right), 1.0f);
  // The facing stays with the figure, through its pool too: the next turn goes on from it.
  const velk::Vector3 aimedAt = soldier->ChildStartDir();
  soldier->Disable();
  soldier->Enable();
  EXPECT_EQ(soldier->ChildStartDir(), aimedAt);
}

// A two-part figure's upper part turns in every tick of a fight and while it turns back after one;
// a marching one has nothing of its own to do, and its group's walk passes over it.
TEST_F(SoldierKindsTest, TwoPartFigureTicksOnItsOwnOnlyWhileFightingOrTurningBack) {
  auto* soldier = dynamic_cast<HalfBodySoldier*>(Shown(1, 1, 3)[0]);
  ASSERT_NE(soldier, nullptr);
  soldier->InitDir(velk::Vector3::Forward());
  EXPECT_FALSE(soldier->Walked().ownTick) << "marching";
  soldier->SetSoldierStage(ArmRState::IN_FIGHT);
  soldier->SetToAttack(900, 0);
  soldier->TargetPosChange({10.0f, 0.0f, 0.0f});
  EXPECT_TRUE(soldier->Walked().ownTick) << "fighting";
  // Turns the upper part towards the target first; without that there would be nothing to turn
  // back when the attack ends.
  for (int i = 0; i < 100; ++i)
    soldier->FightLogicTick();
  soldier->SetToEndAttack();
  EXPECT_TRUE(soldier->TurnToNormal());
  EXPECT_TRUE(soldier->Walked().ownTick) << "turning its upper part back";
  for (int i = 0; i < 400 && soldier->TurnToNormal(); ++i)
    soldier->Tick(0.1f);
  EXPECT_FALSE(soldier->TurnToNormal());
  EXPECT_FALSE(soldier->Walked().ownTick) << "back on the heading";
  // The figure goes back to its pool in the middle of an attack, so Disable itself has to clear
  // the flag, with no turn back to do it.
  soldier->SetToAttack(900, 0);
  soldier->Disable();
  EXPECT_FALSE(soldier->Walked().ownTick) << "gone back to its pool";
}

// A soldier takes its effect hub at the first animation that shows effects; the hub learns the
// upper part's heading given before, and hears it again once it was closed.
TEST_F(SoldierKindsTest, TheEffectHubIsTakenAtTheFirstEffectAndHearsTheUpperPart) {
  // The fixture does not start the effect manager, but its TearDown ends it.
  EffectMngr::Instance()->Start();
  auto* soldier = dynamic_cast<HalfBodySoldier*>(Shown(1, 1, 3)[0]);
  ASSERT_NE(soldier, nullptr);
  ASSERT_NE(soldier->RoleController(), nullptr);
  const auto& hubs = EffectMngr::Instance()->Hubs();
  EXPECT_EQ(hubs.Count(), 0) << "its idle shows no effect";
  soldier->InitDir(velk::Vector3::Forward());
  const velk::Vector3 right = velk::Vector3::Right();
  // A share of 1 reaches the goal in one call.
  soldier->SetChildToEndDir(right, 1.0f);
  EXPECT_EQ(hubs.Count(), 0) << "a heading alone takes no hub";

  // Builds the smallest effect table that makes role 1 show effects on Hit: one role with one
  // action. Without an entry the animation would take no hub.
  auto action = velk::MakeRef<RoleAction>();
  action->actionType = int32_t(AnimType::Hit);
  auto role = velk::MakeRef<RoleItem>();
  role->roleId = 1;
  role->roleAnim.push_back(action);
  auto roles = velk::MakeRef<RoleAnimShow>();
  roles->roleItem.push_back(role);
  SkillConfigManager::Instance()->IndexRoleEffects(roles.Get());
  EXPECT_TRUE(soldier->RoleController()->ChildToAttack(AnimType::Hit));
  ASSERT_EQ(hubs.Count(), 1);
  const Parallal::PEffectHub* hub = nullptr;
  // The array can have empty slots, so the search runs over ArrayCount and not over Count, and
  // stops at the first hub found.
  for (int i = 0; i < hubs.ArrayCount() && !hub; ++i)
    hub = hubs[i];
  ASSERT_NE(hub, nullptr);
  ASSERT_NE(hub->Record(), nullptr);
  EXPECT_EQ(hub->GetAnimType(), AnimType::Hit);
  const auto turned = [hub] { return hub->Record()->isReDir; };
  EXPECT_EQ(turned(), 1) << "the heading given before the hub was taken";
  // The angle is measured from forward, so Right reads as 90 degrees.
  EXPECT_EQ(hub->Record()->angle, 90.0f);
  soldier->SetChildToEndDir(right, 1.0f);
  EXPECT_EQ(turned(), 1) << "an unchanged heading leaves the hub as it was";
  // Closing clears the redirect flag. The heading itself has not changed, so the next call must
  // not be skipped as a repeat.
  soldier->RoleController()->CloseChilForward();
  EXPECT_EQ(turned(), 0);
  soldier->SetChildToEndDir(right, 1.0f);
  EXPECT_EQ(turned(), 1) << "the same heading after the hub was closed";
  EXPECT_EQ(hub->Record()->angle, 90.0f);
  // TearDown leaves this manager alone, so the table is dropped here and does not reach the next
  // test.
  SkillConfigManager::Instance()->Destroy();
}

TEST_F(SoldierKindsTest, TwoPartFigureKeepsTheClipChosenWithoutABody) {
  // Spawned outside the queue, so it has no body while the clip is chosen.
  auto* soldier = dynamic_cast<HalfBodySoldier*>(Spawn(1, 3, false, false));
  soldier->InitDir(velk::Vector3::Forward());
  soldier->SetToAttack(900, 0);
  // The target is straight ahead: no turn is needed and the first tick can already choose Attack.
  soldier->TargetPosChange({0.0f, 0.0f, 10.0f});
  soldier->Tick(kStep);
  EXPECT_EQ(soldier->ChildAnim(), AnimType::Attack);
  soldier->LoadRes(false);
  Frame();
  EXPECT_TRUE(soldier->RoleController()->Player() != nullptr);
  soldier->SetToEndAttack();
  EXPECT_TRUE(soldier->TurnToNormal());
}

TEST_F(SoldierKindsTest, FortNeverTurnsInAFight) {
  auto* fort = dynamic_cast<FortSoldier*>(Shown(1, 1, 6)[0]);
  ASSERT_NE(fort, nullptr);
  fort->InitDir(velk::Vector3::Right());
  EXPECT_EQ(fort->Agent().GetForward(), velk::Vector3::Forward()) << "InitDir does not turn it";
  fort->SetToAttack(900, 0);
  // The target is at a right angle, so any turning in the ten fight ticks would show in the
  // agent's forward. Only UpdateMoveDir, called afterwards, turns the fort.
  fort->TargetPosChange({10.0f, 0.0f, 0.0f});
  for (int i = 0; i < 10; ++i)
    fort->FightLogicTick();
  EXPECT_EQ(fort->Agent().GetForward(), velk::Vector3::Forward());
  fort->UpdateMoveDir(velk::Vector3::Right());
  EXPECT_NEAR(velk::Vector3::Angle(fort->Agent().GetForward(), velk::Vector3::Right()), 0.0f,
              1e-3f);
}

TEST_F(SoldierKindsTest, FlierStartsWithItsStartClipThenRuns) {
  auto* flier = dynamic_cast<FlySoldier*>(Shown(1, 1, 2)[0]);
  ASSERT_NE(flier, nullptr);
  flier->PlayAnim(AnimType::Run);
  Frame();
  EXPECT_EQ(flier->GetCurrRoleAnim(), AnimType::RunStart);
  // Ninety frames are three seconds, enough for the start clip to end and hand over to Run.
  for (int i = 0; i < 90; ++i)
    Frame();
  EXPECT_EQ(flier->GetCurrRoleAnim(), AnimType::Run);
  // Stopping works the same way: the end clip plays first and Idle follows by itself.
  flier->PlayAnim(AnimType::Idle);
  Frame();
  EXPECT_EQ(flier->GetCurrRoleAnim(), AnimType::RunEnd);
  for (int i = 0; i < 90; ++i)
    Frame();
  EXPECT_EQ(flier->GetCurrRoleAnim(), AnimType::Idle);
}

}  // namespace
}  // namespace soldier_test
