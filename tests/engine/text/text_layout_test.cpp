/*
 * Sends source strings through ParseRichText, which splits them into plain text, styles and links,
 * and then through TextLayout, which yields lines, glyph quads and link areas. The fixture keeps
 * one text, one settings object and one result, so a test changes the settings first, calls Lay,
 * and then reads the result. Many expected sizes are measured with the same font instead of being
 * written as fixed numbers.
 */
#include "engine/text/text_layout.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/base/text.h"
#include "engine/text/font.h"
#include "engine/text/glyph_atlas.h"
#include "engine/text/rich_text.h"

namespace velk::test {
namespace {

class TextLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    _font = Font::Default();
    // A skip in SetUp also keeps the test body from running, so the tests use _font without a null
    // check.
    if (!_font) GTEST_SKIP() << "no fonts installed";
    _settings.font = _font;
    _settings.fontSize = 20.0f;
  }

  // The returned reference is to _result, so the next call overwrites what an earlier one
  // returned. Settings changed earlier in a test stay in force here.
  const TextLayoutResult& Lay(std::string_view source, Vector2 size, bool rich = true) {
    ParseRichText(source, rich, _text);
    _layout.Layout(_text, _settings, size, _result);
    return _result;
  }

  // Reads the latest result. The numbers are positions in the parsed text, with tags already
  // removed.
  std::vector<int> LineStarts() const {
    std::vector<int> starts;
    for (const TextLine& line : _result.lines)
      starts.push_back(line.firstCharacter);
    return starts;
  }

  Font* _font = nullptr;
  TextLayoutSettings _settings;
  StyledText _text;
  TextLayout _layout;
  TextLayoutResult _result;
};

TEST(RichText, TagsApplyAndBrokenTagsStayText) {
  struct Case {
    const char* source;
    const char16_t* plain;
  };
  const Case cases[] = {
      {"a<color=#ff0000>b</color>c", u"abc"},
      {"<b>bold</b> <i>it</i> <u>u</u> <s>s</s>", u"bold it u s"},
      {"<size=150%>big</size><size=10>small</size>", u"bigsmall"},
      {"<link=\"shop\">buy</link>", u"buy"},
      {"one<br>two", u"one\ntwo"},
      {"<#00ff00>green", u"green"},
      // Not understood: kept as written.
      {"a<color=nothing>b", u"a<color=nothing>b"},
      {"1 < 2 > 0", u"1 < 2 > 0"},
      {"<unknown>x</unknown>", u"<unknown>x</unknown>"},
      {"</b>x", u"</b>x"},
      {"<size=-3>x", u"<size=-3>x"},
      {"<link=>x", u"<link=>x"},
      {"<b", u"<b"},
      {"<>", u"<>"},
  };
  StyledText out;
  for (const Case& c : cases) {
    ParseRichText(c.source, true, out);
    EXPECT_EQ(out.text, std::u16string(c.plain)) << c.source;
    // There is one style index for each UTF-16 unit of the plain text, so a removed tag must leave
    // no entry behind.
    EXPECT_EQ(out.styleOf.size(), out.text.size()) << c.source;
  }

  // The plain text is "abc", so positions 0, 1 and 2 are the letters before, inside and after the
  // tag. The last two of the eight digits are alpha: 80 in hex is 128.
  ParseRichText("a<color=#ff000080>b</color>c", true, out);
  EXPECT_FALSE(out.styles[out.styleOf[0]].hasColor);
  EXPECT_EQ(out.styles[out.styleOf[1]].color, Color32(255, 0, 0, 128));
  EXPECT_FALSE(out.styles[out.styleOf[2]].hasColor);

  // A closing tag also ends what was opened inside it.
  ParseRichText("<b>x<i>y</b>z", true, out);
  // The plain text is "xyz". The y at 1 is still italic; the z at 2 comes after the bold tag
  // closed and has lost both styles.
  EXPECT_TRUE(out.styles[out.styleOf[1]].italic);
  EXPECT_FALSE(out.styles[out.styleOf[2]].italic);
  EXPECT_FALSE(out.styles[out.styleOf[2]].bold);

  ParseRichText("<link=a>x</link>y<link=b>z", true, out);
  // Link ranges leave out their end: over "xyz" the first covers 0 to 1. The second is never
  // closed, so it runs to the end of the text, 3.
  ASSERT_EQ(out.links.size(), 2u);
  EXPECT_EQ(out.links[0].id, "a");
  EXPECT_EQ(out.links[0].end, 1);
  EXPECT_EQ(out.links[1].start, 2);
  EXPECT_EQ(out.links[1].end, 3);

  // Without rich text, tags are characters.
  ParseRichText("<b>x</b>", false, out);
  EXPECT_EQ(out.text, u"<b>x</b>");
}

