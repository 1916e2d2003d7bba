/*
 * Turns styled text into positioned quads, line boxes, link areas and caret places. Layout shapes
 * the text once into _glyphs at size 1, marks in _breakable where a line may start, then cuts
 * _glyphs into _lines for each size it tries. Emit places the kept lines in the rectangle and
 * fetches glyphs from the atlas. Each stage reads what the one before left in these members, so
 * the order Shape, FindBreaks, BreakLines, then MeasureLines or Emit must hold. Y grows upwards.
 * The break iterator and the HarfBuzz buffer are shared by all layouts, so two must not run at
 * once.
 */
#include "engine/text/text_layout.h"

#include <unicode/ubrk.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>

#include "engine/base/log.h"
#include "engine/text/font.h"
#include "engine/text/font_face.h"
#include "engine/text/glyph_atlas.h"
#include "engine/text/thai_text.h"

namespace velk {

namespace {

// Sideways lean of the top edge per unit of a quad's height: an italic quad 20 high leans 4.2.
constexpr float kItalicSlant = 0.21f;
constexpr float kBoldWeight = 0.08f;
constexpr char16_t kEllipsis = u'\u2026';
/// Steps of the auto-size's search between the smallest and largest size.
constexpr int kAutoSizeSteps = 10;

bool IsLineBreak(char16_t c) { return c == u'\n' || c == u'\r' || c == 0x2028 || c == 0x2029; }

// Joins a surrogate pair: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A lone
// surrogate becomes U+FFFD, which is below 0x10000, so Shape steps over one unit for it and over
// two only for a real pair.
char32_t CodePointAt(const std::u16string& text, size_t index) {
  const char16_t unit = text[index];
  if (unit >= 0xD800 && unit < 0xDC00 && index + 1 < text.size()) {
    const char16_t low = text[index + 1];
    if (low >= 0xDC00 && low < 0xE000) return 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
  }
  if (unit >= 0xD800 && unit < 0xE000) return 0xFFFD;
  return unit;
}

/// Marks and joiners stay with the font of the character before them.
bool JoinsPrevious(char32_t c) {
  const int8_t type = u_charType(static_cast<UChar32>(c));
  return type == U_NON_SPACING_MARK || type == U_ENCLOSING_MARK ||
         type == U_COMBINING_SPACING_MARK || c == 0x200D || (c >= 0xFE00 && c <= 0xFE0F);
}

// The no-break space counts too: it hangs at the end of a line like the others, although ICU
// offers no line break at it.
bool IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == 0x3000 || c == 0xA0; }

/// The line break iterator, made once: opening one reads ICU's rules and dictionaries.
UBreakIterator* LineBreaker() {
  // A failed open is remembered as null, so it is logged once and FindBreaks then works without
  // ICU.
  static UBreakIterator* breaker = [] {
    UErrorCode status = U_ZERO_ERROR;
    UBreakIterator* made = ubrk_open(UBRK_LINE, "", nullptr, 0, &status);
    if (U_FAILURE(status)) {
      LogError("Line breaking is not available: {}", u_errorName(status));
      return static_cast<UBreakIterator*>(nullptr);
    }
    return made;
  }();
  return breaker;
}

hb_buffer_t* ShapeBuffer() {
  static hb_buffer_t* buffer = hb_buffer_create();
  return buffer;
}

}  // namespace

// The vectors keep their memory for the next layout. `fits` has to go back to true here, since
// KeepLines only ever sets it to false.
void TextLayoutResult::Clear() {
  quads.clear();
  lines.clear();
  linkAreas.clear();
  carets.clear();
  fontSize = 0.0f;
  rendered = {};
  fits = true;
  atlasGeneration = 0;
}

// An absolute size wins over the scale and ignores `fontSize`: a scale of 0.5 gives 18 at 36,
// while an absolute 24 stays 24 at every size the auto-size tries.
float TextLayout::StyleSize(const TextStyle& style, float fontSize) const {
  return style.absoluteSize > 0.0f ? style.absoluteSize : style.sizeScale * fontSize;
}

