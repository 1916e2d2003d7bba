/*
 * Feeds hand-made pointer lists, and in one test mouse wheel input, to an EventSystem and checks
 * which objects hear which events, in what order. Pointers stands for one frame of input: it has
 * the system process the list, then moves the clock on. Recorder components append what they
 * receive to the fixture's one journal, and Take returns that journal and empties it, so each
 * comparison covers the events since the last one. Other tests watch Button listeners, trigger
 * entries or raycast hits instead.
 */
#include "engine/ui/event_system.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/event_trigger.h"
#include "engine/ui/graphic.h"
#include "ui_fixture.h"

namespace velk::test {
namespace {

/// Writes the events it receives into a shared journal, prefixed with its object's name.
class Recorder : public UIBehaviour,
                 public PointerEnterHandler,
                 public PointerExitHandler,
                 public PointerDownHandler,
                 public PointerUpHandler,
                 public PointerClickHandler,
                 public BeginDragHandler,
                 public DragHandler,
                 public EndDragHandler,
                 public DropHandler,
                 public ScrollHandler {
 public:
  // The journal is borrowed and must outlive the component. Sharing one vector is what makes the
  // order of events between different objects visible.
  explicit Recorder(std::vector<std::string>* journal) : _journal(journal) {}
  void OnPointerEnter(PointerEventData&) override { Note("enter"); }
  void OnPointerExit(PointerEventData&) override { Note("exit"); }
  void OnPointerDown(PointerEventData&) override { Note("down"); }
  void OnPointerUp(PointerEventData&) override { Note("up"); }
  void OnPointerClick(PointerEventData& data) override {
    Note("click" + std::to_string(data.clickCount));
  }
  void OnBeginDrag(PointerEventData&) override { Note("begin"); }
  void OnDrag(PointerEventData&) override { Note("drag"); }
  void OnEndDrag(PointerEventData&) override { Note("end"); }
  void OnDrop(PointerEventData&) override { Note("drop"); }
  // The cast drops any fraction, so a delta of -1 reads "scroll -1" but 0.5 would read "scroll 0".
  void OnScroll(PointerEventData& data) override {
    Note("scroll " + std::to_string(int(data.scrollDelta.y)));
  }

 private:
  void Note(const std::string& what) { _journal->push_back(GetName() + ":" + what); }
  std::vector<std::string>* _journal;
};

class Events : public UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    SceneObject* host = SceneObject::Create("events");
    _events = host->AddComponent<EventSystem>();
  }
  /// A 100 x 100 target centred at `centre`, under `parent`.
  Recorder* Target(const std::string& name, Vector2 centre, Transform* parent = nullptr) {
    RectTransform* rect = MakeRect(name, parent, {100.0f, 100.0f});
    rect->SetPosition({centre.x, centre.y, 0.0f});
    // Rays hit the Graphic, and the Recorder on the same object then hears the events.
    rect->GetSceneObject()->AddComponent<Graphic>();
    return rect->GetSceneObject()->AddComponent<Recorder>(&_journal);
  }
  // Every pointer that is down must be listed in each call, since a finger left out counts as
  // lifted. The 0.05 second step puts two presses with a release between them 0.1 seconds apart.
  void Pointers(std::vector<PointerInput> inputs) {
    _events->ProcessPointers(inputs);
    _clock.Advance(0.05);
  }
  std::vector<std::string> Take() { return std::exchange(_journal, {}); }

  EventSystem* _events = nullptr;
  std::vector<std::string> _journal;
};

TEST_F(Events, ATapClicksTheFrontMostTargetAndAQuickSecondCountsUp) {
  Target("back", {100, 100});
  Target("front", {120, 100});
  // The point x = 130 lies in both targets, 50 to 150 and 70 to 170. The one created later is in
  // front and takes the events alone.
  Pointers({{0, {130, 100}, true}});
  Pointers({{0, {131, 100}, false}});
  EXPECT_EQ(Take(), (std::vector<std::string>{"front:enter", "front:down", "front:up",
                                              "front:click1", "front:exit"}));
  // A finger's record goes when it lifts, so this quick second tap is click 1 again.
  Pointers({{0, {130, 100}, true}});
  Pointers({});  // the finger is gone from the list: it was lifted
  EXPECT_EQ(Take(), (std::vector<std::string>{"front:enter", "front:down", "front:up",
                                              "front:click1", "front:exit"}));
  // The mouse keeps its record, so a second press within the double-click time counts up.
  Pointers({{-1, {130, 100}, true}});
  Pointers({{-1, {130, 100}, false}});
  Pointers({{-1, {130, 100}, true}});
  Pointers({{-1, {130, 100}, false}});
  const auto journal = Take();
  // Stops the test before back() is called on an empty vector, which would be undefined.
  ASSERT_FALSE(journal.empty());
  EXPECT_EQ(journal.back(), "front:click2");
}

