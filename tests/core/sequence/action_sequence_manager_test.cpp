/*
 * Checks a queue of callbacks that is worked off a few at a time on each Tick, grouped by category
 * and by uid. How many may run comes from a count source installed in SetUp, which reads gConfig,
 * so a test changes gConfig before it calls Started. The queued callbacks append letters to the
 * fixture's log, and the order of those letters is what the tests compare. TearDown ends the
 * manager, because the singleton outlives the fixture those callbacks point into.
 */
#include "core/sequence/action_sequence_manager.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "engine/base/log.h"

namespace {

ActionCountConfig gConfig;

struct ActionSequenceTest : ::testing::Test {
  void SetUp() override {
    // The lambda returns a copy, so a later change to gConfig shows only when the source is asked
    // again.
    ActionSequenceManager::SetCountConfigSource([] { return gConfig; });
    gConfig = {};
  }
  void TearDown() override {
    ActionSequenceManager::Instance()->End();
    ActionSequenceManager::SetCountConfigSource(nullptr);
  }
  ActionSequenceManager& Started() {
    ActionSequenceManager* manager = ActionSequenceManager::Instance();
    manager->Start();
    return *manager;
  }
  ActionSequenceManager::Action Append(char name) {
    return ActionSequenceManager::Action::Closure(nullptr, [this, name] { log += name; });
  }
  std::string log;
};

TEST_F(ActionSequenceTest, RunsTheCountPerFrameOldestFirst) {
  ActionSequenceManager& manager = Started();  // no table: 2 for every category
  for (char name : std::string("abcde"))
    manager.AppendAction(ActionSeqEnum::RCastle, 7, Append(name));
  manager.AppendAction(ActionSeqEnum::None, 1, Append('x'));
  manager.Tick(0);
  // 'x' was appended last but runs first: categories have their own order, and only callbacks
  // within a queue run oldest first.
  EXPECT_EQ(log, "xab");
  manager.Tick(0);
  EXPECT_EQ(log, "xabcd");
  manager.Tick(0);
  EXPECT_EQ(log, "xabcde");
  // A drained queue leaves no entry behind for its uid.
  EXPECT_EQ(manager.CreateSequence(ActionSeqEnum::RCastle, 99).count(7), 0u);
}

TEST_F(ActionSequenceTest, RemoveDropsOneUidAndLateAppendsWait) {
  ActionSequenceManager& manager = Started();
  manager.AppendAction(ActionSeqEnum::GFXPlayer, 1, Append('a'));
  manager.AppendAction(ActionSeqEnum::GFXPlayer, 1, Append('b'));
  manager.AppendAction(ActionSeqEnum::GFXPlayer, 1, Append('c'));
  manager.AppendAction(ActionSeqEnum::GFXPlayer, 2, Append('z'));
  manager.AppendAction(ActionSeqEnum::HUDComponent, 3,
                       ActionSequenceManager::Action::Closure(nullptr, [&] {
                         log += 'h';
                         manager.AppendAction(ActionSeqEnum::HUDComponent, 3, Append('H'));
                         manager.RemoveAction(ActionSeqEnum::GFXPlayer, 1);
                       }));
  manager.Tick(0);
  // The count of 2 applies to each uid, not to the whole category: uid 1 runs 'a' and 'b', and uid
  // 2 still gets its 'z' in the same pass.
  EXPECT_EQ(log, "abzh");  // 'H' was queued during the pass: it waits, though the count allows it
  manager.Tick(0);
  EXPECT_EQ(log, "abzhH");  // 'c' was removed with its uid
  manager.Tick(0);
  EXPECT_EQ(log, "abzhH");
}

TEST_F(ActionSequenceTest, CountsComeFromTheScriptsWhenTheyHaveATable) {
  gConfig.hasTable = true;
  {
    velk::LogCapture capture;
    ActionSequenceManager& manager = Started();  // a table without the function: no counts
    manager.AppendAction(ActionSeqEnum::RCastle, 1, Append('a'));
    manager.Tick(0);
    manager.Tick(0);
    EXPECT_EQ(log, "");
    EXPECT_TRUE(capture.Contains("_processCountOneceFrame can't find:RCastle"));
    // End also drops the waiting 'a'; otherwise the log below would begin with "aa".
    manager.End();
  }
  // The count is the category's own number. RCastle is 3, so three of its four callbacks run in
  // one tick.
  gConfig.getActionMaxCount = [](ActionSeqEnum category) { return int(category); };
  ActionSequenceManager& manager = Started();
  for (char name : std::string("abcd"))
    manager.AppendAction(ActionSeqEnum::RCastle, 1, Append(name));
  manager.AppendAction(ActionSeqEnum::None, 1, Append('n'));  // None gets no count from scripts
  velk::LogCapture capture;
  manager.Tick(0);
  EXPECT_EQ(log, "abc");
  EXPECT_TRUE(capture.Contains("can't find:None"));
}

TEST_F(ActionSequenceTest, AThrowingCallbackIsGoneAfterItsFrame) {
  ActionSequenceManager& manager = Started();
  int throws = 0;
  manager.AppendAction(ActionSeqEnum::RCastle, 1,
                       ActionSequenceManager::Action::Closure(nullptr, [&] {
                         ++throws;
                         throw std::runtime_error("broken");
                       }));
  manager.AppendAction(ActionSeqEnum::RCastle, 1, Append('a'));
  // The exception leaves Tick, yet its callback is not queued again and 'a' still runs exactly
  // once over the three ticks.
  EXPECT_THROW(manager.Tick(0), std::runtime_error);
  manager.Tick(0);
  manager.Tick(0);
  EXPECT_EQ(throws, 1);
  EXPECT_EQ(log, "a");
}

}  // namespace