// Advances and offsets are stored per em, so the result holds for any font size and the auto-size
// can break lines again without shaping again.
void TextLayout::Shape(const StyledText& text, const TextLayoutSettings& settings,
                       float /*fontSize*/) {
  _glyphs.clear();
  Font* primary = settings.font;
  if (!primary) return;
  const size_t length = text.text.size();
  hb_buffer_t* buffer = ShapeBuffer();
  size_t index = 0;
  Font* previous = primary;
  while (index < length) {
    // A carriage return before a line feed is one break with it.
    if (text.text[index] == u'\r' && index + 1 < length && text.text[index + 1] == u'\n') {
      ++index;
      continue;
    }
    if (IsLineBreak(text.text[index])) {
      // A line break is a glyph of its own without a font, which ends the line.
      Glyph glyph;
      glyph.cluster = static_cast<int>(index);
      glyph.style = text.styleOf[index];
      _glyphs.push_back(glyph);
      ++index;
      continue;
    }
    // A run: one font, one style, no line break.
    const size_t start = index;
    const uint16_t style = text.styleOf[index];
    Font* font = nullptr;
    while (index < length && !IsLineBreak(text.text[index]) && text.styleOf[index] == style) {
      const char32_t c = CodePointAt(text.text, index);
      // A mark stays with the previous font only if that font has it; otherwise it is looked up
      // like any other character.
      Font* chosen = JoinsPrevious(c) && previous->HasCharacter(c) ? previous : primary->FontFor(c);
      if (!font) font = chosen;
      // The character that needs another font is not consumed. It opens the next run, where
      // `previous` is unchanged and so the same font is chosen again.
      if (chosen != font) break;
      previous = chosen;
      index += c >= 0x10000 ? 2 : 1;
    }
    if (index == start) index = start + 1;
    Font::Face& face = font->GetFace();
    hb_buffer_clear_contents(buffer);
    // HarfBuzz gets the whole text with the run as a range in it. It can then see the characters
    // around the run, and the clusters it returns are indices into the whole text, which
    // `styleOf`, _breakable and the carets also use.
    hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t*>(text.text.data()),
                        static_cast<int>(length), static_cast<unsigned>(start),
                        static_cast<int>(index - start));
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(face.hb, buffer, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
    // Brings font units to size 1: an advance of 1024 in a face of 2048 units per em is stored as
    // 0.5, which is 10 at size 20.
    const float perUnit = 1.0f / static_cast<float>(face.unitsPerEm);
    const bool reversed = HB_DIRECTION_IS_BACKWARD(hb_buffer_get_direction(buffer));
    const size_t first = _glyphs.size();
    for (unsigned i = 0; i < count; ++i) {
      Glyph glyph;
      glyph.font = font;
      glyph.cluster = static_cast<int>(infos[i].cluster);
      // Only the first glyph of a cluster stands for its first character.
      const bool clusterStart = i == 0 || infos[i - 1].cluster != infos[i].cluster;
      glyph.index = clusterStart
                        ? ThaiText::CorrectedGlyph(settings.thaiGlyphCorrection, text.text,
                                                   infos[i].cluster, *font, infos[i].codepoint)
                        : infos[i].codepoint;
      glyph.advance = static_cast<float>(positions[i].x_advance) * perUnit;
      glyph.offset = {static_cast<float>(positions[i].x_offset) * perUnit,
                      static_cast<float>(positions[i].y_offset) * perUnit};
      glyph.style = style;
      _glyphs.push_back(glyph);
    }
    // Lines are broken in logical order; right-to-left runs are kept in it.
    if (reversed) std::reverse(_glyphs.begin() + static_cast<ptrdiff_t>(first), _glyphs.end());
  }
}

