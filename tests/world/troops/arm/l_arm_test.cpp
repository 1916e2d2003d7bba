/*
 * Sends march orders to a single logic arm and checks where it stands, its state and the events it
 * sends. An order gives points on the ground, a speed, the server's begin time and a duration,
 * both in milliseconds; the test sets the server clock through serverMs and moves the arm with
 * Frame(). How an order is taken depends on how far the arm stands from the path's start and on
 * how long the path is. The last tests cover touch and visibility.
 */
#include <cmath>

#include "arm_fixture.h"
#include "common/input/event_cast_handler.h"
#include "core/defines/game_define.h"
#include "world/actors/base/l_actor.h"

namespace {

using ArmState = GameDefine::ArmState;

class LArmTest : public ArmFixture {};

TEST_F(LArmTest, FarArmTakesTheServerPathAndArrivesAtTheServersTime) {
  LArm* arm = Spawn(1, true, ArmType::HUMEN, 1, {0.0f, 0.0f, 20.0f});
  Frame(0.1f);
  serverMs = 7000.0;
  // The server began 2 s ago at 2 units a second, so the arm is put at x = 4 at once, leaving its
  // old place at z = 20. The other 6 units take 3 s, the 30 frames below.
  ArmManager::Instance()->MoveArmy(1, {{0.0f, 0.0f}, {10.0f, 0.0f}}, 2.0f, 5000.0, 5000.0);
  EXPECT_EQ(arm->GetCurState(), int(ArmState::PRE_WALK));
  EXPECT_NEAR(arm->GetCurPosition().x, 4.0f, 1e-4f);
  EXPECT_NEAR(arm->GetCurPosition().z, 0.0f, 1e-4f);
  for (int i = 0; i < 30; ++i)
    Frame(0.1f);
  EXPECT_NEAR(arm->GetCurPosition().x, 10.0f, 1e-3f);
  // Reaching the end and going idle are two steps: the arm is at x = 10 after frame 30, and frame
  // 31 clears the speed and the path.
  EXPECT_NE(arm->GetCurState(), int(ArmState::IDLE));
  Frame(0.1f);
  EXPECT_EQ(arm->GetCurState(), int(ArmState::IDLE));
  EXPECT_EQ(arm->Speed, 0.0f);
  EXPECT_TRUE(arm->GetCurClientPath().empty());
}

TEST_F(LArmTest, NearArmJoinsThePathAndKeepsTheTravelTime) {
  LArm* arm = Spawn(1, true, ArmType::HUMEN, 1, {0.0f, 0.0f, 2.0f});
  Frame(0.1f);
  serverMs = 5000.0;
  ArmManager::Instance()->MoveArmy(1, {{0.0f, 0.0f}, {10.0f, 0.0f}}, 2.0f, 5000.0, 5000.0);
  const auto& path = arm->GetCurClientPath();
  ASSERT_EQ(path.size(), 2u);
  EXPECT_EQ(path[0], velk::Vector3(0.0f, 0.0f, 2.0f));
  EXPECT_EQ(path[1], velk::Vector3(10.0f, 0.0f, 0.0f));
  // The way from its own place is sqrt(10² + 2²) long, so the speed rises from 2 to about 2.04 to
  // arrive in the same 5 s.
  EXPECT_NEAR(arm->Speed, std::sqrt(104.0f) / 5.0f, 1e-4f);

  // Sent again with the same begin time while the arm stands 1 from the start: it walks on from
  // where it is.
  for (int i = 0; i < 5; ++i)
    Frame(0.1f);
  const velk::Vector3 here = arm->GetCurPosition();
  // By the server's clock 4 s have passed, which would put the arm about 8 units along. The checks
  // below show that this time is not applied and the arm does not jump.
  serverMs = 9000.0;
  const velk::Vector2 start{here.x - 1.0f, here.z};
  ArmManager::Instance()->MoveArmy(1, {start, {10.0f, 0.0f}}, 2.0f, 5000.0, 5000.0);
  EXPECT_EQ(arm->BeginPassTime(), 0.0f);
  EXPECT_EQ(arm->GetCurPosition(), here);
}

TEST_F(LArmTest, ShortPathsJumpAndArrivalInAFightFights) {
  LArm* arm = Spawn(1);
  Frame(0.1f);
  // 0.05 is too short to walk: the arm is set on the last point and stays idle.
  ArmManager::Instance()->MoveArmy(1, {{3.0f, 0.0f}, {3.05f, 0.0f}}, 1.0f, 0.0, 0.0);
  EXPECT_NEAR(arm->GetCurPosition().x, 3.05f, 1e-5f);
  EXPECT_EQ(arm->GetCurState(), int(ArmState::IDLE));

  serverMs = 1000.0;
  ArmManager::Instance()->MoveArmy(1, {{10.0f, 0.0f}, {11.0f, 0.0f}}, 10.0f, 1000.0, 100.0);
  EXPECT_EQ(arm->GetCurState(), int(ArmState::PRE_WALK));
  // A fight that starts on the way does not stop the march. It is remembered, and the arm goes to
  // FIGHT instead of IDLE on arrival.
  arm->StartFight();
  EXPECT_EQ(arm->GetCurState(), int(ArmState::PRE_WALK));
  for (int i = 0; i < 5; ++i)
    Frame(0.1f);
  EXPECT_EQ(arm->GetCurState(), int(ArmState::FIGHT));
}

TEST_F(LArmTest, DegeneratePathsGiveNoNaN) {
  struct Case {
    const char* name;
    std::vector<velk::Vector2> points;
    float speed;
    velk::Vector3 start;
  };
  // Each case holds a length or a speed of zero, or a path without any segment, where a plain
  // division or normalisation would give NaN.
  const Case cases[] = {
      {"repeated points far away", {{5.0f, 5.0f}, {5.0f, 5.0f}, {5.0f, 5.0f}}, 1.0f, {}},
      {"repeated points near", {{1.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 0.0f}}, 1.0f, {}},
      {"no speed far away", {{5.0f, 5.0f}, {9.0f, 5.0f}}, 0.0f, {}},
      {"zero-length segment inside",
       {{5.0f, 0.0f}, {6.0f, 0.0f}, {6.0f, 0.0f}, {7.0f, 0.0f}},
       2.0f,
       {}},
      {"one far point while walking", {{30.0f, 30.0f}}, 3.0f, {}},
  };
  // Counted up before use, so each case has a fresh arm, from uid 11 on.
  int64_t uid = 10;
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    LArm* arm = Spawn(++uid, true, ArmType::HUMEN, 1, test.start);
    Frame(0.1f);
    arm->SetSpeed(1.0f);
    arm->ChangeState(int(ArmState::WALK));
    serverMs = 2000.0;
    ArmManager::Instance()->MoveArmy(uid, test.points, test.speed, 1000.0, 4000.0);
    // The march ends at 5000 and the clock stands at 2000, so 4 s of frames also cover the arrival
    // and the time after it.
    for (int i = 0; i < 40; ++i) {
      Frame(0.1f);
      const velk::Vector3 at = arm->GetCurPosition();
      const velk::Vector3 dir = arm->GetCurDir();
      ASSERT_TRUE(std::isfinite(at.x) && std::isfinite(at.z)) << "frame " << i;
      ASSERT_TRUE(std::isfinite(dir.x) && std::isfinite(dir.z)) << "frame " << i;
    }
  }
}