TEST(RichText, InvalidUtf8ReadsAsReplacementCharacters) {
  StyledText out;
  // The byte c3 needs a continuation byte but meets "(", so only c3 is replaced and the bracket
  // survives. The final e4 bd is a three-byte sequence cut short and gives two replacements, not
  // one.
  ParseRichText(std::string("a\xff\xc3(b\xe4\xbd"), true, out);
  // One replacement character for each byte that starts no valid sequence.
  EXPECT_EQ(out.text, u"a\uFFFD\uFFFD(b\uFFFD\uFFFD");
}

TEST_F(TextLayoutTest, EachScriptGetsAFontThatHasItsGlyphs) {
  struct Case {
    const char* text;
    const char* family;
  };
  const Case cases[] = {
      {"Hello", "DejaVu"},
      {"你好世界", "Noto Sans CJK"},
      {"สวัสดี", ""},
  };
  for (const Case& c : cases) {
    StyledText text;
    ParseRichText(c.text, false, text);
    char32_t first = 0;
    size_t index = 0;
    std::string_view view(c.text);
    first = NextCodePoint(view, index);
    // FontFor may answer with a fallback instead of the default font, and the chosen font must
    // really have the character.
    Font* font = _font->FontFor(first);
    EXPECT_TRUE(font->HasCharacter(first)) << c.text;
    // An empty family accepts whichever font has the glyph.
    if (*c.family) EXPECT_NE(font->GetFamilyName().find(c.family), std::string::npos) << c.text;
    Lay(c.text, {1000.0f, 100.0f});
    EXPECT_GE(_result.quads.size(), 1u) << c.text;
    for (const TextGlyphQuad& quad : _result.quads) {
      EXPECT_GT(quad.max.x, quad.min.x) << c.text;
      EXPECT_GT(quad.uvMax.x, quad.uvMin.x) << c.text;
    }
  }
}

TEST_F(TextLayoutTest, LinesBreakWhereEachScriptAllows) {
  // The width of the text when it is laid out on one line, minus a little.
  auto narrow = [&](std::string_view text, float fraction) {
    ParseRichText(text, false, _text);
    return _layout.PreferredWidth(_text, _settings) * fraction;
  };
  struct Case {
    const char* text;
    float fraction;
    std::vector<int> starts;
  };
  // The fraction decides how much fits. Four equal Chinese characters at 0.8 leave room for 3.2,
  // so the second line starts at 3. With the comma, 0.5 of five leaves room for 2.5, but breaking
  // at 2 would put the comma first on a line, so the break moves back to 1.
  const Case cases[] = {
      // Latin breaks at the space, not inside a word.
      {"alpha beta", 0.8f, {0, 6}},
      {"alpha beta gamma", 0.7f, {0, 11}},
      // Chinese breaks between any two characters, but not before a closing comma.
      {"你好世界", 0.8f, {0, 3}},
      {"你好，世界", 0.5f, {0, 1, 3}},
      // Thai has no spaces: it breaks between the words "hello", "glad" and "welcome".
      {"สวัสดียินดีต้อนรับ", 0.5f, {0, 6, 11}},
      // A word longer than the line is cut where it must be.
      {"mmmmmmmmmm", 0.55f, {0, 5}},
  };
  for (const Case& c : cases) {
    const float width = narrow(c.text, c.fraction);
    Lay(c.text, {width, 500.0f}, false);
    EXPECT_EQ(LineStarts(), c.starts) << c.text;
  }
  // A line break always starts a new line, also without wrapping.
  _settings.wordWrap = false;
  Lay("one\ntwo three", {10.0f, 500.0f});
  EXPECT_EQ(LineStarts(), (std::vector<int>{0, 4}));
  // The pair \r\n makes one break but keeps both its positions, so "two" starts at 5.
  Lay("one\r\ntwo", {10.0f, 500.0f});
  EXPECT_EQ(LineStarts(), (std::vector<int>{0, 5}));
}

