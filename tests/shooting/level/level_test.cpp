// The level runtime: loading, the ready event, the clock, defeat, kills, pauses, the teardown
// (also from inside a script event) and the queries that have logic of their own.
#include <gtest/gtest.h>

#include "../fixture/level_fixture.h"
#include "common/hooks/shoot_scene_hooks.h"
#include "engine/base/log.h"
#include "engine/base/object_census.h"
#include "shooting/runtime/character/property_info.h"
#include "shooting/runtime/input/input_manager.h"
#include "shooting/runtime/level/shoot_task_manager.h"
#include "shooting/shooting_install.h"

namespace shooting_test {
namespace {

using Velk::ShootingGame::ShootGameManager;

// Loads a level from a ShootLevelInfo record or a Lua table, steps it frame by frame and reads the
// outcome from the level manager and from the events the scripts received. Loading comes first in
// nearly every test, since the clock, the defeat check and the kill reports run inside the frames
// of a loaded level. The teardown tests end the level and flush the frame's destructions before
// they ask what still lives. Where a test counts notices, it runs extra frames so that a repeated
// one would show.
class LevelTest : public LevelWorld {};

TEST_F(LevelTest, ALevelLoadsCreatesItsHeroesAndSaysItIsReady) {
  ShootLevelInfo info = Record();
  // The three hero lists run in parallel, with one level and one skill list for each hero. The
  // first hero becomes the main player and the others teammates.
  info.heroIdList = {kMainPlayer, kHero};
  info.heroLevelList = {1, 1};
  info.heroSkillIdList = {{}, {}};
  ASSERT_TRUE(Load(info));
  ASSERT_NE(level->GetMainPlayer(), nullptr);
  EXPECT_EQ(level->GetMainPlayer()->characterInfo.id, kMainPlayer);
  ASSERT_EQ(level->Teammates().size(), 1u);
  EXPECT_NEAR(level->Teammates()[0]->Position().x, 2.0f, 1e-4f) << "at its team start";
  EXPECT_EQ(Notices(1).size(), 1u) << "the weapon information";
  // Runs on for a few frames, so that a ready event sent again would raise the count below above
  // 1.
  Frame(3);
  int ready = 0;
  for (const std::string& event : Events())
    ready += event == "10002" ? 1 : 0;
  EXPECT_EQ(ready, 1);
}

TEST_F(LevelTest, TheScriptsLoadALevelFromATableAndReadItBack) {
  Run(R"(
    local level = Native.Velk.ShootingGame.ShootGameManager.Instance
    level:LoadMapInfo({id = 7, auto = true, scenePath = 'Shoot/test/arena',
      mapInfoConfigPath = 'Shoot/test/arena_map', mapEventConfigPath = 'Shoot/test/arena_events',
      navmeshDataPath = 'Shoot/test/arena_nav', maxTime = 600, power = -1,
      heroIdList = {25}, heroLevelList = {1}, heroSkillIdList = {{}}, useWeaponsIdList = {1}})
  )");
  level = ShootGameManager::Instance();
  // Loading is spread over frames. The loop gives it at most 30, and the assertion after it
  // reports a level that never got ready.
  for (int i = 0; i < 30 && !level->IsInit(); ++i)
    Frame();
  ASSERT_TRUE(level->IsInit());
  EXPECT_EQ(level->LevelId, 7);
  EXPECT_TRUE(level->CurrentLevel()->isAuto) << "the table's \"auto\"";
  EXPECT_FALSE(level->CurrentLevel()->propertyIdList) << "an absent list stays absent";
  Run(R"(
    local level = Native.Velk.ShootingGame.ShootGameManager.Instance
    seen = {tostring(level:GetWeaponidByIsCur(true)), tostring(level:GetBulletNumByIsCur(false)),
            tostring(level:GetScore()), tostring(level.MainPlayer.chaId == level:GetPlayer().chaId)}
  )");
  // Each answer is turned into text so that one list can hold them all. Only weapon 1 was given,
  // so the weapon not in hand answers -1 bullets. The last entry shows that the MainPlayer
  // property and GetPlayer lead to the same character.
  EXPECT_EQ(LuaManager::Instance()->GetLuaGlobalTable<std::vector<std::string>>("seen"),
            (std::vector<std::string>{"1", "-1", "0", "true"}));
}

TEST_F(LevelTest, ABadRecordIsRefusedWithAnError) {
  // The map has one team start.
  struct Case {
    const char* what;
    std::vector<int32_t> heroes;
    std::vector<int32_t> levels;
    size_t skillLists;
    const char* logged;
  };
  // The first three rows break the parallel lists, for example two heroes with one level. In the
  // last row the lists agree, 3 of each, and the refusal comes from two teammates sharing one team
  // start.
  const Case cases[] = {
      {"no hero", {}, {}, 0, "refused"},
      {"a hero without a level", {kMainPlayer, kHero}, {1}, 2, "refused"},
      {"a hero without a skill list", {kMainPlayer, kHero}, {1, 1}, 1, "refused"},
      {"a teammate without a start", {kMainPlayer, kHero, kHero}, {1, 1, 1}, 3, "team starts"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one test body, so each gets a fresh world by hand. The calls stay balanced:
    // the first TearDown closes the framework's SetUp, and the framework's TearDown closes the
    // last SetUp.
    TearDown();
    SetUp();
    // Created after the setup, so that only messages from this case's load can match.
    velk::LogCapture log;
    ShootLevelInfo info = Record();
    info.heroIdList = c.heroes;
    info.heroLevelList = c.levels;
    info.heroSkillIdList.assign(c.skillLists, {});
    EXPECT_FALSE(Load(info));
    EXPECT_TRUE(log.Contains(c.logged));
    EXPECT_EQ(level->GetMainPlayer(), nullptr);
  }
}

TEST_F(LevelTest, TheClockRunsWithTheSquareOfTheTimeScaleAndStandsWhilePaused) {
  ASSERT_TRUE(Load(Record()));
  float start = level->GetLevelTime();
  Frame(30);
  // Thirty frames make one second of level time at normal scale.
  EXPECT_NEAR(level->GetLevelTime() - start, 1.0f, 1e-3f);
  velk::Time::SetTimeScale(0.025f);
  start = level->GetLevelTime();
  Frame(30);
  // 0.025 * 0.025 = 0.000625 for the same thirty frames; a clock that used the scale once would
  // show 0.025.
  EXPECT_NEAR(level->GetLevelTime() - start, 0.000625f, 1e-6f);
  // Back to normal before the pause, so that the clock standing still is the pause's doing and not
  // that of a tiny scale.
  velk::Time::SetTimeScale(1.0f);
  level->PauseLevel();
  EXPECT_EQ(level->GetTimeScale(), 0.0f);
  start = level->GetLevelTime();
  Frame(10);
  EXPECT_EQ(level->GetLevelTime(), start);
  level->ResumeLevel();
  EXPECT_EQ(Notices(14).size(), 2u);
  level->PauseBattle();
  Frame(3);
  // No frame ran between ResumeLevel and PauseBattle, so start is still the time at which the
  // clock stood.
  EXPECT_GT(level->GetLevelTime(), start) << "a battle pause leaves the clock running";
}

TEST_F(LevelTest, DefeatIsReportedOnceWithItsFirstCause) {
  struct Case {
    bool killPlayer;
    int maxTime;
    const char* notice;
  };
  // In the second row the time has run out as well, but the player was killed first, and the
  // notice carries that cause.
  const Case cases[] = {{false, 0, "10001 9.0 3.0 0.0"}, {true, 0, "10001 9.0 1.0 2.0"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.notice);
    TearDown();
    SetUp();
    ShootLevelInfo info = Record();
    // Long enough for the level to load and get going; the real limit is set afterwards.
    info.maxTime = 600;
    ASSERT_TRUE(Load(info));
    if (c.killPlayer) level->KillMainPlayer(true);
    // CurrentLevel hands out a const record, so the cast is needed to shorten the limit of the
    // running level. At 0 the time is over by the next frame.
    const_cast<ShootLevelInfo*>(level->CurrentLevel())->maxTime = c.maxTime;
    Frame(3);
    // Three frames with the cause still standing give one notice, so a defeat is not reported
    // again each frame.
    ASSERT_EQ(Notices(9).size(), 1u);
    EXPECT_EQ(Notices(9)[0], c.notice);
    EXPECT_TRUE(level->IsEnd());
    float stopped = level->GetLevelTime();
    Frame(3);
    EXPECT_EQ(level->GetLevelTime(), stopped) << "nothing runs after the frame of the loss";
  }
}

TEST_F(LevelTest, KillsAreReportedPerFrame) {
  ASSERT_TRUE(Load(Record()));
  // Drops the events of the load, so that the notices counted below come from the kills.
  ClearEvents();
  for (int i = 0; i < 3; ++i)
    level->AddKillCount();
  // Three kills in one frame go out as a single notice with the total, 3. The two further frames
  // have no kills and must send nothing.
  Frame();
  Frame(2);
  ASSERT_EQ(Notices(22).size(), 1u);
  EXPECT_EQ(Notices(22)[0], "10001 22 3");
}

TEST_F(LevelTest, EndingTheLevelInsideAScriptEventLeavesNoManagerBehind) {
  ASSERT_TRUE(Load(Record()));
  // The defeat handler ends the level while the frame step is on the stack.
  Run(R"(onEvent = function(id, code)
    if id == 10001 and code == 9 then Native.Velk.ShootingGame.ShootGameManager.Instance:EndLevel() end
  end)");
  level->KillMainPlayer(true);
  Frame(2);
  // The managers are destroyed at the end of the frame, so they can be looked for only after this
  // flush.
  velk::ObjectHeap::FlushFrameEnd();
  // TryInstance only looks, whereas Instance would make a new manager and defeat the check.
  EXPECT_EQ(ShootGameManager::TryInstance(), nullptr);
  EXPECT_EQ(CharacterManager::TryInstance(), nullptr);
  EXPECT_EQ(BulletManager::TryInstance(), nullptr);
  // No manager is left, so Instance makes a new one that has no level. Quitting it must remove it
  // again without bringing the others back.
  Velk::ShootingGame::ShootGameManager::Instance()->QuitLevel();
  velk::ObjectHeap::FlushFrameEnd();
  EXPECT_EQ(ShootGameManager::TryInstance(), nullptr) << "a second teardown finds nothing";
  EXPECT_EQ(Velk::ShootingGame::ShootTaskManager::TryInstance(), nullptr);
}

TEST_F(LevelTest, NothingOfTheLevelOutlivesItsTeardownWhileTheScriptsHoldItsManagers) {
  // Counts the live attribute sets. The test compares before and after rather than with zero,
  // since sets from outside the level may exist.
  auto properties = [] {
    int count = 0;
    velk::ForEachLiveObjectOf<Velk::ShootingGame::PropertyInfo>(
        [&count](Velk::ShootingGame::PropertyInfo&) { ++count; });
    return count;
  };
  const int before = properties();
  ASSERT_TRUE(Load(Record()));
  ChaState* player = level->GetMainPlayer();
  // The main player fires (its launcher lists it in turn) and the input has fetched it.
  player->StartAttack();
  // Without a launcher, the links between it and the player would not be there for the teardown to
  // break.
  ASSERT_FALSE(player->GetBulletLaunchers().empty());
  // Makes the input manager fetch the player. Cancelling also ends the attack, which is why it is
  // started again.
  Velk::ShootingGame::InputManager::Instance()->OnCancelAttack(0);
  player->StartAttack();
  // The global table holds the managers past the end of the level, so whatever they still refer to
  // would stay alive with them.
  Run(R"(local game = Native.Velk.ShootingGame
    kept = {game.InputManager.Instance, game.ShootGameManager.Instance,
            game.BulletManager.Instance, game.DamageManager.Instance})");
  // Proves that the level did create sets; otherwise the comparison at the end would hold without
  // testing anything.
  ASSERT_GT(properties(), before);
  level->EndLevel();
  Frame(2);
  velk::ObjectHeap::FlushFrameEnd();
  EXPECT_EQ(properties(), before) << "the characters' attribute sets went with them";
}

TEST_F(LevelTest, WaterLitBeforeALevelIsTheNextLevelsAndMakesNoManager) {
  // The hooks are shared by the whole process, so they are put back at the end for the tests that
  // follow.
  const ShootSceneHooks saved = ShootHooks();
  InstallShooting();
  ShootSceneHooks& hooks = ShootHooks();
  // A scene lit with water while no level lives, as the world's scenes are.
  hooks.setActiveWater(true);
  // Without a level the hook falls back to the camera manager's current camera. Asking must not
  // create a level manager either.
  EXPECT_EQ(hooks.shootMainCamera(), CameraManager::Instance()->GetCurCamera());
  EXPECT_EQ(ShootGameManager::TryInstance(), nullptr) << "no stray level manager";
  ASSERT_TRUE(Load(Record()));
  EXPECT_TRUE(level->ActiveWater) << "the level that loads next takes it";
  // The second load shows that the waiting setting is used up by one level and not applied to
  // later ones.
  level->QuitLevel();
  velk::ObjectHeap::FlushFrameEnd();
  ASSERT_TRUE(Load(Record()));
  EXPECT_FALSE(level->ActiveWater) << "the setting went with the level that took it";
  hooks.setActiveWater(true);
  EXPECT_TRUE(level->ActiveWater) << "a level that lives takes it at once";
  EXPECT_EQ(hooks.shootMainCamera(), level->GetShootMainCamera());
  ShootHooks() = saved;
}

TEST_F(LevelTest, WorldPositionsByDialogueIdAndCarriedHitPoints) {
  DefineCharacter(26, "chaType = 2, camp = 1, attributeId = 100, bodyRadius = 0.5, dialogId = 999",
                  true);
  // Three rows, because the hero below is carried over at level 3.
  Run("levels = {{id = 1, exp = 100}, {id = 2, exp = 200}, {id = 3, exp = 300}}");
  ShootLevelInfo info = Record();
  // The hero arrives at level 3 with 5000 for its hit points and 40 experience.
  info.shootMazeHeroStatuses = std::vector<ShootMazeHeroStatus>{{kMainPlayer, 3, 5000, 40}};
  ASSERT_TRUE(Load(info));
  ChaState* talker = Spawn(26, {3, 0, 4});
  EXPECT_EQ(level->GetWorldPosById(999), talker->Position());
  // No character has this dialogue id, and the answer is the zero vector rather than an error.
  EXPECT_EQ(level->GetWorldPosById(3005), velk::Vector3::Zero());
  ChaState* player = level->GetMainPlayer();
  // The carried 5000 stands for half of the limit, and GetHeroStatuses has to turn the hit points
  // back into the same 5000.
  EXPECT_EQ(Hp(player), player->GetProperty()->GetHPLimit() / 2);
  auto statuses = level->GetHeroStatuses();
  ASSERT_TRUE(statuses);
  EXPECT_EQ((*statuses)[0].hp, 5000);
  EXPECT_EQ((*statuses)[0].hero_lv, 3);
  EXPECT_EQ((*statuses)[0].exp, 40);
}

}  // namespace
}  // namespace shooting_test
