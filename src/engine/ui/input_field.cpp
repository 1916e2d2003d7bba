/*
 * Edits a line or block of text and shows it through a label, with images for the caret and the
 * selection. The text is edited as UTF-16 in `_edit`, where `_caret` and `_anchor` count units,
 * and `_text` is its UTF-8 copy for the label and the listeners; after an edit `_text` must be
 * refreshed before either sees it. While focused, a frame's input goes from `TakeFrameInput` to
 * `AppendText` and `ProcessKey`, then through `Insert` and `Validate`. `Changed` publishes the
 * result, and `UpdateLabel` ends in `PlaceCaret`, which needs the label's new layout.
 */
#include "engine/ui/input_field.h"

#include <algorithm>
#include <cmath>

#include "engine/base/clock.h"
#include "engine/base/text.h"
#include "engine/device/device.h"
#include "engine/scene/scene_object.h"
#include "engine/text/text_layout.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text_label.h"

namespace velk {

namespace {

// `TakeFrameInput` passes on only the keys listed here, so a key newly handled in `ProcessKey` has
// no effect on typed input until it is added.
constexpr KeyCode kEditingKeys[] = {KeyCode::Backspace, KeyCode::Delete,    KeyCode::Return,
                                    KeyCode::Escape,    KeyCode::LeftArrow, KeyCode::RightArrow,
                                    KeyCode::Home,      KeyCode::End,       KeyCode::SelectAll,
                                    KeyCode::Copy,      KeyCode::Cut,       KeyCode::Paste};
constexpr std::u16string_view kEmailSymbols = u"!#$%&'*+-/=?^_`{|}~.@";

bool IsAsciiLetter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsAsciiDigit(char32_t c) { return c >= '0' && c <= '9'; }
bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c < 0xDC00; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c < 0xE000; }

// Writes one code point as one or two units, so a caller that tracks a position must advance by
// the growth of the string. U+1F600 becomes 0xD83D 0xDE00: 0xF600 is left after the subtraction,
// its upper bits give 0x3D and its lower ten 0x200.
void AppendUtf16(std::u16string& out, size_t at, char32_t c) {
  if (c >= 0x10000) {
    c -= 0x10000;
    const char16_t pair[2] = {char16_t(0xD800 + (c >> 10)), char16_t(0xDC00 + (c & 0x3FF))};
    out.insert(at, pair, 2);
    return;
  }
  out.insert(at, 1, static_cast<char16_t>(c));
}

}  // namespace

InputField::InputField() = default;
InputField::~InputField() = default;

TextLabel* InputField::GetTextComponent() const { return _textComponent.Get(); }
void InputField::SetTextComponent(TextLabel* label) {
  _textComponent = Weak<TextLabel>(label);
  _scroll = 0.0f;
  if (label) {
    // The field shows what was typed: tags are characters here.
    label->SetRichText(false);
    label->SetWordWrapping(_lineType != LineType::SingleLine);
    // The margins at rest, without scrolling. `ScrollToCaret` works out each shifted margin from
    // these, so they must be read before the label is scrolled.
    _labelMargins = label->GetMargins();
  }
  UpdateLabel();
}

void InputField::SetLineType(LineType type) {
  _lineType = type;
  if (TextLabel* label = _textComponent.Get()) {
    label->SetWordWrapping(type != LineType::SingleLine);
    // A scroll left over from a single line would keep wrapped text shifted, so the margins at
    // rest come back.
    _scroll = 0.0f;
    label->SetMargins(_labelMargins);
  }
  UpdateLabel();
}
Graphic* InputField::GetPlaceholder() const { return _placeholder.Get(); }
void InputField::SetPlaceholder(Graphic* placeholder) {
  _placeholder = Weak<Graphic>(placeholder);
  UpdateLabel();
}
RectTransform* InputField::GetTextViewport() const { return _textViewport.Get(); }
void InputField::SetTextViewport(RectTransform* viewport) {
  _textViewport = Weak<RectTransform>(viewport);
}

