/*
 * Exercises labels, a dropdown and input fields on a small canvas, using real fonts and the real
 * layout pass. TextControls builds the canvas and InputFields adds a field with a text label and a
 * placeholder, so the tests start from the same scene. Most tests call the controls directly and
 * read back text, layout results and recorded events. The last two inject input instead and let
 * whole frames carry it to the fields. Layout and meshes are brought up to date by
 * CanvasUpdateRegistry::PerformUpdate, so a test that counts rebuilds runs it before taking its
 * baseline.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/base/error.h"
#include "engine/device/device.h"
#include "engine/input/input.h"
#include "engine/text/font.h"
#include "engine/text/glyph_atlas.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/layout.h"
#include "engine/ui/text_label.h"
#include "engine/ui/toggle.h"
#include "ui_fixture.h"

namespace velk::test {
namespace {

// Without a default font, tests built on this fixture are skipped, since text sizes, glyphs and
// caret places could not be measured.
class TextControls : public UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    // The skip returns from this SetUp only. A derived SetUp carries on after the call and has to
    // check IsSkipped itself, because _canvas and _root are still null then.
    if (!Font::Default()) GTEST_SKIP() << "no fonts installed";
    SceneObject* root = RectTransform::CreateObject("canvas");
    _canvas = root->AddComponent<Canvas>();
    _canvas->SetScreenSize({400.0f, 300.0f});
    _root = static_cast<RectTransform*>(root->GetTransform());
  }

  // Labels get font size 20 here, so the sizes in the tests are comparable and the check for
  // refused font sizes has a known value to find again.
  TextLabel* Label(const std::string& name, Transform* parent, Vector2 size, Vector2 position) {
    RectTransform* rect = MakeRect(name, parent, size, position);
    auto* label = rect->GetSceneObject()->AddComponent<TextLabel>();
    label->SetFontSize(20.0f);
    return label;
  }

  // Plain pointers into the scene, which holds the objects. Both stay null when SetUp skips.
  Canvas* _canvas = nullptr;
  RectTransform* _root = nullptr;
};

TEST_F(TextControls, LabelsReportTheirSizeToLayoutsAndRebuildOnlyOnChange) {
  TextLabel* label = Label("label", _root, {100.0f, 40.0f}, {});
  label->SetText("one two three four");
  RectTransform* rect = label->GetRectTransform();
  // Axis 0 is the width and axis 1 the height. The preferred width has to exceed the 100 units the
  // label was given, or the text would not wrap and the height comparison below would prove
  // nothing.
  const float wide = LayoutUtility::GetPreferredSize(rect, 0);
  const float high = LayoutUtility::GetPreferredSize(rect, 1);
  EXPECT_GT(wide, 100.0f);
  // Wrapped at 100 it takes more than one line; at its preferred width it takes one.
  rect->SetSizeDelta({wide + 1.0f, 40.0f});
  // Two lines shrinking to one would halve the height, a ratio of about 0.5. The bound of 0.75
  // leaves room for line spacing and still fails if the height stays as it was.
  EXPECT_LT(LayoutUtility::GetPreferredSize(rect, 1), high * 0.75f);

  // This pass settles the work left by the first text and the resize, so the count read next is a
  // true baseline.
  CanvasUpdateRegistry::PerformUpdate();
  const int rebuilds = label->MeshRebuildCount();
  // Equal text must not cause a rebuild, while the different text below must cause exactly one.
  label->SetText("one two three four");
  CanvasUpdateRegistry::PerformUpdate();
  EXPECT_EQ(label->MeshRebuildCount(), rebuilds);
  label->SetText("changed");
  CanvasUpdateRegistry::PerformUpdate();
  EXPECT_EQ(label->MeshRebuildCount(), rebuilds + 1);
  EXPECT_GT(label->GetRenderedValues().x, 0.0f);

  // Sizes a script got wrong are refused where they are given, and change nothing.
  EXPECT_THROW(label->SetFontSize(std::nanf("")), ArgumentError);
  EXPECT_THROW(label->SetFontSize(INFINITY), ArgumentError);
  EXPECT_THROW(label->SetFontSize(-5.0f), ArgumentError);
  EXPECT_THROW(label->SetFontSizeMax(-1.0f), ArgumentError);
  EXPECT_FLOAT_EQ(label->GetFontSize(), 20.0f);
  // Zero is the lower limit that is still accepted. The closing update runs a pass over a label of
  // that size, which has to finish without an exception.
  label->SetFontSize(0.0f);
  EXPECT_FLOAT_EQ(label->GetFontSize(), 0.0f);
  CanvasUpdateRegistry::PerformUpdate();
}

TEST_F(TextControls, LabelsFetchTheirGlyphsAgainWhenTheAtlasStartsAfresh) {
  TextLabel* label = Label("label", _root, {200.0f, 40.0f}, {});
  label->SetText("glyphs");
  Frame();
  CanvasUpdateRegistry::PerformUpdate();
  // The count is taken after a full frame and a further update, so a rebuild seen later can only
  // come from clearing the atlas.
  const int rebuilds = label->MeshRebuildCount();
  GlyphAtlas::Get().Clear();
  Frame();
  CanvasUpdateRegistry::PerformUpdate();
  // Exactly one more rebuild is allowed, although both the frame and the explicit update have a
  // chance to do one. A label that failed to note the new generation would rebuild twice.
  EXPECT_EQ(label->MeshRebuildCount(), rebuilds + 1);
  EXPECT_EQ(label->LayoutResult().atlasGeneration, GlyphAtlas::Get().Generation());
  // The atlas was emptied above, so a count over zero shows that the rebuild put glyphs back
  // instead of reusing old places.
  EXPECT_GT(GlyphAtlas::Get().GlyphCount(), 0u);
}

TEST_F(TextControls, LinksAreFoundUnderAScreenPoint) {
  TextLabel* label = Label("label", _root, {300.0f, 40.0f}, {});
  // One id is quoted and the other is bare. Both must come out of GetLinkId without quotes.
  label->SetText("see <link=\"http://example.org\">site</link> or <link=mail>mail</link>");
  CanvasUpdateRegistry::PerformUpdate();
  // A reference into the label's own layout result. The text is left alone from here on, so the
  // areas stay those of this layout.
  const auto& areas = label->LayoutResult().linkAreas;
  ASSERT_EQ(areas.size(), 2u);
  // Link areas are in the rectangle's space from its bottom left; the canvas is in pixels.
  const Vector3 corner = label->GetRectTransform()->WorldCorners()[0];
  for (const TextLinkArea& area : areas) {
    const Vector2 screen = Vector2{corner.x, corner.y} + area.rect.Center();
    EXPECT_EQ(label->FindIntersectingLink(screen), area.link);
  }
  EXPECT_EQ(label->GetLinkId(areas[0].link), "http://example.org");
  EXPECT_EQ(label->GetLinkId(areas[1].link), "mail");
  // A point just inside the label's corner but outside both areas gives -1, not the nearest link.
  EXPECT_EQ(label->FindIntersectingLink({corner.x + 1.0f, corner.y + 1.0f}), -1);
}

// Covers one full round: options are added, the list opens, an entry is chosen and the list
// closes. The order of the steps matters, as later checks build on the value and the events left
// by earlier ones.
TEST_F(TextControls, DropdownListsItsOptionsAndTakesTheChosenOne) {
  RectTransform* control = MakeRect("dropdown", _root, {160.0f, 30.0f}, {});
  control->GetSceneObject()->AddComponent<Image>();
  auto* dropdown = control->GetSceneObject()->AddComponent<Dropdown>();
  TextLabel* caption = Label("caption", control, {150.0f, 30.0f}, {});
  // The template is a small tree of list, content, item and item label. The dropdown makes one
  // shown item for each option from it, which is why the toggle and its label sit under a single
  // item.
  RectTransform* list = MakeRect("template", control, {160.0f, 90.0f}, {0.0f, -60.0f});
  list->GetSceneObject()->AddComponent<Image>();
  RectTransform* content = MakeRect("content", list, {160.0f, 30.0f}, {0.0f, 30.0f});
  RectTransform* item = MakeRect("item", content, {160.0f, 30.0f}, {});
  auto* toggle = item->GetSceneObject()->AddComponent<Toggle>();
  TextLabel* itemLabel = Label("item label", item, {150.0f, 30.0f}, {});
  // The template is switched off before it is handed over, so it does not show as a list of its
  // own while the dropdown is closed.
  list->GetSceneObject()->SetActive(false);
  dropdown->SetTemplate(list);
  dropdown->SetCaptionText(caption);
  dropdown->SetItemText(itemLabel);
  toggle->SetTargetGraphic(itemLabel);
  std::vector<int> changes;
  dropdown->GetOnValueChanged().AddListener(
      Delegate<void(int)>::Closure(nullptr, [&](int value) { changes.push_back(value); }));

  dropdown->AddOptions(std::vector<std::string>{"alpha", "beta", "gamma"});
  // The value starts at 0, so the caption takes the first option as soon as there is one. No event
  // belongs to this: the list of changes checked further down holds only the later choice.
  EXPECT_EQ(caption->GetText(), "alpha");

  dropdown->Show();
  ASSERT_TRUE(dropdown->IsExpanded());
  std::vector<Toggle*> items = dropdown->ShownItems();
  ASSERT_EQ(items.size(), 3u);
  const char* names[] = {"alpha", "beta", "gamma"};
  for (size_t i = 0; i < items.size(); ++i) {
    auto* label = items[i]->GetSceneObject()->GetComponentInChildren<TextLabel>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetText(), names[i]);
    // Only the item for the current value, 0, starts switched on.
    EXPECT_EQ(items[i]->GetIsOn(), i == 0);
  }
  // The items stack downwards, one height apart.
  const float y0 = items[0]->GetTransform()->GetPosition().y;
  const float y1 = items[1]->GetTransform()->GetPosition().y;
  // Positions grow upwards, so the first item has the larger y and the difference is plus 30, the
  // height of the template's item.
  EXPECT_NEAR(y0 - y1, 30.0f, 0.01f);

  // Switching an item on is how a choice is made. It sets the value and the caption, raises one
  // event and closes the list, so the pointers in items are not used after this.
  items[2]->SetIsOn(true);
  EXPECT_EQ(dropdown->GetValue(), 2);
  EXPECT_EQ(caption->GetText(), "gamma");
  EXPECT_EQ(changes, std::vector<int>{2});
  EXPECT_FALSE(dropdown->IsExpanded());
  EXPECT_TRUE(dropdown->ShownItems().empty());

  // Values are clamped to the options; an unchanged value raises nothing.
  dropdown->SetValue(10);
  EXPECT_EQ(dropdown->GetValue(), 2);
  dropdown->SetValue(-4);
  EXPECT_EQ(dropdown->GetValue(), 0);
  // With three options 10 becomes 2, which is already the value and adds nothing. Then -4 becomes
  // 0, a real change, so one entry follows the 2.
  EXPECT_EQ(changes, (std::vector<int>{2, 0}));

  // Without a template it logs and stays closed.
  dropdown->SetTemplate(nullptr);
  dropdown->Show();
  EXPECT_FALSE(dropdown->IsExpanded());
}

// Adds an input field whose text label and placeholder lie over each other, so exactly one of them
// should be seen at a time.
class InputFields : public TextControls {
 protected:
  void SetUp() override {
    TextControls::SetUp();
    // The base SetUp has only returned early when it skips. Without this check the field would be
    // built with a null _root as its parent.
    if (IsSkipped()) return;
    RectTransform* rect = MakeRect("field", _root, {200.0f, 30.0f}, {});
    rect->GetSceneObject()->AddComponent<Image>();
    _field = rect->GetSceneObject()->AddComponent<InputField>();
    _label = Label("text", rect, {190.0f, 30.0f}, {});
    _placeholder = Label("placeholder", rect, {190.0f, 30.0f}, {});
    _placeholder->SetText("Enter name");
    _field->SetTextComponent(_label);
    _field->SetPlaceholder(_placeholder);
  }
  // This also runs after a skipped SetUp, so it must not touch the field or label pointers.
  void TearDown() override {
    // The frame's keys and text stay readable until the next frame starts; later tests may
    // run no frame start at all.
    Input::Reset();
    TextControls::TearDown();
  }

  InputField* _field = nullptr;
  TextLabel* _label = nullptr;
  TextLabel* _placeholder = nullptr;
};

TEST_F(InputFields, TypedTextFollowsTheContentType) {
  using Type = InputField::ContentType;
  struct Case {
    Type type;
    const char* typed;
    const char* kept;
  };
  // Characters are judged one by one against what is already there. In "-12-3a4" the first minus
  // stands at the start and stays, the second does not and goes, and so does the letter. In the
  // same way a second decimal point and a second @ are dropped, while the rest of the text is
  // kept.
  const Case cases[] = {
      {Type::Standard, "Hi <b>你好</b> สวัสดี", "Hi <b>你好</b> สวัสดี"},
      {Type::IntegerNumber, "-12-3a4", "-1234"},
      {Type::DecimalNumber, "3.1.4x", "3.14"},
      {Type::Pin, "12ab34", "1234"},
      {Type::Alphanumeric, "ab_c 9!", "abc9"},
      {Type::EmailAddress, "me@x@y.org ", "me@xy.org"},
      {Type::Name, "Ann-Marie 2", "Ann-Marie "},
  };
  for (const Case& c : cases) {
    // The type is set and the text emptied before typing, so nothing from the previous case takes
    // part in the filtering. The field must be activated first, because an unfocused field ignores
    // AppendText.
    _field->SetContentType(c.type);
    _field->SetText("");
    _field->ActivateInputField();
    _field->AppendText(c.typed);
    EXPECT_EQ(_field->GetText(), c.kept) << c.typed;
    _field->DeactivateInputField();
  }
  // The label shows tags as typed, not as markup.
  _field->SetContentType(Type::Standard);
  _field->SetText("<b>x</b>");
  // The styled text is what remains after markup is handled, in UTF-16. Had the label read the
  // tags, only "x" would be left.
  EXPECT_EQ(_label->Styled().text, u"<b>x</b>");
}

// One long edit in which each step starts from the text and caret left by the one before, so steps
// cannot be moved or dropped alone.
TEST_F(InputFields, EditingKeysLimitsAndEvents) {
  std::vector<std::string> changed, ended, submitted;
  _field->GetOnValueChanged().AddListener(Delegate<void(const std::string&)>::Closure(
      nullptr, [&](const std::string& text) { changed.push_back(text); }));
  _field->GetOnEndEdit().AddListener(Delegate<void(const std::string&)>::Closure(
      nullptr, [&](const std::string& text) { ended.push_back(text); }));
  _field->GetOnSubmit().AddListener(Delegate<void(const std::string&)>::Closure(
      nullptr, [&](const std::string& text) { submitted.push_back(text); }));

  _field->AppendText("ignored");  // not focused
  EXPECT_EQ(_field->GetText(), "");
  EXPECT_TRUE(_placeholder->IsActiveAndEnabled());

  _field->ActivateInputField();
  EXPECT_TRUE(Input::TextInputActive());
  // The literal is split before the c because a hex escape swallows all hex digits that follow,
  // and c is one. The text is five UTF-16 units long, which puts the caret at 5.
  _field->AppendText(
      "ab\xF0\x9F\x98\x80"
      "c");  // an emoji is two UTF-16 units
  EXPECT_FALSE(_placeholder->IsActiveAndEnabled());
  // The caret moves from 5 to 4, right behind the emoji. Backspace then has to remove both of its
  // units, since taking one would leave half a surrogate pair.
  _field->ProcessKey(KeyCode::LeftArrow);
  _field->ProcessKey(KeyCode::Backspace);  // removes the whole emoji
  EXPECT_EQ(_field->GetText(), "abc");
  // Delete at the start removes the a and leaves "bc" with the caret at 0. The X goes in there and
  // moves the caret to 1.
  _field->ProcessKey(KeyCode::Home);
  _field->ProcessKey(KeyCode::Delete);
  _field->AppendText("X");
  EXPECT_EQ(_field->GetText(), "Xbc");
  EXPECT_EQ(_field->GetCaretPosition(), 1);

  // "Xbc" has three characters, so a limit of 4 leaves room for one more. The d fits and "efg" is
  // dropped, without the whole insertion being refused.
  _field->SetCharacterLimit(4);
  _field->ProcessKey(KeyCode::End);
  _field->AppendText("defg");
  EXPECT_EQ(_field->GetText(), "Xbcd");

  // Return on a single line submits and ends the edit.
  _field->AppendText("\n");
  EXPECT_FALSE(_field->IsFocused());
  EXPECT_FALSE(Input::TextInputActive());
  EXPECT_EQ(submitted, std::vector<std::string>{"Xbcd"});
  EXPECT_EQ(ended, std::vector<std::string>{"Xbcd"});
  EXPECT_EQ(changed.back(), "Xbcd");

  // A multi-line field takes the line break.
  _field->SetLineType(InputField::LineType::MultiLineNewline);
  // A limit of 0 means no limit. With 4 still in force the nine characters expected below would
  // not fit.
  _field->SetCharacterLimit(0);
  _field->ActivateInputField();
  _field->AppendText("\nnext");
  EXPECT_EQ(_field->GetText(), "Xbcd\nnext");
  EXPECT_TRUE(_field->IsFocused());
  _field->DeactivateInputField();
  // Leaving the field ends the edit here, as the line break no longer does.
  EXPECT_EQ(ended.back(), "Xbcd\nnext");
  // The listeners hold this test's locals.
  _field->GetOnValueChanged().RemoveAllListeners();
  _field->GetOnEndEdit().RemoveAllListeners();
  _field->GetOnSubmit().RemoveAllListeners();
}

TEST_F(InputFields, PasswordsShowMaskCharactersAndTheCaretFollowsThem) {
  _field->SetContentType(InputField::ContentType::Password);
  _field->ActivateInputField();
  _field->AppendText(
      "s\xF0\x9F\x98\x80"
      "cret");
  EXPECT_EQ(_field->GetText(),
            "s\xF0\x9F\x98\x80"
            "cret");
  // The emoji counts as one character, so there are six masks, though the real text has seven
  // UTF-16 units. A caret index in the text is therefore not an index in the label.
  EXPECT_EQ(_label->GetText(), "******");
  // The caret stands after the last mask character, right of the first.
  const auto& carets = _label->LayoutResult().carets;
  // Six characters have seven caret places: one before each and one after the last.
  ASSERT_EQ(carets.size(), 7u);
  EXPECT_GT(carets[6].x, carets[1].x);
}

TEST_F(InputFields, ALongSingleLineScrollsToKeepTheCaretInView) {
  _field->ActivateInputField();
  _field->AppendText("a line much longer than the field is wide, typed on and on");
  EXPECT_FALSE(_label->GetWordWrapping());
  // Looks up the carets anew on each call, because scrolling lays the label out again. The caret
  // position can serve as the index here since the text is plain ASCII and unmasked.
  auto caretX = [&] {
    const auto& carets = _label->LayoutResult().carets;
    return carets[size_t(_field->GetCaretPosition())].x;
  };
  const float width = _label->GetRectTransform()->GetRect().width;
  // The label is 190 wide, so the caret must stand between 185 and 190.01: close to the right
  // edge, but not past it.
  EXPECT_GT(caretX(), width - 5.0f);
  EXPECT_LE(caretX(), width + 0.01f);
  // Scrolling is done through the label's left margin. A negative margin pulls the start of the
  // line out to the left, and Home brings it back to 0.
  EXPECT_LT(_label->GetMargins().x, 0.0f);
  _field->ProcessKey(KeyCode::Home);
  EXPECT_FLOAT_EQ(caretX(), 0.0f);
  EXPECT_FLOAT_EQ(_label->GetMargins().x, 0.0f);
  // A field of several lines wraps instead.
  _field->SetLineType(InputField::LineType::MultiLineNewline);
  EXPECT_TRUE(_label->GetWordWrapping());
  _field->DeactivateInputField();
}

TEST_F(InputFields, SelectionsAreTintedCopiedCutAndReplaced) {
  std::vector<std::string> changed;
  _field->GetOnValueChanged().AddListener(Delegate<void(const std::string&)>::Closure(
      nullptr, [&](const std::string& text) { changed.push_back(text); }));
  // Counts the tint images under the label by their object name, "Selection". Inactive ones are
  // passed over, so an image kept for later use does not count as shown.
  auto tints = [&] {
    int shown = 0;
    for (Image* image : _label->GetSceneObject()->GetComponentsInChildren<Image>()) {
      if (image->GetSceneObject()->GetName() == "Selection" && image->IsActiveAndEnabled()) ++shown;
    }
    return shown;
  };
  _field->ActivateInputField();
  _field->AppendText("hello world");
  // Shift with the arrows grows the selection from the caret; without shift it collapses.
  Input::SetShiftHeld(true);
  for (int i = 0; i < 5; ++i)
    _field->ProcessKey(KeyCode::LeftArrow);
  Input::SetShiftHeld(false);
  // The caret started at 11, behind the last letter, and five steps left take it to 6. The anchor
  // stays at 11, which selects "world".
  EXPECT_EQ(_field->GetSelectedText(), "world");
  EXPECT_EQ(tints(), 1);
  _field->ProcessKey(KeyCode::Copy);
  EXPECT_EQ(CurrentDevice().Clipboard(), "world");
  _field->ProcessKey(KeyCode::LeftArrow);
  EXPECT_FALSE(_field->HasSelection());
  // Collapsing puts the caret at the left end of the selection, 6, and does not move it one step
  // further to 5.
  EXPECT_EQ(_field->GetCaretPosition(), 6);
  EXPECT_EQ(tints(), 0);

  // Typing and pasting replace the selection; cut takes it to the clipboard.
  _field->SetSelectionAnchorPosition(0);
  // The caret is still at 6, so moving only the anchor to 0 selects the first six characters.
  EXPECT_EQ(_field->GetSelectedText(), "hello ");
  _field->AppendText("a ");
  EXPECT_EQ(_field->GetText(), "a world");
  _field->ProcessKey(KeyCode::SelectAll);
  _field->ProcessKey(KeyCode::Cut);
  EXPECT_EQ(_field->GetText(), "");
  EXPECT_EQ(CurrentDevice().Clipboard(), "a world");
  CurrentDevice().SetClipboard("two\nlines");
  _field->ProcessKey(KeyCode::Paste);
  EXPECT_EQ(_field->GetText(), "two lines") << "a single line takes pasted breaks as blanks";
  EXPECT_TRUE(_field->IsFocused());
  _field->ProcessKey(KeyCode::Home);
  Input::SetShiftHeld(true);
  _field->ProcessKey(KeyCode::End);
  Input::SetShiftHeld(false);
  // With everything selected, one Backspace removes the whole selection and not just the last
  // character.
  _field->ProcessKey(KeyCode::Backspace);
  EXPECT_EQ(_field->GetText(), "");
  EXPECT_EQ(changed.back(), "");

  // A masked field never gives its text to the clipboard.
  _field->SetContentType(InputField::ContentType::Password);
  _field->AppendText("secret");
  _field->SelectAll();
  // Copy and Cut are called directly, not through keys. Both must leave the clipboard as the paste
  // above left it, and Cut must also keep the text, or the user would lose it with no copy.
  _field->Copy();
  _field->Cut();
  EXPECT_EQ(_field->GetText(), "secret");
  EXPECT_EQ(CurrentDevice().Clipboard(), "two\nlines");
  _field->DeactivateInputField();
  EXPECT_EQ(tints(), 0);
  _field->GetOnValueChanged().RemoveAllListeners();
}

TEST_F(InputFields, TheFrameFeedsTypedTextAndKeys) {
  Input::Install();
  _field->ActivateInputField();
  // Injected input waits until a frame runs, so text and key are given a frame each before the
  // result is read.
  Input::InjectText("hello");
  Frame();
  Input::InjectKey(KeyCode::Backspace);
  Frame();
  EXPECT_EQ(_field->GetText(), "hell");
  // Presses that come faster than frames all count, in their order.
  for (int i = 0; i < 3; ++i)
    Input::InjectKey(KeyCode::Backspace);
  // Three presses wait for this one frame, and "hell" loses three letters. If a frame took only
  // one press per key, "hel" would be left.
  Frame();
  EXPECT_EQ(_field->GetText(), "h");
  Input::InjectText("abc");
  Frame();
  Input::InjectKey(KeyCode::LeftArrow);
  Input::InjectKey(KeyCode::LeftArrow);
  Input::InjectKey(KeyCode::Backspace);
  // The text is "habc" with the caret at 4. Two steps left put it at 2, behind the a, and
  // Backspace removes that letter. Any other order of the keys would give a different text.
  Frame();
  EXPECT_EQ(_field->GetText(), "hbc");
  Input::InjectKey(KeyCode::Escape);
  Frame();
  EXPECT_FALSE(_field->IsFocused());
}

TEST_F(InputFields, TextAndKeysTypedInTheFrameOfAPressOnAnotherControlReachTheFieldFirst) {
  Input::Install();
  // Added after _field and before the later field. Keep this order, as the two update positions
  // described below rest on it.
  SceneObject::Create("events")->AddComponent<EventSystem>();
  RectTransform* sendRect = MakeRect("send", _root, {80.0f, 30.0f});
  sendRect->SetPosition({200.0f, 40.0f, 0.0f});
  sendRect->GetSceneObject()->AddComponent<Image>();
  auto* send = sendRect->GetSceneObject()->AddComponent<Button>();
  // One field updates before the event system and one after it: both must see the whole text
  // and its editing keys once, with their change events ahead of the end of editing and the
  // button's click.
  RectTransform* laterRect = MakeRect("later field", _root, {200.0f, 30.0f});
  laterRect->SetPosition({200.0f, 250.0f, 0.0f});
  auto* later = laterRect->GetSceneObject()->AddComponent<InputField>();
  later->SetTextComponent(Label("later text", laterRect, {190.0f, 30.0f}, {}));

  // Each round has its own journal, which the listeners hold by reference. They are therefore
  // removed before the next round starts.
  for (InputField* field : {_field, later}) {
    std::vector<std::string> journal;
    auto note = [&](const char* what) {
      return Delegate<void(const std::string&)>::Closure(
          nullptr, [&journal, what](const std::string& text) { journal.push_back(what + text); });
    };
    field->GetOnValueChanged().AddListener(note("change:"));
    field->GetOnEndEdit().AddListener(note("end:"));
    // Drops the click listener of the previous round, whose journal no longer exists.
    send->GetOnClick().RemoveAllListeners();
    send->AddClickListener(Delegate<void()>::Closure(
        nullptr, [&journal, field] { journal.push_back("send:" + field->GetText()); }));
    field->Select();
    field->ActivateInputField();
    Input::InjectText("Hel");
    Frame();
    Input::InjectText("lo!");
    Input::InjectKey(KeyCode::Backspace);
    // The press falls in the same frame as the last text and the Backspace. It takes the focus
    // from the field, so input not yet taken in would be lost. The click itself comes with the
    // release, a frame later.
    Input::InjectMouseButton(true, {200.0f, 40.0f});
    Frame();
    Input::InjectMouseButton(false, {200.0f, 40.0f});
    Frame();
    EXPECT_FALSE(field->IsFocused());
    // "Hel" comes from the first frame, "Hello!" and "Hello" from the text and the Backspace in
    // the second. Only then may the edit end, and the click must already read the finished text.
    EXPECT_EQ(journal, (std::vector<std::string>{"change:Hel", "change:Hello!", "change:Hello",
                                                 "end:Hello", "send:Hello"}))
        << field->GetName();
    field->GetOnValueChanged().RemoveAllListeners();
    field->GetOnEndEdit().RemoveAllListeners();
  }
}

}  // namespace
}  // namespace velk::test
