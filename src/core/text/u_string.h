// String helpers that paths, manifest entries, script names and preferences pass through: shared-
// buffer formatting, ordinal prefix and suffix tests, cutting at a key, and an ASCII-only case
// conversion whose result never depends on the device's language. Text is UTF-8; only ASCII bytes
// are ever changed, so multi-byte characters pass through whole.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "core/text/composite_format.h"

class UString {
 public:
  using FormatArg = Velk::Text::FormatArg;

  /// Composite formatting ("{0}", "{1}", ...) in one shared builder: main thread only. An empty
  /// format throws `velk::ArgumentError`.
  static std::string Format(std::string_view format, std::span<const FormatArg> args);
  template <class... Args>
  static std::string Format(std::string_view format, const Args&... args) {
    const std::array<FormatArg, sizeof...(Args)> list{Velk::Text::ToFormatArg(args)...};
    return Format(format, std::span<const FormatArg>(list.data(), list.size()));
  }

  /// `content` from the first (or last) `key` to its end, the key included when `includeKey`;
  /// `content` itself when the key is empty or absent.
  static std::string Substring(const std::string& content, std::string_view key, bool includeKey,
                               bool firstMatch);
  /// `content` up to the first (or last) `key`, the key included when `includeKey`.
  static std::string TrimString(const std::string& content, std::string_view key, bool includeKey,
                                bool firstMatch);
  /// An optional minus sign and digits, nothing else; false for empty text.
  static bool IsNumber(std::string_view content);
  /// The text without its first character (a whole UTF-8 sequence).
  static std::string RemoveFirstChar(const std::string& str);
  static bool StartWithStr(std::string_view str, std::string_view compareStr);
  static bool EndWithStr(std::string_view str, std::string_view compareStr);

  static char ToLowerFastIf(char c);
  static char ToUpperFastIf(char c);
  static char CharToLower(char c);
  static char CharToUpper(char c);
  static void InitLetters();
  /// Every ASCII letter lowered (raised); every other byte unchanged.
  static std::string ToLowerFast(std::string_view str);
  static std::string ToUpperFast(std::string_view str);
};
