// The level's chain of tasks, the roguelike experience and drops, the local save, and the shapes
// in which the notices reach the scripts.
#include <gtest/gtest.h>

#include "../fixture/arena_fixture.h"
#include "core/prefs/u_player_prefs.h"
#include "engine/base/log.h"
#include "shooting/runtime/level/map_event_show.h"
#include "shooting/runtime/level/shoot_local_data_manager.h"
#include "shooting/runtime/level/shoot_roguelike_manager.h"
#include "shooting/runtime/level/shoot_task_manager.h"

namespace shooting_test {
namespace {

using Velk::ShootingGame::MapEventShow;
using Velk::ShootingGame::ShootItem;
using Velk::ShootingGame::ShootLocalDataManager;
using Velk::ShootingGame::ShootRoguelikeManager;
using Velk::ShootingGame::ShootTaskConfig;
using Velk::ShootingGame::ShootTaskManager;

class ProgressTest : public ArenaWorld {
 protected:
  void SetUp() override {
    ArenaWorld::SetUp();
    // Save keys start with this id, as in "u7SHOOT_POSITION" below, so it must be set before a
    // test reads or writes the save.
    UPlayerPrefs::SetString("LastLoginUid", "u7");
    Run(R"(tasks = {
      [1] = {id = 1, taskType = 1, taskLimit = 2, unitGroupId = 0},
      [2] = {id = 2, taskType = 0, taskLimit = 10},
      [3] = {id = 3, taskType = 1, taskLimit = 1, unitGroupId = 4},
      [4] = {id = 4, taskType = 0, taskLimit = 1},
    })");
  }
  /// A chain of four tasks; the third saves progress.
  void Chain() {
    auto& list = level->mapInfo->levelInfo.taskConfigList;
    // The second field lets a task start by itself when its turn comes; tasks 1, 3 and 4 do, while
    // task 2 waits for StartTask. The third marks the task that saves progress.
    list = {ShootTaskConfig{1, true, false}, ShootTaskConfig{2, false, false},
            ShootTaskConfig{3, true, true}, ShootTaskConfig{4, true, false}};
    // Computed by hand because the list above was put straight into the level's data. It must
    // follow that assignment: task 3's flag is what makes the level need a record.
    level->NeedRecord = level->mapInfo->levelInfo.CheckNeedRecord();
    // Fetched again on each call, since a test may have ended the previous manager with
    // DestroySelf.
    tasks = ShootTaskManager::Instance();
    tasks->DoAwake();
  }
  // The id of the running task, or 0 when none runs; the table's ids start at 1, so 0 is
  // unambiguous.
  int Current() const {
    auto* task = tasks->GetCurrTaskObj();
    return task ? task->GetTaskInfo().id : 0;
  }

