/*
 * Converts between UTF-8 and UTF-16 and measures, cuts and searches UTF-8 text by UTF-16 units,
 * next to character tests built on ICU and ASCII-only case helpers. NextCodePoint does the
 * decoding for the unit-based functions, which walk the text from its start and add one or two
 * units per code point, so their cost grows with the text. AppendUtf8 is the matching encoder.
 * Malformed input does not raise an error; it turns into the replacement character.
 */
#include "engine/base/text.h"

#include <unicode/uchar.h>

#include "engine/base/error.h"

namespace velk {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Code units of one code point in UTF-16.
size_t Units(char32_t c) { return c >= 0x10000 ? 2 : 1; }

}  // namespace

// The index must be inside the text on entry. The lead byte gives the number of continuation
// bytes, each adding six bits: E2 82 AC starts as 0x2, becomes 0x82, then 0x20AC. On malformed
// input the index moves by one byte only, so the following bytes are decoded afresh and the
// caller's loop still advances.
char32_t NextCodePoint(std::string_view text, size_t& index) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(index);
  if (lead < 0x80) {
    ++index;
    return lead;
  }
  size_t extra = 0;
  char32_t c = 0;
  char32_t min = 0;
  if ((lead & 0xE0) == 0xC0) {
    extra = 1;
    c = lead & 0x1F;
    min = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2;
    c = lead & 0x0F;
    min = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3;
    c = lead & 0x07;
    min = 0x10000;
  } else {
    ++index;
    return kReplacement;
  }
  // The sequence is cut off by the end of the text; checking here keeps the reads below in range.
  if (index + extra >= text.size()) {
    ++index;
    return kReplacement;
  }
  for (size_t k = 1; k <= extra; ++k) {
    if ((byte(index + k) & 0xC0) != 0x80) {
      ++index;
      return kReplacement;
    }
    c = (c << 6) | (byte(index + k) & 0x3F);
  }
  // The minimum rejects overlong forms: C0 80 would decode to 0, below 0x80. Surrogates and values
  // past the last code point are refused too.
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    ++index;
    return kReplacement;
  }
  index += extra + 1;
  return c;
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = kReplacement;
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | (c >> 18));
    out += char(0x80 | ((c >> 12) & 0x3F));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

size_t Utf16Length(std::string_view text) {
  size_t units = 0;
  for (size_t i = 0; i < text.size();)
    units += Units(NextCodePoint(text, i));
  return units;
}

std::string Utf16Substring(std::string_view text, size_t start, size_t length) {
  const size_t total = Utf16Length(text);
  // Comparing with total - start instead of adding start and length avoids overflow for huge
  // lengths; the first test keeps the subtraction from wrapping.
  if (start > total || length > total - start) {
    throw IndexError("substring " + std::to_string(start) + "+" + std::to_string(length) +
                     " lies outside a text of " + std::to_string(total) + " UTF-16 units");
  }
  const size_t end = start + length;
  std::string out;
  size_t unit = 0;
  for (size_t i = 0; i < text.size() && unit < end;) {
    const char32_t c = NextCodePoint(text, i);
    const size_t units = Units(c);
    // Only characters wholly inside the range are copied. With a letter, a two-unit emoji and
    // another letter, start 0 and length 2 keep the first letter and reach the emoji at unit 1; it
    // would end at 3, so the other branch writes the replacement character.
    if (unit >= start && unit + units <= end) {
      AppendUtf8(out, c);
    } else if (unit + units > start && unit < end) {
      // Half of a surrogate pair falls inside the range.
      AppendUtf8(out, kReplacement);
    }
    unit += units;
  }
  return out;
}

std::string Utf16Substring(std::string_view text, size_t start) {
  const size_t total = Utf16Length(text);
  if (start > total) {
    throw IndexError("substring start " + std::to_string(start) + " lies outside a text of " +
                     std::to_string(total) + " UTF-16 units");
  }
  return Utf16Substring(text, start, total - start);
}

long long Utf16IndexOf(std::string_view text, std::string_view needle, size_t from) {
  size_t unit = 0;
  size_t i = 0;
  for (;;) {
    // Matches are tried at code point boundaries only, so a start in the middle of a pair moves on
    // to the next character. Because this runs before the end test, an empty needle can match at
    // the very end.
    if (unit >= from && text.substr(i).starts_with(needle)) return static_cast<long long>(unit);
    if (i >= text.size()) return -1;
    unit += Units(NextCodePoint(text, i));
  }
}

std::u16string Utf8ToUtf16(std::string_view text) {
  std::u16string out;
  // UTF-16 never needs more units than UTF-8 has bytes, so this one reservation is enough.
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const char32_t c = NextCodePoint(text, i);
    if (c >= 0x10000) {
      // U+1F600 minus 0x10000 is 0xF600; its upper bits give 0x3D and its lower ten 0x200, making
      // D83D DE00.
      out += char16_t(0xD800 + ((c - 0x10000) >> 10));
      out += char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      out += char16_t(c);
    }
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t u = text[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      AppendUtf8(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
      // The low half was used up together with the high one.
      ++i;
    } else {
      AppendUtf8(out, u);
    }
  }
  return out;
}

bool IsLetter(char32_t c) {
  switch (u_charType(UChar32(c))) {
    case U_UPPERCASE_LETTER:
    case U_LOWERCASE_LETTER:
    case U_TITLECASE_LETTER:
    case U_MODIFIER_LETTER:
    case U_OTHER_LETTER:
      return true;
    default:
      return false;
  }
}

// Decimal digits only; superscripts and Roman numerals belong to other categories.
bool IsDigit(char32_t c) { return u_charType(UChar32(c)) == U_DECIMAL_DIGIT_NUMBER; }
bool IsLetterOrDigit(char32_t c) { return IsLetter(c) || IsDigit(c); }
bool IsWhiteSpace(char32_t c) { return u_isUWhiteSpace(UChar32(c)); }
// Titlecase letters are neither upper nor lower here, though IsLetter accepts them.
bool IsUpper(char32_t c) { return u_charType(UChar32(c)) == U_UPPERCASE_LETTER; }
bool IsLower(char32_t c) { return u_charType(UChar32(c)) == U_LOWERCASE_LETTER; }
// One code point maps to one, so a letter whose upper case needs two, such as the German sharp s,
// stays as it is.
char32_t ToUpper(char32_t c) { return char32_t(u_toupper(UChar32(c))); }
char32_t ToLower(char32_t c) { return char32_t(u_tolower(UChar32(c))); }

std::string AsciiToLower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    // Bytes of multi-byte characters lie outside this range, so UTF-8 text stays intact and keeps
    // its length.
    if (c >= 'A' && c <= 'Z') c = char(c + 32);
  }
  return out;
}

std::string AsciiToUpper(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = char(c - 32);
  }
  return out;
}

bool AsciiEqualsIgnoreCase(std::string_view a, std::string_view b) {
  // Equal sizes are also what keeps the indexing of the second text in range below.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    char y = b[i];
    if (x >= 'A' && x <= 'Z') x = char(x + 32);
    if (y >= 'A' && y <= 'Z') y = char(y + 32);
    if (x != y) return false;
  }
  return true;
}

}  // namespace velk
