// Lays out styled text in a rectangle: picks a font for each character (fallbacks included),
// shapes the runs, breaks lines where the script allows (spaces, between Chinese characters,
// between Thai words, from a dictionary when asked), aligns, truncates and auto-sizes, and gives
// the glyph quads, the line boxes and the link areas. Plain values, no drawing: the UI label turns
// the quads into its mesh.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/rect.h"
#include "engine/math/vector2.h"
#include "engine/math/vector4.h"
#include "engine/reflect/macros.h"
#include "engine/text/rich_text.h"
#include "engine/text/thai_text.h"

namespace velk {

class Font;

enum class VELK_REFLECT TextHorizontalAlignment : uint8_t { Left, Center, Right, Justified };
enum class VELK_REFLECT TextVerticalAlignment : uint8_t { Top, Middle, Bottom };
/// What happens to text that does not fit the rectangle's height.
enum class VELK_REFLECT TextOverflow : uint8_t { Overflow, Truncate, Ellipsis };

struct TextLayoutSettings {
  Font* font = nullptr;
  float fontSize = 36.0f;
  Color32 color{255, 255, 255, 255};
  /// Colour tags are ignored and everything takes `color`.
  bool overrideColorTags = false;
  TextHorizontalAlignment horizontal = TextHorizontalAlignment::Left;
  TextVerticalAlignment vertical = TextVerticalAlignment::Top;
  bool wordWrap = true;
  TextOverflow overflow = TextOverflow::Overflow;
  /// Extra space between lines and between characters, in hundredths of the font size.
  float lineSpacing = 0.0f;
  float characterSpacing = 0.0f;
  /// Inner margins: left, top, right, bottom.
  Vector4 margins;
  /// The size is chosen between these so that the text fits.
  bool autoSize = false;
  float fontSizeMin = 18.0f;
  float fontSizeMax = 72.0f;
  /// Thai lines break between the words of the application's dictionary.
  bool thaiWordBreaks = false;
  ThaiGlyphCorrection thaiGlyphCorrection = ThaiGlyphCorrection::None;
};

/// One glyph's box in the rectangle's local space (origin at the rectangle's bottom left).
struct TextGlyphQuad {
  Vector2 min;
  Vector2 max;
  Vector2 uvMin;
  Vector2 uvMax;
  Color32 color;
  /// Slant of the top edge against the bottom, in local units (italic).
  float skew = 0.0f;
  /// Added to the field's edge threshold (bold).
  float weight = 0.0f;
  /// UTF-16 unit in the styled text, and the line.
  int character = 0;
  int line = 0;
  /// A solid bar (underline, strike) rather than a glyph.
  bool bar = false;
};

struct TextLine {
  int firstCharacter = 0;
  int endCharacter = 0;
  float baseline = 0.0f;
  float ascender = 0.0f;
  float descender = 0.0f;
  float width = 0.0f;
  float left = 0.0f;
};

/// Where a caret before a character stands: its x on the line, and the line.
struct TextCaret {
  float x = 0.0f;
  int line = 0;
};

struct TextLinkArea {
  int link = 0;
  Rect rect;
};

struct TextLayoutResult {
  std::vector<TextGlyphQuad> quads;
  std::vector<TextLine> lines;
  std::vector<TextLinkArea> linkAreas;
  /// One caret place per UTF-16 unit of the styled text and one after the end; units inside a
  /// cluster, and those on dropped lines, share the place before them.
  std::vector<TextCaret> carets;
  /// The size the text was laid out at (the auto-size's choice).
  float fontSize = 0.0f;
  /// The bounds of the drawn lines, in the rectangle's space.
  Rect rendered;
  /// False when lines were dropped (truncation).
  bool fits = true;
  /// The atlas generation the quads' texture coordinates belong to.
  uint32_t atlasGeneration = 0;

  void Clear();
};

class TextLayout {
 public:
  /// Lays out `text` in a rectangle of `size`. Keeps its buffers between calls, so a label that
  /// rebuilds reuses them.
  void Layout(const StyledText& text, const TextLayoutSettings& settings, Vector2 size,
              TextLayoutResult& out);
  /// The width of the longest line when nothing wraps, margins included.
  float PreferredWidth(const StyledText& text, const TextLayoutSettings& settings);
  /// The height of the text wrapped at `width` (margins included).
  float PreferredHeight(const StyledText& text, const TextLayoutSettings& settings, float width);

  /// The caret place nearest to a local point: the line under it, then the nearest x on it.
  static int FindCaret(const TextLayoutResult& result, Vector2 localPoint);
  /// Index of the link whose area holds the local point, or -1.
  static int FindLink(const TextLayoutResult& result, Vector2 localPoint);

 private:
  struct Glyph {
    Font* font = nullptr;
    uint32_t index = 0;
    int cluster = 0;
    float advance = 0.0f;
    Vector2 offset;
    float size = 0.0f;
    uint16_t style = 0;
  };
  struct Measure {
    float width = 0.0f;
    float height = 0.0f;
    int lines = 0;
  };

  void Shape(const StyledText& text, const TextLayoutSettings& settings, float fontSize);
  void FindBreaks(const StyledText& text, const TextLayoutSettings& settings);
  void BreakLines(const StyledText& text, const TextLayoutSettings& settings, float fontSize,
                  float width, bool wrap);
  Measure MeasureLines(const TextLayoutSettings& settings, float fontSize) const;
  struct EmitFrame;
  void Emit(const StyledText& text, const TextLayoutSettings& settings, float fontSize,
            Vector2 size, TextLayoutResult& out);
  /// How many lines stay in the rectangle; `ellipsis` when the last of them takes one.
  size_t KeepLines(const TextLayoutSettings& settings, float innerHeight, TextLayoutResult& out,
                   bool& ellipsis) const;
  /// Shortens the last kept line for the ellipsis; returns where its glyphs end.
  int FitEllipsis(const EmitFrame& frame);
  /// Where the line starts, and the gap that a justified line adds to each space.
  float AlignLine(const EmitFrame& frame, const TextLine& line, int glyphStart, int glyphEnd,
                  float& gap) const;
  /// The quads, carets and link areas of kept line `l`; returns the line as placed.
  TextLine EmitLine(const EmitFrame& frame, size_t l, TextLayoutResult& out) const;
  void EmitEllipsis(const EmitFrame& frame, size_t l, float x, float baseline,
                    TextLayoutResult& out) const;
  float StyleSize(const TextStyle& style, float fontSize) const;

  std::vector<Glyph> _glyphs;
  /// Per UTF-16 unit: a line may start here.
  std::vector<uint8_t> _breakable;
  std::vector<TextLine> _lines;
  std::vector<int> _lineGlyphStart;
  std::u16string _breakText;
};

}  // namespace velk
