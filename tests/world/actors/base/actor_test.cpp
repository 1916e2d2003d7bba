/*
 * Checks how an Actor handles its id, the one action it plays and its own Destroy. ProbeActor
 * appends each hook it receives to a journal, and Wait builds delay actions that raise a counter,
 * so the cases read the order of hooks and the number of callbacks from plain values. Time passes
 * only through the seconds given to Tick.
 */
#include "world/actors/base/actor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/object.h"
#include "world/actors/base/game_action.h"

namespace {

/// Notes the lifecycle hooks it receives.
class ProbeActor : public Actor {
 public:
  ProbeActor() = default;
  explicit ProbeActor(int id) : Actor(id) {}
  void OnIdChanged() override { journal.push_back("id" + std::to_string(GetID())); }
  // The entry is made first, then the base does the real disabling; without that call the probe
  // would replace the behaviour it observes.
  void Disable() override {
    journal.push_back("disable");
    Actor::Disable();
  }
  std::vector<std::string> journal;
};

// The callback keeps the raw address of the counter, so the caller's variable must outlive the
// last moment the action can fire.
velk::Ref<GameAction::DelayAction> Wait(float seconds, int* fired) {
  auto action = velk::MakeRef<GameAction::DelayAction>();
  action->Delay = seconds;
  action->CallBack = velk::Delegate<void()>::Closure(nullptr, [fired] { ++*fired; });
  return action;
}

class ActorTest : public ::testing::Test {
 protected:
  void TearDown() override { velk::ObjectHeap::FlushFrameEnd(); }
};

TEST_F(ActorTest, IdSetterIgnoresUnsetAndRepeatedIds) {
  auto unset = velk::MakeRef<ProbeActor>(-1);
  EXPECT_EQ(unset->GetID(), -1);
  EXPECT_TRUE(unset->journal.empty());

  auto actor = velk::MakeRef<ProbeActor>();
  actor->SetID(7);
  // The second 7 is a repeat and -1 counts as unset, so the journal keeps a single entry.
  actor->SetID(7);
  actor->SetID(-1);
  EXPECT_EQ(actor->GetID(), 7);
  EXPECT_EQ(actor->journal, std::vector<std::string>{"id7"});
  EXPECT_EQ(actor->ToString(), "Actor7");
}

TEST_F(ActorTest, ReplacingAnUnfinishedActionCompletesItOnceAndAFinishedOneNotAtAll) {
  auto actor = velk::MakeRef<ProbeActor>();
  actor->Start();
  int firstFired = 0;
  int secondFired = 0;
  auto first = Wait(5.0f, &firstFired);
  auto second = Wait(0.5f, &secondFired);

  actor->PlayAction(first.Get(), 0.0f);
  actor->Pause();
  // One second of five has passed, so the action is still unfinished when it is replaced below.
  actor->Tick(1.0f);
  EXPECT_FLOAT_EQ(first->lastDeltaTime, 1.0f) << "pause does not stop the action";

  actor->PlayAction(first.Get(), 0.0f);
  EXPECT_EQ(firstFired, 0) << "the current action is only restarted";
  EXPECT_FLOAT_EQ(first->lastDeltaTime, 0.0f);

  actor->PlayAction(second.Get(), 0.0f);
  EXPECT_EQ(firstFired, 1);
  EXPECT_TRUE(first->isDone);
  EXPECT_FALSE(first->CallBack) << "destroyed: its callback is dropped";

  actor->Tick(1.0f);
  EXPECT_EQ(secondFired, 1);
  // The tick of 1.0 ran past the 0.5 wait, so that action had already fired. The first one can be
  // played again after its destruction, but without a callback only isDone shows its state.
  actor->PlayAction(first.Get(), 0.0f);
  EXPECT_EQ(secondFired, 1) << "a finished action fires nothing when replaced";

  EXPECT_FALSE(first->isDone);
  actor->PlayAction(nullptr, 0.0f);
  EXPECT_TRUE(first->isDone) << "giving none ends the current action as replacing it does";
  EXPECT_EQ(actor->GetCurAction(), nullptr);
  actor->Tick(1.0f);
}

TEST_F(ActorTest, StopEndsTheActionWithoutItsCallback) {
  auto actor = velk::MakeRef<ProbeActor>();
  int fired = 0;
  auto action = Wait(1.0f, &fired);
  actor->PlayAction(action.Get(), 0.0f);
  actor->StopCurAction();
  EXPECT_EQ(actor->GetCurAction(), action.Get());
  actor->PlayAction(nullptr, 0.0f);
  // Two seconds would outlast the wait of one, so a callback would show here if the stopped action
  // were still being run.
  actor->Tick(2.0f);
  EXPECT_EQ(fired, 0);
  EXPECT_EQ(actor->GetCurAction(), nullptr);
}

TEST_F(ActorTest, DestroyDisablesOnlyAnEnabledActorAndKeepsTheId) {
  auto enabled = velk::MakeRef<ProbeActor>();
  enabled->SetID(3);
  enabled->Start();
  auto disabled = velk::MakeRef<ProbeActor>();
  disabled->SetID(4);
  // Second owners that keep the actors readable after their Destroy.
  // NOLINTBEGIN(performance-unnecessary-copy-initialization)
  velk::Ref<ProbeActor> keepEnabled = enabled;
  velk::Ref<ProbeActor> keepDisabled = disabled;
  // NOLINTEND(performance-unnecessary-copy-initialization)
  enabled->Destroy();
  // This actor was not started, so its Destroy adds no entry to the journal.
  disabled->Destroy();
  EXPECT_EQ(keepEnabled.Raw()->journal, (std::vector<std::string>{"id3", "disable"}));
  EXPECT_EQ(keepDisabled.Raw()->journal, std::vector<std::string>{"id4"});
  EXPECT_TRUE(keepEnabled.Raw()->GetIsDestroyed());
  EXPECT_EQ(keepEnabled.Raw()->GetID(), 3);
  EXPECT_FALSE(keepEnabled) << "a destroyed actor tests as null";
}

}  // namespace
