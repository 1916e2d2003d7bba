// The list fly-in: cells start one interval apart and reveal at the end, inactive cells keep their
// place in the count, a drag finishes everything at once, cells made meanwhile wait hidden, and
// the panel sequence's timer covers every start.
#include <gtest/gtest.h>

#include <vector>

#include "../kit/kit_fixture.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas_group.h"
#include "ui/kit/tween_layout_child_in.h"
#include "ui/kit/u_scroll_rect.h"

namespace velk::test {
namespace {

using Velk::UI::TweenLayoutChildIn;
using Velk::UI::UScrollRect;

class FlyInTest : public KitTest {
 protected:
  /// A scroll view whose content holds `cells` cells, each with its content rectangle.
  TweenLayoutChildIn* List(int cells) {
    SceneObject* view = Box("list", {300, 600}, {0, 0});
    content = MakeRect("content", view->GetTransform(), {300, 600});
    for (int i = 0; i < cells; ++i) {
      RectTransform* cell = MakeRect("cell", content, {300, 60});
      MakeRect("body", cell, {280, 50});
    }
    view->AddComponent<UScrollRect>()->SetContent(content);
    auto* flyIn = view->AddComponent<TweenLayoutChildIn>();
    flyIn->ChildFrom = {-100.0f, 0.0f};
    view->SetActive(true);
    return flyIn;
  }
  float Alpha(int cell) const {
    auto* group = content->GetChild(cell)->GetSceneObject()->GetComponent<CanvasGroup>();
    return group ? group->GetAlpha() : -1.0f;
  }

  RectTransform* content = nullptr;
};

TEST_F(FlyInTest, CellsStartAnIntervalApartAndTheFlyInEndsAfterTheLast) {
  TweenLayoutChildIn* flyIn = List(5);
  content->GetChild(1)->GetSceneObject()->SetActive(false);
  flyIn->Play();
  EXPECT_FALSE(flyIn->bFadeInFinish);
  Frame(11);  // 0.37 s: the third cell waits for its start at 0.4 s, not 0.2 s.
  EXPECT_GT(Alpha(0), 0.99f);
  EXPECT_FLOAT_EQ(Alpha(1), -1.0f);  // inactive: not animated
  EXPECT_FLOAT_EQ(Alpha(2), 0.0f);
  const auto* body = static_cast<RectTransform*>(content->GetChild(3)->GetChild(0));
  EXPECT_FLOAT_EQ(body->GetAnchoredPosition().x, -100.0f);
  Frame(24);  // 1.17 s: the last started at 0.8 s and lasted 0.3 s
  EXPECT_TRUE(flyIn->bFadeInFinish);
  for (int cell : {0, 2, 3, 4})
    EXPECT_FLOAT_EQ(Alpha(cell), 1.0f) << cell;
  EXPECT_FLOAT_EQ(body->GetAnchoredPosition().x, 0.0f);
}

TEST_F(FlyInTest, ADragFinishesAtOnceAndACellMadeMeanwhileWaitsForTheEnd) {
  TweenLayoutChildIn* flyIn = List(4);
  flyIn->Play();
  Frame(2);
  RectTransform* late = MakeRect("late", content, {300, 60});
  MakeRect("body", late, {280, 50});
  flyIn->InitNewChildTweenIn(late);
  EXPECT_FLOAT_EQ(Alpha(4), 0.0f);

  auto* scroll = content->GetParent()->GetSceneObject()->GetComponent<UScrollRect>();
  scroll->CallBeginDrag();
  EXPECT_TRUE(flyIn->bFadeInFinish);
  EXPECT_EQ(flyIn->CellTweenCount(), 0u);
  for (int cell = 0; cell < 5; ++cell)
    EXPECT_FLOAT_EQ(Alpha(cell), 1.0f) << cell;

  // While the drag lasts a play only shows the content.
  flyIn->Play();
  EXPECT_EQ(flyIn->CellTweenCount(), 0u);
  scroll->CallEndDrag();
  flyIn->Play();
  EXPECT_GT(flyIn->CellTweenCount(), 0u);
}

TEST_F(FlyInTest, ThePanelTimerCoversTheStartsOfUpToNinetyNineCells) {
  const struct {
    int cells;
    float seconds;
  } cases[] = {{0, 0.2f}, {5, 1.0f}, {150, 0.2f * 99}};
  for (const auto& c : cases) {
    TweenLayoutChildIn* flyIn = List(c.cells);
    Tween* timer = flyIn->CreateNewTween();
    ASSERT_NE(timer, nullptr);
    EXPECT_NEAR(timer->Duration(false), c.seconds, 1e-4f) << c.cells;
    flyIn->GetSceneObject()->Destroy();
  }
}

}  // namespace
}  // namespace velk::test
