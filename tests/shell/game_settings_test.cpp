/*
 * Checks the frame-rate rules against a clock the test steps by hand: a high rate that lapses, a
 * lock that overrides requests, and the idle time of the camera. GameSettings keeps its state in
 * statics, so the fixture puts rate, lock and clock back to a known start before each test. The
 * rate in force is read from the preference that GameSettings writes.
 */
#include "shell/settings/game_settings.h"

#include <gtest/gtest.h>

#include "../core/temp_folder.h"
#include "core/prefs/u_player_prefs.h"
#include "core/utility/game_utility.h"
#include "engine/base/clock.h"
#include "engine/device/preferences.h"

namespace {

struct GameSettingsTest : ::testing::Test {
  void SetUp() override {
    UPlayerPrefs::UseStore(&store);
    velk::Time::Reset();
    velk::Time::SetFixedStep(0.5f);
    // The lock goes first, because a forced rate is not applied while one holds.
    GameSettings::CancelLock();
    GameSettings::UseHighFrameRate(false, true);
    GameSettings::EnableDynamicFrameRate(true);
  }
  void TearDown() override {
    velk::Time::SetFixedStep(0);
    velk::Time::Reset();
    UPlayerPrefs::UseStore(nullptr);
  }
  // Advances the game clock by whole frames of half a second and runs the per-frame checks.
  void Frames(int count) {
    for (int i = 0; i < count; ++i) {
      // The clock moves before the checks, so they see the new time in the same frame.
      velk::Time::BeginFrame();
      GameSettings::CheckHighFrameRate();
      GameSettings::CheckDragIdle();
    }
  }
  int Applied() { return UPlayerPrefs::GetInt(GameSettings::kFrameRateKey); }

  core_test::TempFolder folder;
  velk::Preferences store{folder / "prefs.json"};
};

TEST_F(GameSettingsTest, TheHighRateLapsesTwoSecondsAfterTheLastRequest) {
  GameSettings::UseHighFrameRate(true, false);
  EXPECT_EQ(GameSettings::CurFrameCount(), 60);
  // Three frames make 1.5 seconds and the rate holds; the fourth reaches 2.0 and drops it to 30.
  Frames(3);
  EXPECT_EQ(GameSettings::CurFrameCount(), 60);
  Frames(1);
  EXPECT_EQ(GameSettings::CurFrameCount(), 30);
  EXPECT_EQ(Applied(), 30);

  GameSettings::UseHighFrameRate(true, false);
  GameSettings::UseHighFrameRate(false, false);  // a plain normal request changes nothing
  EXPECT_EQ(GameSettings::CurFrameCount(), 60);
  // The second argument forces the change, so the rate falls at once without waiting for the two
  // seconds.
  GameSettings::UseHighFrameRate(false, true);
  EXPECT_EQ(GameSettings::CurFrameCount(), 30);
  EXPECT_FALSE(GameSettings::IsUseHighFrameRate());

  GameSettings::EnableDynamicFrameRate(false);
  GameSettings::UseHighFrameRate(true, false);
  // Five seconds pass, well over the limit, but with the dynamic rate off nothing lapses.
  Frames(10);
  EXPECT_EQ(GameSettings::CurFrameCount(), 60);
}

TEST_F(GameSettingsTest, ALockHoldsUntilCancelledWhichRestoresTheLastSetRate) {
  GameSettings::LockFrameRate(45);
  EXPECT_EQ(Applied(), 45);
  // Even a forced request leaves the locked 45 in place.
  GameSettings::UseHighFrameRate(true, true);
  EXPECT_EQ(Applied(), 45);
  GameSettings::SetFrameRate(30);  // already the stored rate: nothing is applied
  EXPECT_EQ(Applied(), 45);
  GameSettings::CancelLock();
  EXPECT_EQ(Applied(), 30);
  EXPECT_FALSE(GameSettings::IsLockFrame());
}

TEST_F(GameSettingsTest, TheCameraRestsOneSecondAfterItsLastMove) {
  GameSettings::OnWorldCameraMove();
  // At exactly 1.0 second the camera still counts as moving; the frame at 1.5 ends it. The high
  // rate, by contrast, lapses on reaching its limit.
  Frames(2);
  EXPECT_TRUE(GameSettings::IsCameraMove());
  Frames(1);
  EXPECT_FALSE(GameSettings::IsCameraMove());
}

TEST_F(GameSettingsTest, TheToolboxForwardsTheFrameRateOnceTheShellIsInstalled) {
  // The hooks are process-wide, so they are emptied first in case an earlier test installed them,
  // and again at the end.
  GameUtility::SetForwardingHooks({});
  GameUtility::UseHighFrameRate(true, false);
  EXPECT_FALSE(GameSettings::IsUseHighFrameRate()) << "nothing installed: nothing happens";
  GameSettings::InstallFoundationHooks();
  GameUtility::UseHighFrameRate(true, false);
  EXPECT_TRUE(GameSettings::IsUseHighFrameRate());
  EXPECT_EQ(GameSettings::CurFrameCount(), 60);
  GameUtility::SetForwardingHooks({});
}

}  // namespace