void InputField::SetContentType(ContentType type) {
  _contentType = type;
  // Runs the present text through the new rules, which drops what they refuse. Listeners are not
  // told, even when the text gets shorter.
  Set(_text, false);
}

void InputField::SetCharacterLimit(int limit) {
  // Zero means no limit, and negative values count as zero. A lower limit cuts the present text
  // from its end.
  _characterLimit = std::max(limit, 0);
  Set(_text, false);
}

// Counts characters, not units: the second half of a surrogate pair is passed over, so an emoji
// stored as a pair counts once against the limit and gives one mask character.
int InputField::CodePointCount() const {
  int count = 0;
  for (char16_t unit : _edit)
    count += IsLowSurrogate(unit) ? 0 : 1;
  return count;
}

// Returns the character to insert, or 0 to refuse it. `text` is the content before the insertion
// and `position` the unit index where the character would go.
char32_t InputField::Validate(std::u16string_view text, int position, char32_t c) const {
  // Control characters are refused for every content type, line breaks included, which is why
  // `Insert` handles a line break before it asks here.
  if (c < 0x20 || c == 0x7F) return 0;
  const bool atStart = position == 0;
  switch (_contentType) {
    case ContentType::IntegerNumber:
    case ContentType::DecimalNumber: {
      if (IsAsciiDigit(c)) return c;
      const bool hasMinus = !text.empty() && text[0] == u'-';
      if (c == '-' && atStart && !hasMinus) return c;
      // One decimal point is allowed, but not in front of an existing minus: "-5" takes none at
      // position 0.
      if (c == '.' && _contentType == ContentType::DecimalNumber &&
          text.find(u'.') == std::u16string_view::npos && !(atStart && hasMinus)) {
        return c;
      }
      return 0;
    }
    case ContentType::Pin:
      return IsAsciiDigit(c) ? c : 0;
    case ContentType::Alphanumeric:
      return IsAsciiLetter(c) || IsAsciiDigit(c) ? c : 0;
    case ContentType::Name:
      return IsLetter(c) || c == ' ' || c == '\'' || c == '-' ? c : 0;
    case ContentType::EmailAddress:
      if (IsAsciiLetter(c) || IsAsciiDigit(c)) return c;
      if (c == '@' && text.find(u'@') != std::u16string_view::npos) return 0;
      // The range test must come before the cast: cut to 16 bits, U+10040 would turn into '@'.
      return c < 0x80 && kEmailSymbols.find(static_cast<char16_t>(c)) != std::u16string_view::npos
                 ? c
                 : 0;
    case ContentType::Standard:
    case ContentType::Autocorrected:
    case ContentType::Password:
      return c;
  }
  return c;
}

void InputField::Insert(char32_t c) {
  // At the limit the character is dropped without a sign to the caller; text that is already there
  // stays.
  if (_characterLimit > 0 && CodePointCount() >= _characterLimit) return;
  if (c == '\n') {
    AppendUtf16(_edit, size_t(_caret), c);
    ++_caret;
    return;
  }
  const char32_t accepted = Validate(_edit, _caret, c);
  if (accepted == 0) return;
  const size_t before = _edit.size();
  AppendUtf16(_edit, size_t(_caret), accepted);
  // A pair moves the caret by two units, so the growth of the string is added rather than 1.
  _caret += static_cast<int>(_edit.size() - before);
}

// Replaces the whole text, character by character, so that limit and validation apply as they do
// to typing. The caret ends behind the last character with nothing selected.
void InputField::Set(std::string_view text, bool sendCallback) {
  // The setters pass `_text` itself as `text`, so `_text` must stay untouched until the loop has
  // read it; the old value is kept for the comparison at the end.
  const std::string before = _text;
  _edit.clear();
  _caret = 0;
  size_t index = 0;
  while (index < text.size()) {
    const char32_t c = NextCodePoint(text, index);
    if (c == '\n' && _lineType == LineType::SingleLine) continue;
    Insert(c);
  }
  _text = Utf16ToUtf8(_edit);
  _caret = static_cast<int>(_edit.size());
  _anchor = _caret;
  UpdateLabel();
  if (sendCallback && _text != before) _onValueChanged.Invoke(_text);
}

