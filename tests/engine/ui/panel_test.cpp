// A panel with every control and text in Latin, Chinese and Thai, worked by taps, a drag and
// typing, drawn offscreen and written as a PNG under the build folder for a person to look at.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "canvas_fixture.h"
#include "engine/gfx/rgba_image.h"
#include "engine/text/font.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/slider.h"
#include "engine/ui/text_label.h"
#include "engine/ui/toggle.h"

namespace velk::test {
namespace {

// Screen positions in the test are pixels of this 640 x 400 frame, with y growing upwards: the
// title at y 370 is near the top edge. Taps and pixel checks use the same numbers, so changing the
// frame means moving them all.
constexpr int kWidth = 640;
constexpr int kHeight = 400;
// Panel and control backgrounds are kept dark on purpose. Their brightest channel, 0.48, comes to
// about 122 of 255, below both the 150 and the 200 thresholds used when counting glyph pixels, so
// a background cannot pass for text.
const Color kPanel{0.16f, 0.19f, 0.25f, 1.0f};
const Color kControl{0.30f, 0.36f, 0.48f, 1.0f};
const Color kAccent{0.95f, 0.65f, 0.15f, 1.0f};

// Builds controls at absolute screen positions and feeds pointer states by hand to an event system
// of its own. No real input device or window is involved, and time between pointer states passes
// when a test advances the clock.
class Panel : public CanvasDrawTest {
 protected:
  Panel() : CanvasDrawTest(kWidth, kHeight) {}
  void SetUp() override {
    CanvasDrawTest::SetUp();
    // A skip raised in the base SetUp returns from that function alone, so without this check the
    // code would go on to build the event system on a fixture that was not set up.
    if (IsSkipped()) return;
    _events = SceneObject::Create("events")->AddComponent<EventSystem>();
  }

  /// A rectangle whose centre lies at `centre` in screen pixels.
  RectTransform* Box(const std::string& name, Transform* parent, Vector2 size, Vector2 centre,
                     Color color) {
    // The position is set in world space, not relative to the parent. That is why nested parts can
    // be given the same centre: the toggle's box and the check inside it both use (402, 315).
    RectTransform* rect = MakeRect(name, parent, size);
    rect->SetPosition({centre.x, centre.y, 0.0f});
    rect->GetSceneObject()->AddComponent<Image>()->SetColor(color);
    return rect;
  }
  // Places a label by its centre as Box does, but without an Image, so the label adds glyphs and
  // no background. The label is returned so that callers can go on to set its alignment or colour.
  TextLabel* Text(const std::string& name, Transform* parent, Vector2 size, Vector2 centre,
                  const std::string& text, float fontSize = 18.0f) {
    RectTransform* rect = MakeRect(name, parent, size);
    rect->SetPosition({centre.x, centre.y, 0.0f});
    auto* label = rect->GetSceneObject()->AddComponent<TextLabel>();
    label->SetFontSize(fontSize);
    label->SetText(text);
    return label;
  }

  // One press and one release at the same point, each followed by 0.05 s of clock time. Both
  // states are needed: the second, with the same pointer id 0, is what ends the press.
  void Tap(Vector2 at) {
    _events->ProcessPointers(std::vector<PointerInput>{{0, at, true}});
    _clock.Advance(0.05);
    _events->ProcessPointers(std::vector<PointerInput>{{0, at, false}});
    _clock.Advance(0.05);
  }

  /// White pixels (glyphs) in a screen rectangle.
  static int White(const RgbaImage& image, int x0, int y0, int x1, int y1, int threshold = 200) {
    return Lit(image, x0, y0, x1, y1, threshold, true);
  }