void TextLayout::FindBreaks(const StyledText& text, const TextLayoutSettings& settings) {
  const size_t length = text.text.size();
  _breakable.assign(length + 1, 0);
  UBreakIterator* breaker = LineBreaker();
  // With nothing marked, BreakLines still wraps, but splits right before the cluster that no
  // longer fits.
  if (!breaker || length == 0) return;
  UErrorCode status = U_ZERO_ERROR;
  ubrk_setText(breaker, reinterpret_cast<const UChar*>(text.text.data()),
               static_cast<int32_t>(length), &status);
  if (U_FAILURE(status)) return;
  for (int32_t at = ubrk_first(breaker); at != UBRK_DONE; at = ubrk_next(breaker)) {
    // The iterator also reports the two ends of the text, which separate nothing. For "ab cd" it
    // gives 0, 3 and 5, and only 3 is marked.
    if (at > 0 && at < static_cast<int32_t>(length)) _breakable[static_cast<size_t>(at)] = 1;
  }
  // The iterator must not keep a pointer into a string that goes away.
  ubrk_setText(breaker, nullptr, 0, &status);
  if (settings.thaiWordBreaks) ThaiText::MarkWordBreaks(text.text, _breakable);
}

// Fills _lines greedily from the shaped glyphs, then stacks the baselines downwards from 0 for the
// first line. Emit moves them into the rectangle later.
void TextLayout::BreakLines(const StyledText& text, const TextLayoutSettings& settings,
                            float fontSize, float width, bool wrap) {
  _lines.clear();
  _lineGlyphStart.clear();
  const float spacing = settings.characterSpacing * 0.01f * fontSize;
  const int count = static_cast<int>(_glyphs.size());
  auto advanceOf = [&](const Glyph& glyph) {
    return glyph.advance * StyleSize(text.styles[glyph.style], fontSize) + spacing;
  };
  auto charOf = [&](const Glyph& glyph) { return text.text[static_cast<size_t>(glyph.cluster)]; };
  // Closes a line over the glyphs from `start` up to but not including `end`. Hanging spaces are
  // left out of the width only; their glyphs stay in the line's range, so they still get carets.
  auto finish = [&](int start, int end) {
    TextLine line;
    line.firstCharacter = start < count ? _glyphs[start].cluster : int(text.text.size());
    line.endCharacter = end < count ? _glyphs[end].cluster : int(text.text.size());
    // Spaces at the end of a line hang outside it.
    int last = end;
    while (last > start && _glyphs[last - 1].font && IsSpace(charOf(_glyphs[last - 1])))
      --last;
    for (int g = start; g < last; ++g) {
      if (_glyphs[g].font) line.width += advanceOf(_glyphs[g]);
    }
    _lines.push_back(line);
    _lineGlyphStart.push_back(start);
  };
  int start = 0;
  int lastBreak = -1;
  float x = 0.0f;
  for (int g = 0; g < count; ++g) {
    const Glyph& glyph = _glyphs[g];
    if (!glyph.font) {
      finish(start, g);
      // The break glyph lies outside the measured line but still inside the range up to the next
      // _lineGlyphStart. Loops over a line's glyphs must therefore test `font` before using a
      // glyph.
      start = g + 1;
      x = 0.0f;
      lastBreak = -1;
      continue;
    }
    // A line may start only at the first glyph of a cluster, so that a base and its marks are
    // never torn apart.
    const bool clusterStart = g == start || glyph.cluster != _glyphs[g - 1].cluster;
    if (g > start && clusterStart && _breakable[static_cast<size_t>(glyph.cluster)]) {
      lastBreak = g;
    }
    const float advance = advanceOf(glyph);
    // `g > start` leaves at least one cluster on each line, so even a width of 0 makes progress.
    // The small tolerance keeps rounding from wrapping text that fits exactly. A space never
    // wraps, as it may hang over the edge.
    if (wrap && g > start && clusterStart && x + advance > width + 1e-3f &&
        !IsSpace(charOf(glyph))) {
      // Takes the last allowed break, or splits before this glyph when the line has none. With
      // glyphs 10 wide and a width of 50, "ab cdef" overflows at e and breaks before c, while
      // "abcdef" has no break and is cut before f.
      int at = lastBreak > start ? lastBreak : g;
      finish(start, at);
      start = at;
      lastBreak = -1;
      x = 0.0f;
      // Glyphs between the break and this one have moved to the new line, so their advances count
      // again: in "ab cdef" c and d make x 20 before e is added.
      for (int k = start; k < g; ++k)
        x += advanceOf(_glyphs[k]);
    }
    x += advance;
  }
  // Runs even with no glyphs left, so empty text has one line and text that ends in a line break
  // has an empty last one for the caret to stand on.
  finish(start, count);
  // An extra entry at the end, so that the range from `l` to `l + 1` also works for the last line.
  _lineGlyphStart.push_back(count);

  // Line heights come from the primary font alone, scaled by the largest size on the line. A
  // fallback font does not change the spacing.
  const Font& primary = *settings.font;
  const float extra = settings.lineSpacing * 0.01f * fontSize;
  float baseline = 0.0f;
  for (size_t l = 0; l < _lines.size(); ++l) {
    float size = 0.0f;
    for (int g = _lineGlyphStart[l]; g < _lineGlyphStart[l + 1]; ++g) {
      if (_glyphs[g].font)
        size = std::max(size, StyleSize(text.styles[_glyphs[g].style], fontSize));
    }
    // A line without glyphs, such as a blank one between paragraphs, still takes the height of the
    // base size.
    if (size <= 0.0f) size = fontSize;
    TextLine& line = _lines[l];
    line.ascender = primary.Metrics().ascender * size;
    line.descender = primary.Metrics().descender * size;
    if (l > 0) {
      const TextLine& above = _lines[l - 1];
      const float gap =
          primary.Metrics().lineHeight - (primary.Metrics().ascender - primary.Metrics().descender);
      // The descender is negative and the baseline falls. With ascender 0.9, descender -0.2, line
      // height 1.2, size 10 on both lines and no extra spacing, the step is -2 - 9 - 1 = -12, the
      // line height times the size.
      baseline += above.descender - line.ascender - gap * size - extra;
    }
    line.baseline = baseline;
  }
}