// Must follow every edit made directly on `_edit`. The UTF-8 copy comes first, since both the
// label and the listeners read it, and the blink restarts so that the caret is visible while
// typing.
void InputField::Changed() {
  _text = Utf16ToUtf8(_edit);
  _blink = 0.0f;
  UpdateLabel();
  _onValueChanged.Invoke(_text);
}

void InputField::AppendText(std::string_view utf8) {
  if (_readOnly || !_focused) return;
  // Taken before the selection goes, so that deleting it counts as a change even when the new
  // characters are refused. However many characters arrive, the listeners hear of them once.
  const std::u16string before = _edit;
  // Typing replaces the selection.
  if (!utf8.empty()) DeleteSelection();
  size_t index = 0;
  while (index < utf8.size()) {
    const char32_t c = NextCodePoint(utf8, index);
    if (c == '\n' || c == '\r') {
      if (_lineType != LineType::MultiLineNewline) {
        // The text before the break is published first, because Return submits `_text`. Whatever
        // follows the break is dropped.
        if (_edit != before) Changed();
        ProcessKey(KeyCode::Return);
        return;
      }
      Insert('\n');
      continue;
    }
    Insert(c);
  }
  _anchor = _caret;
  if (_edit != before) Changed();
}

void InputField::SetCaretPosition(int position) { MoveCaret(position, false); }

namespace {

/// A position clamped to the text and never between the halves of a pair.
int ClampUnits(const std::u16string& edit, int position) {
  position = std::clamp(position, 0, static_cast<int>(edit.size()));
  // With a pair in units 1 and 2, position 2 becomes 1: a caret there would let the next edit
  // split the character.
  if (position > 0 && position < int(edit.size()) && IsLowSurrogate(edit[size_t(position)])) {
    --position;
  }
  return position;
}

}  // namespace

// With `extend` the anchor stays and the text between it and the caret is selected; without it the
// anchor follows and the selection ends.
void InputField::MoveCaret(int position, bool extend) {
  _caret = ClampUnits(_edit, position);
  if (!extend) _anchor = _caret;
  _blink = 0.0f;
  PlaceCaret();
}

void InputField::SetSelectionAnchorPosition(int anchor) {
  _anchor = ClampUnits(_edit, anchor);
  PlaceCaret();
}

std::string InputField::GetSelectedText() const {
  // The anchor may lie on either side of the caret, depending on the direction of selecting.
  const int from = std::min(_anchor, _caret);
  const int to = std::max(_anchor, _caret);
  return Utf16ToUtf8(std::u16string_view(_edit).substr(size_t(from), size_t(to - from)));
}

void InputField::SelectAll() {
  _anchor = 0;
  _caret = static_cast<int>(_edit.size());
  PlaceCaret();
}

void InputField::SetSelectionColor(Color color) {
  _selectionColor = color;
  PlaceCaret();
}

bool InputField::IsMasked() const {
  return _contentType == ContentType::Password || _contentType == ContentType::Pin;
}

// Changes only `_edit` and the positions. A caller that gets true still has to call `Changed`, or
// `_text` and the label keep the old content.
bool InputField::DeleteSelection() {
  if (!HasSelection()) return false;
  const int from = std::min(_anchor, _caret);
  const int to = std::max(_anchor, _caret);
  _edit.erase(size_t(from), size_t(to - from));
  _caret = from;
  _anchor = from;
  return true;
}

void InputField::Copy() {
  // A masked field keeps its text off the clipboard, where every program could read it.
  if (!HasSelection() || IsMasked()) return;
  CurrentDevice().SetClipboard(GetSelectedText());
}

