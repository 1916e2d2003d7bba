#include "engine/text/thai_text.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/base/text.h"
#include "engine/text/font.h"
#include "engine/text/rich_text.h"
#include "engine/text/text_layout.h"

namespace velk::test {
namespace {

class ThaiTextTest : public ::testing::Test {
 protected:
  void SetUp() override { ThaiText::Reset(); }
  void TearDown() override { ThaiText::Reset(); }

  /// A load handler that counts its calls and answers `words`.
  ThaiText::DictionaryLoad Words(std::string words, int* calls) {
    return ThaiText::DictionaryLoad::Closure(nullptr, [words, calls] {
      ++*calls;
      return words;
    });
  }

  /// The places inside `text` where a line may start.
  static std::vector<size_t> Breaks(std::u16string_view text) {
    std::vector<uint8_t> marks(text.size() + 1, 0);
    ThaiText::MarkWordBreaks(text, marks);
    std::vector<size_t> at;
    for (size_t i = 1; i < text.size(); ++i) {
      if (marks[i]) at.push_back(i);
    }
    return at;
  }
};

TEST_F(ThaiTextTest, WordsOfTheDictionaryDecideWhereThaiLinesBreak) {
  int calls = 0;
  ThaiText::AddDictionaryLoad(Words("สวัส\r\nดียินดี\n ต้อนรับ \n\nม\n", &calls));
  struct Case {
    const char* text;
    std::vector<size_t> breaks;
  };
  const Case cases[] = {
      {"สวัสดียินดีต้อนรับ", {4, 11}},
      // An unknown stretch stays whole, and a word after it starts a line.
      {"กขคสวัส", {3}},
      // Never inside a cluster: a vowel written first stays with its consonant, a tone mark and a
      // trailing vowel with theirs.
      {"เกม", {2}},
      {"ก้ม", {2}},
      {"มา", {}},
      // Only the Thai run is cut: a word the list lacks at its end stays whole.
      {"ok สวัสดี", {7}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Breaks(Utf8ToUtf16(c.text)), c.breaks) << c.text;
  EXPECT_EQ(calls, 1) << "asked once, then kept";
  EXPECT_EQ(ThaiText::DictionaryWordCount(), 4u);
}

TEST_F(ThaiTextTest, TheNewestHandlerIsAskedAndUnloadingIsAnnounced) {
  int latinOnly = 0;
  ThaiText::AddDictionaryLoad(Words("กข", &latinOnly));
  std::vector<uint8_t> marks(8, 0);
  EXPECT_FALSE(ThaiText::MarkWordBreaks(u"castle", marks));
  EXPECT_EQ(latinOnly, 0) << "text without Thai asks for nothing";

  int first = 0;
  int second = 0;
  int unloads = 0;
  ThaiText::AddDictionaryUnload(
      ThaiText::DictionaryUnload::Closure(nullptr, [&unloads] { ++unloads; }));
  ThaiText::AddDictionaryLoad(Words("กข", &first));
  EXPECT_TRUE(ThaiText::MarkWordBreaks(u"กขกข", marks));
  EXPECT_EQ(first, 1);
  ThaiText::AddDictionaryLoad(Words("กขกข", &second));
  EXPECT_EQ(unloads, 1) << "a new handler drops the words in use";
  EXPECT_TRUE(ThaiText::MarkWordBreaks(u"กขกข", marks));
  EXPECT_EQ(second, 1);
  EXPECT_EQ(first, 1);
  ThaiText::UnloadDictionary();
  ThaiText::UnloadDictionary();
  EXPECT_EQ(unloads, 2) << "only a dictionary in use is announced";
  EXPECT_EQ(ThaiText::DictionaryWordCount(), 0u);

  // A failing handler is logged once and leaves the platform's breaks until asked again.
  std::vector<std::string> errors;
  const int sink = AddLogSink([&errors](LogLevel level, std::string_view text) {
    if (level == LogLevel::Error) errors.emplace_back(text);
  });
  int failures = 0;
  ThaiText::AddDictionaryLoad(
      ThaiText::DictionaryLoad::Closure(nullptr, [&failures]() -> std::string {
        ++failures;
        throw std::runtime_error("no word list");
      }));
  EXPECT_FALSE(ThaiText::MarkWordBreaks(u"กขกข", marks));
  EXPECT_FALSE(ThaiText::MarkWordBreaks(u"กขกข", marks));
  RemoveLogSink(sink);
  EXPECT_EQ(failures, 1);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("no word list"), std::string::npos);
}

class ThaiGlyphTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A Thai font of the system's font packages.
    _font = Font::Find("Garuda");
    if (!_font) GTEST_SKIP() << "no Thai font installed";
  }
  Ref<Font> _font;
};