TextLayout::Measure TextLayout::MeasureLines(const TextLayoutSettings&, float) const {
  Measure measure;
  measure.lines = static_cast<int>(_lines.size());
  if (_lines.empty()) return measure;
  for (const TextLine& line : _lines)
    measure.width = std::max(measure.width, line.width);
  const TextLine& first = _lines.front();
  const TextLine& last = _lines.back();
  // From the top of the first line to the bottom of the last: with baselines 0 and -12, ascender 9
  // and descender -2 that is 9 - (-14) = 23.
  measure.height = (first.baseline + first.ascender) - (last.baseline + last.descender);
  return measure;
}

// With auto-size on, the preferred extent is that of the largest size, so a parent that grants it
// leaves no need to shrink. The call overwrites the glyph and line buffers; Layout rebuilds them
// itself and does not depend on it.
float TextLayout::PreferredWidth(const StyledText& text, const TextLayoutSettings& settings) {
  if (!settings.font) return 0.0f;
  const float fontSize = settings.autoSize ? settings.fontSizeMax : settings.fontSize;
  Shape(text, settings, fontSize);
  FindBreaks(text, settings);
  BreakLines(text, settings, fontSize, 0.0f, false);
  return MeasureLines(settings, fontSize).width + settings.margins.x + settings.margins.z;
}

float TextLayout::PreferredHeight(const StyledText& text, const TextLayoutSettings& settings,
                                  float width) {
  if (!settings.font) return 0.0f;
  const float fontSize = settings.autoSize ? settings.fontSizeMax : settings.fontSize;
  Shape(text, settings, fontSize);
  FindBreaks(text, settings);
  // A width smaller than the margins counts as 0, which with word wrap puts about one cluster on
  // each line.
  const float inner = std::max(width - settings.margins.x - settings.margins.z, 0.0f);
  BreakLines(text, settings, fontSize, inner, settings.wordWrap);
  return MeasureLines(settings, fontSize).height + settings.margins.y + settings.margins.w;
}

