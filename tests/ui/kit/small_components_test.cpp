// The kit's small components: fitters, the click reporter, the switch panel, the graph drawer,
// the screen scalers, the one-tween components and the drag relays.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/base/log.h"
#include "engine/ui/image.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/vertex_helper.h"
#include "kit_fixture.h"
#include "ui/kit/drag_components.h"
#include "ui/kit/u_drag_handlers.h"
#include "ui/kit/u_graph_drawer.h"
#include "ui/kit/u_screen_scalers.h"
#include "ui/kit/u_size_fitters.h"
#include "ui/kit/u_small_tweens.h"
#include "ui/kit/u_switch_panel.h"

namespace velk::test {
namespace {

using Velk::UI::UButtonClick;
using Velk::UI::URectSizeFitter;

using SmallComponents = KitTest;

TEST_F(SmallComponents, ARectFitterFollowsItsAxisOnlyAndIgnoresTinyChanges) {
  SceneObject* frame = Box("frame", {50.0f, 50.0f}, {100.0f, 100.0f});
  RectTransform* inner = MakeRect("inner", frame->GetTransform(), {0.0f, 0.0f});
  auto* fitter = frame->AddComponent<URectSizeFitter>();
  fitter->FitterRect = inner;
  fitter->HorizontalOffset = 5.0f;
  frame->SetActive(true);
  Frame();
  auto* own = static_cast<RectTransform*>(frame->GetTransform());
  // If a zero size counted, the offset alone would have shrunk the width to 10.
  EXPECT_EQ(own->GetSizeDelta(), (Vector2{50.0f, 50.0f})) << "a zero size applies nothing";
  inner->SetSizeDelta({120.0f, 30.0f});
  Frame();
  // The offset is added on both sides, 120 + 2 * 5 = 130, and the inner height of 30 is ignored.
  EXPECT_EQ(own->GetSizeDelta(), (Vector2{130.0f, 50.0f})) << "the height stays";
  inner->SetSizeDelta({120.00001f, 30.0f});
  // The frame's own size is spoiled on purpose: had the tiny change of the inner rect been
  // followed, the next frame would have restored 130.
  own->SetSizeDelta({1.0f, 1.0f});
  Frame();
  EXPECT_EQ(own->GetSizeDelta(), (Vector2{1.0f, 1.0f}));
  // A direct call applies the size without the test for a change that the frames make.
  fitter->FitterSize();
  EXPECT_FLOAT_EQ(own->GetSizeDelta().x, 130.00001f);
}

TEST_F(SmallComponents, AClickReporterWithoutAButtonLogsOnce) {
  LogCapture log;
  SceneObject* object = Box("reporter", {10.0f, 10.0f}, {5.0f, 5.0f});
  object->AddComponent<UButtonClick>();
  object->SetActive(true);
  // Three frames pass, so an error logged on each of them would be counted three times.
  Frame(3);
  EXPECT_EQ(log.Count(LogLevel::Error), 1u);
  EXPECT_TRUE(log.Contains(UButtonClick::kNoButton));
}

// The panel keeps three pages in slots: 0 to the left, 1 in the middle and 2 to the right. A turn
// moves one page to the far end and fills it with the page that would come next in the same
// direction.
TEST_F(SmallComponents, TheSwitchPanelRecyclesItsPagesAndPreloadsTheNextOne) {
  SceneObject* holder = Box("pages", {300.0f, 100.0f}, {150.0f, 50.0f});
  RectTransform* page = MakeRect("page", holder->GetTransform(), {300.0f, 100.0f});
  auto* panel = holder->AddComponent<USwitchPanel>();
  panel->cellObj = page->GetSceneObject();
  holder->SetActive(true);
  // The callbacks write into these vectors by reference, so both have to live as long as the panel
  // may call back.
  std::vector<std::pair<int, RectTransform*>> preloaded;
  std::vector<int> shown;
  panel->Initialize(
      5, 1,
      USwitchPanel::Call_lua_int_trans::Closure(
          nullptr, [&shown](int32_t index, RectTransform*) { shown.push_back(index); }),
      USwitchPanel::Call_lua_int_trans::Closure(nullptr,
                                                [&preloaded](int32_t index, RectTransform* rect) {
                                                  preloaded.push_back({index, rect});
                                                }));
  ASSERT_EQ(preloaded.size(), 2u) << "the current and the next page";
  panel->NavigateLeft();
  // Page 1 is the first, so the call is dropped rather than wrapped round to page 5.
  EXPECT_FALSE(panel->IsMoving()) << "nothing before page 1";
  panel->NavigateRight();
  Frame(5);
  EXPECT_EQ(panel->GetCurrentIndex(), 2);
  // Turning from 1 to 2 preloads 3, the page after the new one.
  EXPECT_EQ(preloaded.back().first, 3);
  EXPECT_EQ(preloaded.back().second, panel->Page(2)) << "into the recycled page";
  EXPECT_EQ(shown, (std::vector<int>{1, 2}));
  // Going on to 3 and back to 2 reverses the direction, so the last page preloaded is 1, in the
  // left slot.
  panel->NavigateRight();
  Frame(5);
  panel->NavigateLeft();
  Frame(5);
  EXPECT_EQ(panel->GetCurrentIndex(), 2);
  EXPECT_EQ(preloaded.back().first, 1);
  EXPECT_EQ(panel->Page(0), preloaded.back().second);
}

TEST_F(SmallComponents, ASwipeOnAnyOfTheSwitchPanelsPagesTurnsIt) {
  SceneObject* holder = Box("pages", {300.0f, 100.0f}, {150.0f, 50.0f});
  RectTransform* page = MakeRect("page", holder->GetTransform(), {300.0f, 100.0f});
  // The drag component sits on the template, and the loop below checks that each of the three
  // slots has one.
  page->GetSceneObject()->AddComponent<Velk::UI::UDragPanel>();
  auto* panel = holder->AddComponent<USwitchPanel>();
  panel->cellObj = page->GetSceneObject();
  holder->SetActive(true);
  auto ignore = USwitchPanel::Call_lua_int_trans::Closure(nullptr, [](int32_t, RectTransform*) {});
  panel->Initialize(5, 2, ignore, ignore);
  // The assertion stops the test before the calls below could go through a null component.
  for (int slot = 0; slot < 3; ++slot)
    ASSERT_NE(panel->Page(slot)->GetSceneObject()->GetComponent<Velk::UI::UDragPanel>(), nullptr);
  // A swipe toward the left turns to the next page, one toward the right back.
  panel->Page(1)->GetSceneObject()->GetComponent<Velk::UI::UDragPanel>()->turnRight();
  Frame(5);
  EXPECT_EQ(panel->GetCurrentIndex(), 3);
  // After the first turn, slot 2 holds the recycled page, so this swipe shows that a page still
  // reports to the panel once it has been moved.
  panel->Page(2)->GetSceneObject()->GetComponent<Velk::UI::UDragPanel>()->turnLeft();
  Frame(5);
  EXPECT_EQ(panel->GetCurrentIndex(), 2);
}

TEST_F(SmallComponents, TheGraphDrawerAppendsTrianglesAfterWhatIsThere) {
  VertexHelper mesh;
  // Seven vertices without any triangle are there first, so all 3 indices counted below come from
  // DrawTriangle.
  for (int i = 0; i < 7; ++i)
    mesh.AddVert({}, Color32(0, 0, 0, 255), {});
  UGraphDrawer::DrawTriangle(mesh, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, Color32(255, 0, 0, 255));
  EXPECT_EQ(mesh.VertexCount(), 10);
  EXPECT_EQ(mesh.IndexCount(), 3);
  const UIVertex vertex = UGraphDrawer::GetUIVertex({2.0f, 3.0f}, Color(1.0f, 0.5f, 0.0f, 1.0f));
  EXPECT_EQ(vertex.position, (Vector3{2.0f, 3.0f, 0.0f}));
  // Half of 255 is 127.5, which is rounded up to 128 rather than cut to 127.
  EXPECT_EQ(vertex.color.g, 128);
}

TEST_F(SmallComponents, ScalersMatchTheWiderSideAndBackgroundsCoverTheScreen) {
  EXPECT_EQ(CanvasScalerExtend::MatchFor({1920.0f, 1080.0f}, {1920.0f, 1080.0f}), 0.0f);
  // The screen is wider than the reference, 2.22 against 1.78, so the height decides the scale
  // (1); an equal shape gives 0, the width.
  EXPECT_EQ(CanvasScalerExtend::MatchFor({1920.0f, 1080.0f}, {2400.0f, 1080.0f}), 1.0f);
  const BackgroundScaler::SafeAreaValues plain{2520.0f, 1.0f, 1.0f};
  EXPECT_EQ(BackgroundScaler::CoverSize({1080.0f, 2520.0f}, plain, 0.0f),
            (Vector2{1080.0f, 2520.0f}));
  const Vector2 wide = BackgroundScaler::CoverSize({1200.0f, 2520.0f}, plain, 0.0f);
  EXPECT_NEAR(wide.x, 1200.0f, 0.01f);
  // The width grows from 1080 to 1200, so the height is scaled by the same 1.11, from 2520 to
  // 2800. The shape is kept and the picture runs past the screen's height.
  EXPECT_NEAR(wide.y, 2800.0f, 0.01f);
}

TEST_F(SmallComponents, AScaleTweenPlayedTwiceRunsOnceAndAKillCallsNothing) {
  SceneObject* object = Box("scaled", {10.0f, 10.0f}, {5.0f, 5.0f});
  auto* tween = object->AddComponent<TweenToScale>();
  tween->start = 0.5f;
  tween->end = 2.0f;
  tween->duration = 0.2f;
  object->SetActive(true);
  int finished = 0;
  tween->finishCb = Delegate<void()>::Closure(nullptr, [&finished] { ++finished; });
  tween->Play();
  Frame(2);
  // The second call comes in the middle of the first run. It puts the scale back to start, and the
  // run it replaces must not report its end, so finished reaches 1 and not 2.
  tween->Play();
  EXPECT_FLOAT_EQ(object->GetTransform()->GetLocalScale().x, 0.5f) << "from the start again";
  Frame(10);
  EXPECT_EQ(finished, 1);
  EXPECT_FLOAT_EQ(object->GetTransform()->GetLocalScale().x, 2.0f);

  // The callback is set again so that the killed run has one to call, whatever the first run left
  // in place.
  tween->finishCb = Delegate<void()>::Closure(nullptr, [&finished] { ++finished; });
  tween->Play();
  Frame();
  tween->Kill();
  // Ten frames were enough for the full run above, so a tween that survived the kill would have
  // finished by now.
  Frame(10);
  EXPECT_EQ(finished, 1);
  EXPECT_FALSE(tween->IsPlaying());
}

/// Records the drags it receives.
class DragProbe : public Component, public BeginDragHandler, public EndDragHandler {
 public:
  // The probe counts and leaves the event as it is. Begin and end are counted apart, so a test can
  // tell whether both reached the same object.
  void OnBeginDrag(PointerEventData&) override { ++begins; }
  void OnEndDrag(PointerEventData&) override { ++ends; }
  int begins = 0;
  int ends = 0;
};

// The element lies in a horizontal scroll view, which lies in a vertical one. The relay has to
// pass over its nearest parent, because that one does not scroll along the drag.
TEST_F(SmallComponents, ADragRelayHandsAVerticalDragOnlyToVerticalScrollViews) {
  SceneObject* outer = Box("outer", {400.0f, 400.0f}, {200.0f, 200.0f});
  outer->AddComponent<Image>();
  auto* vertical = outer->AddComponent<ScrollRect>();
  vertical->SetHorizontal(false);
  auto* outerProbe = outer->AddComponent<DragProbe>();
  SceneObject* inner = Box("inner", {400.0f, 100.0f}, {200.0f, 200.0f}, outer->GetTransform());
  inner->AddComponent<Image>();
  auto* horizontal = inner->AddComponent<ScrollRect>();
  horizontal->SetVertical(false);
  auto* innerProbe = inner->AddComponent<DragProbe>();
  SceneObject* element = Box("element", {50.0f, 50.0f}, {200.0f, 200.0f}, inner->GetTransform());
  element->AddComponent<Image>();
  element->AddComponent<UScroRectDrag>();
  inner->SetActive(true);
  element->SetActive(true);
  outer->SetActive(true);

  Touch(TouchPhase::Began, {200.0f, 200.0f});
  // The finger has moved 2 across and 30 up, so the drag counts as vertical.
  Touch(TouchPhase::Moved, {202.0f, 230.0f});
  Touch(TouchPhase::Moved, {203.0f, 260.0f});
  EXPECT_EQ(outerProbe->begins, 1) << "the vertical list takes the drag";
  EXPECT_EQ(innerProbe->begins, 0);
  Touch(TouchPhase::Ended, {203.0f, 260.0f});
  // The end must follow the begin to the outer view; otherwise that view would go on dragging
  // after the finger is lifted.
  EXPECT_EQ(outerProbe->ends, 1);
  EXPECT_EQ(innerProbe->ends, 0);
}

}  // namespace
}  // namespace velk::test