void InputField::Cut() {
  if (_readOnly || IsMasked() || !HasSelection()) return;
  // The copy must come before the deletion, which empties the selection it reads.
  Copy();
  DeleteSelection();
  Changed();
}

void InputField::Paste() {
  if (_readOnly || !_focused) return;
  std::string text = CurrentDevice().Clipboard();
  if (_lineType != LineType::MultiLineNewline) {
    // Pasted line breaks are no submit: a single line takes them as blanks.
    std::replace(text.begin(), text.end(), '\n', ' ');
    // A break written as '\r\n' thus becomes a single blank.
    std::erase(text, '\r');
  }
  if (text.empty()) return;
  // Takes the path of typing, so pasted text replaces the selection and meets the same limit and
  // validation.
  AppendText(text);
}

void InputField::ProcessKey(KeyCode key) {
  if (!_focused) return;
  const int size = static_cast<int>(_edit.size());
  const bool extend = Input::ShiftHeld();
  // Units of the character before or after a position: 2 for a whole surrogate pair, else 1.
  // Deleting or stepping by these keeps pairs together.
  auto unitsBefore = [&](int at) {
    return at >= 2 && IsLowSurrogate(_edit[size_t(at - 1)]) &&
                   IsHighSurrogate(_edit[size_t(at - 2)])
               ? 2
               : 1;
  };
  auto unitsAfter = [&](int at) {
    return at + 1 < size && IsHighSurrogate(_edit[size_t(at)]) ? 2 : 1;
  };
  switch (key) {
    case KeyCode::Backspace:
      if (_readOnly) return;
      // With a selection, the key removes just that and no further character.
      if (DeleteSelection()) {
        Changed();
        return;
      }
      if (_caret == 0) return;
      {
        const int count = unitsBefore(_caret);
        _caret -= count;
        _edit.erase(size_t(_caret), size_t(count));
        _anchor = _caret;
      }
      Changed();
      return;
    case KeyCode::Delete:
      if (_readOnly) return;
      if (DeleteSelection()) {
        Changed();
        return;
      }
      if (_caret >= size) return;
      _edit.erase(size_t(_caret), size_t(unitsAfter(_caret)));
      _anchor = _caret;
      Changed();
      return;
    case KeyCode::LeftArrow:
      // Without shift a selection collapses to its start.
      if (!extend && HasSelection()) {
        MoveCaret(std::min(_anchor, _caret), false);
      } else if (_caret > 0) {
        MoveCaret(_caret - unitsBefore(_caret), extend);
      }
      return;
    case KeyCode::RightArrow:
      if (!extend && HasSelection()) {
        MoveCaret(std::max(_anchor, _caret), false);
      } else if (_caret < size) {
        MoveCaret(_caret + unitsAfter(_caret), extend);
      }
      return;
    case KeyCode::Home:
      MoveCaret(0, extend);
      return;
    case KeyCode::End:
      // Home and End go to the ends of the whole text, also when it has several lines.
      MoveCaret(size, extend);
      return;
    case KeyCode::SelectAll:
      SelectAll();
      return;
    case KeyCode::Copy:
      Copy();
      return;
    case KeyCode::Cut:
      Cut();
      return;
    case KeyCode::Paste:
      Paste();
      return;
    case KeyCode::Return:
      // A read-only field takes no line break, so there Return submits even in this mode.
      if (_lineType == LineType::MultiLineNewline && !_readOnly) {
        DeleteSelection();
        Insert('\n');
        _anchor = _caret;
        Changed();
        return;
      }
      // Submit listeners run while the field still has the focus; the end-edit event comes after
      // them.
      _onSubmit.Invoke(_text);
      DeactivateInputField();
      return;
    case KeyCode::Escape:
      // Escape keeps what was typed; it only ends the editing.
      DeactivateInputField();
      return;
    default:
      return;
  }
}