TEST_F(Events, TriggerEntriesCallTheirListenersBesideTheObjectsOwnHandlers) {
  Target("button", {100, 100});
  auto* trigger = SceneObject::Find("button")->AddComponent<EventTrigger>();
  std::vector<std::string> heard;
  auto listen = [&](EventTriggerType type, std::string name) {
    // The name is captured by value because the parameter is gone when the listener runs; `heard`
    // outlives the input calls below, so a reference will do.
    trigger->AddEntry(type).AddListener(
        Delegate<void(BaseEventData*)>::Closure(nullptr, [&heard, name](BaseEventData* data) {
          heard.push_back(data ? name : name + " without data");
        }));
  };
  listen(EventTriggerType::PointerClick, "first click");
  listen(EventTriggerType::PointerDown, "down");
  // A second entry of the same type stays separate, giving three entries in all. The press is
  // heard first although it was added second, and the two click entries then follow in the order
  // they were added.
  listen(EventTriggerType::PointerClick, "second click");
  Pointers({{0, {100, 100}, true}});
  Pointers({{0, {100, 100}, false}});
  EXPECT_EQ(heard, (std::vector<std::string>{"down", "first click", "second click"}));
  EXPECT_EQ(Take(), (std::vector<std::string>{"button:enter", "button:down", "button:up",
                                              "button:click1", "button:exit"}));
  EXPECT_EQ(trigger->EntryCount(), 3);
}

TEST_F(Events, DragsStartPastTheThresholdAndAreNoClick) {
  Target("source", {100, 100});
  Target("target", {300, 100});
  Pointers({{0, {100, 100}, true}});
  Pointers({{0, {105, 100}, true}});  // within the 10 pixel threshold
  EXPECT_EQ(Take(), (std::vector<std::string>{"source:enter", "source:down"}));
  // Now 20 pixels from the press, so the drag begins and its first move is reported in the same
  // call. The pointer is still inside the source, which ends at x = 150.
  Pointers({{0, {120, 100}, true}});
  // The drag stays with the source while enter and exit follow the pointer. On release the source
  // gets the up and the end, the target gets the drop between them, and no click is sent.
  Pointers({{0, {300, 100}, true}});
  Pointers({{0, {300, 100}, false}});
  EXPECT_EQ(Take(), (std::vector<std::string>{"source:begin", "source:drag", "source:exit",
                                              "target:enter", "source:drag", "source:up",
                                              "target:drop", "source:end", "target:exit"}));
}

TEST_F(Events, FingersAreTrackedApart) {
  std::vector<std::string> clicks;
  Ref<Object> owner = MakeRef<Object>();
  Button* buttons[2];
  for (int i = 0; i < 2; ++i) {
    RectTransform* rect = MakeRect("button" + std::to_string(i), nullptr, {100.0f, 100.0f});
    // The buttons span 50 to 150 and 250 to 350, so the later move to x = 500 is clear of both.
    rect->SetPosition({100.0f + 200.0f * float(i), 100.0f, 0.0f});
    rect->GetSceneObject()->AddComponent<Graphic>();
    buttons[i] = rect->GetSceneObject()->AddComponent<Button>();
    buttons[i]->AddClickListener(Delegate<void()>::Closure(
        owner.Get(), [&clicks, i] { clicks.push_back("button" + std::to_string(i)); }));
  }
  // Two fingers press together; the first lifts, then the second moves off its button.
  Pointers({{0, {100, 100}, true}, {1, {300, 100}, true}});
  EXPECT_TRUE(buttons[0]->IsPressed());
  EXPECT_TRUE(buttons[1]->IsPressed());
  // Finger 0 is missing from the list and so lifts over its button, which clicks while finger 1
  // keeps the other one pressed.
  Pointers({{1, {300, 100}, true}});
  EXPECT_EQ(clicks, (std::vector<std::string>{"button0"}));
  EXPECT_FALSE(buttons[0]->IsPressed());
  EXPECT_TRUE(buttons[1]->IsPressed());
  Pointers({{1, {500, 100}, true}});
  Pointers({{1, {500, 100}, false}});
  EXPECT_EQ(clicks, (std::vector<std::string>{"button0"}));
  EXPECT_FALSE(buttons[1]->IsPressed());
  // Once the finger has lifted, its id has no data to look up.
  EXPECT_EQ(_events->GetPointerData(1), nullptr);
}

