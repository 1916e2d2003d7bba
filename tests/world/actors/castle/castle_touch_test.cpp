// A castle's taps and long drags as the scripts hear of them.
#include <gtest/gtest.h>

#include "castle_fixture.h"
#include "common/input/event_cast_handler.h"
#include "core/utility/game_utility.h"
#include "world/actors/castle/l_castle.h"
#include "world/troops/arm/arm_manager.h"

namespace {

using castle_test::CastleWorld;

// Castles here are pressed and released by direct calls, and the tests compare the script events
// that follow. The screen centre is set through a static function, so TearDown has to reset it or
// it would carry over into other tests.
class CastleTouchTest : public CastleWorld {
 protected:
  void SetUp() override {
    CastleWorld::SetUp();
    // The script decides who may be dragged: 1501 may, every other uid may not. Castles 1502 and
    // 1503 can therefore be tapped or aimed at, but not dragged.
    Run("function IsCanDrag(uid, isArm) return uid == 1501 end");
    ArmManager::Instance();
    // With a fixed screen centre the camera counts as still between press and release, unless a
    // test moves the centre itself.
    GameUtility::SetScreenCenterToTerrainPos({3.0f, 0.0f, 3.0f});
  }
  void TearDown() override {
    if (auto* arms = ArmManager::TryInstance()) arms->End();
    GameUtility::ResetScreenCenterToTerrainPos();
    CastleWorld::TearDown();
  }
  LCastle* Spawn(int64_t uid, bool own) {
    return CastleManager::Instance()->SpawnCastle(uid, 4, {1.0f, 0.0f, 1.0f}, own, 6, nullptr, 1.0f,
                                                  1.0f, 1.0f);
  }
};

TEST_F(CastleTouchTest, ATapOfADraggableCastleMarksItAndReportsTheTap) {
  LCastle* own = Spawn(1501, true);
  LCastle* other = Spawn(1502, false);
  // The press answers false even for a castle it marks, so the return value does not tell whether
  // the castle can be dragged.
  EXPECT_FALSE(own->OnTouchBegin());
  own->OnTouchEnd(WorldRayTarget::None, nullptr, {});
  // The order matters: the mark is set on the press, taken off on the release, and the tap is
  // reported last.
  EXPECT_EQ(Events(), (std::vector<std::string>{"9045 1501 1", "9045 1501 0", "9032 6 1 1501"}));
  other->OnTouchBegin();
  other->OnTouchEnd(WorldRayTarget::None, nullptr, {});
  EXPECT_EQ(Events().back(), "9032 6 0 1502");
  EXPECT_EQ(CountEvents("9045 1502"), 1);  // only the release's
}

TEST_F(CastleTouchTest, ATapWhileTheCameraGlidesAwayIsNoTap) {
  LCastle* own = Spawn(1501, true);
  own->OnTouchBegin();
  // The centre moves by 0.2 along x between press and release, which is already enough to drop the
  // tap.
  GameUtility::SetScreenCenterToTerrainPos({3.2f, 0.0f, 3.0f});
  own->OnTouchEnd(WorldRayTarget::None, nullptr, {});
  EXPECT_EQ(CountEvents("9032"), 0);
}

TEST_F(CastleTouchTest, ALongDragReleasedOverGroundOrdersAMarch) {
  LCastle* own = Spawn(1501, true);
  own->OnTouchBegin();
  // Calling the timer's check directly turns the held press into a long drag, so the test does not
  // have to wait.
  own->TimeCheckShowLongTouch(true);
  EXPECT_TRUE(own->IsLongDrag());
  own->OnTouchEnd(WorldRayTarget::Terrian, nullptr, {2.5f, 0.0f, -1.25f});
  // The whole list is compared, so its order is fixed too: 9035 and 9036 go out with 0 and later
  // with 1, the mark comes off, and the march follows last. The release point is sent in whole
  // thousandths: 2.5 becomes 2500 and -1.25 becomes -1250.
  EXPECT_EQ(Events(), (std::vector<std::string>{"9045 1501 1", "9035 1501 0", "9036 1501 0",
                                                "9035 1501 1", "9036 1501 1", "9045 1501 0",
                                                "9013 1501", "9005 1501 2500 -1250"}));
  EXPECT_FALSE(own->IsPressed());
}

TEST_F(CastleTouchTest, ALongDragReleasedOverAnotherCastleTargetsItUnlessItMoves) {
  LCastle* own = Spawn(1501, true);
  LCastle* target = Spawn(1503, false);
  own->OnTouchBegin();
  own->TimeCheckShowLongTouch(true);
  own->OnTouchEnd(WorldRayTarget::WorldActor, target, {});
  EXPECT_EQ(CountEvents("9008 1501 1503"), 1);
  // From here on the target counts as moving. The same drag must add no second 9008, so the count
  // over the whole test stays at one.
  target->bTransfer = true;
  own->OnTouchBegin();
  own->TimeCheckShowLongTouch(true);
  own->OnTouchEnd(WorldRayTarget::WorldActor, target, {});
  EXPECT_EQ(CountEvents("9008"), 1);
  own->OnTouchBegin();
  own->TimeCheckShowLongTouch(true);
  own->OnTouchEnd(WorldRayTarget::WorldActor, own, {});
  EXPECT_TRUE(own->IsPressed());  // released over itself: the press stays
}

}  // namespace