void TextLayout::Layout(const StyledText& text, const TextLayoutSettings& settings, Vector2 size,
                        TextLayoutResult& out) {
  out.Clear();
  if (!settings.font) return;
  const float innerWidth = std::max(size.x - settings.margins.x - settings.margins.z, 0.0f);
  const float innerHeight = std::max(size.y - settings.margins.y - settings.margins.w, 0.0f);
  Shape(text, settings, settings.fontSize);
  FindBreaks(text, settings);
  float fontSize = settings.fontSize;
  if (settings.autoSize) {
    // The largest size that fits: a search over the range, at least the smallest size.
    float low = std::min(settings.fontSizeMin, settings.fontSizeMax);
    // The two limits may be given in either order.
    float high = std::max(settings.fontSizeMin, settings.fontSizeMax);
    auto fits = [&](float candidate) {
      BreakLines(text, settings, candidate, innerWidth, settings.wordWrap);
      const Measure m = MeasureLines(settings, candidate);
      return m.height <= innerHeight + 1e-3f && m.width <= innerWidth + 1e-3f;
    };
    if (fits(high)) {
      fontSize = high;
    } else {
      for (int step = 0; step < kAutoSizeSteps; ++step) {
        const float middle = (low + high) * 0.5f;
        (fits(middle) ? low : high) = middle;
      }
      // `low` is the largest size found to fit, or the smallest allowed if none did. It is rounded
      // down, 24.37 to 24.3, because rounding up could pass the size that fitted. From 18 to 72,
      // ten halvings leave a range of about 0.05, finer than that tenth.
      fontSize = std::floor(low * 10.0f) / 10.0f;
    }
  }
  // The search leaves _lines as its last candidate broke them, which need not be the chosen size.
  BreakLines(text, settings, fontSize, innerWidth, settings.wordWrap);
  // Read before Emit, because fetching a glyph can restart the atlas and change the generation.
  const uint32_t generation = GlyphAtlas::Get().Generation();
  Emit(text, settings, fontSize, size, out);
  // A full atlas started afresh while the glyphs were fetched: the first ones are void.
  if (out.atlasGeneration != generation) {
    // FitEllipsis may have changed the width of the last kept line in _lines, so the lines are
    // made anew before the second pass.
    BreakLines(text, settings, fontSize, innerWidth, settings.wordWrap);
    out.Clear();
    Emit(text, settings, fontSize, size, out);
  }
}

/// What the lines of one emit share.
struct TextLayout::EmitFrame {
  // References only: a frame must not outlive the Emit call that made it.
  const StyledText& text;
  const TextLayoutSettings& settings;
  float fontSize = 0.0f;
  float innerWidth = 0.0f;
  /// Moves the lines' baselines to the vertical alignment.
  float shift = 0.0f;
  float spacing = 0.0f;
  size_t kept = 0;
  uint32_t ellipsisGlyph = 0;
  /// Where the last kept line's glyphs end for the ellipsis; -1 without one.
  int ellipsisEnd = -1;
};

void TextLayout::Emit(const StyledText& text, const TextLayoutSettings& settings, float fontSize,
                      Vector2 size, TextLayoutResult& out) {
  GlyphAtlas& atlas = GlyphAtlas::Get();
  const Vector4 m = settings.margins;
  const float innerWidth = std::max(size.x - m.x - m.z, 0.0f);
  const float innerHeight = std::max(size.y - m.y - m.w, 0.0f);
  out.fontSize = fontSize;

  bool ellipsis = false;
  const size_t kept = KeepLines(settings, innerHeight, out, ellipsis);
  out.carets.assign(text.text.size() + 1, TextCaret{m.x, 0});
  if (kept == 0) return;
  const float height = (_lines.front().baseline + _lines.front().ascender) -
                       (_lines[kept - 1].baseline + _lines[kept - 1].descender);
  float top = size.y - m.y;
  if (settings.vertical == TextVerticalAlignment::Middle) {
    // `top` is the upper edge of the text block. With a bottom margin of 10, an inner height of
    // 100 and text 40 high it is 80, so the block spans 40 to 80 around the middle at 60.
    top = m.w + (innerHeight + height) * 0.5f;
  } else if (settings.vertical == TextVerticalAlignment::Bottom) {
    top = m.w + height;
  }
  EmitFrame frame{text, settings};
  frame.fontSize = fontSize;
  frame.innerWidth = innerWidth;
  frame.shift = top - (_lines.front().baseline + _lines.front().ascender);
  frame.spacing = settings.characterSpacing * 0.01f * fontSize;
  frame.kept = kept;
  frame.ellipsisGlyph = settings.font->GlyphIndex(kEllipsis);
  // Has to come before the lines are emitted, as it changes the width that AlignLine uses for the
  // last one.
  if (ellipsis) frame.ellipsisEnd = FitEllipsis(frame);

  Rect rendered;
  bool any = false;
  for (size_t l = 0; l < kept; ++l) {
    const TextLine line = EmitLine(frame, l, out);
    const Rect box = Rect::MinMaxRect(line.left, line.baseline + line.descender,
                                      line.left + line.width, line.baseline + line.ascender);
    if (!any) {
      // The first box is taken as it is, so that the empty starting rectangle does not widen the
      // bounds.
      rendered = box;
      any = true;
    } else {
      rendered = Rect::MinMaxRect(
          std::min(rendered.XMin(), box.XMin()), std::min(rendered.YMin(), box.YMin()),
          std::max(rendered.XMax(), box.XMax()), std::max(rendered.YMax(), box.YMax()));
    }
    out.lines.push_back(line);
  }
  out.rendered = rendered;
  out.atlasGeneration = atlas.Generation();
}

