/*
 * Checks which items a loop list holds cells for while it is filled, refreshed, scrolled, reversed
 * and destroyed. Tests take a list from MakeList, may swap its column for a grid, and then bind
 * rows with Fill; the layout has to be settled before that, since filling works out the cells per
 * line. From there they compare the window, from GetItemTypeStart up to but not including
 * GetItemTypeEnd, with sums of row height and view height: 600 units hold ten rows of 60.
 * HorizontalLoops turns the same list on its side.
 */
#include <gtest/gtest.h>

#include "engine/base/log.h"
#include "loop_list_fixture.h"

namespace velk::test {
namespace {

using Velk::UI::ULoopScrollView;

class LoopPools : public LoopListTest {
 protected:
  /// The top of the cell of `index`, against the view's top edge.
  static float TopFromViewTop(const ULoopScrollView& list, int index) {
    // An item without a cell gives null here. The huge distance then fails the comparison with a
    // readable number instead of crashing the test.
    auto* cell = dynamic_cast<RectTransform*>(list.GetCellTransByIndex(index));
    if (!cell) return 1e9f;
    return cell->WorldCorners()[1].y - (kViewCentre.y + kViewSize.y / 2.0f);
  }
  /// The list's content as a grid of 100 by 60 cells, three a line unless the view decides.
  GridLayoutGroup* MakeGrid(ULoopScrollView* list, bool flexible) {
    SceneObject* content = list->GetContent()->GetSceneObject();
    // The column group is removed before the grid is added, so a single layout group arranges the
    // content.
    content->GetComponent<VerticalLayoutGroup>()->Destroy();
    auto* grid = content->AddComponent<GridLayoutGroup>();
    grid->SetCellSize({100.0f, kRow});
    if (!flexible) grid->SetConstraint(GridLayoutGroup::Constraint::FixedColumnCount, 3);
    return grid;
  }
};

TEST_F(LoopPools, AGridCompletesItsPartLineAndStopsAtTheLastItem) {
  ULoopScrollView* list = MakeList();
  MakeGrid(list, false);
  // Ten items at three a line make three full lines and one with a single cell, 240 of the 600
  // units. The list must stop there although the view has room.
  Fill(list, 10);
  EXPECT_EQ(list->GetContentConstraintCount(), 3);
  EXPECT_EQ(list->GetItemTypeEnd(), 10) << "four lines fill the view, the last holds one cell";
  EXPECT_EQ(list->CellCount(), 10);
  EXPECT_EQ(list->NewItemAtEnd(), 0.0f) << "nothing is left to add";
  EXPECT_EQ(list->CurrentLines(), 4);
}

TEST_F(LoopPools, AViewNarrowerThanACellStillHoldsOneCellALine) {
  ULoopScrollView* list = MakeList();
  GridLayoutGroup* grid = MakeGrid(list, true);
  // A 400 wide view divided by 500 wide cells gives no whole cell, so the count has to be held at
  // one. The list also writes its result into the grid, which turns from flexible to a fixed
  // column count.
  grid->SetCellSize({500.0f, kRow});
  Fill(list, 5);
  EXPECT_EQ(list->GetContentConstraintCount(), 1);
  EXPECT_EQ(grid->GetConstraint(), GridLayoutGroup::Constraint::FixedColumnCount);
  EXPECT_EQ(list->GetItemTypeEnd(), 5);
}

TEST_F(LoopPools, RefreshingRebindsInPlaceOrRefillsAViewThatWasNotFull) {
  ULoopScrollView* list = MakeList();
  // Three rows cover 180 of 600 units, so the next refresh finds the view partly empty.
  Fill(list, 3);
  Frame();
  EXPECT_EQ(list->GetItemTypeEnd(), 3);
  list->RefreshData(30, false);
  Frame();
  EXPECT_GE(list->GetItemTypeEnd(), 10) << "a view that was not full fills from the first item";
  ExpectConsistent(*list);

  list->RefreshData(5, false);
  Frame();
  EXPECT_EQ(list->GetItemTypeEnd(), 5) << "cells past the new count go idle";
  EXPECT_EQ(ShownCells(*list).size(), 5u);
  // CellCount includes the idle cells, which is why it stays at ten or more while five are shown.
  EXPECT_GE(list->CellCount(), 10) << "no cell is destroyed";

  list->RefreshData(0, true);
  EXPECT_TRUE(ShownCells(*list).empty());
}

TEST_F(LoopPools, RefreshingTheRowsOfABoundListKeepsItWhereItWasScrolled) {
  ULoopScrollView* list = MakeList();
  Fill(list, 10000);
  Frame();
  // Rows' data arrive while the list is flung, then after a jump far down: each arrival rebinds
  // the rows shown.
  Touch(TouchPhase::Began, {360.0f, 450.0f});
  // The finger moves up by 400 units in all, more than six rows, so the list leaves item 0 and
  // keeps gliding after the release. A refresh that refilled from the start would show up as index
  // 0.
  Touch(TouchPhase::Moved, {360.0f, 650.0f});
  Touch(TouchPhase::Moved, {360.0f, 850.0f});
  Touch(TouchPhase::Ended, {360.0f, 850.0f});
  for (int frame = 0; frame < 40; ++frame) {
    list->RefreshCells();
    Frame();
    ASSERT_GT(list->GetItemTypeStart(), 0) << "frame " << frame << " of the fling";
  }
  // In spite of the 0.4 passed, the list has to be at item 4999 by the next frame.
  list->SrollToCell(4999, {}, true, 0.4f, false);
  for (int frame = 0; frame < 30; ++frame) {
    list->RefreshCells();
    Frame();
    ASSERT_EQ(list->GetItemTypeStart(), 4999) << "frame " << frame << " after the jump";
  }
  // A view that grew downwards (a turned screen) and is refreshed before its cells fill it.
  auto* view = static_cast<RectTransform*>(list->GetTransform());
  view->SetSizeDelta({kViewSize.x, kViewSize.y + 4.0f * kRow});
  // Four rows make the view 840 tall. Moving its centre down by two rows, from 640 to 520, keeps
  // the top edge at 940, so item 4999 should stay first; 840 / 60 gives the 14 rows expected
  // below.
  view->SetAnchoredPosition(view->GetAnchoredPosition() - Vector2{0.0f, 2.0f * kRow});
  list->RefreshCells();
  // Checked before a frame as well, because the refresh itself must not move the start while the
  // new space is still empty.
  EXPECT_EQ(list->GetItemTypeStart(), 4999);
  Frame();
  EXPECT_EQ(list->GetItemTypeStart(), 4999);
  EXPECT_GE(list->GetItemTypeEnd() - list->GetItemTypeStart(), 14) << "the taller view is filled";
}

TEST_F(LoopPools, TheFooterFollowsTheLastItemAndAnEmptyListShowsItAtTheStart) {
  ULoopScrollView* list = MakeList();
  MakeGrid(list, false);
  RectTransform* footer = MakeRect("footer", list->GetContent(), {400.0f, 80.0f});
  // Without this the grid would lay the footer out as one of its cells.
  footer->GetSceneObject()->AddComponent<LayoutElement>()->SetIgnoreLayout(true);
  list->downGroup = footer;
  Fill(list, 0);
  EXPECT_TRUE(footer->GetSceneObject()->GetActiveSelf());
  EXPECT_FLOAT_EQ(footer->GetAnchoredPosition().y, 0.0f);
  EXPECT_EQ(list->CellCount(), 0);
  // Forty items at three a line take 14 lines, 840 units, so the last one is out of view after the
  // reset.
  list->RefreshData(40, true);
  EXPECT_FALSE(footer->GetSceneObject()->GetActiveSelf()) << "a reset hides it until the end";
}

TEST_F(LoopPools, AReversedListStartsFromItsEnd) {
  ULoopScrollView* list = MakeList();
  list->reverseDirection = true;
  Fill(list, 50);
  EXPECT_EQ(list->GetItemTypeEnd(), 50);
  EXPECT_LT(list->GetItemTypeStart(), 50);
}

TEST_F(LoopPools, CellsCallTheirDestroyFunctionOnlyWhileTheScriptsRun) {
  _lua->Execute("destroyed = 0", "count");
  const auto fill = [this](ULoopScrollView* list) {
    LuaValueList made = _lua->Execute(R"(
      return function(list)
        list:InitWithData(3, function(trans)
          return { OnCellDestory = function() destroyed = destroyed + 1 end }
        end, nil)
      end)",
                                      "fill");
    const LuaValue args[] = {LuaValue(Ref<Object>(list))};
    made.front().AsFunction().CallList(args);
  };
  ULoopScrollView* first = MakeList();
  fill(first);
  // Three bound cells, so three calls, made while the runtime is still open.
  first->GetSceneObject()->Destroy();
  EXPECT_EQ(_lua->Find("destroyed").AsInteger(), 3);

