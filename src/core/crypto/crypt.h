// Byte and text transforms: UTF-8, Base64, hexadecimal and URL encodings, MD5 and SHA-1 digests,
// HMAC-SHA1, AES and DES in ECB mode with PKCS#7 padding, and the 64-bit primitives of key
// agreement and keyed checks. Stateless: every call builds its own cipher and digest, so any thread
// may call. Malformed input and cipher failures throw (`velk::FormatError`, `velk::ArgumentError`).
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/reflect/macros.h"

class VELK_REFLECT Crypt {
 public:
  using Bytes = std::vector<uint8_t>;
  using ByteSpan = std::span<const uint8_t>;

  /// 2^64 - 59, the largest prime below 2^64, and the generator of the key agreement.
  static constexpr uint64_t P = 18446744073709551557ull;
  static constexpr uint64_t G = 5;

  VELK_NATIVE static Bytes ToBytes(std::string_view s);
  VELK_NATIVE static std::string ToString(ByteSpan bytes);

  static std::string Base64Encode(const std::string& data);
  static std::string Base64EncodeBytes(const Bytes& data);
  VELK_NATIVE static std::string Base64Encode(uint64_t v);
  /// Decodes standard Base64 with padding; blanks and line breaks between characters are ignored.
  static Bytes Base64DecodeBytes(const std::string& data);
  /// The decoded text and true; on failure `res` is `data` and the result false.
  static bool Base64DecodeToString(const std::string& data, std::string& res);

  VELK_NATIVE static std::string ToHex(ByteSpan bytes);
  /// Two hexadecimal digits (either case) per byte; an odd length or another character throws.
  static Bytes FromHex(const std::string& text);
  VELK_NATIVE static std::string UrlEncode(std::string_view value);
  template <class T>
  VELK_NATIVE static std::string ConcatString(const std::vector<T>& strList, std::string_view sep) {
    std::string out;
    for (size_t i = 0; i < strList.size(); ++i) {
      if (i > 0) out += sep;
      if constexpr (std::is_arithmetic_v<T>) {
        out += std::to_string(strList[i]);
      } else {
        out += strList[i];
      }
    }
    return out;
  }

  /// MD5 as 32 lower-case hexadecimal digits.
  static std::string BytesMD5(const Bytes& buffer);
  VELK_NATIVE static std::string BytesMD5(ByteSpan buffer);
  static std::string StringMD5(const std::string& str);
  /// MD5 of the stream from its current position to its end.
  VELK_NATIVE static std::string StreamMD5(std::istream& stream);
  VELK_NATIVE static Bytes SHA1(std::string_view source);
  VELK_NATIVE static Bytes HMAC_SHA1(std::string_view key, std::string_view data);

  /// AES-128/192/256 by key length, ECB, PKCS#7 padding.
  VELK_NATIVE static Bytes AESEncrypt(ByteSpan toEncryptArray, ByteSpan keyArray);
  VELK_NATIVE static Bytes AESDecrypt(ByteSpan toEncryptArray, ByteSpan keyArray);
  /// DES under an 8-byte key that is neither weak nor semi-weak, ECB, PKCS#7 padding.
  VELK_NATIVE static Bytes DesEncode(ByteSpan key, ByteSpan data);
  VELK_NATIVE static Bytes DesDecode(ByteSpan key, ByteSpan data);
  VELK_NATIVE static std::string DesEncodeBase64(ByteSpan key, ByteSpan data);
  VELK_NATIVE static Bytes DesDecodeBase64(ByteSpan key, const std::string& data);
  VELK_NATIVE static bool IsWeakDesKey(ByteSpan key);

  /// Two 32-bit string hashes of the bytes, 4 little-endian bytes each.
  VELK_NATIVE static Bytes HashKey(ByteSpan str);
  VELK_NATIVE static Bytes HashKey(std::string_view str);
  /// 8 random bytes whose XOR is never 0.
  VELK_NATIVE static Bytes RandomKey();
  VELK_NATIVE static uint64_t Random();
  /// A 64-bit keyed mix of two values through one MD5 compression.
  VELK_NATIVE static Bytes HMAC64(uint64_t x, uint64_t y);
  VELK_NATIVE static std::string HMAC64BASE64(uint64_t x, uint64_t y);
  /// G^i mod P and x^y mod P, for exponents of at least 1 (an exponent of 0 yields 1).
  VELK_NATIVE static uint64_t DHExchange(uint64_t i);
  VELK_NATIVE static uint64_t DHSecret(uint64_t x, uint64_t y);
};

/// An MD5 digest fed piece by piece, for data too large to hold at once.
class Md5Stream {
 public:
  Md5Stream();
  ~Md5Stream();
  Md5Stream(const Md5Stream&) = delete;
  Md5Stream& operator=(const Md5Stream&) = delete;

  void Update(std::span<const uint8_t> bytes);
  /// The digest as 32 lower-case hexadecimal digits; the stream starts over afterwards.
  std::string FinalHex();

 private:
  struct State;
  std::unique_ptr<State> _state;
};