// Lines that fall below the rectangle are dropped when the text must not overflow.
size_t TextLayout::KeepLines(const TextLayoutSettings& settings, float innerHeight,
                             TextLayoutResult& out, bool& ellipsis) const {
  size_t kept = _lines.size();
  if (settings.overflow != TextOverflow::Overflow && !_lines.empty()) {
    const float top = _lines.front().baseline + _lines.front().ascender;
    // The first line is kept even when it is taller than the rectangle, so some text remains.
    kept = 1;
    while (kept < _lines.size() &&
           top - (_lines[kept].baseline + _lines[kept].descender) <= innerHeight + 1e-3f) {
      ++kept;
    }
    if (kept < _lines.size()) {
      out.fits = false;
      ellipsis = settings.overflow == TextOverflow::Ellipsis;
    }
  }
  return kept;
}

// The ellipsis replaces the end of the last kept line, as much of it as its width needs.
int TextLayout::FitEllipsis(const EmitFrame& frame) {
  Font* primary = frame.settings.font;
  hb_position_t advance = hb_font_get_glyph_h_advance(primary->GetFace().hb, frame.ellipsisGlyph);
  const float ellipsisWidth =
      float(advance) / float(primary->GetFace().unitsPerEm) * frame.fontSize;
  const size_t kept = frame.kept;
  TextLine& line = _lines[kept - 1];
  int end = _lineGlyphStart[kept];
  float width = line.width;
  // Stops at the line's first glyph, so a rectangle narrower than the ellipsis still gets the
  // ellipsis alone.
  while (end > _lineGlyphStart[kept - 1] && width + ellipsisWidth > frame.innerWidth + 1e-3f) {
    --end;
    const Glyph& g = _glyphs[end];
    if (g.font) {
      width -= g.advance * StyleSize(frame.text.styles[g.style], frame.fontSize) + frame.spacing;
    }
  }
  line.width = width + ellipsisWidth;
  return end;
}

float TextLayout::AlignLine(const EmitFrame& frame, const TextLine& line, int glyphStart,
                            int glyphEnd, float& gap) const {
  const float left = frame.settings.margins.x;
  switch (frame.settings.horizontal) {
    case TextHorizontalAlignment::Center:
      return left + (frame.innerWidth - line.width) * 0.5f;
    case TextHorizontalAlignment::Right:
      return left + frame.innerWidth - line.width;
    case TextHorizontalAlignment::Justified: {
      // Wrapped lines stretch their spaces; the last line of a paragraph does not.
      const bool paragraphEnd = glyphEnd >= int(_glyphs.size()) || !_glyphs[glyphEnd].font;
      int spaces = 0;
      for (int g = glyphStart; g < glyphEnd; ++g) {
        if (_glyphs[g].font && IsSpace(frame.text.text[size_t(_glyphs[g].cluster)])) ++spaces;
      }
      if (!paragraphEnd && spaces > 0 && frame.settings.wordWrap) {
        // Never negative: a line wider than the rectangle keeps its normal spaces.
        gap = std::max(frame.innerWidth - line.width, 0.0f) / float(spaces);
      }
      return left;
    }
    case TextHorizontalAlignment::Left:
      break;
  }
  return left;
}