  ULoopScrollView* second = MakeList();
  fill(second);
  // TearDown closes the runtime again, so Close has to stand being called twice.
  _lua->Close();
  LogCapture log;
  second->GetSceneObject()->Destroy();
  EXPECT_EQ(log.Count(LogLevel::Error), 0u) << "no call into a runtime that has gone";
}

TEST_F(LoopPools, ATimedScrollArrivesOrEndsWithADragAndAReplacedOneGivesTheListBack) {
  ULoopScrollView* list = MakeList();
  Fill(list, 200);
  Frame();
  int finished = 0;
  const auto finish = [&] {
    return Delegate<void()>::Closure(nullptr, [&finished] { ++finished; });
  };
  list->SrollToCell(40, finish(), false, 0.5f, false);
  EXPECT_TRUE(list->IsScrollToIndexing());
  // Thirty frames are a full second, twice the time the scroll was given.
  Frame(30);
  EXPECT_FALSE(list->IsScrollToIndexing());
  EXPECT_EQ(finished, 1);
  EXPECT_NEAR(TopFromViewTop(*list, 40), 0.0f, ULoopScrollView::kArrivedDistance);

  list->SrollToCell(10, finish(), false, 0.5f, false);
  Frame(3);
  EXPECT_LT(list->GetItemTypeStart(), 40) << "towards earlier items";
  // The timed scroll is 0.1 s into its 0.5 s here. Even from item 10, the way to 100 is 90 * 60 =
  // 5400 units, 2.7 s at this speed, and the 120 frames below give it 4 s.
  list->SrollToCellBySpeed(100, 2000.0f);
  EXPECT_FALSE(list->IsScrollToIndexing()) << "the replaced timed scroll clears its flag";
  Frame(120);
  EXPECT_EQ(finished, 1) << "a replaced scroll does not call back";
  EXPECT_NEAR(TopFromViewTop(*list, 100), 0.0f, 0.01f);

  list->SrollToCell(150, finish(), false, 1.0f, false);
  Touch(TouchPhase::Began, {360.0f, 600.0f});
  Touch(TouchPhase::Moved, {360.0f, 640.0f});
  Frame();
  EXPECT_EQ(finished, 2) << "a drag ends the scroll and calls back";
  EXPECT_FALSE(list->IsScrollToIndexing());
  Touch(TouchPhase::Ended, {360.0f, 640.0f});

  LogCapture log;
  // Valid indices run to 199. The request is refused with an error and its callback is not run, so
  // the count stays at 2.
  list->SrollToCell(200, finish(), true, 0.0f, false);
  EXPECT_TRUE(log.Contains("invalid index 200", LogLevel::Error));
  EXPECT_EQ(finished, 2);
  list->SrollToCellBySpeed(199, 0.0f);
  EXPECT_EQ(list->GetItemTypeEnd(), 200) << "speed 0 jumps";
}

TEST_F(LoopPools, ScrollsEndWithTheirList) {
  ULoopScrollView* list = MakeList();
  Fill(list, 200);
  int finished = 0;
  // The callback has no owner that could end it, so it is the destroyed list that must take the
  // scroll with it.
  list->SrollToCell(100, Delegate<void()>::Closure(nullptr, [&finished] { ++finished; }), false,
                    2.0f, true);
  list->GetSceneObject()->Destroy();
  Frame(5);
  EXPECT_EQ(finished, 0);
}

}  // namespace
}  // namespace velk::test

