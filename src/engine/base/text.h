// Text helpers. Strings are UTF-8 throughout the engine, but lengths, indices and substrings that
// scripts and the game's rules see count UTF-16 code units (a character outside the basic plane
// counts two). Invalid UTF-8 bytes count one unit each and read as U+FFFD.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace velk {

/// The number of UTF-16 code units of `text`.
size_t Utf16Length(std::string_view text);
/// The part of `text` from UTF-16 unit `start`, `length` units long. Throws `IndexError` when the
/// range does not lie within the text. A surrogate pair cut in half becomes U+FFFD.
std::string Utf16Substring(std::string_view text, size_t start, size_t length);
/// The part of `text` from UTF-16 unit `start` to the end.
std::string Utf16Substring(std::string_view text, size_t start);
/// The UTF-16 unit index of the first `needle` at or after unit `from`, or -1.
long long Utf16IndexOf(std::string_view text, std::string_view needle, size_t from = 0);

std::u16string Utf8ToUtf16(std::string_view text);
/// Lone surrogates become U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);
/// Appends one code point as UTF-8 (invalid ones as U+FFFD).
void AppendUtf8(std::string& out, char32_t codePoint);
/// Decodes the code point at `text[index]` and moves `index` past it.
char32_t NextCodePoint(std::string_view text, size_t& index);

/// Unicode letter: upper, lower, title, modifier or other letter.
bool IsLetter(char32_t c);
/// Unicode decimal digit (any script).
bool IsDigit(char32_t c);
bool IsLetterOrDigit(char32_t c);
bool IsWhiteSpace(char32_t c);
bool IsUpper(char32_t c);
bool IsLower(char32_t c);
/// Simple case mapping, independent of the device's language.
char32_t ToUpper(char32_t c);
char32_t ToLower(char32_t c);

/// Lower-cases the ASCII letters only, as paths and manifest names are compared.
std::string AsciiToLower(std::string_view text);
std::string AsciiToUpper(std::string_view text);
/// Case-insensitive comparison of ASCII letters; other bytes compare as they are.
bool AsciiEqualsIgnoreCase(std::string_view a, std::string_view b);

}  // namespace velk