void InputField::ActivateInputField() {
  if (!IsActive() || !IsInteractable() || _focused) return;
  // The focus must be set before `UpdateLabel`, since `PlaceCaret` hides the caret of an unfocused
  // field.
  _focused = true;
  _caret = static_cast<int>(_edit.size());
  _anchor = _caret;
  _blink = 0.0f;
  Input::StartTextInput();
  UpdateLabel();
}

void InputField::DeactivateInputField() {
  if (!_focused) return;
  // What was typed in this frame, editing keys included, went in while the field had the focus.
  TakeFrameInput();
  // A typed line break, Return or Escape ends the editing already.
  if (!_focused) return;
  // Cleared before the calls below, so the caret is hidden and an end-edit listener that
  // deactivates the field again returns at once.
  _focused = false;
  Input::StopTextInput();
  UpdateLabel();
  _onEndEdit.Invoke(_text);
}

void InputField::UpdateLabel() {
  if (TextLabel* label = _textComponent.Get()) {
    if (_contentType == ContentType::Password || _contentType == ContentType::Pin) {
      std::string masked;
      // One mask character per code point; `LabelIndex` and `OnPointerDown` rely on this when they
      // convert positions.
      for (int i = CodePointCount(); i > 0; --i)
        AppendUtf8(masked, _asterisk);
      label->SetText(masked);
    } else {
      label->SetText(_text);
    }
  }
  // The placeholder depends on the text alone, so it stays visible in a focused field until
  // something is entered.
  if (Graphic* placeholder = _placeholder.Get()) placeholder->SetEnabled(_edit.empty());
  PlaceCaret();
}

void InputField::PlaceCaret() {
  TextLabel* label = _textComponent.Get();
  Image* caret = _caretImage.Get();
  if (!_focused || !label) {
    if (caret) caret->SetEnabled(false);
    for (const Weak<Image>& image : _selectionImages) {
      if (image) image->SetEnabled(false);
    }
    return;
  }
  // Made on first use as a child of the label and held weakly, so it is made again if it has been
  // destroyed.
  if (!caret) {
    SceneObject* object = RectTransform::CreateObject("Caret", label->GetTransform());
    auto* rect = static_cast<RectTransform*>(object->GetTransform());
    // Anchored at the label's bottom left, the origin in which the layout's positions are used
    // below.
    rect->SetAnchorMin({0.0f, 0.0f});
    rect->SetAnchorMax({0.0f, 0.0f});
    caret = object->AddComponent<Image>();
    caret->SetRaycastTarget(false);
    _caretImage = Weak<Image>(caret);
  }
  caret->SetColor(_caretColor);
  // The label may have just received new text, and the caret positions must belong to it.
  label->ForceMeshUpdate();
  const TextLayoutResult& layout = label->LayoutResult();
  const int index = LabelIndex(_caret);
  TextCaret place{label->GetMargins().x, 0};
  if (index < static_cast<int>(layout.carets.size())) place = layout.carets[size_t(index)];
  if (_lineType == LineType::SingleLine) {
    ScrollToCaret(*label, place.x);
    // Scrolling lays the line out again with another margin, so the position read before it no
    // longer holds.
    if (index < static_cast<int>(layout.carets.size())) place = layout.carets[size_t(index)];
  }
  float bottom = 0.0f;
  float top = label->GetFontSize();
  if (place.line < static_cast<int>(layout.lines.size())) {
    const TextLine& line = layout.lines[size_t(place.line)];
    bottom = line.baseline + line.descender;
    // Without a laid-out line, as may happen with empty text, the caret stands one font size high
    // below the top margin.
    top = line.baseline + line.ascender;
  } else if (const RectTransform* rect = label->GetRectTransform()) {
    top = rect->GetRect().height - label->GetMargins().y;
    bottom = top - label->GetFontSize();
  }
  auto* rect = static_cast<RectTransform*>(caret->GetTransform());
  rect->SetSizeDelta({_caretWidth, top - bottom});
  rect->SetAnchoredPosition({place.x, (top + bottom) * 0.5f});
  caret->SetEnabled(true);
  PlaceSelection(*label);
}

