/*
 * Tests how the shared event bus delivers messages while its listener lists change. Each Listener
 * appends its letter to a common log, so a string such as "ab" shows who ran and in what order.
 * Listeners can also add or remove others from inside their callback, which is where a loop over
 * the list could skip or repeat someone. The bus is a singleton, so it is disposed after each test
 * to keep registrations from leaking into the next.
 */
#include "core/events/event_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "engine/base/error.h"

namespace {

struct Listener : velk::Object {
  Listener(std::string* log, char name) : log(log), name(name) {}
  void OnMessage(IMessage*) {
    *log += name;
    // Adding comes before the self-removal, so the id never runs empty in between. The new
    // listener is registered under selfRemoveId, so that field must be set along with addOnCall.
    if (addOnCall) EventManager::Instance()->AddListener(selfRemoveId, addOnCall->Delegate());
    if (selfRemoveId >= 0) EventManager::Instance()->RemoveListener(selfRemoveId, Delegate());
    if (removeOnCall) EventManager::Instance()->RemoveListener(15, removeOnCall->Delegate());
  }
  // Builds a new delegate on each call. Removal and the duplicate rule therefore rely on delegates
  // comparing equal by target and method, not by identity.
  MessageListener Delegate() { return MessageListener(this, &Listener::OnMessage); }
  std::string* log;
  char name;
  int selfRemoveId = -1;
  Listener* addOnCall = nullptr;
  Listener* removeOnCall = nullptr;
};

struct EventManagerTest : ::testing::Test {
  void TearDown() override { EventManager::Instance()->Dispose(); }
  std::string log;
  velk::Ref<Listener> a = velk::MakeRef<Listener>(&log, 'a');
  velk::Ref<Listener> b = velk::MakeRef<Listener>(&log, 'b');
  velk::Ref<Listener> c = velk::MakeRef<Listener>(&log, 'c');
  EventManager& bus = *EventManager::Instance();
};

TEST_F(EventManagerTest, EndingTheBusDropsItsListenersAndTheNextIsFresh) {
  bus.AddListener(5, a->Delegate());
  EventManager* first = EventManager::Instance();
  first->Dispose();
  // TryInstance only looks, while Instance creates a new bus on demand. After Dispose the
  // fixture's bus reference must not be used.
  EXPECT_EQ(EventManager::TryInstance(), nullptr);
  EXPECT_NE(EventManager::Instance(), first);
  EXPECT_FALSE(EventManager::Instance()->HasEntry(5));
}

TEST_F(EventManagerTest, ListenersRunOnceEachInOrderOfAdding) {
  bus.AddListener(5, a->Delegate());
  bus.AddListener(5, a->Delegate());
  bus.AddListener(5, b->Delegate());
  bus.PostMessage(5);
  // Posting an id without listeners does nothing.
  bus.PostMessage(16);
  EXPECT_EQ(log, "ab");
}

TEST_F(EventManagerTest, AnEmptiedIdIsDropped) {
  bus.AddListener(EEventType::OnCameraLodChange, a->Delegate());
  bus.RemoveListener(EEventType::OnCameraLodChange, a->Delegate());
  EXPECT_FALSE(bus.HasEntry(2));
  bus.AddListener(2, b->Delegate());
  bus.PostMessage(2);
  EXPECT_EQ(log, "b");
}

TEST_F(EventManagerTest, ChangesDuringAPostNeitherSkipNorRepeat) {
  a->selfRemoveId = 15;
  bus.AddListener(15, a->Delegate());
  bus.AddListener(15, b->Delegate());
  bus.PostMessage(15);
  EXPECT_EQ(log, "ab");  // b right behind the removed a still runs
  bus.PostMessage(15);
  EXPECT_EQ(log, "abb");

  log.clear();
  b->selfRemoveId = 15;
  b->addOnCall = c.Get();
  // b adds c behind itself and then leaves, so c runs in the same post and is the only one left.
  bus.PostMessage(15);
  EXPECT_EQ(log, "bc");  // c was appended during the post and runs in it
  EXPECT_EQ(bus.ListenerCount(15), 1u);

  log.clear();
  c->removeOnCall = a.Get();
  bus.AddListener(15, a->Delegate());
  a->selfRemoveId = -1;
  bus.AddListener(15, b->Delegate());
  b->selfRemoveId = -1;
  b->addOnCall = nullptr;
  // The order is now c, a, b. c removes a before its turn, and b must still be reached.
  bus.PostMessage(15);
  EXPECT_EQ(log, "cb");  // a, removed further on by c, is not called
}

TEST_F(EventManagerTest, LongRunsOfAddsAndRemovalsKeepTheOrderAndTheDuplicateRule) {
  // Checked against a plain list after every step, across many closings-up of removed places.
  std::vector<velk::Ref<Listener>> listeners;
  for (char name = 'A'; name <= 'Z'; ++name)
    listeners.push_back(velk::MakeRef<Listener>(&log, name));
  std::string expected;
  // The fixed seed repeats the same steps on every run, so a reported step number can be
  // reproduced.
  std::mt19937 random(11);
  for (int step = 0; step < 3000; ++step) {
    Listener& listener = *listeners[random() % listeners.size()];
    const size_t at = expected.find(listener.name);
    // Three draws in five add, so the list stays partly filled. Adding a present letter or
    // removing an absent one must change nothing, hence the checks on at.
    if (random() % 5 < 3) {
      bus.AddListener(9, listener.Delegate());
      if (at == std::string::npos) expected += listener.name;
    } else {
      bus.RemoveListener(9, listener.Delegate());
      if (at != std::string::npos) expected.erase(at, 1);
    }
    ASSERT_EQ(bus.ListenerCount(9), expected.size());
    ASSERT_EQ(bus.HasEntry(9), !expected.empty());
    log.clear();
    bus.PostMessage(9);
    ASSERT_EQ(log, expected) << "step " << step;
  }
}

TEST_F(EventManagerTest, ADestroyedTargetIsSkippedAndAThrowReachesThePoster) {
  bus.AddListener(3, a->Delegate());
  bus.AddListener(3, b->Delegate());
  a->Destroy();
  bus.PostMessage(3);
  EXPECT_EQ(log, "b");
  bus.AddListener(
      4, MessageListener::Closure(nullptr, [](IMessage*) { throw velk::StateError("x"); }));
  bus.AddListener(4, c->Delegate());
  // The exception ends the post, so c, registered behind the thrower, adds nothing to the log.
  EXPECT_THROW(bus.PostMessage(4), velk::StateError);
  EXPECT_EQ(log, "b");
}

}  // namespace
