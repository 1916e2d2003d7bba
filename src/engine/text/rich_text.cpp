/*
 * Turns marked-up UTF-8 into UTF-16 text with a style index for each unit, plus the ranges of
 * links. `Parser` walks the source once: `TryTag` handles a tag or declines it, and whatever it
 * declines goes through `Emit` as plain text. Opening a tag saves the current style on a stack and
 * closing one restores it, while each change of style adds an entry to `styles`. Text always takes
 * the newest entry, so a style must be set before its text is emitted.
 */
#include "engine/text/rich_text.h"

#include <algorithm>
#include <charconv>

#include "engine/base/text.h"

namespace velk {

namespace {

/// Longest tag the parser looks at; a '<' without a '>' within it is text.
constexpr size_t kMaxTagLength = 256;
// Keeps each style index within the 16 bits of `styleOf`.
constexpr int kMaxStyles = 65535;

struct NamedColor {
  std::string_view name;
  Color32 color;
};

// Names must be in lower case, as the text they are compared with is lowered first.
constexpr NamedColor kNamedColors[] = {
    {"black", {0, 0, 0, 255}},      {"white", {255, 255, 255, 255}},
    {"red", {255, 0, 0, 255}},      {"green", {0, 255, 0, 255}},
    {"blue", {0, 0, 255, 255}},     {"yellow", {255, 255, 0, 255}},
    {"orange", {255, 128, 0, 255}}, {"purple", {160, 32, 240, 255}},
    {"grey", {128, 128, 128, 255}}, {"gray", {128, 128, 128, 255}},
    {"cyan", {0, 255, 255, 255}},   {"magenta", {255, 0, 255, 255}},
};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Strips one pair of matching quotes; a lone or mismatched quote stays part of the value.
std::string_view Unquote(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

// Reads "24" as an absolute size and "150%" as a factor on the enclosing scale, so 50% inside 150%
// gives 0.75. `style` is untouched on failure.
bool ParseSize(std::string_view value, float fontScaleBase, TextStyle& style) {
  bool percent = false;
  if (!value.empty() && value.back() == '%') {
    percent = true;
    value.remove_suffix(1);
  }
  float number = 0.0f;
  auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
  // The whole value must be a number above 0 and at most 10000. Writing the test as `!(number >
  // 0.0f)` also rejects NaN, for which every ordering comparison is false.
  if (error != std::errc() || end != value.data() + value.size() || !(number > 0.0f) ||
      number > 10000.0f) {
    return false;
  }
  if (percent) {
    style.sizeScale = fontScaleBase * number / 100.0f;
    // An absolute size would override the scale, so a percentage inside one clears it.
    style.absoluteSize = 0.0f;
  } else {
    style.absoluteSize = number;
  }
  return true;
}

/// The open tags, innermost last, with the style each one replaced.
struct OpenTag {
  // The name a closing tag must give, which is "color" for the short `<#rrggbb>` form.
  std::string name;
  TextStyle before;
};

class Parser {
 public:
  Parser(std::string_view source, StyledText& out) : _source(source), _out(out) {
    // Style 0 is the default, so text before the first tag has an entry to point to. `out` must be
    // empty at this point.
    _out.styles.push_back(_style);
  }

  void Run(bool richText) {
    size_t index = 0;
    while (index < _source.size()) {
      // On success `TryTag` has moved `index` past the tag; on failure the '<' is emitted like any
      // other character.
      if (richText && _source[index] == '<' && TryTag(index)) continue;
      Emit(NextCodePoint(_source, index));
    }
  }

 private:
  void Emit(char32_t c) {
    const uint16_t styleIndex = static_cast<uint16_t>(_out.styles.size() - 1);
    // Code points above U+FFFF become a surrogate pair, and both halves get the style so that
    // `text` and `styleOf` stay equally long. U+1F600 leaves 0xF600, which gives 0xD83D and
    // 0xDE00.
    if (c >= 0x10000) {
      c -= 0x10000;
      _out.text.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
      _out.text.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
      _out.styleOf.push_back(styleIndex);
      _out.styleOf.push_back(styleIndex);
      return;
    }
    _out.text.push_back(static_cast<char16_t>(c));
    _out.styleOf.push_back(styleIndex);
  }

  void SetStyle(const TextStyle& style) {
    // Tags that change nothing, such as `<b>` inside `<b>`, add no entry.
    if (style == _style) return;
    _style = style;
    if (_out.styles.size() < kMaxStyles) _out.styles.push_back(_style);
  }

  /// Applies the tag at `index` and moves past it; false when it is not a tag.
  bool TryTag(size_t& index) {
    const size_t close = _source.find('>', index + 1);
    if (close == std::string_view::npos || close - index > kMaxTagLength) return false;
    std::string_view body = _source.substr(index + 1, close - index - 1);
    if (body.empty()) return false;
    const bool closing = body.front() == '/';
    if (closing) body.remove_prefix(1);
    const size_t equals = body.find('=');
    // Without '=', `equals` is `npos` and the whole body is the name.
    const std::string name = AsciiToLower(body.substr(0, equals));
    const std::string_view value =
        equals == std::string_view::npos ? std::string_view() : Unquote(body.substr(equals + 1));
    const bool applied = closing ? Close(name) : Open(name, value, body);
    if (applied) index = close + 1;
    return applied;
  }

  // Works on a copy of the current style, so a tag refused halfway changes nothing.
  bool Open(const std::string& name, std::string_view value, std::string_view body) {
    TextStyle style = _style;
    std::string tag = name;
    if (name == "br" && value.empty()) {
      // A line break has no closing tag, so it is not put on the stack.
      Emit(U'\n');
      return true;
    }
    if (name == "b" && value.empty()) {
      style.bold = true;
    } else if (name == "i" && value.empty()) {
      style.italic = true;
    } else if (name == "u" && value.empty()) {
      style.underline = true;
    } else if (name == "s" && value.empty()) {
      style.strikethrough = true;
    } else if (name == "color") {
      if (!ParseTextColor(value, style.color)) return false;
      style.hasColor = true;
    } else if (!name.empty() && name[0] == '#') {
      // The body itself is the colour, with its '#'.
      if (!ParseTextColor(body, style.color)) return false;
      style.hasColor = true;
      tag = "color";
    } else if (name == "size") {
      if (!ParseSize(value, _style.sizeScale, style)) return false;
    } else if (name == "link") {
      if (value.empty()) return false;
      style.link = static_cast<int>(_out.links.size());
      // An end of -1 marks the link as still open; `EndLinks` or the end of the text fills it in.
      _out.links.push_back({std::string(value), static_cast<int>(_out.text.size()), -1});
    } else {
      return false;
    }
    // `_style` is still the outer style here, so it must be saved before `SetStyle` replaces it.
    _open.push_back({tag, _style});
    SetStyle(style);
    return true;
  }

  bool Close(const std::string& name) {
    // A closing tag ends the innermost open tag of its name and everything opened inside it.
    auto it = std::find_if(_open.rbegin(), _open.rend(),
                           [&](const OpenTag& tag) { return tag.name == name; });
    if (it == _open.rend()) return false;
    // The position of the matched tag from the bottom of the stack. For `<b><i></b>` it is 0: the
    // style from before `<b>` returns and both tags go, so a later `</i>` matches nothing and
    // stays as text.
    const size_t keep = static_cast<size_t>(_open.rend() - it) - 1;
    SetStyle(_open[keep].before);
    _open.resize(keep);
    // Runs after `SetStyle`, as it compares links with the restored style.
    EndLinks();
    return true;
  }

  void EndLinks() {
    for (TextLinkRange& link : _out.links) {
      // Closing `</b>` inside a link leaves `_style.link` at that link, so its range stays open.
      if (link.end < 0 && _style.link != static_cast<int>(&link - _out.links.data())) {
        link.end = static_cast<int>(_out.text.size());
      }
    }
  }

  std::string_view _source;
  StyledText& _out;
  TextStyle _style;
  std::vector<OpenTag> _open;
};

}  // namespace

void StyledText::Clear() {
  text.clear();
  styleOf.clear();
  styles.clear();
  links.clear();
}

bool ParseTextColor(std::string_view text, Color32& out) {
  if (text.empty()) return false;
  if (text.front() != '#') {
    const std::string lower = AsciiToLower(text);
    for (const NamedColor& named : kNamedColors) {
      if (named.name == lower) {
        out = named.color;
        return true;
      }
    }
    return false;
  }
  text.remove_prefix(1);
  // All digits are checked first, because the lambdas below would compute with the -1 that
  // `HexDigit` gives for other characters.
  for (char c : text) {
    if (HexDigit(c) < 0) return false;
  }
  auto pair = [&](size_t at) {
    return static_cast<uint8_t>(HexDigit(text[at]) * 16 + HexDigit(text[at + 1]));
  };
  // Multiplying by 17 doubles the digit: 8 gives 136, which is 0x88, and f gives 255.
  auto single = [&](size_t at) { return static_cast<uint8_t>(HexDigit(text[at]) * 17); };
  switch (text.size()) {
    case 3:
      out = Color32(single(0), single(1), single(2), 255);
      return true;
    case 4:
      out = Color32(single(0), single(1), single(2), single(3));
      return true;
    case 6:
      out = Color32(pair(0), pair(2), pair(4), 255);
      return true;
    case 8:
      out = Color32(pair(0), pair(2), pair(4), pair(6));
      return true;
    default:
      return false;
  }
}

void ParseRichText(std::string_view source, bool richText, StyledText& out) {
  out.Clear();
  Parser parser(source, out);
  parser.Run(richText);
  // Links that were never closed run to the end of the text.
  for (TextLinkRange& link : out.links) {
    if (link.end < 0) link.end = static_cast<int>(out.text.size());
  }
}

}  // namespace velk
