// The paging carousel: turns by flicks and buttons, looping and the ends, jumps, turns at once,
// and requests during a turn.
#include "ui/fx/u_scrollview_slide.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/ui/layout.h"
#include "fx_fixture.h"

namespace velk::test {
namespace {

using Velk::UI::UScrollviewSlide;

class SlideTest : public FxTest {
 protected:
  static constexpr float kSide = 100.0f;

  /// A row of `count` items named "0", "1", ... of one page each.
  UScrollviewSlide* Row(int count, bool loop) {
    RectTransform* root = MakeRect("row", Root(), {kSide, kSide});
    auto* layout = root->GetSceneObject()->AddComponent<HorizontalLayoutGroup>();
    layout->SetChildControlSize(false, false);
    layout->SetChildForceExpand(false, false);
    for (int i = 0; i < count; ++i)
      MakeRect(std::to_string(i), root, {kSide, kSide});
    _root = root;
    SceneObject* host = Box("slide", {kSide, kSide}, {360.0f, 640.0f}, Root());
    auto* slide = host->AddComponent<UScrollviewSlide>();
    slide->RootTrans = root;
    slide->ItemSide = kSide;
    slide->Loop = loop;
    slide->OnPageChange = _pages.Listener();
    host->SetActive(true);
    slide->SetRootBounds(count);
    return slide;
  }
  /// The item names from left to right.
  std::string Order() const {
    std::vector<std::pair<float, std::string>> items;
    for (int i = 0; i < _root->ChildCount(); ++i) {
      auto* item = static_cast<RectTransform*>(_root->GetChild(i));
      items.emplace_back(item->GetAnchoredPosition().x, item->GetName());
    }
    std::sort(items.begin(), items.end());
    std::string order;
    for (const auto& [x, name] : items)
      order += name;
    return order;
  }
  /// The first item's slot: every item sits on a slot, one page apart.
  bool OnSlots() const {
    for (int i = 0; i < _root->ChildCount(); ++i) {
      const float x = static_cast<RectTransform*>(_root->GetChild(i))->GetAnchoredPosition().x;
      const float slot = (x - kSide / 2.0f) / kSide;
      if (std::abs(slot - std::round(slot)) > 1e-3f) return false;
    }
    return true;
  }
  void Flick(UScrollviewSlide* slide, float lastDx) {
    PointerEventData data;
    data.delta = {lastDx, 0.0f};
    slide->OnEndDrag(data);
  }
  int LastPage() const { return std::get<0>(_pages.got.back()); }

  RectTransform* _root = nullptr;
  Calls<int32_t> _pages;
};

TEST_F(SlideTest, LoopedLeftTurnsWrapRoundTheRow) {
  UScrollviewSlide* slide = Row(3, true);
  EXPECT_EQ(Order(), "012");
  for (int expected : {2, 3, 1}) {
    slide->ExteralMoveNextLeft();
    EXPECT_TRUE(slide->IsMoving());
    Frame(4);
    EXPECT_TRUE(slide->IsMoving()) << "a turn lasts about a third of a second";
    Frame(8);
    EXPECT_FALSE(slide->IsMoving());
    EXPECT_EQ(LastPage(), expected);
    EXPECT_TRUE(OnSlots());
  }
  EXPECT_EQ(_pages.Count(), 3);
  EXPECT_EQ(Order(), "012");
  // Backwards from page 1 comes to the last page, the last item sliding in from the left.
  slide->ExteralMoveNextRight();
  Frame(12);
  EXPECT_EQ(LastPage(), 3);
  EXPECT_EQ(Order(), "201");
  EXPECT_TRUE(OnSlots());
}

TEST_F(SlideTest, FlicksTurnOnlyPastTheDragValueAndNotPastTheEndsWithoutLoop) {
  UScrollviewSlide* slide = Row(3, false);
  Flick(slide, 20.0f);  // rightward on page 1
  Flick(slide, -5.0f);  // a slow end: 5 pixels or less
  Frame(12);
  EXPECT_EQ(_pages.Count(), 0);
  Flick(slide, -6.0f);
  // A button press during the turn is ignored, not queued.
  slide->ExteralMoveNextLeft();
  Frame(12);
  ASSERT_EQ(_pages.Count(), 1);
  EXPECT_EQ(LastPage(), 2);
  Flick(slide, -30.0f);
  Frame(12);
  EXPECT_EQ(LastPage(), 3);
  Flick(slide, -30.0f);  // leftward on the last page
  Frame(12);
  EXPECT_EQ(_pages.Count(), 2);
  slide->BCanDragMove = false;
  Flick(slide, 30.0f);
  Frame(12);
  EXPECT_EQ(_pages.Count(), 2);
  slide->SetCanMove(false);
  slide->ExteralMoveNextRight();
  Frame(12);
  EXPECT_EQ(_pages.Count(), 2);
}

TEST_F(SlideTest, JumpsShiftTheRowAndReportEvenTheCurrentPage) {
  UScrollviewSlide* slide = Row(4, true);
  slide->BNoMoveTween = true;
  slide->ExteralMoveNextLeft();
  EXPECT_EQ(LastPage(), 2) << "without the slide a page turns within the call";
  slide->ExteralMoveNextLeft();
  EXPECT_EQ(LastPage(), 3);
  EXPECT_EQ(Order(), "2301");
  slide->BNoMoveTween = false;

  slide->JumpToIndex(1);
  EXPECT_EQ(LastPage(), 1);
  EXPECT_EQ(slide->CurrentIndex(), 0);
  EXPECT_EQ(Order(), "0123");
  EXPECT_TRUE(OnSlots());
  const int reports = _pages.Count();
  slide->JumpToIndex(1);
  EXPECT_EQ(_pages.Count(), reports + 1);
  EXPECT_EQ(Order(), "0123");
  slide->JumpToIndex(5);
  slide->JumpToIndex(0);
  EXPECT_EQ(_pages.Count(), reports + 1);

  // A jump in the middle of a turn completes it first.
  slide->ExteralMoveNextLeft();
  Frame(2);
  slide->JumpToIndex(4);
  EXPECT_EQ(std::get<0>(_pages.got[_pages.got.size() - 2]), 2);
  EXPECT_EQ(LastPage(), 4);
  EXPECT_EQ(Order(), "3012");
  EXPECT_TRUE(OnSlots());
  Frame(12);
  EXPECT_EQ(LastPage(), 4);

  slide->ResetToFirst();
  EXPECT_EQ(slide->CurrentIndex(), 0);
  EXPECT_EQ(Order(), "0123");
  slide->ExternalReset();
  EXPECT_EQ(slide->CurrentIndex(), 0);
}

}  // namespace
}  // namespace velk::test