namespace velk::test {
namespace {

using Velk::UI::ULoopScrollView;

class HorizontalLoops : public LoopListTest {
 protected:
  /// A horizontal list: cells of 100 in a row over the 400 wide view, a grid of `perLine` rows
  /// when above 1.
  ULoopScrollView* MakeRow(int perLine) {
    // MakeList returns a list that is awake but unfilled, so its direction, anchors and layout can
    // still be changed before Fill.
    ULoopScrollView* list = MakeList();
    list->LoopHorizontal = true;
    list->SetHorizontal(true);
    list->SetVertical(false);
    RectTransform* content = list->GetContent();
    content->SetAnchorMin({0.0f, 0.0f});
    content->SetAnchorMax({0.0f, 1.0f});
    content->SetPivot({0.0f, 0.5f});
    content->GetSceneObject()->GetComponent<VerticalLayoutGroup>()->Destroy();
    content->GetSceneObject()->GetComponent<ContentSizeFitter>()->Destroy();
    auto* grid = content->GetSceneObject()->AddComponent<GridLayoutGroup>();
    grid->SetCellSize({100.0f, kRow});
    // Lines are columns here: with three rows, items 0 to 2 stand below one another and item 3
    // starts the next column to the right.
    grid->SetStartAxis(GridLayoutGroup::Axis::Vertical);
    grid->SetConstraint(GridLayoutGroup::Constraint::FixedRowCount, perLine);
    auto* fitter = content->GetSceneObject()->AddComponent<ContentSizeFitter>();
    fitter->SetHorizontalFit(ContentSizeFitter::FitMode::PreferredSize);
    // The content was first handed over as a column; it is set again now that it is a grid.
    list->SetContent(content);
    return list;
  }
};

TEST_F(HorizontalLoops, AFarJumpOfAGridStopsOnALineBoundaryBeforeTheEnd) {
  ULoopScrollView* list = MakeRow(3);
  Fill(list, 1000);
  Frame();
  EXPECT_EQ(list->GetItemTypeStart(), 0);
  const int window = list->GetItemTypeEnd() - list->GetItemTypeStart();
  // Far past the last item: the window starts on a line boundary and the list springs back.
  list->GetContent()->SetAnchoredPosition(list->GetContent()->GetAnchoredPosition() +
                                          Vector2{-1.0e6f, 0.0f});
  // Called directly, so the window is seen before a frame can spring the list back. The shift is
  // worth 10000 columns, while 1000 items fill 334. For a window of 15 the start may be at most
  // 985 / 3 * 3 + 3 = 987, in whole numbers.
  list->UpdateBounds(true);
  EXPECT_EQ(list->GetItemTypeStart() % 3, 0);
  EXPECT_LE(list->GetItemTypeStart(), (1000 - window) / 3 * 3 + 3);
  Frame(60);
  EXPECT_EQ(list->GetItemTypeEnd(), 1000);
  for (const Shown& cell : ShownCells(*list))
    EXPECT_EQ(cell.label, "Row " + std::to_string(cell.index + 1));
}

}  // namespace
}  // namespace velk::test