TEST_F(ThaiGlyphTest, DescendersGiveWayToAVowelBelow) {
  Font& font = *_font;
  const uint32_t yoYing = font.GlyphIndex(0x0E0D);
  const uint32_t thoThan = font.GlyphIndex(0x0E10);
  const uint32_t yoYingPlain = font.GlyphIndex(0xF70F);
  const uint32_t thoThanPlain = font.GlyphIndex(0xF700);
  ASSERT_NE(yoYingPlain, 0u);
  ASSERT_NE(yoYingPlain, yoYing);
  constexpr auto kOn = ThaiGlyphCorrection::Descenders;
  constexpr auto kOff = ThaiGlyphCorrection::None;
  struct Case {
    ThaiGlyphCorrection correction;
    const char16_t* text;
    uint32_t shaped;
    uint32_t drawn;
  };
  const Case cases[] = {
      {kOn, u"ญุ", yoYing, yoYingPlain},
      {kOn, u"ฐู", thoThan, thoThanPlain},
      {kOn, u"ญุ่", yoYing, yoYingPlain},
      {kOff, u"ญุ", yoYing, yoYing},
      // A vowel above, or none, leaves the descender.
      {kOn, u"ญา", yoYing, yoYing},
      {kOn, u"ญ", yoYing, yoYing},
      // What the font's own rules chose stays.
      {kOn, u"ญุ", yoYingPlain, yoYingPlain},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ThaiText::CorrectedGlyph(c.correction, c.text, 0, font, c.shaped), c.drawn)
        << Utf16ToUtf8(c.text) << " correction " << int(c.correction);
  }
}

TEST_F(ThaiGlyphTest, TheLayoutCorrectsAConsonantCutOffFromItsVowel) {
  TextLayoutSettings settings;
  settings.font = _font.Get();
  settings.fontSize = 40.0f;
  auto firstGlyph = [&](std::string_view source) {
    StyledText text;
    ParseRichText(source, true, text);
    TextLayout layout;
    TextLayoutResult result;
    layout.Layout(text, settings, {400.0f, 200.0f}, result);
    EXPECT_FALSE(result.quads.empty()) << source;
    return result.quads.empty() ? TextGlyphQuad{} : result.quads.front();
  };
  // Shaped together, the font's rules take the descender away on their own.
  const TextGlyphQuad together = firstGlyph("ญุ");
  // A colour change between the two shapes them apart: only the correction sees the vowel.
  const char* split = "ญ<color=#ff0000>ุ</color>";
  const TextGlyphQuad uncorrected = firstGlyph(split);
  settings.thaiGlyphCorrection = ThaiGlyphCorrection::Descenders;
  const TextGlyphQuad corrected = firstGlyph(split);
  EXPECT_NE(uncorrected.uvMin.x, together.uvMin.x);
  EXPECT_EQ(corrected.uvMin.x, together.uvMin.x);
  EXPECT_EQ(corrected.uvMin.y, together.uvMin.y);
  EXPECT_GT(corrected.min.y, uncorrected.min.y) << "no descender below the baseline";
}

TEST_F(ThaiGlyphTest, TheLayoutBreaksThaiLinesAtDictionaryWordsWhenAsked) {
  ThaiText::Reset();
  ThaiText::AddDictionaryLoad(
      ThaiText::DictionaryLoad::Closure(nullptr, [] { return std::string("สวัส\nดียินดี\nต้อนรับ"); }));
  TextLayoutSettings settings;
  settings.font = _font.Get();
  settings.fontSize = 20.0f;
  StyledText text;
  ParseRichText("สวัสดียินดีต้อนรับ", false, text);
  TextLayout layout;
  const float width = layout.PreferredWidth(text, settings) * 0.5f;
  auto starts = [&] {
    TextLayoutResult result;
    layout.Layout(text, settings, {width, 500.0f}, result);
    std::vector<int> at;
    for (const TextLine& line : result.lines)
      at.push_back(line.firstCharacter);
    return at;
  };
  EXPECT_EQ(starts(), (std::vector<int>{0, 6, 11})) << "the platform's own Thai words";
  settings.thaiWordBreaks = true;
  EXPECT_EQ(starts(), (std::vector<int>{0, 4, 11})) << "the application's words";
  ThaiText::Reset();
}

}  // namespace
}  // namespace velk::test
