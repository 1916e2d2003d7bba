/*
 * Moves a carousel by position, by touch and by timed scroll, then reads the result from its
 * scroller and from a Lua table. MakeCarousel puts a Scroller and a ScaleScrollView on one object,
 * wakes it and binds five items through a script whose cells append each selected number to the
 * global table selected. That table and the runtime live for one test. The easing curves are
 * checked as plain functions without a fixture, and the optimized list is built by hand in its own
 * test, where a counter shows which scrolls call back.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "../kit_fixture.h"
#include "engine/base/error.h"
#include "engine/base/log.h"
#include "engine/lua/lua_runtime.h"
#include "engine/lua/lua_value.h"
#include "engine/ui/image.h"
#include "ui/kit/lists/carousel_easing.h"
#include "ui/kit/lists/carousel_scroll_view.h"
#include "ui/kit/lists/carousel_scroller.h"
#include "ui/kit/lists/u_optimized_scroll.h"

namespace velk::test {
namespace {

using Velk::UI::Ease;
using Velk::UI::Easing;
using Velk::UI::MovementType;
using Velk::UI::ScaleScrollView;
using Velk::UI::Scroller;

/// A horizontal scroller of 5 items over a 500 wide viewport, driving a carousel.
class Carousels : public KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    _lua = LuaRuntime::Create();
    _lua->Execute("selected = {}", "setup");
  }
  void TearDown() override {
    // The runtime goes first, while the carousel its script was bound to still exists.
    _lua->Close();
    KitTest::TearDown();
  }
  // The parts are wired while the object is inactive, and the cell template stays inactive as it
  // is a pattern to copy from. Items are bound after waking, and one frame then lets the carousel
  // settle.
  ScaleScrollView* MakeCarousel(MovementType movement) {
    SceneObject* object = Box("carousel", {500.0f, 200.0f}, {250.0f, 100.0f});
    object->AddComponent<Image>();
    _scroller = object->AddComponent<Scroller>();
    _scroller->viewport = static_cast<RectTransform*>(object->GetTransform());
    _scroller->scrollDirection = Velk::UI::ScrollDirection::Horizontal;
    _scroller->movementType = movement;
    RectTransform* cell = MakeRect("cell", object->GetTransform(), {100.0f, 100.0f});
    cell->GetSceneObject()->AddComponent<Velk::UI::Cell>();
    cell->GetSceneObject()->SetActive(false);
    auto* view = object->AddComponent<ScaleScrollView>();
    view->scroller = _scroller;
    view->cellContainer = object->GetTransform();
    object->SetActive(true);
    LuaValueList made = _lua->Execute(R"(
      return function(view, cell)
        view:InitWithData(5, function(trans)
          return { SelectCell = function(self, value) table.insert(selected, value) end }
        end, cell)
      end)",
                                      "fill");
    const LuaValue args[] = {LuaValue(Ref<Object>(view)),
                             LuaValue(Ref<Object>(cell->GetSceneObject()))};
    // The chunk returns a function, so the view and the template reach the script as arguments and
    // not as globals.
    made.front().AsFunction().CallList(args);
    Frame();
    return view;
  }

  Ref<LuaRuntime> _lua;
  Scroller* _scroller = nullptr;
};

TEST_F(Carousels, AnUnrestrictedScrollerTakesTheShortWayRoundTheEnd) {
  MakeCarousel(MovementType::Unrestricted);
  _scroller->SetPosition(4.0f);
  ScaleScrollView* view = _scroller->GetSceneObject()->GetComponent<ScaleScrollView>();
  // From 4 to item 0 of 5 is one step forward or four back. The position runs on to 5, which
  // stands for item 0, and is not wrapped to 0.
  view->SetPos(0.0f);
  Frame(10);
  EXPECT_NEAR(_scroller->GetPosition(), 5.0f, 1e-4f) << "+1 around the end, not -4";
  EXPECT_FLOAT_EQ(Scroller::CircularPosition(-0.5f, 5), 4.5f);
}

TEST_F(Carousels, AnElasticDragPastTheEndGivesWayAndSpringsBack) {
  MakeCarousel(MovementType::Elastic);
  _scroller->SetPosition(4.0f);
  // With snapping off, the return to 4 after the release is the work of the elastic edge alone.
  _scroller->SetSnapEnabled(false);
  Touch(TouchPhase::Began, {400.0f, 100.0f});
  Touch(TouchPhase::Moved, {380.0f, 100.0f});
  // From here 150 units to the left is 0.3 items past the last one.
  Touch(TouchPhase::Moved, {400.0f - 150.0f - 30.0f, 100.0f});
  EXPECT_GT(_scroller->GetPosition(), 4.0f);
  EXPECT_LT(_scroller->GetPosition(), 4.3f);
  Touch(TouchPhase::Ended, {400.0f - 150.0f - 30.0f, 100.0f});
  Frame(60);
  EXPECT_NEAR(_scroller->GetPosition(), 4.0f, 1e-3f);
  // The expected value works out as 0.3 * 0.55 = 0.165, then 1 - 1 / 1.165, about 0.142: less than
  // half of the 0.3 pulled.
  EXPECT_NEAR(Scroller::RubberDelta(0.3f, 1.0f), 1.0f - 1.0f / 1.165f, 1e-5f);
}

TEST_F(Carousels, TheCentreCellIsSelectedOnEveryUpdateAndJumpsAreChecked) {
  MakeCarousel(MovementType::Clamped);
  _scroller->SetPosition(2.0f);
  // The same position is set again on purpose: selection is reported per update, not per change.
  _scroller->SetPosition(2.0f);
  const LuaTable selected = _lua->Find("selected").AsTable();
  const int64_t calls = selected.Length();
  // Lua counts from 1, so at least two entries are needed before reading calls - 1.
  ASSERT_GE(calls, 2);
  EXPECT_EQ(selected.Get(calls - 1).AsInteger(), 3) << "item 2 shows the number 3";
  EXPECT_EQ(selected.Get(calls).AsInteger(), 3) << "again on the next update";
  EXPECT_THROW(_scroller->JumpTo(5), IndexError);
}

TEST_F(Carousels, ATemplateWithoutACellIsReportedOnceAndShowsNothing) {
  SceneObject* object = Box("carousel", {500.0f, 200.0f}, {250.0f, 100.0f});
  RectTransform* plain = MakeRect("plain cell", object->GetTransform(), {100.0f, 100.0f});
  plain->GetSceneObject()->SetActive(false);
  auto* view = object->AddComponent<ScaleScrollView>();
  view->cellContainer = object->GetTransform();
  object->SetActive(true);
  // Capturing from before the binding counts a report from there as well as from the two updates,
  // and the total must be one.
  LogCapture log;
  view->InitWithData(5, {}, plain->GetSceneObject());
  view->UpdatePosition(1.0f);
  view->UpdatePosition(2.0f);
  EXPECT_TRUE(log.Contains("has no Cell", LogLevel::Error));
  EXPECT_EQ(log.Count(LogLevel::Error), 1u);
  EXPECT_TRUE(view->Pool().empty());
}

TEST(CarouselEasing, EveryEaseRunsFromZeroToOneAndOthersAreLinear) {
  for (int ease = 0; ease <= 30; ++ease) {
    const auto f = Easing::Get(Ease(ease));
    EXPECT_NEAR(f(0.0f), 0.0f, 1e-3f) << ease;
    EXPECT_NEAR(f(1.0f), 1.0f, 1e-3f) << ease;
  }
  // The known eases end at 30; numbers on either side of the range return their input unchanged.
  EXPECT_FLOAT_EQ(Easing::Get(Ease(31))(0.3f), 0.3f);
  EXPECT_FLOAT_EQ(Easing::Get(Ease(-1))(0.7f), 0.7f);
  // 0.2 lies on the first arc of the bounce, which ends at 4/11: 121 * 0.04 / 16 = 0.3025.
  EXPECT_NEAR(Easing::Get(Ease::OutBounce)(0.2f), 121.0f * 0.04f / 16.0f, 1e-6f);
}

class OptimizedLists : public KitTest {};

TEST_F(OptimizedLists, ScrollsToAClampedItemAndShortListsDoNothing) {
  SceneObject* object = Box("list", {200.0f, 100.0f}, {100.0f, 50.0f});
  auto* list = object->AddComponent<Velk::UI::UOptimizedScroll>();
  RectTransform* view = static_cast<RectTransform*>(object->GetTransform());
  list->SetContent(MakeRect("content", view, {200.0f, 0.0f}));
  list->SetViewport(view);
  RectTransform* item = MakeRect("item", view, {200.0f, 30.0f});
  item->GetSceneObject()->SetActive(false);
  list->SetItemTemplate(item);
  list->SetVertical(true);
  list->SetHorizontal(false);
  object->SetActive(true);
  list->InitWithData(1, {});
  int done = 0;
  const auto onDone = [&done] { return Delegate<void()>::Closure(nullptr, [&done] { ++done; }); };
  list->ScrollToIndex(0, 0.0f, 0.0f, 0.0f, onDone());
  EXPECT_EQ(done, 0) << "one item has nowhere to go";

  list->RefreshData(50);
  // The index is clamped to 0, and with no duration the callback has run by the time the call
  // returns.
  list->ScrollToIndex(-5, 0.0f, 0.0f, 0.0f, onDone());
  EXPECT_EQ(done, 1);
  list->ScrollToIndex(500, 0.3f, 0.0f, 0.0f, onDone());
  EXPECT_EQ(list->TargetIndex(), 49);
  list->ScrollToIndex(10, 0.3f, 0.0f, 0.0f, onDone());
  EXPECT_EQ(list->TargetIndex(), 49) << "the glide under way keeps going, to its own target";
  // Fifteen frames are 0.5 s, enough for the glide of 0.3 s. The count stops at 2 because the
  // request for item 10 was dropped together with its callback.
  Frame(15);
  EXPECT_EQ(list->TargetIndex(), -1);
  EXPECT_EQ(done, 2);
  EXPECT_NE(list->GetViewHolderIfVisible(49), nullptr);
}

}  // namespace
}  // namespace velk::test