  // Stays null when the fixture is skipped; the test body does not run then.
  EventSystem* _events = nullptr;
};

// The test runs in three stages: build all the controls, work them through pointer events, then
// draw once and check the pixels. The stages share coordinates, so a control that moves needs its
// taps and its pixel rectangle moved too. What the taps leave behind, such as the toggle turned
// on, is what the picture shows.
TEST_F(Panel, EveryControlAndEveryScriptDraws) {
  Box("panel", _root, {620.0f, 380.0f}, {320.0f, 200.0f}, kPanel);

  // Text in the left column.
  Text("title", _root, {300.0f, 30.0f}, {170.0f, 370.0f},
       "<b>Velk</b> <color=#ffc040>panel</color> <i>italic</i> <u>underlined</u>", 22.0f);
  TextLabel* latin = Text("latin", _root, {300.0f, 50.0f}, {170.0f, 325.0f},
                          "The quick brown fox jumps over the lazy dog.");
  TextLabel* chinese =
      Text("chinese", _root, {300.0f, 30.0f}, {170.0f, 280.0f}, "你好，世界！欢迎来到游戏。");
  TextLabel* thai = Text("thai", _root, {300.0f, 30.0f}, {170.0f, 245.0f}, "สวัสดีครับ ยินดีต้อนรับสู่เกม");
  TextLabel* link = Text("link", _root, {300.0f, 30.0f}, {170.0f, 210.0f},
                         "Visit <link=shop><color=#60c0ff><u>the shop</u></color></link> now");
  // Asks for size 30 in a rectangle 140 wide, far too narrow for this line at that size. With
  // wrapping off the line cannot break, so shrinking within 6 to 30 is the way left to make it
  // fit.
  TextLabel* fitted = Text("fitted", _root, {140.0f, 24.0f}, {100.0f, 178.0f},
                           "Auto-size shrinks this long line", 30.0f);
  fitted->SetAutoSize(true);
  fitted->SetFontSizeMin(6.0f);
  fitted->SetFontSizeMax(30.0f);
  fitted->SetWordWrapping(false);

  // A scroll view whose mask clips a long text.
  RectTransform* view = Box("view", _root, {280.0f, 110.0f}, {170.0f, 90.0f}, kControl);
  view->GetSceneObject()->AddComponent<RectMask2D>();
  auto* scroll = view->GetSceneObject()->AddComponent<ScrollRect>();
  RectTransform* content = MakeRect("content", view, {280.0f, 300.0f});
  // Anchored along the view's top edge with its pivot there too, so an anchored y of 0 shows the
  // top of the content and a larger y shows lines further down.
  content->SetAnchorMin({0.0f, 1.0f});
  content->SetAnchorMax({1.0f, 1.0f});
  content->SetPivot({0.5f, 1.0f});
  // Under stretched anchors the size delta is added to the parent's width. The 280 given to
  // MakeRect would now make the content 560 wide; 0 makes it exactly as wide as the view. The
  // height of 300 against a view of 110 leaves 190 to scroll.
  content->SetSizeDelta({0.0f, 300.0f});
  content->SetAnchoredPosition({0.0f, 0.0f});
  scroll->SetContent(content);
  scroll->SetViewport(view);
  scroll->SetHorizontal(false);
  // Clamped movement without inertia makes the drag below repeatable: the content stops at its
  // ends and does not glide on after the release.
  scroll->SetMovementType(ScrollRect::MovementType::Clamped);
  scroll->SetInertia(false);
  // Stands at x 313 to 323, just right of the view. Its light handle would count as white, so the
  // text check over the view stops at x 305.
  RectTransform* bar = Box("scrollbar", _root, {10.0f, 110.0f}, {318.0f, 90.0f}, kControl);
  auto* scrollbar = bar->GetSceneObject()->AddComponent<Scrollbar>();
  RectTransform* barHandle =
      Box("bar handle", bar, {10.0f, 20.0f}, {318.0f, 90.0f}, Color(0.8f, 0.8f, 0.8f, 1.0f));
  scrollbar->SetHandleRect(barHandle);
  scrollbar->SetDirection(Scrollbar::Direction::BottomToTop);
  scroll->SetVerticalScrollbar(scrollbar);
  RectTransform* longRect = MakeRect("long", content, {260.0f, 300.0f});
  longRect->SetAnchoredPosition({0.0f, 0.0f});
  auto* longText = longRect->GetSceneObject()->AddComponent<TextLabel>();
  longText->SetFontSize(16.0f);
  longText->SetText(
      "A scroll view clips what lies outside it. 中文在这里换行，泰文也一样："
      "ภาษาไทยตัดคำได้ถูกต้อง. Lines keep going below the mask and must not show. "
      "One more line, and another, and another still, until the view is well overfull.");

  // Controls in the right column.
  RectTransform* buttonRect = Box("button", _root, {200.0f, 36.0f}, {490.0f, 360.0f}, kControl);
  auto* button = buttonRect->GetSceneObject()->AddComponent<Button>();
  int clicks = 0;
  // The closure captures a local by reference, which holds because the taps all happen before this
  // test returns.
  button->GetOnClick().AddListener(Delegate<void()>::Closure(nullptr, [&] { ++clicks; }));
  Text("caption", buttonRect, {180.0f, 30.0f}, {490.0f, 360.0f}, "Button")
      ->SetAlignment(TextHorizontalAlignment::Center);

  RectTransform* toggleRect = MakeRect("toggle", _root, {200.0f, 30.0f});
  toggleRect->SetPosition({490.0f, 315.0f, 0.0f});
  auto* toggle = toggleRect->GetSceneObject()->AddComponent<Toggle>();
  RectTransform* box = Box("box", toggleRect, {24.0f, 24.0f}, {402.0f, 315.0f}, kControl);
  RectTransform* check = Box("check", box, {14.0f, 14.0f}, {402.0f, 315.0f}, kAccent);
  toggle->SetTargetGraphic(box->GetSceneObject()->GetComponent<Image>());
  toggle->SetGraphic(check->GetSceneObject()->GetComponent<Image>());
  // Starts off, so that a single tap must turn it on.
  toggle->SetIsOn(false);
  Text("toggle label", toggleRect, {160.0f, 30.0f}, {505.0f, 315.0f}, "Toggle 开关 สลับ");

  RectTransform* sliderRect = Box("slider", _root, {200.0f, 12.0f}, {490.0f, 275.0f}, kControl);
  auto* slider = sliderRect->GetSceneObject()->AddComponent<Slider>();
  RectTransform* fill = Box("fill", sliderRect, {0.0f, 0.0f}, {490.0f, 275.0f}, kAccent);
  // With no size of its own, the fill covers exactly the span between the anchors the slider gives
  // it.
  fill->SetSizeDelta({0.0f, 0.0f});
  RectTransform* handle =
      Box("handle", sliderRect, {14.0f, 24.0f}, {490.0f, 275.0f}, Color(0.9f, 0.9f, 0.9f, 1.0f));
  slider->SetFillRect(fill);
  slider->SetHandleRect(handle);
  // Puts the handle near x 430: the track runs from 390 to 590, and 0.2 of 200 is 40. The later
  // press at 410 therefore lands beside the handle.
  slider->SetValue(0.2f);

  RectTransform* fieldRect =
      Box("field", _root, {200.0f, 32.0f}, {490.0f, 230.0f}, Color(0.95f, 0.95f, 0.95f, 1.0f));
  auto* field = fieldRect->GetSceneObject()->AddComponent<InputField>();
  TextLabel* fieldText = Text("field text", fieldRect, {190.0f, 28.0f}, {490.0f, 230.0f}, "");
  // Dark text for the light field. Glyphs in this colour do not count as white.
  fieldText->SetColor({0.1f, 0.1f, 0.1f, 1.0f});
  TextLabel* placeholder =
      Text("placeholder", fieldRect, {190.0f, 28.0f}, {490.0f, 230.0f}, "Type here");
  placeholder->SetColor({0.5f, 0.5f, 0.5f, 1.0f});
  field->SetTextComponent(fieldText);
  field->SetPlaceholder(placeholder);

  RectTransform* dropRect = Box("dropdown", _root, {200.0f, 32.0f}, {490.0f, 185.0f}, kControl);
  auto* dropdown = dropRect->GetSceneObject()->AddComponent<Dropdown>();
  TextLabel* dropCaption = Text("caption", dropRect, {180.0f, 28.0f}, {490.0f, 185.0f}, "");
  // The list spans y 73 to 169, directly under the dropdown's lower edge. With items 32 high, the
  // options centre on y 153, 121 and 89, which is where the later tap at 121 gets its second item.
  RectTransform* list = Box("template", dropRect, {200.0f, 96.0f}, {490.0f, 121.0f},
                            Color(0.22f, 0.26f, 0.34f, 1.0f));
  RectTransform* listContent = MakeRect("content", list, {200.0f, 96.0f});
  listContent->SetPosition({490.0f, 121.0f, 0.0f});
  RectTransform* item = MakeRect("item", listContent, {200.0f, 32.0f});
  item->SetPosition({490.0f, 153.0f, 0.0f});
  auto* itemToggle = item->GetSceneObject()->AddComponent<Toggle>();
  RectTransform* itemCheck = Box("item check", item, {10.0f, 10.0f}, {402.0f, 153.0f}, kAccent);
  TextLabel* itemLabel = Text("item label", item, {170.0f, 28.0f}, {505.0f, 153.0f}, "");
  itemToggle->SetTargetGraphic(itemLabel);
  itemToggle->SetGraphic(itemCheck->GetSceneObject()->GetComponent<Image>());
  // The template is a pattern for the opened list, so it is hidden until the dropdown needs it.
  // Left active, it would lie over the panel from the start.
  list->GetSceneObject()->SetActive(false);
  dropdown->SetTemplate(list);
  dropdown->SetCaptionText(dropCaption);
  dropdown->SetItemText(itemLabel);
  dropdown->AddOptions(std::vector<std::string>{"Latin", "中文", "ภาษาไทย"});

  Frame();
  // Work the panel as a player would.
  Tap({402.0f, 315.0f});
  EXPECT_TRUE(toggle->GetIsOn());
  Tap({490.0f, 360.0f});
  EXPECT_EQ(clicks, 1);
  // A drag with the button held from 410 through 450 to 550, then a release at the same place. The
  // final value is (550 - 390) / 200 = 0.8. The stop at 450 gives the drag a move before its last
  // one.
  _events->ProcessPointers(std::vector<PointerInput>{{0, {410.0f, 275.0f}, true}});
  _events->ProcessPointers(std::vector<PointerInput>{{0, {450.0f, 275.0f}, true}});
  _events->ProcessPointers(std::vector<PointerInput>{{0, {550.0f, 275.0f}, true}});
  _events->ProcessPointers(std::vector<PointerInput>{{0, {550.0f, 275.0f}, false}});
  EXPECT_NEAR(slider->GetValue(), 0.8f, 0.02f);
  Tap({490.0f, 230.0f});
  EXPECT_TRUE(field->IsFocused());
  field->AppendText("Typed 文字 ไทย");
  Tap({490.0f, 185.0f});
  // An assertion that ends the test, since the next tap would hit something else if the list were
  // not open.
  ASSERT_TRUE(dropdown->IsExpanded());
  Tap({490.0f, 121.0f});  // the second item
  // Option indices start at 0, so the second item is 1. The caption started empty, so its text
  // must come from the choice.
  EXPECT_EQ(dropdown->GetValue(), 1);
  EXPECT_EQ(dropCaption->GetText(), "中文");
  // Dragging the scroll view up shows lines from further down; the scrollbar follows.
  const float scrolledBefore = scrollbar->GetValue();
  _events->ProcessPointers(std::vector<PointerInput>{{0, {170.0f, 60.0f}, true}});
  // Moves in steps of 10 pixels from 60 to 120, as a finger would, instead of one leap. The first
  // step repeats the press position.
  for (float y = 60.0f; y <= 120.0f; y += 10.0f) {
    _events->ProcessPointers(std::vector<PointerInput>{{0, {170.0f, y}, true}});
  }
  _events->ProcessPointers(std::vector<PointerInput>{{0, {170.0f, 120.0f}, false}});
  Frame();
  // The pointer travels 60 of the 190 pixels that can scroll, so the clamped end is not reached.
  // The bound of 20 leaves room for movement spent before the drag takes hold.
  EXPECT_GT(content->GetAnchoredPosition().y, 20.0f);
  // The bar runs bottom to top, with 1 at the top of the content, so scrolling down lowers its
  // value.
  EXPECT_LT(scrollbar->GetValue(), scrolledBefore);
  Tap({490.0f, 185.0f});  // open again, to be seen in the picture
  ASSERT_TRUE(dropdown->IsExpanded());
  // A password field, focused: its mask characters and its caret show.
  RectTransform* secretRect =
      Box("secret", _root, {200.0f, 32.0f}, {490.0f, 40.0f}, Color(0.95f, 0.95f, 0.95f, 1.0f));
  auto* secret = secretRect->GetSceneObject()->AddComponent<InputField>();
  TextLabel* secretText = Text("secret text", secretRect, {190.0f, 28.0f}, {490.0f, 40.0f}, "");
  secretText->SetColor({0.1f, 0.1f, 0.1f, 1.0f});
  secret->SetTextComponent(secretText);
  secret->SetContentType(InputField::ContentType::Password);
  // Without blinking, the caret check at the end does not depend on the moment at which the frame
  // is drawn.
  secret->SetCaretBlinkRate(0.0f);
  // Focused by a direct call, so no pointer event reaches the dropdown that was just opened.
  secret->ActivateInputField();
  secret->AppendText("hunter2");
  EXPECT_EQ(secretText->GetText(), "*******");
  Frame(5);  // the toggle's check fades in

  RgbaImage image = Draw(Color(0.07f, 0.08f, 0.10f, 1.0f));
  const auto dir = std::filesystem::path(VELK_TEST_OUTPUT_DIR);
  std::filesystem::create_directories(dir);
  // Saved before the pixel checks, so that a failing one still leaves its picture to look at.
  SavePng((dir / "ui_panel.png").string(), image);

  // Each script's label drew glyphs inside its rectangle.
  for (TextLabel* label : {latin, chinese, thai, link, fitted}) {
    // Corner 0 is the bottom left and corner 2 the top right, which gives the label's rectangle in
    // pixels.
    const auto corners = label->GetRectTransform()->WorldCorners();
    EXPECT_GT(
        White(image, int(corners[0].x), int(corners[0].y), int(corners[2].x), int(corners[2].y)),
        30)
        << label->GetText();
  }
  // The auto-size chose a size at which the line fits its rectangle.
  EXPECT_LT(fitted->GetRenderedFontSize(), 30.0f);
  // Half a pixel of tolerance over the rectangle's width of 140.
  EXPECT_LE(fitted->GetRenderedValues().x, 140.5f);
  // The mask keeps the long text inside the scroll view: nothing white just below it.
  EXPECT_GT(White(image, 35, 40, 305, 140), 50);
  // The strip ends at y 33, two pixels under the view, and the lower threshold of 150 also catches
  // faint glyph edges that leak out.
  EXPECT_EQ(White(image, 20, 12, 320, 33, 150), 0);
  // The opened list lies over the panel, with its three options.
  EXPECT_EQ(dropdown->ShownItems().size(), 3u);
  EXPECT_GT(White(image, 400, 60, 590, 168), 30);
  // Text of every label and font shares one batch per kind and depth: few draws in all.
  // The caret stands dark right after the last mask character.
  const auto caretCorners = secretText->GetRectTransform()->WorldCorners();
  // Caret positions are relative to the label's left edge. The last one follows the seventh mask
  // character.
  const float caretX = caretCorners[0].x + secretText->LayoutResult().carets.back().x;
  int dark = 0;
  for (int y = 30; y < 50; ++y)
    dark += image.Channel(int(caretX), y, 0) < 80 ? 1 : 0;
  // Of the 20 rows sampled, more than 8 must be dark. The field's background is about 242 in the
  // red channel, far above 80, so an undrawn caret leaves the count near 0.
  EXPECT_GT(dark, 8);
  // Each batch must cost exactly one draw call.
  EXPECT_EQ(_draws, _canvas->BatchCount());
  EXPECT_LE(_draws, 12);
}

}  // namespace
}  // namespace velk::test