  ShootTaskManager* tasks = nullptr;
};

TEST_F(ProgressTest, TasksAdvanceByKillsAndProgressAndTheSavedOnesAreSkipped) {
  Chain();
  EXPECT_EQ(Current(), 1) << "the first task starts by itself";
  tasks->UpdateUnitKillTaskProgress(9);
  // Task 1 has a limit of 2, so these two kills from different groups finish it.
  tasks->UpdateUnitKillTaskProgress(3);
  EXPECT_EQ(Current(), 0) << "group 0 counts every kill; the second task waits to be started";
  tasks->UpdateTaskProgress(2, 5);
  EXPECT_EQ(tasks->CurrTaskIndex(), 1) << "a task not started ignores progress";
  tasks->StartTask(2);
  // The limit is 10, so 15 of the 25 are left over, and task 3 must still begin at 0.
  tasks->UpdateTaskProgress(2, 25);
  EXPECT_EQ(Current(), 3) << "the excess is not carried on";
  EXPECT_EQ(tasks->GetCurrTaskObj()->progress, 0);
  tasks->UpdateUnitKillTaskProgress(5);
  EXPECT_EQ(Current(), 3) << "a kill of another group";
  tasks->UpdateUnitKillTaskProgress(4);
  EXPECT_TRUE(tasks->TaskIsComplete(3));
  // Only task 3 carries the saving flag, yet finishing it records the unflagged tasks 1 and 2
  // before it as well.
  EXPECT_EQ(ShootLocalDataManager::Instance()->GetFinishTaskList(),
            (std::vector<int32_t>{1, 2, 3}));

  // Played again, the chain begins after the saved tasks.
  tasks->DestroySelf();
  Chain();
  EXPECT_EQ(Current(), 4);
  EXPECT_TRUE(tasks->TaskIsComplete(1));
  // Task 4 has a limit of 1, so this ends the chain. Starting an id that the chain lacks must then
  // leave nothing current.
  tasks->UpdateTaskProgress(4, 1);
  tasks->StartTask(99);
  EXPECT_EQ(tasks->GetCurrTaskObj(), nullptr) << "past the chain's end nothing is current";
  EXPECT_FALSE(Notices(3).empty());
}

TEST_F(ProgressTest, LevelUpsWaitForTheScriptsAndQueueOneAtATime) {
  Run("levels = {{id = 1, exp = 100}, {id = 2, exp = 100}, {id = 3, exp = 100}}");
  ShootRoguelikeManager* roguelike = ShootRoguelikeManager::Instance();
  roguelike->AddExp(250);
  EXPECT_EQ(roguelike->shootMazeEventList.size(), 1u) << "two thresholds queue one level-up";
  // 250 experience against the 100 of level 1 gives 2.5: the progress is not capped at 1.
  EXPECT_FLOAT_EQ(roguelike->GetCurrExpProgress(), 2.5f);
  roguelike->LevelUp();
  EXPECT_EQ(roguelike->GetCurrLevel(), 2);
  // A level-up spends only the current level's 100, so 250 - 100 = 150 stays, which is enough to
  // queue the next event.
  EXPECT_EQ(roguelike->GetCurrExp(), 150);
  EXPECT_EQ(roguelike->shootMazeEventList.size(), 2u) << "the rest already reaches the next one";
  roguelike->LevelUp();
  // Two levels have used 200 of the 250, so the remaining 50 is below the threshold; LevelUp still
  // raises the level, because the test for it is made elsewhere.
  roguelike->LevelUp();
  EXPECT_EQ(roguelike->GetCurrLevel(), 4);
  EXPECT_EQ(roguelike->GetLevelInfo(4)->id, 3) << "past the table the last level goes on";

  // Counted after the level-ups, so that the comparison sees only what SetLevelExp adds.
  size_t queued = roguelike->shootMazeEventList.size();
  roguelike->SetLevelExp(1, 500);
  EXPECT_EQ(roguelike->shootMazeEventList.size(), queued) << "setting tests no threshold";
  // Both items carry the same paras of 50, but only id 7 turns it into experience; id 12 must
  // leave the total alone.
  for (auto [id, exp] : {std::pair{7, 50}, {12, 0}}) {
    ShootItem item;
    item.id = id;
    item.paras = 50;
    int before = roguelike->GetCurrExp();
    roguelike->MazeGetItem(item);
    EXPECT_EQ(roguelike->GetCurrExp() - before, exp) << "item " << id;
  }
  EXPECT_FALSE(Notices(18).empty());
}

TEST_F(ProgressTest, ExperienceWithoutALevelTableQueuesNothing) {
  velk::LogCapture log;
  ShootRoguelikeManager* roguelike = ShootRoguelikeManager::Instance();
  // With no levels table there is no threshold to compare with; the missing row must be logged and
  // not taken as a threshold of 0, which any amount would reach.
  roguelike->AddExp(1000);
  EXPECT_TRUE(roguelike->shootMazeEventList.empty());
  EXPECT_TRUE(log.Contains("levelId"));
}

TEST_F(ProgressTest, EachSpecialDropIsHandedOutOnce) {
  // Two drops, the second with no entries. The empty one still counts as a drop, so the second
  // call succeeds and only the third finds nothing left.
  Run("drops = {{{itemType = 2, itemId = 7, count = 1, dropType = 1, weight = 5}}, {}}");
  ShootRoguelikeManager* roguelike = ShootRoguelikeManager::Instance();
  auto first = roguelike->GetSpecialDrop();
  ASSERT_TRUE(first);
  EXPECT_EQ((*first)[0].itemId, 7);
  EXPECT_TRUE(roguelike->GetSpecialDrop());
  EXPECT_FALSE(roguelike->GetSpecialDrop());
}

TEST_F(ProgressTest, TheSaveIsPerAccountAndFallsBackToTheBornPosition) {
  level->mapInfo->levelInfo.bornPosition = {1, 90, 2};
  ShootLocalDataManager* save = ShootLocalDataManager::Instance();
  EXPECT_EQ(save->GetHeroPosition(), velk::Vector3(1, 90, 2));
  save->SetHeroPosition(5, 180, 6);
  save->SetFinishEventList(8);
  // The same event finished twice is stored once.
  save->SetFinishEventList(8);
  EXPECT_EQ(save->GetFinishEventList(), (std::vector<int32_t>{8}));
  EXPECT_EQ(save->GetHeroPosition(), velk::Vector3(5, 180, 6));
  // The account is looked up at each call, so the same manager instance switches saves as soon as
  // the id changes.
  UPlayerPrefs::SetString("LastLoginUid", "other");
  EXPECT_EQ(save->GetHeroPosition(), velk::Vector3(1, 90, 2)) << "another account";
  // Two numbers where a position needs three. The key is spelled out in full because another
  // account is current at this point.
  UPlayerPrefs::SetString("u7SHOOT_POSITION", "4,5");
  UPlayerPrefs::SetString("LastLoginUid", "u7");
  EXPECT_EQ(save->GetHeroPosition(), velk::Vector3(1, 90, 2)) << "a damaged list is not read";
  save->ClearAllData();
  EXPECT_TRUE(save->GetFinishEventList().empty());
}

TEST_F(ProgressTest, NoticesReachTheScriptsInTheirShapes) {
  // Drops whatever the set-up has already sent, so that the comparison below covers these five
  // calls only.
  ClearEvents();
  MapEventShow::NotifyGameFail(3, 0.0f);
  MapEventShow::AddBullet(1.5f);
  MapEventShow::HpChange(7, 2, 40, 100, 2.2f, 1.0f, 5, true);
  MapEventShow::WeaponBulletChange(false);
  MapEventShow::UpdateKillCount(3);
  // The text shows the number types the scripts receive: 9.0 and 3.0 arrive as floats, 7 and 40 as
  // integers. The 2.2f prints as 2.2000000476837 because it is widened to double.
  EXPECT_EQ(Events(), (std::vector<std::string>{"10001 9.0 3.0 0.0", "10001 5.0 1.5",
                                                "10001 6 7 2 40 100 2.2000000476837 1.0 5 true",
                                                "10001 2 false", "10001 22 3"}));
}

}  // namespace
}  // namespace shooting_test
