/*
 * Checks a scroll view that lays a few cells over a long run of data and moves them as the content
 * scrolls. MakeList builds the scroll rect, content and cell template, then starts the list
 * through a Lua function; other tests start it from C++ with InitWithData. Most checks rest on one
 * invariant: neighbouring cells carry consecutive data indices and stand one gap apart. Removal,
 * navigation and item tracking are tested on the same setup, and a parameterised test repeats the
 * jumps for both axes and both directions.
 */
#include <gtest/gtest.h>

#include "../kit_fixture.h"
#include "engine/base/error.h"
#include "engine/base/log.h"
#include "engine/lua/lua_runtime.h"
#include "engine/lua/lua_value.h"
#include "engine/ui/canvas_group.h"
#include "ui/kit/lists/u_scroll_view_reuse.h"
#include "ui/kit/u_scroll_rect.h"

namespace velk::test {
namespace {

using Velk::UI::UScrollRect;
using Velk::UI::UScrollViewReuse;

/// A vertical reuse list of 400 by 1000 over cells of 200 and gaps of 20 (five cells a view),
/// bound by a script that records what each cell was told.
class ReuseLists : public KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    // The runtime must exist before MakeList runs, and the global table must exist before the
    // first ChangeCell writes to it.
    _lua = LuaRuntime::Create();
    _lua->Execute("shown = {}", "setup");
  }
  void TearDown() override {
    _lua->Close();
    KitTest::TearDown();
  }

  UScrollViewReuse* MakeList(int count) {
    SceneObject* object = Box("list", {400.0f, 1000.0f}, {200.0f, 500.0f});
    auto* rect = static_cast<RectTransform*>(object->GetTransform());
    auto* scroll = object->AddComponent<UScrollRect>();
    RectTransform* content = MakeRect("content", rect, {0.0f, 0.0f});
    // The pivot at the top left makes positions inside the content run downward from 0 into
    // negative y, which the offset checks below rely on.
    content->SetPivot({0.0f, 1.0f});
    scroll->SetContent(content);
    // Without inertia the content stays where a test puts it.
    scroll->SetInertia(false);
    RectTransform* cell = MakeRect("cell", rect, {400.0f, 200.0f});
    cell->GetSceneObject()->AddComponent<UReuseCell>();
    cell->GetSceneObject()->AddComponent<CanvasGroup>();
    // The list is added and given its cell before the object is activated, so all its parts are in
    // place by then.
    auto* list = object->AddComponent<UScrollViewReuse>();
    list->cellObject = cell->GetSceneObject();
    object->SetActive(true);
    // The chunk returns a function, which is then called with the list and the count. For each
    // cell transform the script hands back a table whose ChangeCell appends the position it was
    // told to shown. The last argument is nil because the cell template is already set in
    // cellObject.
    LuaValueList made = _lua->Execute(R"(
      return function(list, count)
        list:InitWithData(count, function(trans)
          local cell = {}
          function cell.ChangeCell(self, position) table.insert(shown, position) end
          return cell
        end, nil)
      end)",
                                      "fill");
    const LuaValue args[] = {LuaValue(Ref<Object>(list)), LuaValue(count)};
    made.front().AsFunction().CallList(args);
    return list;
  }
  static int Visible(const UScrollViewReuse& list) {
    int visible = 0;
    for (UReuseCell* cell : list.Cells())
      visible += cell->GetSceneObject()->GetActiveSelf() ? 1 : 0;
    return visible;
  }

  Ref<LuaRuntime> _lua;
};

TEST_F(ReuseLists, CellsCoverTheViewAndThoseBeyondTheDataStayHidden) {
  UScrollViewReuse* list = MakeList(3);
  // There are enough cells for the whole view even with 3 items; the spare ones are kept inactive
  // instead of being left out.
  EXPECT_GE(list->CellCount(), 5);
  EXPECT_EQ(Visible(*list), 3);
  const std::vector<UReuseCell*> cells = list->Cells();
  EXPECT_EQ(cells[0]->dataIndex, 0);
  EXPECT_EQ(_lua->Find("shown").AsTable().Get(int64_t(1)).AsInteger(), 1)
      << "the script counts from 1";
  // y falls down the list: a first cell from 0 to -200 puts the next top at -220.
  EXPECT_FLOAT_EQ(cells[1]->GetTop(), cells[0]->GetBottom() - 20.0f);
}

