/*
 * Exercises sliders, scroll rects and event passes through touches and direct calls. Slider and
 * scroll moves glide over several frames, so the tests look once in mid glide and again after
 * enough frames for the end, at a thirtieth of a second each. Completion callbacks are counted to
 * show whether a move finished, was cut short or was done at once. The event pass tests record the
 * order in which forwarded events arrive.
 */
#include "ui/kit/u_slider.h"

#include <gtest/gtest.h>

#include "kit_fixture.h"
#include "ui/kit/u_event_pass.h"
#include "ui/kit/u_scroll_rect.h"

namespace velk::test {
namespace {

using Velk::UI::UEventPass;
using Velk::UI::UScrollRect;
using Velk::UI::USlider;

/// The maximum as a screen's layout sets it, which is no value set.
class LaidOutSlider : public USlider {
 public:
  // Writing the field directly leaves the slider's first value set to the test, which checks that
  // this first set jumps.
  void LayOutMaximum(float maximum) { _maxValue = maximum; }
};

class Sliders : public KitTest {
 protected:
  /// A 200 wide slider from x 0 to 200 at y 10, maximum 100.
  USlider* MakeSlider() {
    SceneObject* object = Box("slider", {200.0f, 20.0f}, {100.0f, 10.0f});
    auto* slider = object->AddComponent<LaidOutSlider>();
    RectTransform* root = slider->GetRectTransform();
    slider->SetFillRect(MakeRect("fill", root, {0.0f, 0.0f}));
    slider->SetHandleRect(MakeRect("handle", root, {10.0f, 20.0f}));
    object->AddComponent<Graphic>();
    slider->LayOutMaximum(100.0f);
    object->SetActive(true);
    // Listening starts after layout and activation, so the recorder holds nothing from the setup.
    slider->AddListener(values.Listener());
    return slider;
  }
  Calls<float> values;
};

TEST_F(Sliders, ValuesAreCappedAndOnlyLaterIncreasesGlide) {
  USlider* slider = MakeSlider();
  // The limit is a share of the maximum: 0.8 of 100 caps the 95 below at 80.
  slider->maxLimitValue = 0.8f;
  slider->SetValue(95.0f);
  EXPECT_FLOAT_EQ(slider->GetValue(), 80.0f) << "the first set jumps";
  slider->SetValue(-5.0f);
  EXPECT_FLOAT_EQ(slider->GetValue(), 0.0f) << "decreases jump";

  slider->SetValue(60.0f);
  EXPECT_TRUE(slider->IsTweening());
  // Four frames, 0.13 s, fall within the glide; ten in total, 0.33 s, lie past its end.
  Frame(4);
  const float gliding = slider->GetValue();
  EXPECT_GT(gliding, 0.0f);
  EXPECT_LT(gliding, 60.0f);
  Frame(6);
  EXPECT_FLOAT_EQ(slider->GetValue(), 60.0f);
  EXPECT_FALSE(slider->IsTweening());

  slider->subTween = true;
  slider->SetValue(20.0f);
  EXPECT_TRUE(slider->IsTweening()) << "with subTween, decreases glide as well";
  Frame();
  // The value read back is the one shown in mid glide, so nothing is left to animate and the
  // running tween must stop.
  slider->SetValue(slider->GetValue());
  EXPECT_FALSE(slider->IsTweening()) << "setting the shown value kills the glide";
}

TEST_F(Sliders, AManualValueRaisesNoEventAndCallsBackOnceWhenItsGlideEnds) {
  USlider* slider = MakeSlider();
  // Uses up the first set, which jumps, so that the manual value after it can glide. The event it
  // raised is then cleared from the record.
  slider->SetValue(10.0f);
  values.got.clear();
  Calls<> done;
  slider->SetManualValue(50.0f, true, done.Listener());
  Frame(12);
  EXPECT_FLOAT_EQ(slider->GetValue(), 50.0f);
  EXPECT_EQ(values.Count(), 0);
  EXPECT_EQ(done.Count(), 1);
  // A later ordinary glide must not call the finished callback again.
  slider->SetValue(70.0f);
  Frame(12);
  EXPECT_EQ(done.Count(), 1);
}

TEST_F(Sliders, LerpDownTweenFillsAsATimer) {
  USlider* slider = MakeSlider();
  slider->SetMaxValue(10.0f);
  slider->SetValue(7.0f);
  Calls<float> updates;
  Calls<> finished;
  // The value restarts at 0 and climbs to 5 in as many seconds. After 75 frames, 2.5 s, it is
  // still on its way; after 151 frames, 5.03 s, it has arrived.
  slider->LerpDownTween(5.0f, updates.Listener(), finished.Listener());
  EXPECT_FLOAT_EQ(slider->GetValue(), 0.0f);
  Frame(75);
  EXPECT_EQ(finished.Count(), 0);
  EXPECT_LT(slider->GetValue(), 5.0f);
  Frame(76);
  EXPECT_EQ(finished.Count(), 1);
  EXPECT_FLOAT_EQ(slider->GetValue(), 5.0f);
  // About one update comes per frame, roughly 150 in all, so the bound of 100 leaves room. The
  // last one must carry the exact end value.
  ASSERT_GT(updates.Count(), 100);
  EXPECT_FLOAT_EQ(std::get<0>(updates.got.back()), 5.0f);
}

TEST_F(Sliders, DragsFollowTheFingerAndCloseDragSoundsMerge) {
  USlider* slider = MakeSlider();
  slider->SetValue(0.0f);
  Touch(TouchPhase::Began, {100.0f, 10.0f});
  // The slider runs from x 0 to 200, so x 150 is three quarters of the way: 75 of 100.
  Touch(TouchPhase::Moved, {150.0f, 10.0f});
  EXPECT_FLOAT_EQ(slider->GetValue(), 75.0f) << "no glide while dragging";
  const float first = slider->LastDragSoundTime();
  EXPECT_GE(first, 0.0f);
  // This move follows the last one too closely for a new sound, so the stored time stays. Five
  // more frames, 0.17 s, are enough for the next.
  Touch(TouchPhase::Moved, {160.0f, 10.0f});
  EXPECT_EQ(slider->LastDragSoundTime(), first);
  Frame(5);
  Touch(TouchPhase::Moved, {170.0f, 10.0f});
  EXPECT_GT(slider->LastDragSoundTime(), first);
  Touch(TouchPhase::Ended, {170.0f, 10.0f});
}

class ScrollRects : public KitTest {
 protected:
  /// A 100 x 200 view at (50, 100) over 800 high content, scrolling vertically.
  void SetUp() override {
    KitTest::SetUp();
    SceneObject* object = Box("view", {100.0f, 200.0f}, {50.0f, 100.0f});
    object->AddComponent<Graphic>();
    scroll = object->AddComponent<UScrollRect>();
    content = MakeRect("content", scroll->GetRectTransform(), {0.0f, 800.0f});
    // The content is anchored to the top edge and stretched to the view's width. An anchored y of
    // 0 shows its top and larger values scroll down, up to 800 - 200 = 600.
    content->SetAnchorMin({0, 1});
    content->SetAnchorMax({1, 1});
    content->SetPivot({0.5f, 1.0f});
    content->SetAnchoredPosition({});
    scroll->SetContent(content);
    scroll->SetViewport(scroll->GetRectTransform());
    scroll->SetHorizontal(false);
    scroll->SetMovementType(2);
    object->SetActive(true);
    CanvasUpdateRegistry::PerformUpdate();
  }
  UScrollRect* scroll = nullptr;
  RectTransform* content = nullptr;
};

TEST_F(ScrollRects, AxisTypesAndTheDragBanRestoreTheFlagsFromBeforeTheFirstBan) {
  struct Case {
    int type;
    bool horizontal, vertical;
  };
  for (const Case& c :
       {Case{0, false, false}, Case{1, true, false}, Case{2, false, true}, Case{3, true, true}}) {
    scroll->SetHorizontalOrVer(c.type);
    EXPECT_EQ(scroll->GetHorizontal(), c.horizontal) << c.type;
    EXPECT_EQ(scroll->GetVertical(), c.vertical) << c.type;
  }
  scroll->SetHorizontalOrVer(2);
  scroll->BanScrollDrag(true);
  // The second ban finds both flags already off. Were it to save them again, lifting the ban would
  // restore false instead of the vertical flag from before.
  scroll->BanScrollDrag(true);
  EXPECT_FALSE(scroll->GetVertical());
  scroll->BanScrollDrag(false);
  EXPECT_FALSE(scroll->GetHorizontal());
  EXPECT_TRUE(scroll->GetVertical());
  // A number outside the known movement types falls back to Clamped.
  scroll->SetMovementType(7);
  EXPECT_EQ(scroll->GetMovementType(), ScrollRect::MovementType::Clamped);
}

TEST_F(ScrollRects, DragsAndMovesAreReportedToTheScripts) {
  Calls<> begins, ends, changes;
  scroll->OnScrollBeginDrag += begins.Listener();
  scroll->OnScrollEndDrag += ends.Listener();
  scroll->OnScrollRectChange = changes.Listener();
  Touch(TouchPhase::Began, {50.0f, 100.0f});
  Touch(TouchPhase::Moved, {50.0f, 130.0f});
  // A second move within the same drag must not report another beginning.
  Touch(TouchPhase::Moved, {50.0f, 160.0f});
  Touch(TouchPhase::Ended, {50.0f, 160.0f});
  EXPECT_EQ(begins.Count(), 1);
  EXPECT_EQ(ends.Count(), 1);
  EXPECT_GT(changes.Count(), 0);
  // These calls raise the same events without a touch, so each count goes up by one.
  scroll->CallBeginDrag();
  scroll->CallEndDrag();
  EXPECT_EQ(begins.Count(), 2);
  EXPECT_EQ(ends.Count(), 2);
}

TEST_F(ScrollRects, BringingAChildIntoViewGlidesAndADragEndsItWithoutTheCallback) {
  RectTransform* child = MakeRect("child", content, {100.0f, 50.0f});
  child->SetAnchorMin({0.5f, 1.0f});
  child->SetAnchorMax({0.5f, 1.0f});
  // The child hangs 300 below the content's top, so the content has to move up by 300, within its
  // range of 600.
  child->SetAnchoredPosition({0.0f, -300.0f});
  Calls<> done;
  scroll->BringViewToTargetTrans(child, {}, false, done.Listener());
  Frame(60);
  EXPECT_EQ(done.Count(), 1);
  EXPECT_NEAR(content->GetAnchoredPosition().y, 300.0f, 1e-3f);

  // The new offset gives the scroll rect somewhere to go, since it already rests at the child's
  // position.
  scroll->BringViewToTargetTrans(child, {0.0f, -100.0f}, false, done.Listener());
  Frame();
  EXPECT_TRUE(scroll->IsMoving());
  Touch(TouchPhase::Began, {50.0f, 100.0f});
  Touch(TouchPhase::Moved, {50.0f, 130.0f});
  EXPECT_FALSE(scroll->IsMoving());
  Touch(TouchPhase::Ended, {50.0f, 130.0f});
  // Long enough for a surviving move to finish; the unchanged count shows that the drag dropped
  // the callback too.
  Frame(30);
  EXPECT_EQ(done.Count(), 1);

  // With the third argument true the move and its callback are done before the call returns, so no
  // frame is run.
  scroll->BringViewToTargetTrans(child, {0.0f, 0.0f}, true, done.Listener());
  EXPECT_EQ(done.Count(), 2);
  EXPECT_FLOAT_EQ(content->GetAnchoredPosition().y, 300.0f);
}

TEST_F(ScrollRects, BringingTheEndIntoViewStepsDownToTheBottomAndCallsBack) {
  scroll->ResetPosition();
  // The normalized position is 1 at the top and 0 at the bottom.
  EXPECT_FLOAT_EQ(scroll->GetVerticalNormalizedPosition(), 1.0f);
  Calls<> done;
  scroll->BringViewToEnd(false, done.Listener());
  // The way to the end takes five frames: after four it is still open, and the fifth brings both
  // the bottom and the callback.
  Frame(4);
  EXPECT_EQ(done.Count(), 0);
  EXPECT_GT(scroll->GetVerticalNormalizedPosition(), 0.0f);
  Frame();
  EXPECT_EQ(done.Count(), 1);
  EXPECT_FLOAT_EQ(scroll->GetVerticalNormalizedPosition(), 0.0f);
  EXPECT_FALSE(scroll->IsMoving());

  scroll->ResetPosition();
  scroll->BringViewToEnd(true, done.Listener());
  EXPECT_EQ(done.Count(), 2);
  EXPECT_FLOAT_EQ(scroll->GetVerticalNormalizedPosition(), 0.0f);
  scroll->BringViewToEnd(false, done.Listener());
  EXPECT_EQ(done.Count(), 3) << "already at the end";

  scroll->ResetPosition();
  scroll->BringViewToEnd(false, done.Listener());
  scroll->GetSceneObject()->SetActive(false);
  // Twice the five frames a full move needs, so a move that survived the deactivation would have
  // called back by now.
  Frame(10);
  EXPECT_EQ(done.Count(), 3) << "a disabled scroll rect ends its moves";
}

/// Notes the events that reach its object.
class EventProbe : public Component,
                   public PointerClickHandler,
                   public PointerDownHandler,
                   public PointerUpHandler,
                   public SubmitHandler {
 public:
  void OnPointerClick(PointerEventData&) override { journal.push_back("click"); }
  void OnPointerDown(PointerEventData&) override { journal.push_back("down"); }
  void OnPointerUp(PointerEventData&) override { journal.push_back("up"); }
  void OnSubmit(BaseEventData&) override { journal.push_back("submit"); }
  std::vector<std::string> journal;
};

using EventPasses = KitTest;

TEST_F(EventPasses, AnEventPassWithoutATargetPassesToItsParent) {
  SceneObject* parent = Box("parent", {300.0f, 300.0f}, {150.0f, 150.0f});
  auto* probe = parent->AddComponent<EventProbe>();
  SceneObject* child = Box("child", {100.0f, 100.0f}, {100.0f, 100.0f}, parent->GetTransform());
  // The child is switched on while its parent is still off, so both come alive together when the
  // parent is activated.
  child->SetActive(true);
  child->AddComponent<Graphic>();
  child->AddComponent<UEventPass>();
  parent->SetActive(true);
  Frame();
  Tap({100.0f, 100.0f});
  // The child is touched but the probe sits on the parent, so each entry was handed on. A submit
  // is passed along as well, ahead of the click.
  EXPECT_EQ(probe->journal, (std::vector<std::string>{"down", "up", "submit", "click"}));
}

TEST_F(EventPasses, APassThatComesBackStops) {
  SceneObject* a = Box("a", {100.0f, 100.0f}, {100.0f, 100.0f});
  a->AddComponent<Graphic>();
  auto* pass = a->AddComponent<UEventPass>();
  // The pass targets its own object, so forwarding leads straight back to it. Returning from the
  // tap is the actual check, as endless recursion would bring down the test program.
  pass->passTo = a->GetTransform();
  a->SetActive(true);
  Frame();
  Tap({100.0f, 100.0f});
  SUCCEED() << "no endless recursion";
}

}  // namespace
}  // namespace velk::test
