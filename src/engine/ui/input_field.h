// An editable text box: a tap focuses it and starts the platform's text entry (the window's text
// input, the phone's keyboard), typed text goes in at the caret within the content type and the
// character limit, and the field raises change, end-edit and submit events. Its text label shows
// the string (masked for passwords) and a placeholder graphic shows while it is empty; the caret
// is a thin image the field keeps below the label's rectangle. A selection runs from an anchor to
// the caret (shift with the arrows, select-all), is shown by tinted rectangles over its lines,
// and is copied, cut and replaced through the device's clipboard; a masked field never copies.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/base/object.h"
#include "engine/input/input.h"
#include "engine/math/color.h"
#include "engine/math/vector4.h"
#include "engine/reflect/macros.h"
#include "engine/ui/event_data.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_event.h"

namespace velk {

class Graphic;
class Image;
class RectTransform;
class TextLabel;

class VELK_REFLECT InputField : public Selectable,
                                public PointerClickHandler,
                                public SubmitHandler {
 public:
  enum class ContentType : uint8_t {
    Standard,
    Autocorrected,
    IntegerNumber,
    DecimalNumber,
    Alphanumeric,
    Name,
    EmailAddress,
    Password,
    Pin,
  };
  enum class LineType : uint8_t { SingleLine, MultiLineSubmit, MultiLineNewline };

  InputField();
  ~InputField() override;

  const std::string& GetText() const { return _text; }
  /// Replaces the text (cut to the limit and the content type) and raises the change event.
  void SetText(std::string_view text) { Set(text, true); }
  void SetTextWithoutNotify(std::string_view text) { Set(text, false); }

  TextLabel* GetTextComponent() const;
  void SetTextComponent(TextLabel* label);
  Graphic* GetPlaceholder() const;
  void SetPlaceholder(Graphic* placeholder);
  /// The rectangle the text scrolls in; null lets the text's own rectangle bound it.
  RectTransform* GetTextViewport() const;
  void SetTextViewport(RectTransform* viewport);

  ContentType GetContentType() const { return _contentType; }
  void SetContentType(ContentType type);
  LineType GetLineType() const { return _lineType; }
  /// A single line does not wrap: it scrolls sideways to keep the caret in view.
  void SetLineType(LineType type);
  /// Characters (code points) at most; 0 is no limit.
  int GetCharacterLimit() const { return _characterLimit; }
  void SetCharacterLimit(int limit);
  bool GetReadOnly() const { return _readOnly; }
  void SetReadOnly(bool readOnly) { _readOnly = readOnly; }
  /// The mobile input line above the keyboard, and the keyboard itself, are not shown.
  bool GetShouldHideMobileInput() const { return _hideMobileInput; }
  void SetShouldHideMobileInput(bool hide) { _hideMobileInput = hide; }
  bool GetShouldHideSoftKeyboard() const { return _hideSoftKeyboard; }
  void SetShouldHideSoftKeyboard(bool hide) { _hideSoftKeyboard = hide; }
  float GetCaretBlinkRate() const { return _caretBlinkRate; }
  void SetCaretBlinkRate(float rate) { _caretBlinkRate = rate; }
  Color GetCaretColor() const { return _caretColor; }
  void SetCaretColor(Color color) { _caretColor = color; }
  VELK_NATIVE char32_t GetAsteriskChar() const { return _asterisk; }
  VELK_NATIVE void SetAsteriskChar(char32_t c) { _asterisk = c; }

  bool IsFocused() const { return _focused; }
  /// Focuses the field: the caret goes to the end and text entry starts.
  void ActivateInputField();
  /// Ends editing: text entry stops and the end-edit event is raised.
  void DeactivateInputField();
  /// The caret, in UTF-16 units of the text. Setting it ends the selection there.
  int GetCaretPosition() const { return _caret; }
  void SetCaretPosition(int position);
  /// The selection's other end; equal to the caret when nothing is selected.
  int GetSelectionAnchorPosition() const { return _anchor; }
  /// Selects from `anchor` to the caret.
  void SetSelectionAnchorPosition(int anchor);
  bool HasSelection() const { return _anchor != _caret; }
  /// The selected part of the text (empty when nothing is selected).
  std::string GetSelectedText() const;
  void SelectAll();
  /// The selection's tint.
  Color GetSelectionColor() const { return _selectionColor; }
  void SetSelectionColor(Color color);
  /// The selection to the clipboard; nothing for masked fields or without a selection.
  void Copy();
  /// Copies, then removes the selection (not in read-only or masked fields).
  void Cut();
  /// The clipboard's text in place of the selection, as if typed.
  void Paste();

  VELK_NATIVE UIEvent<const std::string&>& GetOnValueChanged() { return _onValueChanged; }
  VELK_NATIVE UIEvent<const std::string&>& GetOnEndEdit() { return _onEndEdit; }
  VELK_NATIVE UIEvent<const std::string&>& GetOnSubmit() { return _onSubmit; }

  /// Applies typed text at the caret as if it came from the keyboard (the frame's input does
  /// this while focused).
  void AppendText(std::string_view utf8);
  /// Applies one editing key.
  void ProcessKey(KeyCode key);

  VELK_NATIVE void OnPointerClick(PointerEventData& eventData) override;
  VELK_NATIVE void OnPointerDown(PointerEventData& eventData) override;
  VELK_NATIVE void OnSubmit(BaseEventData& eventData) override;
  VELK_NATIVE void OnDeselect(BaseEventData& eventData) override;

 protected:
  /// Decides whether `c` may go in at `position`; returns the character to insert, or 0.
  virtual char32_t Validate(std::u16string_view text, int position, char32_t c) const;
  virtual void Set(std::string_view text, bool sendCallback);
  /// Shows the text (or the placeholder) and places the caret.
  virtual void UpdateLabel();
  void Update() override;
  void OnDisable() override;

 private:
  void Insert(char32_t c);
  /// Types the frame's text and applies its editing keys, once a frame: from the update, or
  /// earlier when something ends the editing before the update has run (a press on another
  /// control in the same frame).
  void TakeFrameInput();
  void Changed();
  void PlaceCaret();
  /// Moves the caret; with `extend` the anchor stays, so the selection grows or shrinks.
  void MoveCaret(int position, bool extend);
  /// Removes the selected units; false when nothing was selected.
  bool DeleteSelection();
  bool IsMasked() const;
  /// The label's character index of a caret position (mask characters count code points).
  int LabelIndex(int units) const;
  void PlaceSelection(TextLabel& label);
  /// Moves a single line sideways so that the caret stays inside the label's rectangle.
  void ScrollToCaret(TextLabel& label, float caretX);
  int CodePointCount() const;

  VELK_FIELD Weak<TextLabel> _textComponent;
  VELK_FIELD Weak<Graphic> _placeholder;
  VELK_FIELD Weak<RectTransform> _textViewport;
  VELK_FIELD std::string _text;
  VELK_FIELD ContentType _contentType = ContentType::Standard;
  VELK_FIELD LineType _lineType = LineType::SingleLine;
  VELK_FIELD int _characterLimit = 0;
  VELK_FIELD bool _readOnly = false;
  VELK_FIELD bool _hideMobileInput = false;
  VELK_FIELD bool _hideSoftKeyboard = false;
  VELK_FIELD float _caretBlinkRate = 0.85f;
  VELK_FIELD float _caretWidth = 2.0f;
  VELK_FIELD Color _caretColor{0.2f, 0.2f, 0.2f, 1.0f};
  VELK_FIELD Color _selectionColor{0.2f, 0.5f, 1.0f, 0.35f};
  char32_t _asterisk = U'*';

  std::u16string _edit;
  int _caret = 0;
  int _anchor = 0;
  bool _focused = false;
  /// The frame whose typed text and keys the field has taken.
  int _inputFrame = -1;
  float _blink = 0.0f;
  Weak<Image> _caretImage;
  /// One tinted rectangle per selected line, made as needed and hidden when unused.
  std::vector<Weak<Image>> _selectionImages;
  /// The label's own margins, and how far a single line is scrolled to the left.
  Vector4 _labelMargins;
  float _scroll = 0.0f;
  UIEvent<const std::string&> _onValueChanged;
  UIEvent<const std::string&> _onEndEdit;
  UIEvent<const std::string&> _onSubmit;
};

}  // namespace velk