TEST_F(ReuseLists, ScrollingMovesCellsFromOneEndToTheOtherInListOrder) {
  UScrollViewReuse* list = MakeList(50);
  Frame();
  auto* scroll = list->GetSceneObject()->GetComponent<UScrollRect>();
  // The jumps go both ways, 0.5 to 0.1 and then up to 0.9, so cells have to move from either end
  // to the other.
  for (const float position : {0.5f, 0.1f, 0.9f}) {
    scroll->SetVerticalNormalizedPosition(position);
    Frame(2);
    const std::vector<UReuseCell*> shown = list->Cells();
    // Cells repeat every 220, so a view of 1000 spans about 4.5 of them and touches at most 6 when
    // both ends are cut.
    EXPECT_LE(shown.size(), 6u) << "a view of 4.5 cells needs at most 6";
    for (size_t i = 1; i < shown.size(); ++i) {
      EXPECT_EQ(shown[i]->dataIndex, shown[i - 1]->dataIndex + 1);
      EXPECT_FLOAT_EQ(shown[i]->GetTop(), shown[i - 1]->GetBottom() - 20.0f);
    }
    // The cells cover the view: the content's offset lies within the cells' span.
    const float offset = scroll->GetContent()->GetAnchoredPosition().y;
    // At an offset of 500 the first cell must start at -500 or higher and the last must end at
    // -1500 or lower.
    EXPECT_LE(-shown.front()->GetTop(), offset + 0.01f) << position;
    EXPECT_GE(-shown.back()->GetBottom(), offset + 1000.0f - 0.01f) << position;
  }
}

TEST_F(ReuseLists, TheTrackedItemReportsLeavingAndEntering) {
  UScrollViewReuse* list = MakeList(20);
  std::vector<std::pair<bool, int>> seen;
  list->TrackChildWithData(2, Velk::UI::OnTrackChildChange::Closure(
                                  nullptr, [&seen](Transform*, bool enter, int32_t index) {
                                    seen.push_back({enter, index});
                                  }));
  list->RefreshData(20, false);
  // This has to be an assertion that stops the test: with fewer than two entries, size() - 2 would
  // wrap round to a huge index. Item 2 is tracked and index 1 is reported, and reports made before
  // the refresh do not matter.
  ASSERT_GE(seen.size(), 2u);
  EXPECT_EQ(seen[seen.size() - 2], std::make_pair(false, 1)) << "leave, with the new index";
  EXPECT_EQ(seen.back(), std::make_pair(true, 1));
}

TEST_F(ReuseLists, ASecondRemovalFinishesTheFirst) {
  UScrollViewReuse* list = MakeList(10);
  list->removeIndex(1);
  Frame();
  EXPECT_TRUE(list->IsRemoving());
  list->removeIndex(3);
  // Both items are gone from the count as soon as the second call returns, 10 - 2 = 8, while the
  // second removal may still be running.
  EXPECT_EQ(list->DataCount(), 8);
  Frame(10);
  EXPECT_FALSE(list->IsRemoving());
  const std::vector<UReuseCell*> cells = list->Cells();
  for (size_t i = 1; i < cells.size(); ++i) {
    EXPECT_EQ(cells[i]->dataIndex, cells[i - 1]->dataIndex + 1);
    EXPECT_FLOAT_EQ(cells[i]->GetTop(), cells[i - 1]->GetBottom() - 20.0f) << "cell " << i;
    // A cell left partly scaled by either removal would show up here.
    EXPECT_FLOAT_EQ(cells[i]->GetTransform()->GetLocalScale().x, 1.0f);
  }
}

TEST_F(ReuseLists, CellsWithoutExtentStopTheFillingWithAnError) {
  LogCapture log;
  SceneObject* object = Box("list", {400.0f, 1000.0f}, {200.0f, 500.0f});
  auto* scroll = object->AddComponent<UScrollRect>();
  scroll->SetContent(MakeRect("content", object->GetTransform(), {0.0f, 0.0f}));
  RectTransform* cell = MakeRect("cell", object->GetTransform(), {400.0f, 0.0f});
  cell->GetSceneObject()->AddComponent<UReuseCell>();
  auto* list = object->AddComponent<UScrollViewReuse>();
  // Cell height, default size and spacing are all 0, so each further cell would land on the first
  // and never cover the view.
  list->defaultCellSize = 0.0f;
  list->spacing = 0.0f;
  object->SetActive(true);
  list->InitWithData(10, {}, cell->GetSceneObject());
  EXPECT_EQ(list->CellCount(), 1);
  EXPECT_TRUE(log.Contains("pitch", LogLevel::Error));
}

TEST_F(ReuseLists, ACellOnAnObjectWithoutARectRefusesItsPlaceInsteadOfCrashing) {
  auto* cell = SceneObject::Create("plain")->AddComponent<UReuseCell>();
  EXPECT_THROW(cell->SetOffsetHorizontal(1.0f, 2.0f), NullReferenceError);
  EXPECT_THROW(cell->SetOffsetVertical(1.0f, 2.0f), NullReferenceError);
  EXPECT_THROW(cell->GetWidth(), NullReferenceError);
  EXPECT_THROW(cell->SetTop(3.0f), NullReferenceError);
  // The getter answers with null, whereas the calls above, which need the rect, throw.
  EXPECT_EQ(cell->GetRectTransform(), nullptr);
}

