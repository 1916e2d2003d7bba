/*
 * Checks that a slider turns values and pointer positions into each other, and that a scrollbar
 * and its scroll view stay in step in both directions. The slider test calls the pointer handlers
 * directly with made-up positions, so it needs no event system. Results are read from the values
 * and from the anchors of fill and handle, which carry the visible state.
 */
#include "engine/ui/slider.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/ui/scroll_rect.h"
#include "ui_fixture.h"

namespace velk::test {
namespace {

using Sliders = UITest;

TEST_F(Sliders, ValuesClampRoundAndMoveTheFillAndHandle) {
  // A 200 wide slider centred at (100, 10), with fill and handle in one area.
  RectTransform* root = MakeRect("slider", nullptr, {200.0f, 20.0f}, {});
  root->SetLocalPosition({100.0f, 10.0f, 0.0f});
  auto* slider = root->GetSceneObject()->AddComponent<Slider>();
  RectTransform* fill = MakeRect("fill", root, {0.0f, 0.0f});
  RectTransform* handle = MakeRect("handle", root, {10.0f, 20.0f});
  slider->SetFillRect(fill);
  slider->SetHandleRect(handle);
  // The range becomes 0 to 10, so a value of 2.5 puts the anchors at 0.25.
  slider->SetMaxValue(10.0f);
  std::vector<float> seen;
  Ref<Object> owner = MakeRef<Object>();
  slider->AddValueListener(
      Delegate<void(float)>::Closure(owner.Get(), [&seen](float v) { seen.push_back(v); }));

  slider->SetValue(2.5f);
  EXPECT_FLOAT_EQ(fill->GetAnchorMax().x, 0.25f);
  EXPECT_FLOAT_EQ(handle->GetAnchorMin().x, 0.25f);
  slider->SetValue(99.0f);
  EXPECT_FLOAT_EQ(slider->GetValue(), 10.0f);
  slider->SetValueWithoutNotify(-3.0f);
  EXPECT_FLOAT_EQ(slider->GetValue(), 0.0f);
  slider->SetWholeNumbers(true);
  slider->SetValue(3.4f);
  EXPECT_FLOAT_EQ(slider->GetValue(), 3.0f);
  // The silent change to 0 is missing from the list, and 99 is reported as the clamped 10.
  EXPECT_EQ(seen, (std::vector<float>{2.5f, 10.0f, 3.0f}));

  // A press away from the handle moves the value there; right to left reverses the axis.
  PointerEventData press;
  // At value 3 the handle centres on x 60, so 150 is well clear of it.
  press.position = {150.0f, 10.0f};
  slider->OnPointerDown(press);
  EXPECT_FLOAT_EQ(slider->GetValue(), 8.0f);  // 150 of 200 is 7.5, rounded to even 8
  slider->SetDirection(Slider::Direction::RightToLeft);
  // From the right end, 40 is 160 of 200, which is 8 again. The value alone would not show the
  // reversal; the fill, now starting at 0.2, does.
  press.position = {40.0f, 10.0f};
  slider->OnDrag(press);
  EXPECT_FLOAT_EQ(slider->GetValue(), 8.0f);
  EXPECT_FLOAT_EQ(fill->GetAnchorMin().x, 0.2f);
}

TEST_F(Sliders, AScrollbarFollowsItsScrollViewAndDrivesIt) {
  RectTransform* view = MakeRect("view", nullptr, {100.0f, 200.0f});
  auto* scroll = view->GetSceneObject()->AddComponent<ScrollRect>();
  RectTransform* content = MakeRect("content", view, {0.0f, 800.0f});
  content->SetAnchorMin({0, 1});
  content->SetAnchorMax({1, 1});
  content->SetPivot({0.5f, 1.0f});
  content->SetAnchoredPosition({});
  scroll->SetContent(content);
  scroll->SetHorizontal(false);

  RectTransform* bar = MakeRect("bar", nullptr, {10.0f, 200.0f});
  auto* scrollbar = bar->GetSceneObject()->AddComponent<Scrollbar>();
  scrollbar->SetDirection(Scrollbar::Direction::BottomToTop);
  RectTransform* handle = MakeRect("handle", bar, {});
  scrollbar->SetHandleRect(handle);
  scroll->SetVerticalScrollbar(scrollbar);
  // The handle's size is the visible share, 200 of 800. At value 1 it fills the top quarter, from
  // 0.75 upwards.
  EXPECT_FLOAT_EQ(scrollbar->GetSize(), 0.25f);
  EXPECT_FLOAT_EQ(scrollbar->GetValue(), 1.0f);
  EXPECT_FLOAT_EQ(handle->GetAnchorMin().y, 0.75f);

  scrollbar->SetValue(0.0f);
  // The end of the content is reached after 800 - 200 = 600.
  EXPECT_FLOAT_EQ(content->GetAnchoredPosition().y, 600.0f);
  scroll->SetVerticalNormalizedPosition(0.5f);
  // The scrollbar is read after a frame has passed, once the view has moved.
  Frame();
  EXPECT_FLOAT_EQ(scrollbar->GetValue(), 0.5f);
}

}  // namespace
}  // namespace velk::test