// Converts a unit position into an index of the label's characters. In a masked field holding an
// emoji pair and one letter, unit 3 is label index 2.
int InputField::LabelIndex(int units) const {
  if (!IsMasked()) return units;
  // The label shows one mask character per code point: count them up to the position.
  int index = 0;
  for (int i = 0; i < units && i < int(_edit.size()); ++i)
    index += IsLowSurrogate(_edit[size_t(i)]) ? 0 : 1;
  return index;
}

// Shows one image per selected line and reuses those of earlier selections; images left over are
// disabled, not destroyed.
void InputField::PlaceSelection(TextLabel& label) {
  const TextLayoutResult& layout = label.LayoutResult();
  const int last = static_cast<int>(layout.carets.size()) - 1;
  size_t used = 0;
  if (HasSelection() && last >= 0) {
    const TextCaret from =
        layout.carets[size_t(std::min(LabelIndex(std::min(_anchor, _caret)), last))];
    const TextCaret to =
        layout.carets[size_t(std::min(LabelIndex(std::max(_anchor, _caret)), last))];
    for (int line = from.line; line <= to.line && line < int(layout.lines.size()); ++line) {
      // A line's extent is that of its carets.
      float lineStart = 1e30f;
      float lineEnd = -1e30f;
      for (const TextCaret& place : layout.carets) {
        if (place.line != line) continue;
        lineStart = std::min(lineStart, place.x);
        lineEnd = std::max(lineEnd, place.x);
      }
      // The first line is marked from the selection's start, the last one to its end, and lines
      // between over their full extent.
      const float x0 = line == from.line ? from.x : lineStart;
      const float x1 = line == to.line ? to.x : lineEnd;
      // Covers empty lines as well as lines without carets, whose start is still greater than
      // their end.
      if (!(x1 > x0)) continue;
      // A slot is filled when the list is too short or when its image has been destroyed.
      if (used == _selectionImages.size() || !_selectionImages[used]) {
        SceneObject* object = RectTransform::CreateObject("Selection", label.GetTransform());
        auto* image = object->AddComponent<Image>();
        image->SetRaycastTarget(false);
        if (used == _selectionImages.size()) {
          _selectionImages.emplace_back(image);
        } else {
          _selectionImages[used] = Weak<Image>(image);
        }
      }
      Image& image = *_selectionImages[used++].Get();
      const TextLine& row = layout.lines[size_t(line)];
      auto* rect = static_cast<RectTransform*>(image.GetTransform());
      rect->SetAnchorMin({0.0f, 0.0f});
      rect->SetAnchorMax({0.0f, 0.0f});
      // With pivot and anchors at the lower left, the position is the corner of the marked area
      // and the size delta its size.
      rect->SetPivot({0.0f, 0.0f});
      rect->SetAnchoredPosition({x0, row.baseline + row.descender});
      rect->SetSizeDelta({x1 - x0, row.ascender - row.descender});
      image.SetColor(_selectionColor);
      image.SetEnabled(true);
    }
  }
  for (size_t i = used; i < _selectionImages.size(); ++i) {
    if (Image* image = _selectionImages[i].Get()) image->SetEnabled(false);
  }
}

// Shifts the line just far enough to bring the caret inside the margins. In a width of 100 without
// margins, a caret at 130 gives a scroll of 30; moved back to the text's start it lies at -30, and
// the scroll returns to 0.
void InputField::ScrollToCaret(TextLabel& label, float caretX) {
  const RectTransform* rect = label.GetRectTransform();
  if (!rect) return;
  const float left = _labelMargins.x;
  const float right = rect->GetRect().width - _labelMargins.z;
  float scroll = _scroll;
  if (caretX > right) scroll += caretX - right;
  if (caretX < left) scroll -= left - caretX;
  scroll = std::max(scroll, 0.0f);
  // Most caret moves stay in view, and they need no second layout.
  if (scroll == _scroll) return;
  _scroll = scroll;
  // A negative left margin moves the line; the viewport's mask hides what leaves it.
  label.SetMargins({_labelMargins.x - _scroll, _labelMargins.y, _labelMargins.z, _labelMargins.w});
  label.ForceMeshUpdate();
}