namespace velk::test {
namespace {

TEST_F(SmallComponents, ATroopIconWithoutATroopLetsItsListScroll) {
  SceneObject* list = Box("list", {400.0f, 400.0f}, {200.0f, 200.0f});
  list->AddComponent<Image>();
  auto* scroll = list->AddComponent<ScrollRect>();
  scroll->SetHorizontal(false);
  // Content of 2000 in a view of 400 leaves 1600 to scroll, so the drag of 100 does not meet an
  // end.
  RectTransform* content = MakeRect("content", list->GetTransform(), {400.0f, 2000.0f});
  scroll->SetContent(content);
  SceneObject* icon = Box("icon", {80.0f, 80.0f}, {200.0f, 200.0f}, content);
  icon->AddComponent<Image>();
  auto* drag = icon->AddComponent<ULegionDrag>();
  icon->SetActive(true);
  list->SetActive(true);
  const float before = content->GetAnchoredPosition().y;
  Touch(TouchPhase::Began, {200.0f, 200.0f});
  Touch(TouchPhase::Moved, {200.0f, 240.0f});
  Touch(TouchPhase::Moved, {200.0f, 300.0f});
  EXPECT_FALSE(drag->IsLegionHandedOver());
  EXPECT_TRUE(scroll->IsDragging()) << "the list took the drag that the icon passed on";
  // The finger goes up and the content follows it. The check covers the direction and not the
  // distance.
  EXPECT_GT(content->GetAnchoredPosition().y, before);
  Touch(TouchPhase::Ended, {200.0f, 300.0f});
  EXPECT_FALSE(scroll->IsDragging()) << "the end of the drag went straight to the list";
}

TEST_F(SmallComponents, TheCanvasScalerBlendsWidthAndHeightLogarithmically) {
  SceneObject* object = Box("canvas", {10.0f, 10.0f}, {5.0f, 5.0f});
  auto* scaler = object->AddComponent<CanvasScalerExtend>();
  scaler->SetReferenceResolution({1920.0f, 1080.0f});
  scaler->SetMatchWidthOrHeight(0.0f);
  EXPECT_FLOAT_EQ(scaler->ScaleFor({960.0f, 1080.0f}), 0.5f) << "width only";
  scaler->SetMatchWidthOrHeight(1.0f);
  EXPECT_FLOAT_EQ(scaler->ScaleFor({960.0f, 1080.0f}), 1.0f) << "height only";
  scaler->SetMatchWidthOrHeight(0.5f);
  // The width ratio is 960 / 1920 = 0.5 and the height ratio is 1. Their base 2 logarithms are -1
  // and 0, halfway is -0.5, and 2 to that power is 0.707, the root of 0.5. A plain average would
  // give 0.75.
  EXPECT_NEAR(scaler->ScaleFor({960.0f, 1080.0f}), std::sqrt(0.5f), 1e-5f);
}

}  // namespace
}  // namespace velk::test