TEST_F(ReuseLists, NavigatingNearTheEndScrollsToTheEndAndShowsHiddenCellsAgain) {
  UScrollViewReuse* list = MakeList(20);
  list->navigationToIndex(19, {}, false, true, 0.2f, 1, false, false);
  for (UReuseCell* cell : list->Cells())
    EXPECT_FLOAT_EQ(cell->GetSceneObject()->GetComponent<CanvasGroup>()->GetAlpha(), 0.0f);
  Frame(12);
  EXPECT_FALSE(list->IsNavigating());
  RectTransform* content = list->GetSceneObject()->GetComponent<UScrollRect>()->GetContent();
  // Twenty cells at a pitch of 220 end at 4380, before any padding, so the view of 1000 can scroll
  // to 3380 at most. Putting one of the last items at the top would need more than that, so the
  // navigation stops at the end.
  EXPECT_FLOAT_EQ(content->GetAnchoredPosition().y, content->GetSizeDelta().y - 1000.0f);
  for (UReuseCell* cell : list->Cells())
    EXPECT_FLOAT_EQ(cell->GetSceneObject()->GetComponent<CanvasGroup>()->GetAlpha(), 1.0f)
        << "shown again though nobody waits for the end";
}

TEST_F(ReuseLists, ADragCancelsANavigationWithoutItsCallback) {
  UScrollViewReuse* list = MakeList(20);
  int ends = 0;
  auto* scroll = list->GetSceneObject()->GetComponent<UScrollRect>();
  scroll->OnScrollEndDrag += Delegate<void()>::Closure(nullptr, [&ends] { ++ends; });
  int finished = 0;
  list->navigationToIndex(10, Delegate<void()>::Closure(nullptr, [&finished] { ++finished; }),
                          false, false, 1.0f, 1, false, false);
  Frame(2);
  // Raising the event by hand stands in for a real drag, two frames into a navigation of one
  // second.
  scroll->OnScrollBeginDrag();
  Frame(40);
  EXPECT_FALSE(list->IsNavigating());
  EXPECT_EQ(finished, 0);
  EXPECT_EQ(ends, 0);

  list->GetSceneObject()->SetActive(false);
  list->navigationToIndex(3, Delegate<void()>::Closure(nullptr, [&finished] { ++finished; }), true,
                          false, 0.0f, 1, false, false);
  // No frame runs between the call and this check, so the navigation has to be over when the call
  // returns.
  EXPECT_FALSE(list->IsNavigating()) << "an inactive list completes at once";
}

// One way round for the list; name becomes the suffix of the generated test's name, so it must be
// unique and made of letters, digits or underscores.
struct Orientation {
  const char* name;
  Velk::UI::Direction direction;
  bool reverse;
};

class ReuseListOrientations : public ReuseLists,
                              public ::testing::WithParamInterface<Orientation> {};

// Each way round, a list of 50 cells of 200 over a view of 1000 starts at its first item and
// keeps about a screenful of cells in list order, however far it jumps.
TEST_P(ReuseListOrientations, AListStartsAtItsFirstItemAndJumpsWithAScreenfulOfCells) {
  const Orientation& o = GetParam();
  const bool vertical = o.direction == Velk::UI::Direction::Vertical;
  const Vector2 size = vertical ? Vector2{400.0f, 1000.0f} : Vector2{1000.0f, 400.0f};
  SceneObject* object = Box("list", size, size * 0.5f);
  auto* scroll = object->AddComponent<UScrollRect>();
  RectTransform* content = MakeRect("content", object->GetTransform(), {0.0f, 0.0f});
  content->SetPivot({0.0f, 1.0f});
  scroll->SetContent(content);
  scroll->SetInertia(false);
  // The cell is square, so its extent along the scroll axis is 200 for either direction.
  RectTransform* cell = MakeRect("cell", object->GetTransform(), {200.0f, 200.0f});
  cell->GetSceneObject()->AddComponent<UReuseCell>();
  auto* list = object->AddComponent<UScrollViewReuse>();
  list->scrollDirection = o.direction;
  list->scrollReverse = o.reverse;
  object->SetActive(true);
  list->InitWithData(50, {}, cell->GetSceneObject());
  EXPECT_LE(list->CellCount(), 6);
  EXPECT_EQ(list->Cells().front()->dataIndex, 0);
  for (const float position : {0.5f, 0.9f, 0.1f}) {
    if (vertical) {
      scroll->SetVerticalNormalizedPosition(position);
    } else {
      scroll->SetHorizontalNormalizedPosition(position);
    }
    Frame(2);
    const std::vector<UReuseCell*> cells = list->Cells();
    // Five cells of 200 fill 1000 and a sixth appears when both ends are cut; the bound leaves
    // room for one more after a jump.
    EXPECT_LE(cells.size(), 7u) << position;
    for (size_t i = 1; i < cells.size(); ++i)
      EXPECT_EQ(cells[i]->dataIndex, cells[i - 1]->dataIndex + 1) << position;
  }
}

INSTANTIATE_TEST_SUITE_P(
    ReuseLists, ReuseListOrientations,
    ::testing::Values(Orientation{"Down", Velk::UI::Direction::Vertical, false},
                      Orientation{"Up", Velk::UI::Direction::Vertical, true},
                      Orientation{"Right", Velk::UI::Direction::Horizontal, false},
                      Orientation{"Left", Velk::UI::Direction::Horizontal, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velk::test
