/*
 * Formats, cuts, tests and case-converts byte strings. Format fills one static builder and returns
 * a copy of it. CharToLower, CharToUpper, ToLowerFast and ToUpperFast share two 128-entry tables;
 * each first checks an atomic flag and calls InitLetters if the tables are not built yet. The
 * cutting and testing methods keep no state between calls.
 */
#include "core/text/u_string.h"

#include <array>
#include <atomic>
#include <mutex>

#include "engine/base/error.h"

namespace {

std::array<char, 128> lookupLower;
std::array<char, 128> lookupUpper;
std::atomic<bool> letter_inited{false};

std::string& CacheBuilder() {
  static std::string builder = [] {
    std::string s;
    s.reserve(1024);
    return s;
  }();
  return builder;
}

}  // namespace

std::string UString::Format(std::string_view format, std::span<const FormatArg> args) {
  if (format.empty()) throw velk::ArgumentError("format is missing");
  std::string& builder = CacheBuilder();
  // Drops the previous text but keeps the capacity. The return below copies, so a result outlives
  // the next Format call.
  builder.clear();
  Velk::Text::AppendCompositeFormat(builder, format, args);
  return builder;
}

std::string UString::Substring(const std::string& content, std::string_view key, bool includeKey,
                               bool firstMatch) {
  if (key.empty()) return content;
  const size_t at = firstMatch ? content.find(key) : content.rfind(key);
  if (at == std::string::npos) return content;
  // For "a/b/c" and "/", the first match without the key gives "b/c", the last match with it "/c".
  // A key at the very end gives an empty string.
  return content.substr(includeKey ? at : at + key.size());
}

std::string UString::TrimString(const std::string& content, std::string_view key, bool includeKey,
                                bool firstMatch) {
  if (key.empty()) return content;
  const size_t at = firstMatch ? content.find(key) : content.rfind(key);
  if (at == std::string::npos) return content;
  // For "a/b/c" and "/", the first match without the key gives "a", the last match with it "a/b/".
  return content.substr(0, includeKey ? at + key.size() : at);
}

bool UString::IsNumber(std::string_view content) {
  if (content.empty()) return false;
  if (content.front() == '-') content.remove_prefix(1);
  // Rejects a lone "-". There is no length limit, so true does not mean that the value fits an
  // integer type.
  if (content.empty()) return false;
  for (char c : content) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

std::string UString::RemoveFirstChar(const std::string& str) {
  if (str.empty()) return str;
  size_t length = 1;
  // UTF-8 continuation bytes have the form 10xxxxxx. For a leading C3 A9, A9 & C0 is 80, so both
  // bytes go.
  while (length < str.size() && (static_cast<unsigned char>(str[length]) & 0xC0) == 0x80)
    ++length;
  return str.substr(length);
}

bool UString::StartWithStr(std::string_view str, std::string_view compareStr) {
  return str.starts_with(compareStr);
}

bool UString::EndWithStr(std::string_view str, std::string_view compareStr) {
  return str.ends_with(compareStr);
}

char UString::ToLowerFastIf(char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<char>(c + 32);
  if (c >= 'a' && c <= 'z') return static_cast<char>(c - 32);
  return c;
}

char UString::ToUpperFastIf(char c) { return ToLowerFastIf(c); }

namespace {
void BuildLetters() {
  for (int i = 0; i < 128; ++i) {
    const char c = static_cast<char>(i);
    lookupLower[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
    lookupUpper[i] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
  }
  // Must stay last: the release store pairs with the acquire loads in the converters, so a thread
  // that sees true also sees both filled tables.
  letter_inited.store(true, std::memory_order_release);
}
}  // namespace

void UString::InitLetters() {
  // Built once even when several threads ask at the same time.
  static std::once_flag once;
  std::call_once(once, BuildLetters);
}

char UString::CharToLower(char c) {
  if (!letter_inited.load(std::memory_order_acquire)) InitLetters();
  // Where char is signed, a byte of 128 or more would be a negative index; the cast keeps the
  // range test below valid.
  const auto code = static_cast<unsigned char>(c);
  return code < 128 ? lookupLower[code] : c;
}

char UString::CharToUpper(char c) {
  if (!letter_inited.load(std::memory_order_acquire)) InitLetters();
  const auto code = static_cast<unsigned char>(c);
  return code < 128 ? lookupUpper[code] : c;
}

std::string UString::ToLowerFast(std::string_view str) {
  if (!letter_inited.load(std::memory_order_acquire)) InitLetters();
  std::string out(str);
  for (char& c : out) {
    const auto code = static_cast<unsigned char>(c);
    if (code < 128) c = lookupLower[code];
  }
  return out;
}

std::string UString::ToUpperFast(std::string_view str) {
  if (!letter_inited.load(std::memory_order_acquire)) InitLetters();
  std::string out(str);
  for (char& c : out) {
    const auto code = static_cast<unsigned char>(c);
    if (code < 128) c = lookupUpper[code];
  }
  return out;
}