TEST_F(TextLayoutTest, AlignmentMarginsAndPreferredSizes) {
  ParseRichText("wide text", false, _text);
  const float width = _layout.PreferredWidth(_text, _settings);
  _settings.margins = {10.0f, 5.0f, 20.0f, 5.0f};
  // The first and third margins are the horizontal ones: 10 + 20 adds 30 to the width.
  EXPECT_NEAR(_layout.PreferredWidth(_text, _settings), width + 30.0f, 0.01f);
  const float oneLine = _layout.PreferredHeight(_text, _settings, 1000.0f);
  // The 30 pays for the margins, which leaves 80% of the text's width and pushes the second word
  // onto a new line.
  const float twoLines = _layout.PreferredHeight(_text, _settings, width * 0.8f + 30.0f);
  EXPECT_GT(twoLines, oneLine * 1.6f);

  // Without margins the whole 300 is available, so the free space to share out is 300 - width.
  _settings.margins = {};
  const struct {
    TextHorizontalAlignment align;
    float left;
  } cases[] = {
      {TextHorizontalAlignment::Left, 0.0f},
      {TextHorizontalAlignment::Center, (300.0f - width) * 0.5f},
      {TextHorizontalAlignment::Right, 300.0f - width},
  };
  for (const auto& c : cases) {
    _settings.horizontal = c.align;
    Lay("wide text", {300.0f, 100.0f});
    ASSERT_EQ(_result.lines.size(), 1u);
    EXPECT_NEAR(_result.lines[0].left, c.left, 0.01f) << int(c.align);
  }
  _settings.vertical = TextVerticalAlignment::Bottom;
  Lay("wide text", {300.0f, 100.0f});
  // The y axis points up: text at the bottom touches 0, and text at the top touches the height of
  // 100.
  EXPECT_NEAR(_result.rendered.YMin(), 0.0f, 0.01f);
  _settings.vertical = TextVerticalAlignment::Top;
  Lay("wide text", {300.0f, 100.0f});
  EXPECT_NEAR(_result.rendered.YMax(), 100.0f, 0.01f);
}

TEST_F(TextLayoutTest, AutoSizeShrinksUntilTheTextFits) {
  _settings.autoSize = true;
  _settings.fontSizeMin = 8.0f;
  _settings.fontSizeMax = 40.0f;
  // With wrapping on, the long line could fit by breaking; with it off, only a smaller size helps.
  _settings.wordWrap = false;
  Lay("a long line of text", {100.0f, 50.0f});
  EXPECT_LT(_result.fontSize, 40.0f);
  EXPECT_GE(_result.fontSize, 8.0f);
  EXPECT_LE(_result.rendered.width, 100.5f);
  // Short text keeps the largest size.
  Lay("ok", {100.0f, 50.0f});
  // The size is 40 although the fixture set fontSize to 20, so that value is no upper limit here.
  EXPECT_FLOAT_EQ(_result.fontSize, 40.0f);
}

