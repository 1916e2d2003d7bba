// Drags on UI elements by injected touches: deltas to the scripts while the list behind scrolls,
// the layers of a parallax strip and its page turns, and the tap, drag and pinch panel.
#include "ui/kit/drag_components.h"

#include <gtest/gtest.h>

#include "engine/input/screen.h"
#include "engine/ui/scroll_rect.h"
#include "fx_fixture.h"
#include "ui/kit/u_input.h"

namespace velk::test {
namespace {

using Velk::UI::dragMoveLayer;
using Velk::UI::UDragComponent;
using Velk::UI::UDragPanel;
using Velk::UI::UOnlyDragPanel;

class DragTest : public FxTest {
 protected:
  /// A finger pressed at `from` and moved by `steps` (one frame each), not yet lifted.
  void Press(Vector2 from, const std::vector<Vector2>& steps) {
    Touch(TouchPhase::Began, from);
    Vector2 at = from;
    for (Vector2 step : steps) {
      at = at + step;
      Touch(TouchPhase::Moved, at);
    }
    _at = at;
  }
  void Lift() { Touch(TouchPhase::Ended, _at); }

  Vector2 _at;
};

TEST_F(DragTest, ADraggableElementReportsItsDeltasWhileTheListBehindItScrolls) {
  // A vertical list in the middle of the screen, with a draggable element in its content.
  SceneObject* view = Square("list", 400.0f, {360.0f, 640.0f}, Color(0.1f, 0.1f, 0.2f, 1.0f));
  auto* scroll = view->AddComponent<ScrollRect>();
  RectTransform* content = MakeRect("content", view->GetTransform(), {0.0f, 1200.0f});
  content->SetAnchorMin({0, 1});
  content->SetAnchorMax({1, 1});
  content->SetPivot({0.5f, 1.0f});
  content->SetAnchoredPosition({});
  scroll->SetContent(content);
  scroll->SetHorizontal(false);
  scroll->SetInertia(false);
  SceneObject* element = Square("element", 100.0f, {360.0f, 640.0f}, Color(1, 1, 1, 1), content);
  auto* drag = element->AddComponent<UDragComponent>();
  Calls<float> horizontal;
  Calls<float> vertical;
  Calls<> ended;
  drag->AddHorListener(horizontal.Listener());
  drag->AddVerListener(vertical.Listener());
  drag->AddEndDragListener(ended.Listener());

  Press({360.0f, 640.0f}, {{0.0f, 30.0f}, {3.0f, -3.0f}, {2.0f, 40.0f}});
  EXPECT_EQ(drag->ScrollViewCount(), 1u);
  Lift();
  EXPECT_GT(content->GetAnchoredPosition().y, 30.0f) << "the list followed the finger";
  // Dominant axis only; a tie goes to the horizontal callback.
  ASSERT_GE(horizontal.Count(), 1);
  EXPECT_FLOAT_EQ(std::get<0>(horizontal.got.back()), 3.0f);
  ASSERT_GE(vertical.Count(), 1);
  for (const auto& [dy] : vertical.got)
    EXPECT_GT(dy, 0.0f);
  EXPECT_EQ(ended.Count(), 1);
  EXPECT_EQ(drag->ScrollViewCount(), 0u);

  // Both axes when asked; a list destroyed in the middle of a drag is skipped.
  drag->isOneDirection = false;
  horizontal.got.clear();
  vertical.got.clear();
  Press({360.0f, 640.0f}, {{0.0f, 20.0f}});
  scroll->Destroy();
  Touch(TouchPhase::Moved, _at + Vector2(4.0f, 6.0f));
  _at = _at + Vector2(4.0f, 6.0f);
  EXPECT_EQ(std::get<0>(horizontal.got.back()), 4.0f);
  EXPECT_EQ(std::get<0>(vertical.got.back()), 6.0f);
  Lift();
  EXPECT_EQ(ended.Count(), 2);
}

TEST_F(DragTest, BeginsWithoutAnEndKeepCollectingScrollViewsUntilTheNextEnd) {
  SceneObject* view = Square("list", 400.0f, {360.0f, 640.0f}, Color(0.1f, 0.1f, 0.2f, 1.0f));
  view->AddComponent<ScrollRect>();
  SceneObject* element =
      Square("element", 100.0f, {360.0f, 640.0f}, Color(1, 1, 1, 1), view->GetTransform());
  auto* drag = element->AddComponent<UDragComponent>();
  PointerEventData data;
  data.position = {360.0f, 640.0f};
  drag->OnBeginDrag(data);
  drag->OnBeginDrag(data);
  EXPECT_EQ(drag->ScrollViewCount(), 2u);
  drag->OnEndDrag(data);
  EXPECT_EQ(drag->ScrollViewCount(), 0u);
}

TEST_F(DragTest, TheStripFollowsTheFingerSpringsHomeAndTurnsPagesPastTheLimit) {
  Screen::SetSize(1000, 1280);
  SceneObject* panelObject = Square("strip", 700.0f, {360.0f, 640.0f}, Color(0, 0, 0, 0));
  auto* panel = panelObject->AddComponent<UDragPanel>();
  RectTransform* back = MakeRect("back", panelObject->GetTransform(), {100.0f, 100.0f}, {0, 50});
  RectTransform* front = MakeRect("front", panelObject->GetTransform(), {100.0f, 100.0f}, {0, 0});
  panel->dragLayers = {{back, 0.5f, {}}, {front, 1.0f, {}}};
  Ref<Object> owner = MakeRef<Object>();
  int lefts = 0;
  int rights = 0;
  panel->turnLeft = Delegate<void()>::Closure(owner.Get(), [&] { ++lefts; });
  panel->turnRight = Delegate<void()>::Closure(owner.Get(), [&] { ++rights; });
  Frame();

  PointerEventData data;
  const struct {
    float swipe;
    int lefts;
    int rights;
  } swipes[] = {
      {-250.0f, 0, 0},  // exactly at the limit: no page
      {-251.0f, 0, 1},  // a swipe to the left brings the right page
      {260.0f, 1, 1},
      {0.0f, 1, 1},
  };
  for (const auto& s : swipes) {
    data.position = {500.0f, 600.0f};
    panel->OnBeginDrag(data);
    data.delta = {s.swipe, 30.0f};
    panel->OnDrag(data);
    EXPECT_FLOAT_EQ(front->GetAnchoredPosition().x, s.swipe);
    EXPECT_FLOAT_EQ(back->GetAnchoredPosition().x, s.swipe * 0.5f);
    EXPECT_FLOAT_EQ(back->GetAnchoredPosition().y, 50.0f) << "only x follows the finger";
    data.position = {500.0f + s.swipe, 600.0f};
    panel->OnEndDrag(data);
    EXPECT_EQ(lefts, s.lefts) << s.swipe;
    EXPECT_EQ(rights, s.rights) << s.swipe;
    Frame(90);
    EXPECT_FALSE(panel->bReset);
    EXPECT_EQ(front->GetAnchoredPosition(), Vector2(0.0f, 0.0f));
    EXPECT_EQ(back->GetAnchoredPosition(), Vector2(0.0f, 50.0f));
  }

  // Only the x distance decides when the layers are home; y snaps with them.
  front->SetAnchoredPosition({0.05f, 40.0f});
  panel->OnEndDrag(data);
  Frame();
  EXPECT_EQ(front->GetAnchoredPosition(), Vector2(0.0f, 0.0f));

  // A swipe to the left with only the left action set turns nothing.
  panel->turnRight = nullptr;
  data.position = {900.0f, 600.0f};
  panel->OnBeginDrag(data);
  data.position = {100.0f, 600.0f};
  panel->OnEndDrag(data);
  EXPECT_EQ(lefts, 1);
  Screen::SetSize(0, 0);
}

TEST_F(DragTest, TheOnlyDragPanelTellsTapsFromDragsAndPinches) {
  // The touch state leaves out the screen's side bands, which need the screen's width.
  if (!Device()) GTEST_SKIP() << "no surfaceless EGL context";
  // The world input reads the touches first thing in every frame.
  UInput::Instance()->SetScreenIgnorePer(UInput::kDefaultIgnoreScreenSidePer);
  Input::SetMultiTouchEnabled(true);
  FrameLoop::Hook(FramePhase::BeforeUpdate) += +[] { UInput::Instance()->Tick(0.0f); };
  SceneObject* area = Square("area", 600.0f, {360.0f, 640.0f}, Color(0.2f, 0.2f, 0.2f, 1.0f));
  auto* panel = area->AddComponent<UOnlyDragPanel>();
  Calls<> clicks;
  Calls<Vector2> drags;
  Calls<> ends;
  Calls<float> scales;
  panel->RegiestEvent(clicks.Listener(), drags.Listener(), ends.Listener(), scales.Listener());

  Tap({360.0f, 640.0f});
  EXPECT_EQ(clicks.Count(), 1);
  Press({360.0f, 640.0f}, {{0.0f, 40.0f}, {10.0f, 0.0f}});
  EXPECT_TRUE(panel->bDrag);
  ASSERT_GE(drags.Count(), 1);
  EXPECT_EQ(std::get<0>(drags.got.back()), Vector2(10.0f, 0.0f));
  // A tap that arrives while the drag runs calls nothing.
  PointerEventData data;
  panel->OnPointerClick(data);
  EXPECT_EQ(clicks.Count(), 1);
  Lift();
  EXPECT_FALSE(panel->bDrag);
  EXPECT_EQ(ends.Count(), 1);

  // Two fingers spreading apart: a pinch, reported as scale and not as a drag.
  Input::InjectTouch(1, TouchPhase::Began, {500.0f, 640.0f});
  Press({300.0f, 640.0f}, {});
  const int dragsBefore = drags.Count();
  for (int i = 1; i <= 4; ++i) {
    Input::InjectTouch(1, TouchPhase::Moved, {500.0f + 30.0f * i, 640.0f});
    Touch(TouchPhase::Moved, {300.0f - 30.0f * i, 640.0f - 2.0f * i});
  }
  EXPECT_GE(scales.Count(), 1);
  EXPECT_EQ(drags.Count(), dragsBefore);
  Input::InjectTouch(1, TouchPhase::Ended, {620.0f, 640.0f});
  Touch(TouchPhase::Ended, {180.0f, 632.0f});

  // Without a pinch callback a pinch is a drag.
  panel->RegiestEvent(clicks.Listener(), drags.Listener(), ends.Listener(), nullptr);
  UInput::Instance()->Tick(0.0f);
  PointerEventData pinch;
  pinch.delta = {1.0f, 2.0f};
  panel->OnDrag(pinch);
  EXPECT_EQ(std::get<0>(drags.got.back()), Vector2(1.0f, 2.0f));
}

}  // namespace
}  // namespace velk::test