void InputField::TakeFrameInput() {
  if (_inputFrame == Time::FrameCount()) return;
  // Noted before anything is processed: a Return or Escape below calls `DeactivateInputField`,
  // which calls back here and must find the frame already taken. It also keeps a frame's input
  // from being entered twice.
  _inputFrame = Time::FrameCount();
  // The input keeps no order between a frame's text and its keys: the text goes first.
  const std::string& typed = Input::InputString();
  if (!typed.empty()) AppendText(typed);
  // Every press counts, in order: ten quick BackSpaces within a frame delete ten characters. A
  // key that ends the editing (Return, Escape) leaves the rest of the frame's keys unread.
  for (KeyCode key : Input::FrameKeys()) {
    if (!_focused) break;
    if (std::find(std::begin(kEditingKeys), std::end(kEditingKeys), key) != std::end(kEditingKeys))
      ProcessKey(key);
  }
}

void InputField::Update() {
  Selectable::Update();
  if (!_focused) return;
  TakeFrameInput();
  // The input just taken may have ended the editing, so the focus is tested again.
  if (Image* caret = _caretImage.Get(); caret && _focused) {
    _blink += Time::UnscaledDeltaTime();
    // The rate is in blinks per second: at 2, the caret shows for a quarter of a second and hides
    // for the next. A rate of 0 keeps it visible. Unscaled time lets it blink while the game's
    // time stands still.
    const float phase = _caretBlinkRate > 0.0f ? std::fmod(_blink * _caretBlinkRate, 1.0f) : 0.0f;
    caret->CrossFadeAlpha(phase < 0.5f ? 1.0f : 0.0f, 0.0f, true);
  }
}

void InputField::OnPointerClick(PointerEventData& eventData) {
  if (eventData.button != PointerButton::Left) return;
  ActivateInputField();
}

void InputField::OnPointerDown(PointerEventData& eventData) {
  Selectable::OnPointerDown(eventData);
  TextLabel* label = _textComponent.Get();
  // A press places the caret only in a field already being edited. In an unfocused field the click
  // that follows activates it and puts the caret at the end.
  if (!_focused || !label || !label->GetRectTransform()) return;
  const Rect r = label->GetRectTransform()->GetRect();
  // The caret search works from the rectangle's lower left corner, while the local point counts
  // from the pivot.
  const Vector2 local = label->ScreenToLocal(eventData.position) - Vector2{r.XMin(), r.YMin()};
  int index = TextLayout::FindCaret(label->LayoutResult(), local);
  if (_contentType == ContentType::Password || _contentType == ContentType::Pin) {
    // From mask characters back to units of the text.
    int units = 0;
    for (int points = 0; points < index && units < int(_edit.size()); ++points) {
      // Each mask character stands for one code point, so a pair advances two units: with an emoji
      // first, label index 1 is unit 2.
      units += IsHighSurrogate(_edit[size_t(units)]) ? 2 : 1;
    }
    index = units;
  }
  MoveCaret(index, Input::ShiftHeld());
}

void InputField::OnSubmit(BaseEventData&) { ActivateInputField(); }

void InputField::OnDeselect(BaseEventData& eventData) {
  Selectable::OnDeselect(eventData);
  DeactivateInputField();
}

void InputField::OnDisable() {
  // A field disabled in the middle of editing still stops text input and reports the end of the
  // edit.
  DeactivateInputField();
  Selectable::OnDisable();
}

}  // namespace velk
