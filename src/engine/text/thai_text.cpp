#include "engine/text/thai_text.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <exception>
#include <limits>
#include <unordered_set>
#include <utility>

#include "engine/base/log.h"
#include "engine/base/text.h"
#include "engine/text/font.h"
#include "engine/text/font_face.h"

namespace velk {

namespace {

constexpr char16_t kYoYing = 0x0E0D;
constexpr char16_t kThoThan = 0x0E10;
/// The descender-less forms in the private-use code points that Thai fonts commonly carry, and by
/// glyph name for fonts that keep them only behind their own substitutions.
constexpr char32_t kYoYingPlain = 0xF70F;
constexpr char32_t kThoThanPlain = 0xF700;
constexpr const char* kYoYingPlainName = "uni0E0D.descless";
constexpr const char* kThoThanPlainName = "uni0E10.descless";

bool IsThai(char16_t c) { return c >= 0x0E01 && c <= 0x0E5B; }
bool IsVowelBelow(char16_t c) { return c >= 0x0E38 && c <= 0x0E3A; }
bool IsToneMark(char16_t c) { return c >= 0x0E48 && c <= 0x0E4C; }
bool IsLeadingVowel(char16_t c) { return c >= 0x0E40 && c <= 0x0E44; }

/// Vowels written after their consonant, and the repetition and abbreviation signs, stay with
/// the syllable before them.
bool IsTrailing(char16_t c) {
  return c == 0x0E30 || c == 0x0E32 || c == 0x0E33 || c == 0x0E45 || c == 0x0E46 || c == 0x0E2F;
}

/// Whether a line, or a word, may start at `index` (inside a Thai run): not on a mark or a
/// trailing vowel, nor right after a vowel that is written before its consonant.
bool CanStartWord(std::u16string_view text, size_t index) {
  const char16_t c = text[index];
  const int8_t type = u_charType(static_cast<UChar32>(c));
  if (type == U_NON_SPACING_MARK || type == U_COMBINING_SPACING_MARK || IsTrailing(c)) {
    return false;
  }
  return index == 0 || !IsLeadingVowel(text[index - 1]);
}

struct Dictionary {
  std::vector<ThaiText::DictionaryLoad> loads;
  MulticastDelegate<void()> unloads;
  /// A load was asked for since the words were last dropped (answered or not).
  bool asked = false;
  std::u16string storage;
  std::unordered_set<std::u16string_view> words;
  size_t longest = 0;
};

Dictionary& Shared() {
  static Dictionary dictionary;
  return dictionary;
}

void DropWords(Dictionary& dictionary) {
  dictionary.asked = false;
  dictionary.words.clear();
  dictionary.storage.clear();
  dictionary.longest = 0;
}

void Load(Dictionary& dictionary) {
  // Marked first: text laid out while the handler runs breaks without words.
  dictionary.asked = true;
  const auto newest = std::find_if(dictionary.loads.rbegin(), dictionary.loads.rend(),
                                   [](const ThaiText::DictionaryLoad& load) { return bool(load); });
  if (newest == dictionary.loads.rend()) return;
  std::string list;
  try {
    list = (*newest)();
  } catch (const std::exception& error) {
    LogError("The Thai dictionary could not be loaded: {}", error.what());
    return;
  }
  std::vector<std::pair<size_t, size_t>> spans;
  size_t start = 0;
  while (start < list.size()) {
    size_t end = list.find('\n', start);
    if (end == std::string::npos) end = list.size();
    std::string_view line(list.data() + start, end - start);
    start = end + 1;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
      line.remove_suffix(1);
    while (!line.empty() && line.front() == ' ')
      line.remove_prefix(1);
    if (line.empty()) continue;
    const std::u16string word = Utf8ToUtf16(line);
    spans.emplace_back(dictionary.storage.size(), word.size());
    dictionary.storage += word;
  }
  // Views into the storage are taken once it no longer grows.
  dictionary.words.reserve(spans.size());
  for (const auto& [at, length] : spans) {
    dictionary.words.emplace(dictionary.storage.data() + at, length);
    dictionary.longest = std::max(dictionary.longest, length);
  }
}

/// The cost of a way to cut a run: unknown units first, then the number of pieces.
struct Cost {
  size_t unknown = std::numeric_limits<size_t>::max();
  size_t pieces = 0;
  bool operator<(const Cost& other) const {
    return unknown != other.unknown ? unknown < other.unknown : pieces < other.pieces;
  }
};

/// Cuts the Thai run [start, end) into dictionary words and unknown stretches with the fewest
/// unknown units, then the fewest pieces, and marks the word starts inside it.
void MarkRun(const Dictionary& dictionary, std::u16string_view text, size_t start, size_t end,
             std::vector<uint8_t>& breakable) {
  const std::u16string_view run = text.substr(start, end - start);
  const size_t length = run.size();
  auto canStart = [&](size_t at) { return at == length || CanStartWord(text, start + at); };
  std::vector<Cost> best(length + 1);
  std::vector<size_t> from(length + 1, 0);
  std::vector<uint8_t> known(length + 1, 0);
  best[0] = {0, 0};
  auto relax = [&](size_t to, Cost cost, size_t at, bool word) {
    if (!(cost < best[to])) return;
    best[to] = cost;
    from[to] = at;
    known[to] = word ? 1 : 0;
  };
  for (size_t at = 0; at < length; ++at) {
    if (best[at].unknown == std::numeric_limits<size_t>::max()) continue;
    const size_t most = std::min(dictionary.longest, length - at);
    for (size_t size = 1; size <= most; ++size) {
      if (!canStart(at + size)) continue;
      if (dictionary.words.contains(run.substr(at, size))) {
        relax(at + size, {best[at].unknown, best[at].pieces + 1}, at, true);
      }
    }
    size_t next = at + 1;
    while (!canStart(next))
      ++next;
    relax(next, {best[at].unknown + (next - at), best[at].pieces + 1}, at, false);
  }
  for (size_t at = start + 1; at < end; ++at)
    breakable[at] = 0;
  for (size_t to = length; to > 0;) {
    const size_t at = from[to];
    // Neighbouring unknown stretches stay one piece: a word the list lacks is not cut up.
    const bool joinsUnknown = at > 0 && !known[to] && !known[at];
    if (at > 0 && !joinsUnknown) breakable[start + at] = 1;
    to = at;
  }
}

/// Whether the consonant at `index` has a vowel written below it (after any tone mark typed
/// before the vowel).
bool HasVowelBelow(std::u16string_view text, size_t index) {
  size_t next = index + 1;
  if (next < text.size() && IsToneMark(text[next])) ++next;
  return next < text.size() && IsVowelBelow(text[next]);
}

uint32_t DescenderlessGlyph(Font& font, char16_t consonant) {
  hb_font_t* hb = font.GetFace().hb;
  if (!hb) return 0;
  hb_codepoint_t glyph = 0;
  const bool yoYing = consonant == kYoYing;
  if (hb_font_get_nominal_glyph(hb, yoYing ? kYoYingPlain : kThoThanPlain, &glyph)) return glyph;
  if (hb_font_get_glyph_from_name(hb, yoYing ? kYoYingPlainName : kThoThanPlainName, -1, &glyph)) {
    return glyph;
  }
  return 0;
}

}  // namespace

void ThaiText::AddDictionaryLoad(DictionaryLoad handler) {
  Shared().loads.push_back(std::move(handler));
  UnloadDictionary();
}

void ThaiText::RemoveDictionaryLoad(const DictionaryLoad& handler) {
  auto& loads = Shared().loads;
  const auto last = std::find(loads.rbegin(), loads.rend(), handler);
  if (last != loads.rend()) loads.erase(std::next(last).base());
}

void ThaiText::AddDictionaryUnload(DictionaryUnload handler) {
  Shared().unloads.Add(std::move(handler));
}

void ThaiText::RemoveDictionaryUnload(const DictionaryUnload& handler) {
  Shared().unloads.Remove(handler);
}

void ThaiText::UnloadDictionary() {
  Dictionary& dictionary = Shared();
  const bool hadWords = !dictionary.words.empty();
  DropWords(dictionary);
  if (hadWords) dictionary.unloads();
}

size_t ThaiText::DictionaryWordCount() { return Shared().words.size(); }

bool ThaiText::MarkWordBreaks(std::u16string_view text, std::vector<uint8_t>& breakable) {
  if (std::none_of(text.begin(), text.end(), IsThai)) return false;
  Dictionary& dictionary = Shared();
  if (!dictionary.asked) Load(dictionary);
  if (dictionary.words.empty()) return false;
  breakable.resize(std::max(breakable.size(), text.size() + 1), 0);
  for (size_t at = 0; at < text.size();) {
    if (!IsThai(text[at])) {
      ++at;
      continue;
    }
    const size_t start = at;
    while (at < text.size() && IsThai(text[at]))
      ++at;
    MarkRun(dictionary, text, start, at, breakable);
  }
  return true;
}

uint32_t ThaiText::CorrectedGlyph(ThaiGlyphCorrection correction, std::u16string_view text,
                                  size_t index, Font& font, uint32_t shaped) {
  if (correction != ThaiGlyphCorrection::Descenders || index >= text.size()) return shaped;
  const char16_t c = text[index];
  if ((c != kYoYing && c != kThoThan) || !HasVowelBelow(text, index)) return shaped;
  // A font whose own rules already swapped the glyph is left alone.
  if (shaped != font.GlyphIndex(c)) return shaped;
  const uint32_t plain = DescenderlessGlyph(font, c);
  return plain ? plain : shaped;
}

void ThaiText::Reset() {
  Dictionary& dictionary = Shared();
  dictionary.loads.clear();
  dictionary.unloads.Clear();
  DropWords(dictionary);
}

}  // namespace velk