TextLine TextLayout::EmitLine(const EmitFrame& frame, size_t l, TextLayoutResult& out) const {
  GlyphAtlas& atlas = GlyphAtlas::Get();
  const StyledText& text = frame.text;
  const TextLayoutSettings& settings = frame.settings;
  const float spacing = frame.spacing;
  const bool ellipsisHere = l + 1 == frame.kept && frame.ellipsisEnd >= 0;
  // Only a copy is moved; _lines stays relative to the first baseline.
  TextLine line = _lines[l];
  line.baseline += frame.shift;
  float gap = 0.0f;
  const int glyphStart = _lineGlyphStart[l];
  const int glyphEnd = ellipsisHere ? frame.ellipsisEnd : _lineGlyphStart[l + 1];
  float x = AlignLine(frame, line, glyphStart, glyphEnd, gap);
  line.left = x;
  int openLink = -1;
  float linkStart = 0.0f;
  // Runs whenever the link changes and at the end of the line, so a link that wraps gets one area
  // on each line it touches. Without an open link it does nothing.
  auto closeLink = [&](float end) {
    if (openLink < 0) return;
    const Rect area = Rect::MinMaxRect(linkStart, line.baseline + line.descender, end,
                                       line.baseline + line.ascender);
    out.linkAreas.push_back({openLink, area});
    openLink = -1;
  };
  // Carets of the line start at its left; each glyph moves those from its cluster on.
  const int firstChar = _lines[l].firstCharacter;
  const int endChar = std::max(_lines[l].endCharacter, firstChar);
  // The place at `endChar` is often the next line's first character. Lines are emitted in order,
  // so that line overwrites it and the caret at a wrap stands at the start of the lower line.
  for (int c = firstChar; c <= endChar && c < int(out.carets.size()); ++c) {
    out.carets[size_t(c)] = {x, int(l)};
  }
  for (int g = glyphStart; g < glyphEnd; ++g) {
    const Glyph& glyph = _glyphs[g];
    if (!glyph.font) continue;
    const TextStyle& style = text.styles[glyph.style];
    const float glyphSize = StyleSize(style, frame.fontSize);
    const float advance = glyph.advance * glyphSize + spacing;
    if (style.link != openLink) {
      closeLink(x);
      if (style.link >= 0) {
        openLink = style.link;
        linkStart = x;
      }
    }
    // A tag's colour keeps the label's own alpha, so that fading a label fades all of it.
    Color32 color = settings.color;
    if (style.hasColor && !settings.overrideColorTags) {
      color = style.color;
      // Multiplies the two alphas with rounding: 200 and 128 give (25600 + 127) / 255 = 100.
      color.a = static_cast<uint8_t>((unsigned(style.color.a) * settings.color.a + 127) / 255);
    }
    const AtlasGlyph& atlasGlyph = atlas.Glyph(*glyph.font, glyph.index);
    // Glyphs without an image, such as spaces, add no quad but still advance x, carry underlines
    // and move carets.
    if (!atlasGlyph.empty) {
      TextGlyphQuad quad;
      quad.min = {x + (glyph.offset.x + atlasGlyph.offset.x) * glyphSize,
                  line.baseline + (glyph.offset.y + atlasGlyph.offset.y) * glyphSize};
      quad.max = quad.min + atlasGlyph.size * glyphSize;
      quad.uvMin = atlasGlyph.uvMin;
      quad.uvMax = atlasGlyph.uvMax;
      quad.color = color;
      quad.skew = style.italic ? kItalicSlant * (quad.max.y - quad.min.y) : 0.0f;
      quad.weight = style.bold ? kBoldWeight : 0.0f;
      quad.character = glyph.cluster;
      quad.line = static_cast<int>(l);
      out.quads.push_back(quad);
    }
    // Each glyph draws its own piece of the bar, with `y` at its middle. A space includes the
    // justification gap, so that the pieces meet without holes.
    auto bar = [&](float y, float thickness) {
      TextGlyphQuad quad;
      quad.min = {x, y - thickness * 0.5f};
      quad.max = {x + advance + (IsSpace(text.text[size_t(glyph.cluster)]) ? gap : 0.0f),
                  y + thickness * 0.5f};
      quad.uvMin = quad.uvMax = atlas.SolidUV();
      quad.color = color;
      quad.character = glyph.cluster;
      quad.line = static_cast<int>(l);
      quad.bar = true;
      out.quads.push_back(quad);
    };
    // The primary font's metrics are used for fallback glyphs too, so the bar does not jump where
    // the font changes.
    const FontMetrics& metrics = settings.font->Metrics();
    if (style.underline) {
      bar(line.baseline + metrics.underlinePosition * glyphSize,
          metrics.underlineThickness * glyphSize);
    }
    if (style.strikethrough) {
      bar(line.baseline + metrics.ascender * glyphSize * 0.35f,
          metrics.underlineThickness * glyphSize);
    }
    x += advance;
    if (IsSpace(text.text[size_t(glyph.cluster)])) x += gap;
    // Carets move only after a cluster's last glyph, when its full width is known.
    const bool clusterEnd = g + 1 >= glyphEnd || _glyphs[g + 1].cluster != glyph.cluster;
    if (clusterEnd) {
      const int next = g + 1 < int(_glyphs.size()) ? _glyphs[g + 1].cluster : int(text.text.size());
      // For a cluster at 4 with the next one at 6, places 5 and 6 both take the right edge of the
      // first.
      for (int c = glyph.cluster + 1; c <= next && c < int(out.carets.size()); ++c) {
        out.carets[size_t(c)] = {x, int(l)};
      }
    }
  }
  closeLink(x);
  if (ellipsisHere) EmitEllipsis(frame, l, x, line.baseline, out);
  return line;
}