TEST_F(TextLayoutTest, OverflowModesDropTheLinesBelowTheRectangle) {
  // Font metrics are relative to the font size, hence the product. A height of 2.2 lines holds two
  // whole lines but not a third.
  const float lineHeight = _font->Metrics().lineHeight * _settings.fontSize;
  _settings.overflow = TextOverflow::Truncate;
  Lay("one two three four", {40.0f, lineHeight * 2.2f});
  EXPECT_EQ(_result.lines.size(), 2u);
  EXPECT_FALSE(_result.fits);
  _settings.overflow = TextOverflow::Ellipsis;
  Lay("one two three four", {40.0f, lineHeight * 2.2f});
  EXPECT_EQ(_result.lines.size(), 2u);
  // The ellipsis counts toward the width, so the last visible line must still stay within the 40
  // available.
  EXPECT_LE(_result.lines[1].width, 40.01f);
  _settings.overflow = TextOverflow::Overflow;
  Lay("one two three four", {40.0f, lineHeight * 2.2f});
  EXPECT_GT(_result.lines.size(), 2u);
  // In this mode the text counts as fitting even though its lines run past the rectangle.
  EXPECT_TRUE(_result.fits);
}

TEST_F(TextLayoutTest, LinksAreFoundUnderAPoint) {
  Lay("go to the <link=\"shop\">shop</link> now", {1000.0f, 100.0f});
  ASSERT_EQ(_result.linkAreas.size(), 1u);
  const Rect area = _result.linkAreas[0].rect;
  // FindLink answers with an index, and -1 where there is no link.
  EXPECT_EQ(TextLayout::FindLink(_result, area.Center()), 0);
  EXPECT_EQ(TextLayout::FindLink(_result, {area.XMin() - 5.0f, area.Center().y}), -1);
  EXPECT_EQ(_text.links[0].id, "shop");
  // The link covers its own word only.
  const float wordWidth = [&] {
    // A local text is measured so that _text and _result stay as the layout left them.
    StyledText word;
    ParseRichText("shop", false, word);
    return _layout.PreferredWidth(word, _settings);
  }();
  EXPECT_NEAR(area.width, wordWidth, 1.0f);
}

TEST_F(TextLayoutTest, BadTextDrawsReplacementGlyphs) {
  // The null byte is added by count, because a string built from a plain literal would end at it.
  const std::string inputs[] = {
      std::string("\xff\xfe\xfd"),
      std::string("ok\xe4\xbd"),
      std::string("<color=#12>x</color></link><link=\"\">"),
      std::string(1, '\0') + "nul",
      std::string(2000, '<'),
  };
  for (const std::string& input : inputs) {
    Lay(input, {200.0f, 100.0f});
    EXPECT_FALSE(_result.quads.empty());
  }
}

// Each refusal comes back as an empty result that the caller can test.
TEST(Fonts, BadFontsAreRefusedAndUnknownNamesAreNotFound) {
  const uint8_t garbage[] = {0x00, 0x01, 0x00, 0x00, 0xde, 0xad, 0xbe, 0xef};
  EXPECT_FALSE(Font::FromBytes(garbage, "garbage"));
  EXPECT_FALSE(Font::FromBytes({}, "empty"));
  EXPECT_FALSE(Font::FromFile("no/such/font.ttf"));
  EXPECT_FALSE(Font::Find("NoSuchFontAnywhere"));
}

TEST_F(TextLayoutTest, TheAtlasKeepsEachGlyphOnce) {
  Lay("aaaa", {200.0f, 100.0f});
  // The atlas is shared and may already hold glyphs from earlier tests, so the count is compared
  // with itself and not with a fixed number.
  const size_t glyphs = GlyphAtlas::Get().GlyphCount();
  Lay("aaaa aaaa", {200.0f, 100.0f});
  EXPECT_EQ(GlyphAtlas::Get().GlyphCount(), glyphs);
  ASSERT_GE(_result.quads.size(), 2u);
  // Equal texture corners show that both letters draw from the same place in the atlas.
  EXPECT_EQ(_result.quads[0].uvMin, _result.quads[1].uvMin);
}

}  // namespace
}  // namespace velk::test
