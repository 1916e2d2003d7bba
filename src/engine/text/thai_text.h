// Thai text. Words run together without spaces, so lines break between the words of a dictionary,
// and two consonants keep a descender that collides with a vowel written below them unless the
// layout swaps in their descender-less forms.
//
// The dictionary belongs to the application. The first time Thai text is broken into lines, the
// newest load handler gives the word list (one word a line); a new load handler, or
// `UnloadDictionary`, drops the words and tells the unload handlers, and the next Thai text asks
// again. Without words, Thai lines break where the platform's own Thai rules allow. Main thread
// only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/delegate.h"
#include "engine/reflect/macros.h"

namespace velk {

class Font;

/// Which Thai glyphs the layout corrects where the font's own rules leave them as they are.
enum class VELK_REFLECT ThaiGlyphCorrection : uint8_t {
  None = 0,
  /// Yo ying and tho than lose their descender over a vowel written below them.
  Descenders = 1,
};

class ThaiText {
 public:
  using DictionaryLoad = Delegate<std::string()>;
  using DictionaryUnload = Delegate<void()>;

  /// Adding a load handler drops the words in use: the next Thai text asks the new handler.
  static void AddDictionaryLoad(DictionaryLoad handler);
  static void RemoveDictionaryLoad(const DictionaryLoad& handler);
  static void AddDictionaryUnload(DictionaryUnload handler);
  static void RemoveDictionaryUnload(const DictionaryUnload& handler);
  /// Drops the words, if there are any, and tells the unload handlers.
  static void UnloadDictionary();
  /// The number of words in use (after a load has been asked for).
  static size_t DictionaryWordCount();

  /// Marks where a line may start inside each Thai run of `text` (one mark per UTF-16 unit, as
  /// the line breaker's): between dictionary words, never inside an unknown stretch or a cluster.
  /// Asks for the dictionary when it has not been asked for; without words it leaves the marks
  /// and returns false.
  static bool MarkWordBreaks(std::u16string_view text, std::vector<uint8_t>& breakable);

  /// The glyph that `font` draws for the character at `index` under `correction`, given the glyph
  /// its shaping chose: the descender-less form where the character needs one and the font has it
  /// but did not substitute it itself; otherwise `shaped`.
  static uint32_t CorrectedGlyph(ThaiGlyphCorrection correction, std::u16string_view text,
                                 size_t index, Font& font, uint32_t shaped);

  /// Forgets every handler and the words; for tests.
  static void Reset();
};

}  // namespace velk