void TextLayout::EmitEllipsis(const EmitFrame& frame, size_t l, float x, float baseline,
                              TextLayoutResult& out) const {
  // Drawn with the primary font, base size and label colour whatever the style of the text it
  // follows, matching the width that FitEllipsis reserved.
  const AtlasGlyph& dots = GlyphAtlas::Get().Glyph(*frame.settings.font, frame.ellipsisGlyph);
  if (dots.empty) return;
  TextGlyphQuad quad;
  quad.min = {x + dots.offset.x * frame.fontSize, baseline + dots.offset.y * frame.fontSize};
  quad.max = quad.min + dots.size * frame.fontSize;
  quad.uvMin = dots.uvMin;
  quad.uvMax = dots.uvMax;
  quad.color = frame.settings.color;
  quad.character = _lines[l].endCharacter;
  quad.line = static_cast<int>(l);
  out.quads.push_back(quad);
}

// Lines are compared by the distance to their middle, so a point above or below the text still
// finds a line. On a tie the earlier line or character wins.
int TextLayout::FindCaret(const TextLayoutResult& result, Vector2 localPoint) {
  if (result.carets.empty()) return 0;
  int line = 0;
  float best = 1e30f;
  for (size_t l = 0; l < result.lines.size(); ++l) {
    const TextLine& candidate = result.lines[l];
    const float middle = candidate.baseline + (candidate.ascender + candidate.descender) * 0.5f;
    const float distance = std::fabs(localPoint.y - middle);
    if (distance < best) {
      best = distance;
      line = static_cast<int>(l);
    }
  }
  int found = 0;
  best = 1e30f;
  for (size_t c = 0; c < result.carets.size(); ++c) {
    if (result.carets[c].line != line) continue;
    const float distance = std::fabs(result.carets[c].x - localPoint.x);
    if (distance < best) {
      best = distance;
      found = static_cast<int>(c);
    }
  }
  return found;
}

int TextLayout::FindLink(const TextLayoutResult& result, Vector2 localPoint) {
  for (const TextLinkArea& area : result.linkAreas) {
    if (area.rect.Contains(localPoint)) return area.link;
  }
  return -1;
}

}  // namespace velk