// The wheel over a graphic scrolls the nearest scroll handler at or above it and pinches nothing;
// over no graphic it pinches, and with the event system disabled it pinches everywhere.
TEST_F(Events, TheWheelScrollsTheInterfaceUnderTheMouseAndPinchesElsewhere) {
  Input::Reset();
  Recorder* list = Target("list", {100, 100});
  // The row can be hit but has no handler of its own, so the scroll has to climb to its parent.
  MakeRect("row", list->GetTransform(), {50.0f, 50.0f})->GetSceneObject()->AddComponent<Graphic>();
  // The fingers that this frame's notch put down.
  auto wheel = [this](Vector2 at) {
    Input::InjectMouseMove(at);
    Input::InjectScroll(-1);
    // The injected move and notch are taken up here, before the frame in which the event system
    // looks at them. The touches are counted last, when the notch has become either a scroll or a
    // two-finger pinch.
    Input::BeginFrame();
    Frame();
    return Input::TouchCount();
  };
  EXPECT_EQ(wheel({100, 100}), 0);
  EXPECT_EQ(Take(), (std::vector<std::string>{"list:scroll -1"}));
  EXPECT_EQ(wheel({400, 400}), 2);
  EXPECT_EQ(Take(), (std::vector<std::string>{}));

  // Clears the two fingers of the last pinch, so the next count can only come from the new notch.
  Input::Reset();
  _events->SetEnabled(false);
  EXPECT_EQ(wheel({100, 100}), 2);
  EXPECT_EQ(Take(), (std::vector<std::string>{}));
  // The input state is static and would otherwise carry over into later tests.
  Input::Reset();
}

TEST_F(Events, BlockedGroupsAndDisabledTargetsLetRaysThrough) {
  Recorder* back = Target("back", {100, 100});
  Recorder* front = Target("front", {100, 100});
  front->GetComponent<Graphic>()->SetRaycastTarget(false);
  auto hits = _events->RaycastAll({100, 100});
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].object.Get(), back->GetSceneObject());
  // Restored so that the group alone accounts for the second result.
  front->GetComponent<Graphic>()->SetRaycastTarget(true);
  front->GetSceneObject()->AddComponent<CanvasGroup>()->SetBlocksRaycasts(false);
  hits = _events->RaycastAll({100, 100});
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].object.Get(), back->GetSceneObject());
}

/// A click handler that raises, as a script's handler with a fault does.
class RaisingClick : public UIBehaviour, public PointerClickHandler {
 public:
  void OnPointerClick(PointerEventData&) override {
    // Counted before the throw, so that a call that fails still shows.
    ++clicks;
    throw std::runtime_error("the handler failed");
  }
  int clicks = 0;
};

TEST_F(Events, AListenerThatRaisesNeitherStopsTheOthersNorClicksAgain) {
  RectTransform* rect = MakeRect("button", nullptr, {100.0f, 100.0f});
  rect->GetSceneObject()->AddComponent<Graphic>();
  auto* button = rect->GetSceneObject()->AddComponent<Button>();
  std::vector<std::string> heard;
  button->AddClickListener(Delegate<void()>::Closure(nullptr, [&heard] {
    heard.push_back("first");
    throw std::runtime_error("the first listener failed");
  }));
  button->AddClickListener(
      Delegate<void()>::Closure(nullptr, [&heard] { heard.push_back("second"); }));
  // Must exist before the click, since the error is logged during it.
  LogCapture log;
  // The mouse keeps its record from frame to frame, where a second click would show.
  Pointers({{-1, {0, 0}, true}});
  Pointers({{-1, {0, 0}, false}});
  // A further frame with the button up would click again if the failed listener had left the press
  // unfinished.
  Pointers({{-1, {0, 0}, false}});
  EXPECT_EQ(heard, (std::vector<std::string>{"first", "second"}));
  EXPECT_TRUE(log.Contains("the first listener failed", LogLevel::Error));

  // A handler that raises out of the dispatch still ends the press.
  RectTransform* other = MakeRect("raising target", nullptr, {100.0f, 100.0f});
  other->SetPosition({300.0f, 0.0f, 0.0f});
  other->GetSceneObject()->AddComponent<Graphic>();
  auto* handler = other->GetSceneObject()->AddComponent<RaisingClick>();
  Pointers({{-1, {300, 0}, true}});
  // Unlike a button listener's exception, which is logged, one from a handler comes out through
  // ProcessPointers. It also skips the clock step in Pointers. The two released frames that follow
  // must not repeat the click.
  EXPECT_THROW(Pointers({{-1, {300, 0}, false}}), std::runtime_error);
  Pointers({{-1, {300, 0}, false}});
  Pointers({{-1, {300, 0}, false}});
  EXPECT_EQ(handler->clicks, 1);
}

}  // namespace
}  // namespace velk::test
