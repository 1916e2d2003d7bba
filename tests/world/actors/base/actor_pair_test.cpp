/*
 * Checks how a logic actor and the render actor bound to it work together. SetLogicActor puts the
 * render actor's handlers on the logic actor, and messages, state changes and enabling or
 * disabling then travel through them. While the render actor has no target, messages are cached
 * until a Tick with a target replays them, whereas state changes are caught up once when the
 * target arrives. The noting render actor journals what reaches its hooks, so the tests can
 * compare exact sequences, including hooks that change the pair while it is being notified.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/object.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "world/actors/base/l_actor.h"
#include "world/actors/base/r_actor.h"

namespace {

/// A render kind that notes what reaches its hooks.
class NotingRActor : public RActor {
 public:
  void OnReceiveMsg(int message, const ActorMsgParams& ps) override {
    journal.push_back("msg" + std::to_string(message));
    // Dropping the target from inside the hook lets a test interrupt a replay halfway through.
    if (message == dropTargetOn) SetTarget(nullptr);
  }
  void ProcessStateChange(int state) override {
    journal.push_back("state" + std::to_string(state));
  }
  void WorldTransformPositionChange(velk::Vector3 value) override { journal.push_back("pos"); }
  void OnResLoaded() override { journal.push_back("loaded"); }
  std::vector<std::string> journal;
  // The default of -1 matches none of the messages the tests send, so the target stays.
  int dropTargetOn = -1;
};

/// A logic kind whose state hook chains one more change.
class ChainingLActor : public LActor {
 public:
  void OnStateChange() override {
    // The nested change runs this hook again with state 2, which fails the test and ends the
    // chain.
    if (curState == 1) ChangeState(2);
  }
};

class ActorPairTest : public ::testing::Test {
 protected:
  void SetUp() override {
    logic = velk::MakeRef<ChainingLActor>();
    // The id is set before the render actor binds, because binding is when the render actor takes
    // it over.
    logic->SetID(11);
    logic->Start();
    render = velk::MakeRef<NotingRActor>();
    render->SetLogicActor(logic.Get());
    render->Start();
  }
  void TearDown() override {
    velk::SceneManager::Reset();
    velk::ObjectHeap::FlushFrameEnd();
  }
  velk::Transform* NewTarget() { return velk::SceneObject::Create("Model")->GetTransform(); }

  velk::Ref<ChainingLActor> logic;
  velk::Ref<NotingRActor> render;
};

TEST_F(ActorPairTest, MessagesWaitForTheTargetAndReplayInOrder) {
  EXPECT_EQ(render->GetID(), 11);
  for (int message : {1, 2, 3})
    logic->SendMessage(message, {int64_t{message}});
  // A position set without a target is not cached, so no "pos" entry turns up later.
  logic->SetCurPosition({1, 0, 0}, false);
  EXPECT_TRUE(render->journal.empty());

  // Setting the target reports the load but replays nothing yet, as the cached messages wait for
  // the next Tick.
  render->SetTarget(NewTarget());
  logic->SendMessage(4, {});
  EXPECT_EQ(render->journal, (std::vector<std::string>{"loaded", "msg4"}))
      << "a message sent while ready goes ahead of the cached ones; the position was dropped";
  render->Tick(0.0f);
  EXPECT_EQ(render->journal, (std::vector<std::string>{"loaded", "msg4", "msg1", "msg2", "msg3"}));
}

TEST_F(ActorPairTest, ALongCacheReplaysInOrderAcrossTargets) {
  // More than the cache keeps before it sheds the replayed front, twice over.
  std::vector<std::string> sent;
  for (int message = 0; message < 50; ++message) {
    logic->SendMessage(message, {});
    sent.push_back("msg" + std::to_string(message));
  }
  // Messages 0 to 30 are delivered, 31 in all, and message 30 takes the target away, which leaves
  // 50 - 31 = 19 in the cache.
  render->dropTargetOn = 30;
  render->SetTarget(NewTarget());
  render->Tick(0.0f);
  EXPECT_EQ(render->CachedMessageCount(), 19u);
  // These ten queue up behind the 19 that are left, so the second replay must run from 31 to 59.
  for (int message = 50; message < 60; ++message) {
    logic->SendMessage(message, {});
    sent.push_back("msg" + std::to_string(message));
  }
  render->SetTarget(NewTarget());
  render->Tick(0.0f);
  EXPECT_EQ(render->CachedMessageCount(), 0u);
  // Each of the two targets adds a "loaded" entry, and these are removed so that the bare message
  // order can be compared.
  std::erase(render->journal, "loaded");
  EXPECT_EQ(render->journal, sent);
}

TEST_F(ActorPairTest, AHandlerThatTakesTheTargetAwayStopsTheReplay) {
  for (int message : {1, 2, 3})
    logic->SendMessage(message, {});
  render->dropTargetOn = 2;
  render->SetTarget(NewTarget());
  render->Tick(0.0f);
  // Message 2 counts as delivered although its handler dropped the target, so 3 alone is left and
  // 2 is not repeated.
  EXPECT_EQ(render->CachedMessageCount(), 1u);
  render->dropTargetOn = -1;
  render->SetTarget(NewTarget());
  render->Tick(0.0f);
  EXPECT_EQ(render->journal,
            (std::vector<std::string>{"loaded", "msg1", "msg2", "loaded", "msg3"}));
}

TEST_F(ActorPairTest, StatesAreNotifiedOnceInOrderAndCaughtUpOnArrival) {
  // Unlike messages, state changes are not queued: of 5 and 6, the target on arrival is told about
  // 6 alone.
  logic->ChangeState(5);
  logic->ChangeState(6);
  EXPECT_TRUE(render->journal.empty()) << "refused without a target";
  velk::Transform* target = NewTarget();
  render->SetTarget(target);
  // Setting the same target again has no effect, so "loaded" and "state6" appear once each.
  render->SetTarget(target);
  EXPECT_EQ(render->journal, (std::vector<std::string>{"loaded", "state6"}));

  render->journal.clear();
  // The logic actor's hook runs before the notice and moves on to state 2. The nested change
  // notifies first and the outer one after it, and both read 2.
  logic->ChangeState(1);
  // The render actor applies the logic actor's state at the time of each notice.
  EXPECT_EQ(render->journal, (std::vector<std::string>{"state2", "state2"}));
  // The actor is already in state 2, so no further notice is sent.
  logic->ChangeState(2);
  EXPECT_EQ(render->journal.size(), 2u);
}

TEST_F(ActorPairTest, DisablingTheLogicActorDisablesTheRenderActorWhichForgetsIt) {
  render->SetTarget(NewTarget());
  logic->ChangeState(5);
  // Disabling also resets the state to -1 and hides the target's object.
  logic->Disable();
  EXPECT_FALSE(render->GetIsEnable());
  EXPECT_EQ(render->GetLogicActor(), nullptr);
  EXPECT_EQ(logic->GetCurState(), -1);
  EXPECT_FALSE(render->GetTarget()->GetSceneObject()->GetActiveSelf());

  // The handlers were not cleared: enabling the logic actor shows the render actor again.
  logic->Enable();
  EXPECT_TRUE(render->GetIsEnable());
  EXPECT_TRUE(render->GetTarget()->GetSceneObject()->GetActiveSelf());
  EXPECT_EQ(logic->GetCurDir(), velk::Vector3(0, 0, 1));
}

TEST_F(ActorPairTest, ALogicActorAloneKeepsItsValues) {
  // No render actor is bound here, so every call has to work with empty handlers.
  auto alone = velk::MakeRef<LActor>(3);
  alone->SetCurPosition({1, 2, 3}, true);
  alone->SetCurDir({1, 0, 0}, false);
  alone->ChangeState(5);
  alone->ChangeState(5);
  EXPECT_EQ(alone->GetCurPosition(), velk::Vector3(1, 2, 3));
  EXPECT_EQ(alone->GetCurDir(), velk::Vector3(1, 0, 0));
  EXPECT_EQ(alone->GetCurState(), 5);
  EXPECT_FALSE(alone->OnTouchBegin());
  EXPECT_FALSE(alone->OnTouchDrag(0.1f));

  int runs = 0;
  alone->NextFrameDelegate = velk::Delegate<void()>::Closure(nullptr, [&] {
    ++runs;
    alone->NextFrameDelegate = velk::Delegate<void()>::Closure(nullptr, [&] { ++runs; });
  });
  alone->Tick(0.0f);
  // The first Tick leaves the delegate empty after running it, so this one finds nothing to run.
  alone->Tick(0.0f);
  EXPECT_EQ(runs, 1) << "a delegate set while the delegate runs is lost";
}

TEST_F(ActorPairTest, BindingALogicActorWithoutAnIdKeepsTheRenderId) {
  auto unset = velk::MakeRef<LActor>();
  render->SetLogicActor(unset.Get());
  EXPECT_EQ(render->GetID(), 11);
  EXPECT_TRUE(unset->MessageHandler);
  // This removes the handlers from the logic actor bound at the moment.
  render->ClearHandlers();
  EXPECT_FALSE(unset->MessageHandler);
  EXPECT_FALSE(unset->OnEnableHandler);
}

TEST_F(ActorPairTest, HandlersLeftOnAnEarlierLogicActorDieWithTheRenderActor) {
  auto other = velk::MakeRef<LActor>();
  // Binding to another logic actor leaves the handlers on the first one in place, so messages from
  // both land in the same cache.
  render->SetLogicActor(other.Get());
  logic->SendMessage(1, {});
  other->SendMessage(2, {});
  EXPECT_EQ(render->CachedMessageCount(), 2u) << "both logic actors reach the render actor";
  // The memory stays while the test holds it; the actor's life ends.
  const NotingRActor* ended = render.Get();
  render->Destroy();
  // The handlers depend on the render actor's life, so they test as empty once it is destroyed,
  // without ClearHandlers being called.
  EXPECT_FALSE(logic->MessageHandler);
  EXPECT_FALSE(logic->OnDisableHandler);
  logic->SendMessage(3, {});
  logic->Disable();
  // A handler that still ran would have cached message 3 and raised the count to 3.
  EXPECT_EQ(ended->CachedMessageCount(), 2u);
}

}  // namespace
