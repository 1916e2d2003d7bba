/*
 * Checks how characters are steered: by their AI, by the automatic battle mode and by explicit
 * orders. Two kinds are defined on one attribute set, a leader without an AI type and a teammate
 * with one, and each test spawns what it needs. Most tests call the AI or the order methods
 * directly instead of running frames, so a single decision can be looked at before movement
 * carries it out. The expected velocities rest on the move speed of 4 given in the fixture.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "character_fixture.h"
#include "engine/math/random.h"
#include "engine/scene/transform.h"

namespace {

using Velk::ShootingGame::EAIState;
using Velk::ShootingGame::GameAutoBattleType;
using Velk::ShootingGame::ShootAIManager;

class AITest : public shooting_test::CharacterWorld {
 protected:
  void SetUp() override {
    // The base fixture has to be set up first, since the definitions go into the world it makes.
    CharacterWorld::SetUp();
    DefineAttr(100, "hp = 100, moveSpeed = 4");
    DefineCharacter(2001, "chaType = 1, camp = 1, attributeId = 100, level = 1", true);
    DefineCharacter(2002, "chaType = 2, camp = 1, aiType = 1, attributeId = 100, level = 1", true);
  }
};

TEST_F(AITest, ATeammateFarFromItsLeaderJumpsNearOneWalks) {
  ChaState* leader = Spawn(2001);
  ChaState* far = Spawn(2002, {20, 0, 0});
  ChaState* near = Spawn(2002, {3, 0, 0});
  for (ChaState* mate : {far, near})
    mate->SetFollowTarget(leader);
  // Running the AI once for one character leaves out the rest of the frame, so any change of
  // position is the AI's own jump and not a walk.
  ShootAIManager::ExcuteAI(far, kStep);
  ShootAIManager::ExcuteAI(near, kStep);
  EXPECT_NEAR(velk::Vector3::Distance(far->Position(), leader->Position()), 1.0f, 1e-4f);
  EXPECT_TRUE(ShootAIManager::CheckHasSomeAIState(*far, int32_t(EAIState::Following)));
  // A walk is only ordered in this call, so the near teammate has not moved yet.
  EXPECT_NEAR(velk::Vector3::Distance(near->Position(), {3, 0, 0}), 0.0f, 1e-4f);
}

TEST_F(AITest, FollowOffsetsFaceTheAsker) {
  ChaState* leader = Spawn(2001);
  // A fixed seed makes the draws, and so the counts below, the same on every run.
  velk::Random::InitState(7);
  std::map<int, int> seen;
  for (int i = 0; i < 3000; ++i) {
    const velk::Vector3 offset = leader->GetRandomOffsetPos({0, 0, 5});
    EXPECT_GE(offset.z, 0.0f);
    // The angle is measured from +z towards +x, hence x before z, and is then brought into 0 to
    // 359, so -84 becomes 276.
    int degrees = int(std::lround(std::atan2(offset.x, offset.z) * 180.0 / 3.14159265358979));
    if (degrees < 0) degrees += 360;
    ++seen[degrees];
  }
  // Thirty offsets spread evenly over a circle lie 12 degrees apart. Those from -84 to 84 face an
  // asker on +z, which makes 168 / 12 + 1 = 15; the next one, 96, already points away.
  ASSERT_EQ(seen.size(), 15u);
  EXPECT_TRUE(seen.count(84) && seen.count(276) && !seen.count(96));
  // An even draw gives each direction about 3000 / 15 = 200 hits, so 120 leaves room for chance
  // but catches a direction that is favoured or neglected.
  for (const auto& [degrees, count] : seen)
    EXPECT_GT(count, 120) << degrees;
  EXPECT_EQ(leader->offsetPosList.size(), 30u);
}

TEST_F(AITest, HandSteeringPausesTheAutomaticBattle) {
  ShootAIManager* ai = ShootAIManager::Instance();
  // Hand steering only pauses a battle that is automatic; from Manual it changes nothing.
  ai->ChangeTemporaryManual();
  EXPECT_EQ(ai->GetGameAutoBattleType(), GameAutoBattleType::Manual);
  ai->ChangeAutoBattle(true);
  ai->ChangeTemporaryManual();
  EXPECT_EQ(ai->GetGameAutoBattleType(), GameAutoBattleType::TemporaryManual);
  ai->DoUpdate(0.3f);
  // Steering again restarts the pause. After the next 0.3 the total is 0.6, but only 0.3 since the
  // restart, so the pause holds; a further 0.3 ends it.
  ai->ChangeTemporaryManual();
  ai->DoUpdate(0.3f);
  EXPECT_EQ(ai->GetGameAutoBattleType(), GameAutoBattleType::TemporaryManual);
  ai->DoUpdate(0.3f);
  EXPECT_EQ(ai->GetGameAutoBattleType(), GameAutoBattleType::Automatic);
  ai->ChangeTemporaryManual();
  // Without an argument the call leaves the pause for Manual, not for Automatic.
  ai->ChangeAutoBattle();
  EXPECT_EQ(ai->GetGameAutoBattleType(), GameAutoBattleType::Manual);
}

TEST_F(AITest, AFrozenCharacterKeepsItsTimers) {
  ChaState* mate = Spawn(2002);
  mate->SetImmuneTime(1.0f);
  // Disabling the AI stops the character's own timers as well, so the five steps take nothing off
  // the immune time. Once enabled, five steps take off 0.5.
  mate->SetAIEnable(false);
  Step(5);
  EXPECT_EQ(mate->GetImmuneTime(), 1.0f);
  mate->SetAIEnable(true);
  Step(5);
  EXPECT_NEAR(mate->GetImmuneTime(), 0.5f, 1e-4f);
}

TEST_F(AITest, OrdersAndFacing) {
  ChaState* mate = Spawn(2002);
  // Angles beyond a full turn are wrapped, 370 to 10, while -30 keeps its sign.
  mate->OrderRotateTo(370);
  EXPECT_EQ(mate->RotateToOrder(), 10.0f);
  mate->OrderRotateTo(-30);
  EXPECT_EQ(mate->RotateToOrder(), -30.0f);

  // A controller swap that cannot happen (no animator here) leaves no swap pending.
  mate->SwitchAnimControll("Anim/none", {});
  EXPECT_FALSE(mate->IsSwitchingWeapons);

  // A move-to at the origin is none; its callback still ends it once.
  int calls = 0;
  mate->OrderEventMoveTo({}, ChaState::Callback::Closure(nullptr, [&calls] { ++calls; }));
  // The second call shows that the callback was dropped after its first run.
  mate->ForcedMoveAndRotate();
  mate->ForcedMoveAndRotate();
  EXPECT_EQ(calls, 1);
  mate->OrderEventMoveTo({5, 0, 0}, ChaState::Callback::Closure(nullptr, [&calls] { ++calls; }));
  mate->ForcedMoveAndRotate();
  // The order yields a velocity, not a distance: speed 4 along +x towards (5, 0, 0), with the
  // facing turned to 90 degrees.
  EXPECT_EQ(mate->MoveByOrder(), velk::Vector3(4, 0, 0));
  EXPECT_NEAR(mate->RotateToOrder(), 90.0f, 1e-4f);
  EXPECT_EQ(calls, 1);
}

TEST_F(AITest, AMoveToOrderedByTheLastOnesCallbackKeepsItsOwnCallback) {
  ChaState* mate = Spawn(2002);
  std::vector<std::string> arrivals;
  // The second callback is made first because the first one captures a copy of it.
  auto second = ChaState::Callback::Closure(nullptr, [&arrivals] { arrivals.push_back("second"); });
  auto first = ChaState::Callback::Closure(nullptr, [&arrivals, mate, second] {
    arrivals.push_back("first");
    // This orders a new walk while the old one is still being ended. The old order must be cleared
    // before its callback runs; clearing it afterwards would wipe out the new target and its
    // callback.
    mate->OrderEventMoveTo({-5, 0, 0}, second);
  });
  mate->OrderEventMoveTo({5, 0, 0}, first);
  mate->ForcedMoveAndRotate();
  EXPECT_TRUE(arrivals.empty());
  // Arrived within 0.1: the first callback runs once and orders the next walk.
  mate->transform->SetPosition({4.95f, 0, 0});
  mate->ForcedMoveAndRotate();
  ASSERT_EQ(arrivals, std::vector<std::string>{"first"});
  mate->ForcedMoveAndRotate();
  // The character stands at x = 4.95 and the new target is at -5, so the velocity has turned round
  // to -4.
  EXPECT_EQ(mate->MoveByOrder(), velk::Vector3(-4, 0, 0));
  mate->transform->SetPosition({-5, 0, 0});
  mate->ForcedMoveAndRotate();
  mate->ForcedMoveAndRotate();
  EXPECT_EQ(arrivals, (std::vector<std::string>{"first", "second"}));
}

}  // namespace