TEST_F(LArmTest, ReleaseOverItselfSelectsTheOwnArm) {
  LArm* arm = Spawn(1);
  Frame(0.1f);
  // Spawning and starting may send events too; clearing them makes the counts below cover the
  // touch alone.
  events.clear();
  EXPECT_TRUE(arm->OnTouchBegin());
  arm->OnTouchEnd(WorldRayTarget::WorldActor, arm, velk::Vector3::Zero());
  ASSERT_EQ(EventsOf(9023).size(), 1u);
  EXPECT_EQ(EventsOf(9023)[0].values, (std::vector<int64_t>{1, 1}));
  ASSERT_EQ(EventsOf(9004).size(), 1u);
  EXPECT_EQ(EventsOf(9004)[0].values, (std::vector<int64_t>{1, int64_t(ArmType::HUMEN)}));
  ASSERT_EQ(EventsOf(9013).size(), 1u);
  EXPECT_TRUE(EventsOf(9007).empty());
  // A dead arm takes no press.
  arm->SetDeath();
  EXPECT_FALSE(arm->OnTouchBegin());
}

TEST_F(LArmTest, ViewChecksReportOnlyChanges) {
  LArm* arm = Spawn(1, false);
  Frame(0.1f);
  events.clear();
  // Nothing has changed since the arm was started, and both flags are already true, so the check
  // must stay silent.
  arm->CheckShowArmAndHud();
  EXPECT_TRUE(EventsOf(9038).empty());
  EXPECT_TRUE(EventsOf(9015).empty());
  EXPECT_TRUE(arm->isShowSolider);
  EXPECT_TRUE(arm->isShowArmHUD);
}

}  // namespace
